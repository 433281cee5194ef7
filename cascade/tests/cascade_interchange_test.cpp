// A cascade written in every export format and read back from sos, JSON and
// Equalizer APO's text: the C compiles as C and C++ and runs the chain, the
// JSON is JSON to Python, each import of an export gives the export again
// number for number, and what the formats do not define is refused.
#include "cascade_export.h"
#include "cascade_import.h"
#include "cascade_run.h"
#include "cascade_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Three sections at 48 kHz, one of them first-order, a gain in front.
static Cascade sample(void)
{
    Cascade c = {};
    c.count = 3;
    c.fs = 48000;
    c.gain = 0.0123456789012345678;
    c.sections[0] = {{1, 2, 1}, {1, -1.8954516874568716, 0.90384126598136745}};
    c.sections[1] = {{1, -1.6180339887498949, 1}, {1, -1.2, 0.7234}};
    c.sections[2] = {{1, 1, 0}, {1, -0.61803398874989479, 0}};
    return c;
}

static std::string exported(ExportFormat f, const Cascade &c, int useDouble = 0)
{
    std::string out;
    EXPECT_TRUE(formatCascadeExport(f, useDouble, c, &out)) << exportFormatName(f);
    return out;
}

static std::string temporary(const std::string &name)
{
    const char *dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/polezo_cascade_" + std::to_string(getpid()) + "_" + name;
}

// The chain's first outputs for an impulse, by the difference equation in
// long double, the gain in front.
static void impulse(const Cascade &c, int n, long double *out)
{
    long double x1[kCascadeMaxSections] = {}, x2[kCascadeMaxSections] = {}, y1[kCascadeMaxSections] = {},
                y2[kCascadeMaxSections] = {};
    for (int t = 0; t < n; t++) {
        long double x = t == 0 ? c.gain : 0;
        for (int i = 0; i < c.count; i++) {
            const CascadeSection &s = c.sections[i];
            long double y = s.b[0] * x + s.b[1] * x1[i] + s.b[2] * x2[i] - s.a[1] * y1[i] - s.a[2] * y2[i];
            x2[i] = x1[i];
            x1[i] = x;
            y2[i] = y1[i];
            y1[i] = y;
            x = y;
        }
        out[t] = x;
    }
}

TEST(CascadeExport, CCompilesAsCAndCxxAndRunsTheChain)
{
    Cascade c = sample();
    long double want[64];
    impulse(c, 64, want);
    double peak = 0;
    for (long double w : want)
        peak = std::max(peak, (double)fabsl(w));
    for (int useDouble : {0, 1})
        for (const char *language : {"c", "c++"}) {
            std::string src = temporary(std::string("chain_") + language + ".src"), exe = src + ".run";
            std::ofstream(src) << exported(EXPORT_C, c, useDouble)
                               << "#include <stdio.h>\n"
                                  "int main(void)\n{\n"
                                  "    double state[SOS_SECTIONS][2] = {{0}};\n"
                                  "    int n;\n"
                                  "    for (n = 0; n < 64; n++)\n"
                                  "        printf(\"%.17g\\n\", (double)sos_filter(n == 0 ? 1 : 0, state));\n"
                                  "    return 0;\n}\n";
            // The state is the chain's own type: a float chain takes float.
            if (!useDouble) {
                std::ifstream in(src);
                std::stringstream all;
                all << in.rdbuf();
                std::string text = all.str();
                text.replace(text.find("double state"), 6, "float");
                std::ofstream(src) << text;
            }
            std::string cmd = std::string(POLEZO_TEST_COMPILER) + " -x " + language +
                              " -Wall -Wextra -pedantic -Werror -o " + exe + " " + src;
            ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
            FILE *p = popen(exe.c_str(), "r");
            ASSERT_NE(p, nullptr);
            for (int n = 0; n < 64; n++) {
                double got;
                ASSERT_EQ(fscanf(p, "%lf", &got), 1);
                EXPECT_NEAR(got, (double)want[n], (useDouble ? 1e-13 : 1e-5) * peak) << language << " " << n;
            }
            pclose(p);
            remove(src.c_str());
            remove(exe.c_str());
        }
}

