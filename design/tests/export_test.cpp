// Every export format read back: the C one compiled by the build's own
// compiler and run on an impulse, the JSON through Python's parser, the
// others by their documented layouts on a filter whose coefficients are
// known by hand, and every number to the last bit.
#include "export.h"

#include "filter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef long double LD;

std::string exported(ExportFormat f, const ExportFilter &e, int useDouble = 0)
{
    std::string out;
    EXPECT_TRUE(formatExport(f, useDouble, e, &out)) << exportFormatName(f);
    return out;
}

// count numbers after mark, separated by commas, spaces and C's float suffix.
std::vector<std::string> fieldsAfter(const std::string &text, const char *mark, int count)
{
    std::vector<std::string> out;
    size_t at = text.find(mark);
    if (at == std::string::npos)
        return out;
    const char *p = text.c_str() + at + strlen(mark);
    for (int i = 0; i < count; i++) {
        while (*p == ' ' || *p == ',')
            p++;
        char *end;
        strtod(p, &end);
        if (end == p)
            break;
        out.push_back(std::string(p, (size_t)(end - p)));
        p = end;
        if (*p == 'f')
            p++;
    }
    return out;
}

struct Scratch {
    std::string dir;
    Scratch()
    {
        char tmpl[] = "/tmp/polezo-export-XXXXXX";
        const char *made = mkdtemp(tmpl);
        EXPECT_TRUE(made) << strerror(errno);
        dir = made ? made : "/tmp";
    }
    ~Scratch()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, system(cmd.c_str()));
    }
    std::string path(const char *name) const { return dir + "/" + name; }
};

