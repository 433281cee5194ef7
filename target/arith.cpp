// The table of arithmetics and the coefficients' quantization.
#include "arith.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const ArithInfo kAriths[ARITH_COUNT] = {
    {"f64", "arm_biquad_cascade_df2T_f64", "float64, transposed direct form II", STRUCT_DF2T, 0, 64, 5, 2,
     "float64_t", "float64_t"},
    {"f32", "arm_biquad_cascade_df1_f32", "float32, direct form I", STRUCT_DF1, 0, 32, 5, 4, "float32_t",
     "float32_t"},
    {"f32-df2t", "arm_biquad_cascade_df2T_f32", "float32, transposed direct form II", STRUCT_DF2T, 0, 32, 5, 2,
     "float32_t", "float32_t"},
    {"q31", "arm_biquad_cascade_df1_q31", "Q31, direct form I, 64-bit accumulator", STRUCT_DF1, 1, 32, 5, 4,
     "q31_t", "q31_t"},
    {"q31x64", "arm_biquad_cas_df1_32x64_q31", "Q31 with 64-bit feedback state, direct form I", STRUCT_DF1, 1,
     32, 5, 4, "q31_t", "q63_t"},
    {"q15", "arm_biquad_cascade_df1_q15", "Q15, direct form I, 64-bit accumulator", STRUCT_DF1, 1, 16, 6, 4,
     "q15_t", "q15_t"},
};

const char *const kCoeffNames[5] = {"b0", "b1", "b2", "a1", "a2"};

int arithFromName(const char *name, Arith *a)
{
    for (int i = 0; i < ARITH_COUNT; i++)
        if (strcmp(name, kAriths[i].name) == 0) {
            *a = (Arith)i;
            return 1;
        }
    return 0;
}

std::string arithNameList(const char *sep, const char *last)
{
    std::string list;
    for (int i = 0; i < ARITH_COUNT; i++) {
        if (i)
            list += i == ARITH_COUNT - 1 ? last : sep;
        list += kAriths[i].name;
    }
    return list;
}

static const char *const kRoundingNames[ROUNDING_COUNT] = {"floor", "nearest"};

const char *roundingName(Rounding r)
{
    return kRoundingNames[r];
}

int roundingFromName(const char *name, Rounding *r)
{
    for (int i = 0; i < ROUNDING_COUNT; i++)
        if (strcmp(name, kRoundingNames[i]) == 0) {
            *r = (Rounding)i;
            return 1;
        }
    return 0;
}

int64_t arithMaxInt(Arith a)
{
    return ((int64_t)1 << (kAriths[a].wordBits - 1)) - 1;
}

int64_t arithMinInt(Arith a)
{
    return -((int64_t)1 << (kAriths[a].wordBits - 1));
}

// The largest postShift every code path of the CMSIS function shifts by
// without undefined behaviour: the q15 DSP-extension path shifts the high
// word left by 17 + postShift, the q31 paths by 1 + postShift, both below 32.
static int maxPostShift(Arith a)
{
    return kAriths[a].wordBits == 16 ? 14 : 30;
}

// The stage's coefficients in CMSIS's order and sign.
static void cmsisOrder(Stage s, double out[5])
{
    out[0] = s.b0;
    out[1] = s.b1;
    out[2] = s.b2;
    out[3] = -s.a1;
    out[4] = -s.a2;
}

static Stage fromCmsis(const double c[5])
{
    Stage s = {c[0], c[1], c[2], -c[3], -c[4]};
    return s;
}

int quantizeCascade(const Stage *stages, int n, Arith a, Quantized *out, char *why, size_t size)
{
    memset(out, 0, sizeof *out);
    out->arith = a;
    out->stages = n;
    if (n < 1 || n > kMaxStages) {
        snprintf(why, size, "a cascade has 1 to %d stages, not %d", kMaxStages, n);
        return 0;
    }
    const ArithInfo &info = kAriths[a];
    for (int k = 0; k < n; k++) {
        double c[5];
        cmsisOrder(stages[k], c);
        for (int i = 0; i < 5; i++)
            if (!std::isfinite(c[i])) {
                snprintf(why, size, "%s of stage %d is not a finite number", kCoeffNames[i], k + 1);
                return 0;
            }
    }
    if (!info.fixedPoint) {
        for (int k = 0; k < n; k++) {
            double c[5], v[5];
            cmsisOrder(stages[k], c);
            for (int i = 0; i < 5; i++) {
                out->d[k][i] = c[i];
                out->f[k][i] = (float)c[i];
                v[i] = info.wordBits == 32 ? (double)out->f[k][i] : c[i];
                if (!std::isfinite(v[i])) {
                    snprintf(why, size, "%s of stage %d is %.17g: beyond a float", kCoeffNames[i], k + 1, c[i]);
                    return 0;
                }
            }
            out->value[k] = fromCmsis(v);
        }
        return 1;
    }
    // Smallest shift at which every rounded coefficient fits the word.
    int64_t hi = arithMaxInt(a), lo = arithMinInt(a);
    int limit = maxPostShift(a);
    int shift = 0;
    for (int k = 0; k < n; k++) {
        double c[5];
        cmsisOrder(stages[k], c);
        for (int i = 0; i < 5; i++) {
            while (shift <= limit) {
                double r = nearbyint(ldexp(c[i], info.wordBits - 1 - shift));
                if (r >= (double)lo && r <= (double)hi)
                    break;
                shift++;
            }
            if (shift > limit) {
                snprintf(why, size, "%s of stage %d is %.17g: %s cannot hold it even with postShift %d",
                         kCoeffNames[i], k + 1, c[i], info.name, limit);
                return 0;
            }
        }
    }
    out->postShift = shift;
    out->fracBits = info.wordBits - 1 - shift;
    for (int k = 0; k < n; k++) {
        double c[5], v[5];
        cmsisOrder(stages[k], c);
        for (int i = 0; i < 5; i++) {
            out->q[k][i] = (int64_t)nearbyint(ldexp(c[i], out->fracBits));
            v[i] = ldexp((double)out->q[k][i], -out->fracBits);
        }
        out->value[k] = fromCmsis(v);
    }
    return 1;
}