TEST(CascadeExport, EachFormatAsItsToolsRunAChain)
{
    Cascade c = sample();
    std::string faust = exported(EXPORT_FAUST, c);
    EXPECT_EQ(std::count(faust.begin(), faust.end(), ':'), 2);
    EXPECT_EQ(std::count(faust.begin(), faust.end(), '\n'), 4);
    std::string cmsis = exported(EXPORT_CMSIS, c);
    EXPECT_NE(cmsis.find("numStages = 3;"), std::string::npos);
    EXPECT_NE(cmsis.find("pCoeffs[5 * 3]"), std::string::npos);
    // The feedback negated, the gain in the first stage's b.
    EXPECT_NE(cmsis.find("1.89545166f"), std::string::npos) << cmsis;
    EXPECT_NE(cmsis.find("0.0123456791f, 0.0246913582f, 0.0123456791f"), std::string::npos) << cmsis;
    std::string csv = exported(EXPORT_CSV, c);
    EXPECT_EQ(csv.substr(0, 18), "b0,b1,b2,a0,a1,a2\n");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    std::string eqapo = exported(EXPORT_EQAPO, c);
    EXPECT_NE(eqapo.find("Filter 3: ON IIR Order 1 Coefficients 1 1 1 -0.61803398874989479\n"), std::string::npos)
        << eqapo;
    std::string sos = exported(EXPORT_SOS, c);
    EXPECT_EQ(sos.substr(0, sos.find('\n')),
              "0.012345678901234568 0.024691357802469137 0.012345678901234568 1 -1.8954516874568716 "
              "0.90384126598136749");
}

TEST(CascadeExport, JsonIsJsonToPython)
{
    std::string path = temporary("cascade.json");
    std::ofstream(path) << exported(EXPORT_JSON, sample());
    std::string cmd = std::string(POLEZO_TEST_PYTHON) +
                      " -c 'import json,sys; j=json.load(open(sys.argv[1])); "
                      "assert j[\"fs\"] == 48000 and len(j[\"sos\"]) == 3 and all(len(r) == 6 for r in j[\"sos\"]); "
                      "assert j[\"sos\"][1][1] == -1.6180339887498949' " +
                      path;
    EXPECT_EQ(system(cmd.c_str()), 0);
    remove(path.c_str());
}

// export -> import -> export is the same text, for every format import reads.
TEST(CascadeImport, EveryExportReadsBackNumberForNumber)
{
    struct Case {
        ExportFormat out;
        ImportFormat in;
    } cases[] = {{EXPORT_SOS, IMPORT_SOS}, {EXPORT_CSV, IMPORT_SOS}, {EXPORT_JSON, IMPORT_JSON},
                 {EXPORT_EQAPO, IMPORT_EQAPO}};
    Cascade c = sample();
    for (const Case &k : cases) {
        std::string first = exported(k.out, c);
        Cascade back;
        ImportError err;
        ASSERT_TRUE(importCascade(k.in, first, 48000, &back, &err)) << first << err.line << ": " << err.why;
        EXPECT_EQ(back.count, c.count);
        EXPECT_EQ(back.fs, 48000);
        EXPECT_EQ(exported(k.out, back), first) << exportFormatName(k.out);
        // And the chain is the one exported, the gain in its first section.
        Cascade inFirst = cascadeGainInFirst(c);
        for (int i = 0; i < c.count; i++)
            EXPECT_EQ(memcmp(&back.sections[i], &inFirst.sections[i], sizeof back.sections[i]), 0)
                << exportFormatName(k.out) << " section " << i + 1;
    }
}

TEST(CascadeImport, ScipysRowsWithAndWithoutA0AndTheLinesJson)
{
    Cascade c;
    ImportError err;
    ASSERT_TRUE(importCascade(IMPORT_SOS, "# from scipy\n1, 2, 1, 1, -0.5, 0.25\n\n2 0 -2 -0.1 0.2\n", 8000, &c, &err))
        << err.why;
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.sections[1].b[0], 2);
    EXPECT_EQ(c.sections[1].a[2], 0.2);
    EXPECT_EQ(c.fs, 8000);
    ASSERT_TRUE(importCascade(IMPORT_SOS, "2 4 2 2 -1 0.5\n", 8000, &c, &err)) << err.why;
    EXPECT_EQ(c.sections[0].b[1], 2);
    EXPECT_EQ(c.sections[0].a[1], -0.5);
    ASSERT_TRUE(importCascade(IMPORT_JSON, "[[1, 2, 1, 1, -0.5, 0.25]]", 44100, &c, &err)) << err.why;
    EXPECT_EQ(c.count, 1);
    ASSERT_TRUE(importCascade(IMPORT_JSON,
                              "{\"line\": \"1000 0.9 0 0\", \"fs\": 96000, \"b\": [0.5, 0, 0], \"a\": [1, -1.6, 0.81], "
                              "\"gain\": 0.5}",
                              44100, &c, &err))
        << err.why;
    EXPECT_EQ(c.fs, 96000);
    EXPECT_EQ(c.sections[0].b[0], 0.5);
    EXPECT_EQ(c.sections[0].a[2], 0.81);
}

