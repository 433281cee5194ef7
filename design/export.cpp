#include "export.h"

#include "arith.h"

#include "constants.h"
#include "table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

struct NormalizationInfo {
    Normalization id;
    const char *name;
    const char *place;  // where it puts 0 dB
};

static constexpr NormalizationInfo kNormalizations[] = {
    {NORMALIZE_PEAK, "peak", "its peak"},
    {NORMALIZE_DC, "dc", "0 Hz"},
    {NORMALIZE_NYQUIST, "nyquist", "22050 Hz"},
};
static_assert(isTableOf<NORMALIZATION_COUNT>(kNormalizations), "kNormalizations: one row a Normalization, in order");

ExportFilter lineFilter(Section s, double gain, double fs)
{
    TransferFunction t = transferFunction(sectionCoefficients(s));
    ExportFilter e;
    e.line = s;
    for (int i = 0; i < 3; i++) {
        e.b[i] = gain * t.b[i];
        e.a[i] = t.a[i];
    }
    e.gain = gain;
    e.fs = fs;
    return e;
}

ExportFilter designFilter(const Design &d)
{
    ExportFilter e;
    e.line = d.line;
    memcpy(e.b, d.b, sizeof e.b);
    memcpy(e.a, d.a, sizeof e.a);
    e.gain = d.gain;
    e.fs = d.fs;
    return e;
}

const char *normalizationName(Normalization n)
{
    return nameOf(kNormalizations, n, "");
}

int normalizationFromName(const char *name, Normalization *n)
{
    return idNamed(kNormalizations, name, n);
}

std::string normalizationList(const char *sep, const char *last)
{
    return joinNames(kNormalizations, sep, last);
}

const char *normalizationPlace(Normalization n)
{
    return n >= 0 && n < NORMALIZATION_COUNT ? kNormalizations[n].place : "";
}

int normalizationGain(SectionCoefficients c, Normalization n, double *gain)
{
    double db;
    if (n == NORMALIZE_PEAK)
        db = sectionPeak(c).db;
    else
        db = sectionResponse(c, n == NORMALIZE_DC ? 0 : kNyquistHz).db;
    double g = pow(10, -db / 20);
    if (!(std::isfinite(g) && g > 0))
        return 0;
    *gain = g;
    return 1;
}

// ---- numbers ----------------------------------------------------------------

// A double that reads back to itself; + 0.0 writes -0 as 0.
static void writeDouble(char *buf, size_t size, double v)
{
    snprintf(buf, size, "%.17g", v + 0.0);
}

// A C literal of a float or a double: a point or an exponent always, so
// that 1 is not an int and 1.0f is not an error.
static void writeLiteral(char *buf, size_t size, double v, int isFloat)
{
    if (isFloat)
        snprintf(buf, size, "%.9g", (double)(float)v + 0.0);
    else
        writeDouble(buf, size, v);
    if (!strpbrk(buf, ".e"))
        strncat(buf, ".0", size - strlen(buf) - 1);
    if (isFloat)
        strncat(buf, "f", size - strlen(buf) - 1);
}

static int allFinite(const ExportFilter &e, int isFloat)
{
    double v[7] = {e.b[0], e.b[1], e.b[2], e.a[0], e.a[1], e.a[2], e.gain};
    for (double x : v)
        if (!std::isfinite(isFloat ? (double)(float)x : x))
            return 0;
    return 1;
}

static void append(std::string *out, const char *format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    out->append(buf);
}

// ---- formats ----------------------------------------------------------------

static void lineText(Section s, char *buf, size_t size)
{
    formatSectionLine(s, buf, size);
    buf[strcspn(buf, "\n")] = 0;
}

