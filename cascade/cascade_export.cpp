#include "cascade_export.h"

#include "arith.h"
#include "cascade_text.h"
#include "table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static void append(std::string *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void append(std::string *out, const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    *out += buf;
}

// A double that reads back to itself; + 0.0 writes -0 as 0.
static std::string number(double v)
{
    char buf[40];
    snprintf(buf, sizeof buf, "%.17g", v + 0.0);
    return buf;
}

// A C literal of a float or a double, as the line's C export writes them.
static std::string literal(double v, int isFloat)
{
    char buf[48];
    if (isFloat)
        snprintf(buf, sizeof buf, "%.9g", (double)(float)v + 0.0);
    else
        snprintf(buf, sizeof buf, "%.17g", v + 0.0);
    if (!strpbrk(buf, ".e"))
        strcat(buf, ".0");
    if (isFloat)
        strcat(buf, "f");
    return buf;
}

Cascade cascadeGainInFirst(const Cascade &c)
{
    Cascade out = c;
    for (int j = 0; j < 3; j++)
        out.sections[0].b[j] *= c.gain;
    out.gain = 1;
    return out;
}

static void row(const CascadeSection &s, const char *sep, std::string *out)
{
    double v[6] = {s.b[0], s.b[1], s.b[2], s.a[0], s.a[1], s.a[2]};
    for (int i = 0; i < 6; i++) {
        *out += number(v[i]);
        if (i < 5)
            *out += sep;
    }
}

// ---- formats, each given the gain already in the first section --------------

static void writeC(const Cascade &c, int isFloat, std::string *out)
{
    const char *type = isFloat ? "float" : "double";
    append(out,
           "/* A cascade of %d sections at %.9g Hz, the gain in the first section's b:\n"
           " * H(z) = prod (sos[i][0] + sos[i][1] z^-1 + sos[i][2] z^-2) / (1 + sos[i][4] z^-1 + sos[i][5] z^-2)\n"
           " * sos_filter runs one sample through it (transposed direct form II), the\n"
           " * state of two numbers a section zeroed before the first. */\n",
           c.count, c.fs);
    append(out, "#define SOS_SECTIONS %d\n", c.count);
    append(out, "static const %s sos[SOS_SECTIONS][6] = {\n", type);
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        double v[6] = {s.b[0], s.b[1], s.b[2], s.a[0], s.a[1], s.a[2]};
        *out += "    {";
        for (int j = 0; j < 6; j++)
            *out += literal(v[j], isFloat) + (j < 5 ? ", " : "");
        *out += "},\n";
    }
    *out += "};\n";
    append(out,
           "static inline %s sos_filter(%s x, %s state[SOS_SECTIONS][2])\n"
           "{\n"
           "    int i;\n"
           "    for (i = 0; i < SOS_SECTIONS; i++) {\n"
           "        %s y = sos[i][0] * x + state[i][0];\n"
           "        state[i][0] = sos[i][1] * x - sos[i][4] * y + state[i][1];\n"
           "        state[i][1] = sos[i][2] * x - sos[i][5] * y;\n"
           "        x = y;\n"
           "    }\n"
           "    return x;\n"
           "}\n",
           type, type, type, type);
}

static void writeJson(const Cascade &c, int, std::string *out)
{
    append(out, "{\"fs\": %.17g, \"sos\": [", c.fs);
    for (int i = 0; i < c.count; i++) {
        *out += i ? ", [" : "[";
        row(c.sections[i], ", ", out);
        *out += "]";
    }
    *out += "]}\n";
}

static void writeSos(const Cascade &c, int, std::string *out)
{
    for (int i = 0; i < c.count; i++) {
        row(c.sections[i], " ", out);
        *out += "\n";
    }
}

// arm_biquad_cascade_df1_f32 takes {b0, b1, b2, a1, a2} a stage with its
// feedback added: the common a1 and a2 negated.
static void writeCmsis(const Cascade &c, int, std::string *out)
{
    append(out,
           "/* %d stages at %.9g Hz for arm_biquad_cascade_df1_init_f32(&S, numStages, pCoeffs, pState),\n"
           " * {b0, b1, b2, -a1, -a2} a stage, the gain in the first; pState holds 4 * numStages. */\n",
           c.count, c.fs);
    append(out, "const uint32_t numStages = %d;\n", c.count);
    append(out, "const float32_t pCoeffs[5 * %d] = {\n", c.count);
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        double v[5] = {s.b[0], s.b[1], s.b[2], -s.a[1], -s.a[2]};
        *out += "    ";
        for (int j = 0; j < 5; j++)
            *out += literal(v[j], 1) + (j < 4 || i + 1 < c.count ? ", " : "");
        *out += "\n";
    }
    *out += "};\n";
}

// One chain: each fi.tf2 after the one before, ':' between them.
static void writeFaust(const Cascade &c, int, std::string *out)
{
    append(out, "// %d sections at %.9g Hz, the gain in the first\n", c.count, c.fs);
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        double v[5] = {s.b[0], s.b[1], s.b[2], s.a[1], s.a[2]};
        *out += "fi.tf2(";
        for (int j = 0; j < 5; j++)
            *out += number(v[j]) + (j < 4 ? ", " : "");
        *out += i + 1 < c.count ? ") :\n" : ")\n";
    }
}

static void writeCsv(const Cascade &c, int, std::string *out)
{
    *out += "b0,b1,b2,a0,a1,a2\n";
    for (int i = 0; i < c.count; i++) {
        row(c.sections[i], ",", out);
        *out += "\n";
    }
}