// Equalizer APO's peak against the cookbook's formulas, worked here again.
TEST(CascadeImport, EqualizerApoFiltersAreTheCookbooks)
{
    Cascade c;
    ImportError err;
    ASSERT_TRUE(importCascade(IMPORT_EQAPO,
                              "Preamp: -6 dB\n"
                              "# Room EQ Wizard's filters\n"
                              "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 1.41\n"
                              "Filter 2: OFF PK Fc 2000 Hz Gain 3.0 dB Q 1.41\n"
                              "Filter: ON HP Fc 30 Hz\n"
                              "Filter 3: ON NO Fc 50 Hz\n"
                              "Filter 4: ON LS Fc 100 Hz Gain 5.0 dB\n"
                              "Filter 5: ON PEQ Fc 100 Hz Gain 1.0 dB BW Oct 0.167\n",
                              48000, &c, &err))
        << err.line << ": " << err.why;
    ASSERT_EQ(c.count, 5);
    EXPECT_NEAR(c.gain, pow(10, -6 / 20.0), 1e-15);
    double w0 = 2 * M_PI * 1000 / 48000, A = pow(10, -3 / 40.0), alpha = sin(w0) / (2 * 1.41);
    double a0 = 1 + alpha / A;
    const CascadeSection &pk = c.sections[0];
    EXPECT_NEAR(pk.b[0], (1 + alpha * A) / a0, 1e-12);
    EXPECT_NEAR(pk.b[1], -2 * cos(w0) / a0, 1e-12);
    EXPECT_NEAR(pk.b[2], (1 - alpha * A) / a0, 1e-12);
    EXPECT_NEAR(pk.a[1], -2 * cos(w0) / a0, 1e-12);
    EXPECT_NEAR(pk.a[2], (1 - alpha / A) / a0, 1e-12);
    // The notch of Q 30: zeros on the circle at 50 Hz, poles at its width.
    const CascadeSection &no = c.sections[2];
    EXPECT_NEAR(no.b[1] / no.b[0], -2 * cos(2 * M_PI * 50 / 48000), 1e-12);
    double an = 1 + sin(2 * M_PI * 50 / 48000) / 60;
    EXPECT_NEAR(no.a[2], (2 - an) / an, 1e-12);
}