// What a command prints, and its status.
std::string run(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The hand-made filter: poles at 0 Hz radius 0.5 give a1 = 1, a2 = -0.25
// (a = 1 -1 0.25), zeros at 22050 Hz radius 1 give b = 1 2 1, all exact;
// a gain of 2 makes b 2 4 2.
ExportFilter handMade(void)
{
    return lineFilter({0, 0.5f, 22050, 1}, 2);
}

TEST(Export, FormatsHoldTheirConventions)
{
    ExportFilter e = handMade();
    EXPECT_EQ("2 4 2 1 -1 0.25\n", exported(EXPORT_SOS, e));
    EXPECT_EQ("{2.0f, 4.0f, 2.0f, 1.0f, -0.25f} /* 44100 Hz */\n", exported(EXPORT_CMSIS, e));
    EXPECT_EQ("fi.tf2(2, 4, 2, -1, 0.25) // 44100 Hz\n", exported(EXPORT_FAUST, e));
    EXPECT_EQ("2,4,2,1,-1,0.25\n", exported(EXPORT_CSV, e));
    EXPECT_EQ("b0,b1,b2,a0,a1,a2\n", std::string(exportHeader(EXPORT_CSV)));
    EXPECT_EQ("", std::string(exportHeader(EXPORT_SOS)));
    EXPECT_EQ("{\"line\": \"0 0.5 22050 1\", \"fs\": 44100, \"b\": [2, 4, 2], \"a\": [1, -1, 0.25], \"gain\": 2}\n",
              exported(EXPORT_JSON, e));
    std::string c = exported(EXPORT_C, e);
    EXPECT_NE(std::string::npos, c.find("/* Polezo line \"0 0.5 22050 1\" at 44100 Hz, gain 2:")) << c;
    EXPECT_NE(std::string::npos, c.find("static const float b[3] = {2.0f, 4.0f, 2.0f};\n")) << c;
    EXPECT_NE(std::string::npos, c.find("static const float a[3] = {1.0f, -1.0f, 0.25f};\n")) << c;
    EXPECT_NE(std::string::npos, c.find("\"0 0.5 22050 1\"")) << c;
    std::string d = exported(EXPORT_C, e, 1);
    EXPECT_NE(std::string::npos, d.find("static const double b[3] = {2.0, 4.0, 2.0};\n")) << d;
}

// Numbers that need every digit: a design's own doubles, and a line's floats
// times a gain of 1/3.
TEST(Export, EveryNumberReadsBackToItself)
{
    DesignRequest r = defaultDesignRequest(DESIGN_LOWPASS, 1234.5);
    Design lowpass = makeDesign(r);
    ASSERT_TRUE(lowpass.ok);
    const ExportFilter filters[] = {designFilter(lowpass), lineFilter({700, 0.99f, 4500, 0.9f}, 1 / 3.0)};
    for (const ExportFilter &e : filters) {
        const double six[6] = {e.b[0], e.b[1], e.b[2], e.a[0], e.a[1], e.a[2]};
        const double five[5] = {e.b[0], e.b[1], e.b[2], e.a[1], e.a[2]};
        const double cmsis[5] = {e.b[0], e.b[1], e.b[2], -e.a[1], -e.a[2]};
        auto same = [](const std::vector<std::string> &got, const double *want, int n, int isFloat, const char *what) {
            ASSERT_EQ((size_t)n, got.size()) << what;
            for (int i = 0; i < n; i++) {
                if (isFloat)
                    EXPECT_EQ((float)want[i], strtof(got[i].c_str(), nullptr)) << what << " " << i << ": " << got[i];
                else
                    EXPECT_EQ(want[i], strtod(got[i].c_str(), nullptr)) << what << " " << i << ": " << got[i];
            }
        };
        same(fieldsAfter(exported(EXPORT_SOS, e), "", 6), six, 6, 0, "sos");
        same(fieldsAfter(exported(EXPORT_CSV, e), "", 6), six, 6, 0, "csv");
        same(fieldsAfter(exported(EXPORT_FAUST, e), "fi.tf2(", 5), five, 5, 0, "faust");
        same(fieldsAfter(exported(EXPORT_CMSIS, e), "{", 5), cmsis, 5, 1, "cmsis");
        std::string json = exported(EXPORT_JSON, e);
        same(fieldsAfter(json, "\"b\": [", 3), e.b, 3, 0, "json b");
        same(fieldsAfter(json, "\"a\": [", 3), e.a, 3, 0, "json a");
        same(fieldsAfter(json, "\"gain\": ", 1), &e.gain, 1, 0, "json gain");
        for (int useDouble = 0; useDouble < 2; useDouble++) {
            std::string c = exported(EXPORT_C, e, useDouble);
            same(fieldsAfter(c, "b[3] = {", 3), e.b, 3, !useDouble, "c b");
            same(fieldsAfter(c, "a[3] = {", 3), e.a, 3, !useDouble, "c a");
        }
    }
}

// Python's json reads the object, and its repr of each number (the shortest
// that reads back) is the double written; the rate is the design's.
TEST(Export, JsonParsesBack)
{
    Design peak = makeDesign({DESIGN_PEAK, 2500, WIDTH_Q, 3, -7.5, 1, 48000, 0});
    ASSERT_TRUE(peak.ok);
    ExportFilter e = designFilter(peak);
    Scratch s;
    std::ofstream(s.path("f.json")) << exported(EXPORT_JSON, e);
    std::string cmd = std::string(POLEZO_TEST_PYTHON) +
                      " -c 'import json, sys\n"
                      "d = json.load(open(sys.argv[1]))\n"
                      "print(d[\"line\"]); print(d[\"fs\"])\n"
                      "for v in d[\"b\"] + d[\"a\"] + [d[\"gain\"]]: print(repr(float(v)))' " +
                      s.path("f.json");
    int status;
    std::string out = run(cmd, &status);
    ASSERT_EQ(0, status) << out;
    char line[128];
    formatSectionLine(e.line, line, sizeof line);
    std::vector<double> want = {e.b[0], e.b[1], e.b[2], e.a[0], e.a[1], e.a[2], e.gain};
    std::istringstream in(out);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(std::string(line), got + "\n");
    std::getline(in, got);
    EXPECT_EQ("48000", got);
    for (double v : want) {
        ASSERT_TRUE(std::getline(in, got));
        EXPECT_EQ(v, strtod(got.c_str(), nullptr)) << got;
    }
}

// The C export, each in a function of its own, compiled as C by the build's
// compiler with warnings as errors and run on a unit impulse: it gives the
// viewer's impulse response times the gain.
TEST(Export, CompiledCRunsAsTheViewersFilter)
{
    Design lowpass = makeDesign(defaultDesignRequest(DESIGN_LOWPASS, 1000));
    ASSERT_TRUE(lowpass.ok);
    double peakGain;
    Section line = {700, 0.99f, 4500, 0.9f};
    ASSERT_TRUE(normalizationGain(sectionCoefficients(line), NORMALIZE_PEAK, &peakGain));
    const struct {
        ExportFilter e;
        int useDouble;
        double tolerance;  // of the largest output: a design is not its float line
    } cases[] = {
        {lineFilter(line, 1), 0, 1e-5},
        {lineFilter(line, 1), 1, 1e-5},
        {lineFilter(line, peakGain), 0, 1e-5},
        {lineFilter({0, 0, 0, 0}, 1e-20), 0, 1e-5},
        {designFilter(lowpass), 0, 1e-4},
        {designFilter(lowpass), 1, 1e-4},
    };
    const int n = sizeof cases / sizeof cases[0], samples = 200;
    std::string program = "#include <stdio.h>\n";
    for (int k = 0; k < n; k++) {
        program += "static void run" + std::to_string(k) + "(void)\n{\n" + exported(EXPORT_C, cases[k].e, cases[k].useDouble);
        program += "    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;\n"
                   "    for (int n = 0; n < " + std::to_string(samples) + "; n++) {\n"
                   "        double x = n == 0;\n"
                   "        double y = (b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2) / a[0];\n"
                   "        x2 = x1; x1 = x; y2 = y1; y1 = y;\n"
                   "        printf(\"%.17g\\n\", y);\n"
                   "    }\n}\n";
    }
    program += "int main(void)\n{\n";
    for (int k = 0; k < n; k++)
        program += "    run" + std::to_string(k) + "();\n";
    program += "    return 0;\n}\n";
    Scratch s;
    std::ofstream(s.path("export.c")) << program;
    int status;
    std::string log = run(std::string(POLEZO_TEST_COMPILER) + " -x c -std=c99 -Wall -Wextra -pedantic -Werror " +
                              s.path("export.c") + " -o " + s.path("export") + " 2>&1",
                          &status);
    ASSERT_EQ(0, status) << log << "\n" << program;
    std::string out = run(s.path("export"), &status);
    ASSERT_EQ(0, status);
    std::istringstream in(out);
    for (int k = 0; k < n; k++) {
        const ExportFilter &e = cases[k].e;
        SectionCoefficients c = sectionCoefficients(e.line);
        float trace[kTraceSamples];
        impulseResponse({c.a1, c.a2}, {c.b1, c.b2}, trace);
        double largest = 0;
        for (int i = 0; i < samples; i++)
            largest = fmax(largest, fabs(e.gain * trace[i]));
        for (int i = 0; i < samples; i++) {
            std::string got;
            ASSERT_TRUE(std::getline(in, got)) << k;
            EXPECT_NEAR(e.gain * trace[i], strtod(got.c_str(), nullptr), cases[k].tolerance * largest)
                << "case " << k << " sample " << i;
        }
    }
}

// |H| in long double from the float coefficients, times gain.
LD magnitude(SectionCoefficients c, LD hz)
{
    LD w = 2 * 3.141592653589793238462643383279502884L * hz / 44100;
    std::complex<LD> z1(cosl(w), -sinl(w));
    std::complex<LD> num = (LD)1 + (LD)c.b1 * z1 + (LD)c.b2 * z1 * z1;
    std::complex<LD> den = (LD)1 - (LD)c.a1 * z1 - (LD)c.a2 * z1 * z1;
    return std::abs(num / den);
}

TEST(Normalization, PutsItsPointAtZeroDb)
{
    const Section lines[] = {{700, 0.99f, 4500, 0.9f}, {20, 0.9995f, 0, 0}, {3000, 0.95f, -1, -1}};
    for (Section s : lines) {
        SectionCoefficients c = sectionCoefficients(s);
        double g;
        ASSERT_TRUE(normalizationGain(c, NORMALIZE_PEAK, &g));
        // A coarse look, then the highest point closed in on by thirds.
        LD best = 0, highest = 0;
        for (int i = 0; i <= 100000; i++) {
            LD hz = 22050.0L * i / 100000, m = magnitude(c, hz);
            if (m > highest) {
                highest = m;
                best = hz;
            }
        }
        LD lo = fmaxl(0, best - 0.25L), hi = fminl(22050, best + 0.25L);
        for (int i = 0; i < 200; i++) {
            LD m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (magnitude(c, m1) < magnitude(c, m2))
                lo = m1;
            else
                hi = m2;
        }
        highest = g * fmaxl(highest, magnitude(c, (lo + hi) / 2));
        EXPECT_NEAR(1, (double)highest, 1e-6) << s.poleHz;
        EXPECT_LE((double)highest, 1 + 1e-9) << s.poleHz;
        if (s.zeroRadius != -1) {
            ASSERT_TRUE(normalizationGain(c, NORMALIZE_DC, &g));
            EXPECT_NEAR(1, (double)(g * (1 + (LD)c.b1 + c.b2) / (1 - (LD)c.a1 - c.a2)), 1e-12) << s.poleHz;
            ASSERT_TRUE(normalizationGain(c, NORMALIZE_NYQUIST, &g));
            EXPECT_NEAR(1, (double)(g * (1 - (LD)c.b1 + c.b2) / (1 + (LD)c.a1 - c.a2)), 1e-12) << s.poleHz;
        }
    }
}

// Where the magnitude is 0 (a zero on the unit circle) or infinite (a pole
// on it), no gain gives 0 dB.
TEST(Normalization, IsRefusedWhereTheMagnitudeIsZeroOrInfinite)
{
    double g = 7;
    EXPECT_FALSE(normalizationGain(sectionCoefficients({700, 0.9f, 0, 1}), NORMALIZE_DC, &g));
    EXPECT_FALSE(normalizationGain(sectionCoefficients({700, 0.9f, 22050, 1}), NORMALIZE_NYQUIST, &g));
    EXPECT_FALSE(normalizationGain(sectionCoefficients({3000, 0.9f, -1, -1}), NORMALIZE_DC, &g));
    EXPECT_FALSE(normalizationGain(sectionCoefficients({0, 1, 0, 0}), NORMALIZE_DC, &g));
    EXPECT_FALSE(normalizationGain(sectionCoefficients({0, 1, 0, 0}), NORMALIZE_PEAK, &g));
    EXPECT_EQ(7, g);
}

// A number the format cannot hold writes nothing: an infinite gain in any
// format, a gain past the float range in the float ones only.
TEST(Export, NonFiniteNumbersAreRefused)
{
    ExportFilter huge = lineFilter({700, 0.9f, 0, 0}, 1e300);
    ExportFilter infinite = lineFilter({700, 0.9f, 0, 0}, INFINITY);
    for (int f = 0; f < EXPORT_FORMAT_COUNT; f++) {
        std::string out = "kept";
        EXPECT_FALSE(formatExport((ExportFormat)f, 0, infinite, &out)) << f;
        EXPECT_EQ("kept", out);
    }
    std::string out;
    EXPECT_FALSE(formatExport(EXPORT_CMSIS, 0, huge, &out));
    EXPECT_FALSE(formatExport(EXPORT_C, 0, huge, &out));
    EXPECT_TRUE(formatExport(EXPORT_C, 1, huge, &out));
    EXPECT_TRUE(formatExport(EXPORT_JSON, 0, huge, &out));
}

TEST(Export, NamesReadBack)
{
    for (int f = 0; f < EXPORT_FORMAT_COUNT; f++) {
        ExportFormat got;
        ASSERT_TRUE(exportFormatFromName(exportFormatName((ExportFormat)f), &got));
        EXPECT_EQ(f, got);
    }
    ExportFormat got;
    EXPECT_FALSE(exportFormatFromName("C", &got));
    EXPECT_FALSE(exportFormatFromName("", &got));
    for (int n = 0; n < NORMALIZATION_COUNT; n++) {
        Normalization back;
        ASSERT_TRUE(normalizationFromName(normalizationName((Normalization)n), &back));
        EXPECT_EQ(n, back);
    }
}

}  // namespace