// A section of Equalizer APO's IIR form, of order 1 where b2 = a2 = 0.
static void writeEqapo(const Cascade &c, int, std::string *out)
{
    append(out, "# %d sections at %.9g Hz: Equalizer APO's coefficients hold this rate only\n", c.count, c.fs);
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        append(out, "Filter %d: ON IIR Order ", i + 1);
        if (s.b[2] == 0 && s.a[2] == 0)
            append(out, "1 Coefficients %s %s %s %s\n", number(s.b[0]).c_str(), number(s.b[1]).c_str(),
                   number(s.a[0]).c_str(), number(s.a[1]).c_str());
        else {
            *out += "2 Coefficients ";
            row(s, " ", out);
            *out += "\n";
        }
    }
}

// CMSIS's fixed-point cascades: every stage quantized with the one postShift
// the cascade shares (target/arith.h), laid out as the line's own export of
// the format lays out its one stage.
static int quantized(const Cascade &c, Arith a, Quantized *q)
{
    Stage st[kCascadeMaxSections];
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        st[i] = {s.b[0], s.b[1], s.b[2], s.a[1], s.a[2]};
    }
    char why[200];
    return quantizeCascade(st, c.count, a, q, why, sizeof why);
}

static void writeFixed(const Cascade &c, Arith a, std::string *out)
{
    static Quantized q;
    if (!quantized(c, a, &q))
        return;
    const ArithInfo &info = kAriths[a];
    int words = info.wordBits;
    append(out,
           "/* %d stages at %.9g Hz for %s, the gain in the first:\n"
           " * each stage %s, the feedback terms negated as CMSIS adds them,\n"
           " * every coefficient an integer over 2^%d, the output shifted by\n"
           " * postShift to make up for it. */\n",
           c.count, c.fs, info.cmsis, words == 16 ? "{b0, 0, b1, b2, a1, a2}" : "{b0, b1, b2, a1, a2}", q.fracBits);
    const char *upper = words == 16 ? "POLEZO_Q15" : "POLEZO_Q31";
    const char *lower = words == 16 ? "polezo_q15" : "polezo_q31";
    append(out, "#include <stdint.h>\n");
    append(out, "#define %s_NUM_STAGES %d\n", upper, c.count);
    append(out, "#define %s_POST_SHIFT %d\n", upper, q.postShift);
    append(out, "#define %s_STATE_SIZE (4 * %s_NUM_STAGES)\n", upper, upper);
    append(out, "const int%d_t %s_coeffs[%d * %s_NUM_STAGES] = {\n", words, lower, info.coeffsPerStage, upper);
    for (int st = 0; st < c.count; st++) {
        const int64_t *k = q.q[st];
        *out += "    ";
        for (int i = 0; i < 5; i++) {
            // INT32_MIN is no literal of int: written as an expression.
            if (k[i] == INT32_MIN)
                append(out, "%s(-2147483647 - 1)", i ? ", " : "");
            else
                append(out, "%s%lld", i ? ", " : "", (long long)k[i]);
            if (i == 0 && words == 16)
                append(out, ", 0");
        }
        *out += st + 1 < c.count ? ",\n" : "\n";
    }
    *out += "};\n";
}

static void writeCmsisQ15(const Cascade &c, int, std::string *out)
{
    writeFixed(c, ARITH_Q15, out);
}

static void writeCmsisQ31(const Cascade &c, int, std::string *out)
{
    writeFixed(c, ARITH_Q31, out);
}

struct CascadeWriter {
    ExportFormat id;
    void (*write)(const Cascade &c, int isFloat, std::string *out);
};

static constexpr CascadeWriter kWriters[] = {
    {EXPORT_C, writeC},         {EXPORT_JSON, writeJson},   {EXPORT_SOS, writeSos},     {EXPORT_CMSIS, writeCmsis},
    {EXPORT_FAUST, writeFaust}, {EXPORT_CSV, writeCsv},     {EXPORT_CMSIS_Q15, writeCmsisQ15},
    {EXPORT_CMSIS_Q31, writeCmsisQ31}, {EXPORT_EQAPO, writeEqapo},
};
static_assert(isTableOf<EXPORT_FORMAT_COUNT>(kWriters), "kWriters: one row an ExportFormat, in order");

static int allFinite(const Cascade &c, int isFloat)
{
    for (int i = 0; i < c.count; i++)
        for (int j = 0; j < 3; j++) {
            double b = c.sections[i].b[j], a = c.sections[i].a[j];
            if (!std::isfinite(isFloat ? (double)(float)b : b) || !std::isfinite(isFloat ? (double)(float)a : a))
                return 0;
        }
    return 1;
}

int formatCascadeExport(ExportFormat f, int useDouble, const Cascade &c, std::string *out)
{
    if (!(f >= 0 && f < EXPORT_FORMAT_COUNT))
        return 0;
    const ExportFormatInfo &info = exportFormatInfo(f);
    int isFloat = info.numbers == NUMBERS_FLOAT || (info.numbers == NUMBERS_FLOAT_OR_DOUBLE && !useDouble);
    Cascade g = cascadeGainInFirst(c);
    if (!std::isfinite(c.gain) || !allFinite(g, isFloat))
        return 0;
    static Quantized q;
    if ((f == EXPORT_CMSIS_Q15 && !quantized(g, ARITH_Q15, &q)) || (f == EXPORT_CMSIS_Q31 && !quantized(g, ARITH_Q31, &q)))
        return 0;
    kWriters[f].write(g, isFloat, out);
    return 1;
}