// Every example of the Filter command in Equalizer APO's configuration
// reference reads (LPQ's, HPQ's and BP's at a Q above 0.5, HSC's at a
// slope and Q that keep its poles a pair), each type with the parameters it takes there: Q optional
// on LP, HP, BP and NO as on LPQ and HPQ, a shelf's slope in dB per octave.
// Refused, below: the corner-frequency shelves (LS 6dB and the like) and
// the pass filters of Q 0.5 and under, whose real poles no cookbook line
// holds.
TEST(CascadeImport, TheReferencesFilterExamplesRead)
{
    const char *examples[] = {
        "ON  PK       Fc    50.0 Hz  Gain -10.0 dB  Q  2.50",
        "ON  Modal    Fc     100 Hz  Gain   3.0 dB  Q  5.41  T60 target   100 ms",
        "ON  PEQ  Fc 100 Hz  Gain 1.0 dB  BW Oct 0.167",
        "ON  LP       Fc   8000 Hz",
        "ON  LPQ      Fc  10000 Hz  Q  0.700",
        "ON  HP       Fc    30.0 Hz",
        "ON  HPQ      Fc    20.0 Hz  Q  0.600",
        "ON BP Fc 1000 Hz Q 1.000",
        "ON  LS       Fc     300 Hz  Gain   5.0 dB",
        "ON  LSC 10.8 dB Fc     300 Hz  Gain   5.0 dB",
        "ON  LSC Fc     300 Hz  Gain   5.0 dB Q 0.6473",
        "ON  HS       Fc   1000 Hz  Gain  -3.0 dB",
        "ON  HSC 9 dB Fc     100 Hz  Gain   -6.0 dB",
        "ON HSC Fc 100 Hz Gain -6.0 dB Q 0.6272",
        "ON  NO       Fc     800 Hz",
        "ON  AP       Fc     900 Hz  Q  0.707",
        "ON IIR Order 2 Coefficients 0.0380602 0.0761205 0.0380602 1.2706 -1.84776 0.729402",
    };
    std::string text;
    for (const char *e : examples)
        text += std::string("Filter: ") + e + "\n";
    Cascade c;
    ImportError err;
    ASSERT_TRUE(importCascade(IMPORT_EQAPO, text, 48000, &c, &err)) << err.line << ": " << err.why;
    ASSERT_EQ(c.count, (int)(sizeof examples / sizeof examples[0]));
    // The cookbook's low shelf of slope S = 10.8 / 12, worked here again.
    double w0 = 2 * M_PI * 300 / 48000, A = pow(10, 5 / 40.0), S = 10.8 / 12;
    double alpha = sin(w0) / 2 * sqrt((A + 1 / A) * (1 / S - 1) + 2), k = 2 * sqrt(A) * alpha, cw = cos(w0);
    double a0 = (A + 1) + (A - 1) * cw + k;
    const CascadeSection &ls = c.sections[9];
    EXPECT_NEAR(ls.b[0], A * ((A + 1) - (A - 1) * cw + k) / a0, 1e-12);
    EXPECT_NEAR(ls.b[1], 2 * A * ((A - 1) - (A + 1) * cw) / a0, 1e-12);
    EXPECT_NEAR(ls.b[2], A * ((A + 1) - (A - 1) * cw - k) / a0, 1e-12);
    EXPECT_NEAR(ls.a[1], -2 * ((A - 1) + (A + 1) * cw) / a0, 1e-12);
    EXPECT_NEAR(ls.a[2], ((A + 1) + (A - 1) * cw - k) / a0, 1e-12);
    // The optional Q where none is given, and where one is, on either name.
    auto one = [](const std::string &filter) {
        Cascade x;
        ImportError e;
        EXPECT_TRUE(importCascade(IMPORT_EQAPO, "Filter: " + filter + "\n", 48000, &x, &e)) << filter << ": " << e.why;
        return x.sections[0];
    };
    auto same = [](const CascadeSection &a, const CascadeSection &b) {
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(a.b[i], b.b[i]);
            EXPECT_EQ(a.a[i], b.a[i]);
        }
    };
    same(one("ON LP Fc 8000 Hz"), one("ON LPQ Fc 8000 Hz Q 0.70710678118654752"));
    same(one("ON LP Fc 8000 Hz Q 0.9"), one("ON LPQ Fc 8000 Hz Q 0.9"));
    same(one("ON HPQ Fc 30 Hz"), one("ON HP Fc 30 Hz Q 0.70710678118654752"));
    same(one("ON BP Fc 1000 Hz"), one("ON BP Fc 1000 Hz Q 0.70710678118654752"));
    same(one("ON NO Fc 800 Hz BW Oct 1"), one("ON NO Fc 800 Hz Q 1.4142135623730951"));
    same(one("ON HSC 12 dB Fc 100 Hz Gain -6 dB"), one("ON HSC Fc 100 Hz Gain -6 dB Q 0.70710678118654752"));
}