// Several filters are named b1, a1, b2, a2, ... so that they stand in one
// file; a filter alone keeps b and a.
static void formatC(const ExportFilter &e, int isFloat, int index, std::string *out)
{
    char line[128], gain[32], v[6][40], b[16] = "b", a[16] = "a";
    if (index) {
        snprintf(b, sizeof b, "b%d", index);
        snprintf(a, sizeof a, "a%d", index);
    }
    lineText(e.line, line, sizeof line);
    writeDouble(gain, sizeof gain, e.gain);
    for (int i = 0; i < 3; i++) {
        writeLiteral(v[i], sizeof v[i], e.b[i], isFloat);
        writeLiteral(v[3 + i], sizeof v[3 + i], e.a[i], isFloat);
    }
    const char *type = isFloat ? "float" : "double";
    append(out,
           "/* Polezo line \"%s\" at %.9g Hz, gain %s:\n"
           " * H(z) = (%s[0] + %s[1] z^-1 + %s[2] z^-2) / (%s[0] + %s[1] z^-1 + %s[2] z^-2), %s[0] = 1\n"
           " * y[n] = %s[0] x[n] + %s[1] x[n-1] + %s[2] x[n-2] - %s[1] y[n-1] - %s[2] y[n-2] */\n",
           line, e.fs, gain, b, b, b, a, a, a, a, b, b, b, a, a);
    append(out, "static const %s %s[3] = {%s, %s, %s};\n", type, b, v[0], v[1], v[2]);
    append(out, "static const %s %s[3] = {%s, %s, %s};\n", type, a, v[3], v[4], v[5]);
}

// Several filters are the elements of one array, each on a line of its own.
static void formatJson(const ExportFilter &e, int, int index, std::string *out)
{
    char line[128], gain[32], v[6][32];
    lineText(e.line, line, sizeof line);
    writeDouble(gain, sizeof gain, e.gain);
    for (int i = 0; i < 3; i++) {
        writeDouble(v[i], sizeof v[i], e.b[i]);
        writeDouble(v[3 + i], sizeof v[3 + i], e.a[i]);
    }
    append(out, "{\"line\": \"%s\", \"fs\": %.9g, \"b\": [%s, %s, %s], \"a\": [%s, %s, %s], \"gain\": %s}%s", line,
           e.fs, v[0], v[1], v[2], v[3], v[4], v[5], gain, index ? "" : "\n");
}

// The six numbers in the common order, joined by sep.
static void formatRow(const ExportFilter &e, char sep, std::string *out)
{
    double all[6] = {e.b[0], e.b[1], e.b[2], e.a[0], e.a[1], e.a[2]};
    for (int i = 0; i < 6; i++) {
        char v[32];
        writeDouble(v, sizeof v, all[i]);
        append(out, "%s%c", v, i < 5 ? sep : '\n');
    }
}

// arm_biquad_cascade_df1_f32 adds its feedback terms:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
// A filter alone is the initializer of its pCoeffs; several are each a
// one-stage array of its own, pCoeffs1, pCoeffs2, ...
static void formatCmsis(const ExportFilter &e, int, int index, std::string *out)
{
    double all[5] = {e.b[0], e.b[1], e.b[2], -e.a[1], -e.a[2]};
    char v[5][40];
    for (int i = 0; i < 5; i++)
        writeLiteral(v[i], sizeof v[i], all[i], 1);
    if (index)
        append(out, "const float32_t pCoeffs%d[5] = ", index);
    append(out, "{%s, %s, %s, %s, %s}%s /* %.9g Hz */\n", v[0], v[1], v[2], v[3], v[4], index ? ";" : "", e.fs);
}

// Faust's fi.tf2 takes the denominator in the common signs, a0 = 1 implied.
// A filter alone is the expression; several are each a definition,
// filter1 = ...; filter2 = ...; not a chain, for they are apart.
static void formatFaust(const ExportFilter &e, int, int index, std::string *out)
{
    double all[5] = {e.b[0], e.b[1], e.b[2], e.a[1], e.a[2]};
    char v[5][32];
    for (int i = 0; i < 5; i++)
        writeDouble(v[i], sizeof v[i], all[i]);
    if (index)
        append(out, "filter%d = ", index);
    append(out, "fi.tf2(%s, %s, %s, %s, %s)%s // %.9g Hz\n", v[0], v[1], v[2], v[3], v[4], index ? ";" : "", e.fs);
}

static void formatSos(const ExportFilter &e, int, int, std::string *out)
{
    formatRow(e, ' ', out);
}

static void formatCsv(const ExportFilter &e, int, int, std::string *out)
{
    formatRow(e, ',', out);
}