namespace {

// The fixed-point CMSIS exports compiled as C with warnings as errors: the
// arrays hold the coefficients rounded at the smallest shift that holds
// them all, in CMSIS's order, the feedback negated, q15's second word 0.
TEST(Export, CmsisFixedPointCompilesAndHoldsTheRoundedCoefficients)
{
    const Section lines[] = {{1000, 0.98f, 6000, 1}, {60, 0.999f, 60, 1}, {20000, 0.5f, -1, -1}};
    for (ExportFormat f : {EXPORT_CMSIS_Q15, EXPORT_CMSIS_Q31})
        for (const Section &line : lines) {
            ExportFilter e = lineFilter(line, 0.75);
            std::string text = exported(f, e, 0);
            int bits = f == EXPORT_CMSIS_Q15 ? 16 : 32;
            std::string name = bits == 16 ? "polezo_q15" : "polezo_q31";
            std::string upper = bits == 16 ? "POLEZO_Q15" : "POLEZO_Q31";
            std::string program = text + "#include <stdio.h>\nint main(void)\n{\n    unsigned i;\n"
                                  "    printf(\"%d %d\\n\", " + upper + "_NUM_STAGES, " + upper + "_POST_SHIFT);\n"
                                  "    printf(\"%d\\n\", (int)" + upper + "_STATE_SIZE);\n"
                                  "    for (i = 0; i < sizeof " + name + "_coeffs / sizeof " + name + "_coeffs[0]; i++)\n"
                                  "        printf(\"%ld\\n\", (long)" + name + "_coeffs[i]);\n"
                                  "    return 0;\n}\n";
            Scratch s;
            std::ofstream(s.path("q.c")) << program;
            int status;
            std::string log = run(std::string(POLEZO_TEST_COMPILER) + " -x c -std=c99 -Wall -Wextra -pedantic -Werror " +
                                      s.path("q.c") + " -o " + s.path("q") + " 2>&1",
                                  &status);
            ASSERT_EQ(0, status) << log << "\n" << program;
            std::istringstream out(run(s.path("q"), &status));
            ASSERT_EQ(0, status);
            int stages, shift, state;
            out >> stages >> shift >> state;
            EXPECT_EQ(1, stages);
            EXPECT_EQ(4, state);
            double cmsis[5] = {e.b[0], e.b[1], e.b[2], -e.a[1], -e.a[2]};
            // The smallest shift: every coefficient fits at it, one fails below.
            auto fits = [&](int p) {
                for (double c : cmsis) {
                    double r = nearbyint(ldexp(c, bits - 1 - p));
                    if (r > ldexp(1.0, bits - 1) - 1 || r < -ldexp(1.0, bits - 1))
                        return false;
                }
                return true;
            };
            EXPECT_TRUE(fits(shift)) << text;
            if (shift > 0) {
                EXPECT_FALSE(fits(shift - 1)) << text;
            }
            std::vector<long> got;
            long v;
            while (out >> v)
                got.push_back(v);
            std::vector<long> want;
            for (int i = 0; i < 5; i++) {
                want.push_back(lround(nearbyint(ldexp(cmsis[i], bits - 1 - shift))));
                if (bits == 16 && i == 0)
                    want.push_back(0);
            }
            EXPECT_EQ(want, got) << text;
        }
}

}  // namespace