TEST(CascadeImport, WhatTheFormatsDoNotDefineIsRefusedWithItsLine)
{
    struct Case {
        ImportFormat f;
        const char *text;
        int line;
        const char *reason;
    } cases[] = {
        {IMPORT_SOS, "1 2 1 1 0.5 0.25\n1 2 1 1\n", 2, "not 4"},
        {IMPORT_SOS, "1 2 1 1 0.5 nan\n", 1, "not a finite number"},
        {IMPORT_SOS, "1 2 1 0 0.5 0.25\n", 1, "a0 is 0"},
        {IMPORT_SOS, "# nothing\n\n", 0, "no sections"},
        {IMPORT_JSON, "{\"sos\": [[1, 2, 1, 1, 0.5]], }", 1, "key is a string"},
        {IMPORT_JSON, "{\"fs\": 48000,\n \"sos\": [[1, 2, \"x\", 1, 0.5]]}", 2, "a coefficient is a number"},
        {IMPORT_JSON, "{\"fs\": 0, \"sos\": []}", 1, "\"fs\" must be a rate"},
        {IMPORT_JSON, "{\"rows\": []}", 1, "no \"sos\""},
        {IMPORT_EQAPO, "Preamp: -3 dB\nChannel: L\n", 2, "\"Channel\" is not a filter Polezo reads"},
        {IMPORT_EQAPO, "Filter 1: ON XX Fc 100 Hz\n", 1, "\"XX\" is not a filter type"},
        {IMPORT_EQAPO, "Filter 1: ON PK Fc 100 Hz Gain 3 dB\n", 1, "PK needs Q or BW Oct"},
        {IMPORT_EQAPO, "Filter 1: ON LP Fc 100 Hz Gain 2 dB\n", 1, "LP takes no Gain"},
        {IMPORT_EQAPO, "Preamp: -1 dB\nFilter: ON  LS 6dB   Fc    50.0 Hz  Gain   7.2 dB\n", 2,
         "LS 6dB (a shelf about its corner frequency) is not a filter Polezo makes"},
        {IMPORT_EQAPO, "Filter: ON HS 12dB Fc 500 Hz Gain 5.0 dB\n", 1, "HS 12dB"},
        {IMPORT_EQAPO, "Filter: ON AP Fc 900 Hz\n", 1, "AP needs Q or BW Oct"},
        {IMPORT_EQAPO, "Filter: ON LPQ Fc 10000 Hz Q 0.400\n", 1, "gives real poles"},
        {IMPORT_EQAPO, "Filter: ON  HSC 6 dB Fc     100 Hz  Gain   -6.0 dB\n", 1, "slope 0.5 at -6 dB has real poles"},
        {IMPORT_EQAPO, "Filter: ON LSC 0 dB Fc 300 Hz Gain 5 dB\n", 1, "slope is a number of dB per octave above 0"},
        {IMPORT_EQAPO, "Filter: ON HSC 6 dB Fc 100 Hz Gain -6 dB Q 0.4\n", 1, "its slope in dB or Q, not both"},
        {IMPORT_EQAPO, "Filter: ON PK Fc 100 Hz Gain 1 dB Q 1 T60 target 100 ms\n", 1, "\"T60\" is not a parameter of PK"},
        {IMPORT_EQAPO, "Filter: ON Modal Fc 100 Hz Gain 1 dB Q 1 T60 target 0 ms\n", 1, "T60 target is a number"},
        {IMPORT_EQAPO, "Filter 1: ON IIR Order 3 Coefficients 1 0 0 0 1 0 0 0\n", 1, "order 3 is not a section"},
        {IMPORT_EQAPO, "Filter 1: ON IIR Order 2 Coefficients 1 0 0 1 0\n", 1, "has 6 coefficients"},
        {IMPORT_EQAPO, "Filter 1: ON PK Fc 30000 Hz Gain 3 dB Q 1\n", 1, ""},
        {IMPORT_EQAPO, "Preamp: loud\n", 1, "Preamp is"},
    };
    for (const Case &k : cases) {
        Cascade c;
        ImportError err;
        EXPECT_FALSE(importCascade(k.f, k.text, 48000, &c, &err)) << k.text;
        EXPECT_EQ(err.line, k.line) << k.text;
        EXPECT_NE(strstr(err.why, k.reason), nullptr) << k.text << ": " << err.why;
    }
}

// The running chain, fed in blocks of uneven sizes, against the difference
// equation in long double on the whole signal.
TEST(CascadeRun, BlocksGiveTheDifferenceEquationsOutput)
{
    Cascade c = sample();
    const int n = 4000;
    std::vector<double> x(n), y(n);
    unsigned seed = 27;
    for (double &v : x) {
        seed = seed * 1103515245 + 12345;
        v = ((seed >> 8) & 0xffff) / 32768.0 - 1;
    }
    CascadeRun run;
    cascadeRunStart(&run, c);
    for (int at = 0, size = 1; at < n; at += size, size = size * 3 % 517 + 1)
        cascadeRunBlock(&run, x.data() + at, y.data() + at, std::min(size, n - at));
    long double x1[3] = {}, x2[3] = {}, y1[3] = {}, y2[3] = {};
    double worst = 0, peak = 0;
    for (int t = 0; t < n; t++) {
        long double v = c.gain * (long double)x[t];
        for (int i = 0; i < c.count; i++) {
            const CascadeSection &s = c.sections[i];
            long double w = s.b[0] * v + s.b[1] * x1[i] + s.b[2] * x2[i] - s.a[1] * y1[i] - s.a[2] * y2[i];
            x2[i] = x1[i], x1[i] = v, y2[i] = y1[i], y1[i] = w;
            v = w;
        }
        worst = std::max(worst, (double)fabsl(v - y[t]));
        peak = std::max(peak, (double)fabsl(v));
    }
    EXPECT_LT(worst, 1e-12 * peak);
}