// The fixed-point CMSIS functions' arrays: the coefficients quantized as
// the target's arithmetic holds them (target/arith.h), and the constants
// the init function and the state array take.
static int quantizedFilter(const ExportFilter &e, Arith a, Quantized *q)
{
    Stage st = {e.b[0], e.b[1], e.b[2], e.a[1], e.a[2]};
    char why[200];
    return quantizeCascade(&st, 1, a, q, why, sizeof why);
}

// Several filters have their names numbered, POLEZO_Q15_1_NUM_STAGES,
// polezo_q15_1_coeffs, ...
static void formatCmsisFixed(const ExportFilter &e, Arith a, int index, std::string *out)
{
    static Quantized q;
    if (!quantizedFilter(e, a, &q))
        return;
    const ArithInfo &info = kAriths[a];
    char line[128], gain[32];
    lineText(e.line, line, sizeof line);
    writeDouble(gain, sizeof gain, e.gain);
    int words = info.wordBits;
    append(out,
           "/* Polezo line \"%s\" at %.9g Hz, gain %s, for %s%s:\n"
           " * each stage %s, the feedback terms negated as CMSIS adds them,\n"
           " * every coefficient an integer over 2^%d, the output shifted by\n"
           " * postShift to make up for it. */\n",
           line, e.fs, gain, info.cmsis, words == 16 ? "" : " and arm_biquad_cas_df1_32x64_q31",
           words == 16 ? "{b0, 0, b1, b2, a1, a2}" : "{b0, b1, b2, a1, a2}", q.fracBits);
    char upper[32], lower[32];
    snprintf(upper, sizeof upper, "%s", words == 16 ? "POLEZO_Q15" : "POLEZO_Q31");
    snprintf(lower, sizeof lower, "%s", words == 16 ? "polezo_q15" : "polezo_q31");
    if (index) {
        snprintf(upper + strlen(upper), sizeof upper - strlen(upper), "_%d", index);
        snprintf(lower + strlen(lower), sizeof lower - strlen(lower), "_%d", index);
    }
    append(out, "#include <stdint.h>\n");
    append(out, "#define %s_NUM_STAGES 1\n", upper);
    append(out, "#define %s_POST_SHIFT %d\n", upper, q.postShift);
    append(out, "#define %s_STATE_SIZE (4 * %s_NUM_STAGES) /* %s words%s */\n", upper, upper, info.stateType,
           words == 16 ? "" : "; q63_t for 32x64");
    append(out, "const int%d_t %s_coeffs[%d * %s_NUM_STAGES] = {", words, lower, info.coeffsPerStage, upper);
    const int64_t *c = q.q[0];
    for (int i = 0; i < 5; i++) {
        // INT32_MIN is no literal of int: written as an expression.
        if (c[i] == INT32_MIN)
            append(out, "%s(-2147483647 - 1)", i ? ", " : "");
        else
            append(out, "%s%lld", i ? ", " : "", (long long)c[i]);
        if (i == 0 && words == 16)
            append(out, ", 0");
    }
    append(out, "};\n");
}

static void formatCmsisQ15(const ExportFilter &e, int, int index, std::string *out)
{
    formatCmsisFixed(e, ARITH_Q15, index, out);
}

static void formatCmsisQ31(const ExportFilter &e, int, int index, std::string *out)
{
    formatCmsisFixed(e, ARITH_Q31, index, out);
}

static int holdsQ15(const ExportFilter &e)
{
    static Quantized q;
    return quantizedFilter(e, ARITH_Q15, &q);
}

static int holdsQ31(const ExportFilter &e)
{
    static Quantized q;
    return quantizedFilter(e, ARITH_Q31, &q);
}

// Equalizer APO's "Filter: ON IIR Order 2 Coefficients b0 b1 b2 a0 a1 a2",
// which holds the filter at one rate only: said on the comment line above.
static void formatEqapo(const ExportFilter &e, int, int, std::string *out)
{
    append(out, "# %.9g Hz\nFilter: ON IIR Order 2 Coefficients ", e.fs);
    formatRow(e, ' ', out);
}

// ---- the table --------------------------------------------------------------

static constexpr ExportFormatInfo kExportFormats[] = {
    // static const float (or double) b[3] and a[3], in a comment on the line;
    // several: b1, a1, b2, a2, ...
    {EXPORT_C, "c", "C", NUMBERS_FLOAT_OR_DOUBLE, "", "\n", 1, "", "", formatC, nullptr},
    // {"line": .., "fs": 48000, "b": [..], "a": [..], "gain": ..}; several: an array of them
    {EXPORT_JSON, "json", "JSON", NUMBERS_DOUBLE, "", ",\n", 1, "[\n", "\n]\n", formatJson, nullptr},
    // b0 b1 b2 a0 a1 a2
    {EXPORT_SOS, "sos", "sos", NUMBERS_DOUBLE, "", "", 0, "", "", formatSos, nullptr},
    // {b0, b1, b2, -a1, -a2} as float32_t, the rate in a comment; several:
    // const float32_t pCoeffs1[5] = {..}; ...
    {EXPORT_CMSIS, "cmsis", "CMSIS-DSP", NUMBERS_FLOAT, "", "", 1, "", "", formatCmsis, nullptr},
    // fi.tf2(b0, b1, b2, a1, a2), the rate in a comment; several: filter1 = ..; ...
    {EXPORT_FAUST, "faust", "Faust", NUMBERS_DOUBLE, "", "", 1, "", "", formatFaust, nullptr},
    // b0,b1,b2,a0,a1,a2 under a header
    {EXPORT_CSV, "csv", "CSV", NUMBERS_DOUBLE, "b0,b1,b2,a0,a1,a2\n", "", 0, "", "", formatCsv, nullptr},
    // arm_biquad_cascade_df1_q15's pCoeffs as int16_t, numStages, postShift, the state's size
    {EXPORT_CMSIS_Q15, "cmsis-q15", "CMSIS-DSP Q15", NUMBERS_FIXED, "", "\n", 1, "", "", formatCmsisQ15, holdsQ15},
    // arm_biquad_cascade_df1_q31's (and the 32x64 variant's) as int32_t
    {EXPORT_CMSIS_Q31, "cmsis-q31", "CMSIS-DSP Q31", NUMBERS_FIXED, "", "\n", 1, "", "", formatCmsisQ31, holdsQ31},
    // Filter: ON IIR Order 2 Coefficients b0 b1 b2 a0 a1 a2, under the rate
    {EXPORT_EQAPO, "eqapo", "Equalizer APO", NUMBERS_DOUBLE, "", "", 0, "", "", formatEqapo, nullptr},
};
static_assert(isTableOf<EXPORT_FORMAT_COUNT>(kExportFormats), "kExportFormats: one row an ExportFormat, in order");

static int hasDouble(const ExportFormatInfo &f)
{
    return f.numbers == NUMBERS_FLOAT_OR_DOUBLE;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat f)
{
    return kExportFormats[f >= 0 && f < EXPORT_FORMAT_COUNT ? f : 0];
}

const char *exportFormatName(ExportFormat f)
{
    return nameOf(kExportFormats, f, "");
}

int exportFormatFromName(const char *name, ExportFormat *f)
{
    return idNamed(kExportFormats, name, f);
}

int exportFormatHasDouble(ExportFormat f)
{
    return f >= 0 && f < EXPORT_FORMAT_COUNT && hasDouble(kExportFormats[f]);
}

std::string exportFormatList(const char *sep, const char *last, int doubleOnly)
{
    return joinNames(kExportFormats, sep, last, doubleOnly ? hasDouble : nullptr);
}

const char *exportHeader(ExportFormat f)
{
    return f >= 0 && f < EXPORT_FORMAT_COUNT ? kExportFormats[f].header : "";
}

int formatExport(ExportFormat f, int useDouble, const ExportFilter &e, std::string *out, int index)
{
    if (!(f >= 0 && f < EXPORT_FORMAT_COUNT))
        return 0;
    const ExportFormatInfo &info = kExportFormats[f];
    int isFloat = info.numbers == NUMBERS_FLOAT || (info.numbers == NUMBERS_FLOAT_OR_DOUBLE && !useDouble);
    if (!allFinite(e, isFloat) || (info.holds && !info.holds(e)))
        return 0;
    info.write(e, isFloat, info.numbered ? index : 0, out);
    return 1;
}
