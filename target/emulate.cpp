// The emulation. Sums that CMSIS lets wrap are formed in uint64_t, where
// wrapping is defined, and shifted as int64_t, which the compilers this
// builds with shift arithmetically, as the target does.
#include "emulate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void targetStart(TargetFilter *f, const Quantized *q, Rounding r)
{
    memset(f, 0, sizeof *f);
    f->q = q;
    f->rounding = r;
}

void targetClear(TargetFilter *f)
{
    memset(f->state, 0, sizeof f->state);
    f->overflows = 0;
    f->inputClips = 0;
}

static inline int64_t shiftDown(uint64_t acc, int shift, Rounding r)
{
    if (r == ROUND_NEAREST && shift > 0)
        acc += (uint64_t)1 << (shift - 1);
    return (int64_t)acc >> shift;
}

static inline int32_t low32(int64_t v)
{
    return (int32_t)(uint32_t)(uint64_t)v;
}

__attribute__((noinline)) static void runQ15(const int64_t c[5], StageState *s, int postShift, Rounding r,
                                              int32_t *buf, int n, long *overflows)
{
    int shift = 15 - postShift;
    // The feed-forward sum does not wait for the last output. Its products
    // of 16-bit words and their sum are below 2^32, exact in double, whose
    // multipliers are not the integer ones the feedback needs; the
    // rounding constant goes in with it. The sum is the same.
    double half = r == ROUND_NEAREST && shift > 0 ? (double)((int64_t)1 << (shift - 1)) : 0;
    double b0 = (double)c[0], b1 = (double)c[1], b2 = (double)c[2];
    int64_t a1 = c[3], a2 = c[4];
    double x1 = (double)s->x1, x2 = (double)s->x2;
    int64_t y1 = s->y1, y2 = s->y2;
    long over = 0;   // in a register, not through the pointer
    // The feed-forward sums of a piece of the block first, with no output
    // to wait for, then the recursion alone: its loop is left only the two
    // feedback products, the shift and the check.
    enum { kAhead = 256 };
    double ahead[kAhead], xd[kAhead + 2];   // xd: x2, x1, then the piece
    for (int at = 0; at < n; at += kAhead) {
        int m = n - at < kAhead ? n - at : kAhead;
        int32_t *xb = buf + at;
        xd[0] = x2;
        xd[1] = x1;
        for (int i = 0; i < m; i++)
            xd[i + 2] = xb[i];
        for (int i = 0; i < m; i++)
            ahead[i] = b0 * xd[i + 2] + b1 * xd[i + 1] + b2 * xd[i] + half;
        x2 = xd[m];
        x1 = xd[m + 1];
        for (int i = 0; i < m; i++) {
            int64_t v = ((int64_t)ahead[i] + a2 * y2 + a1 * y1) >> shift;
            int64_t y = v;
            // Out of 16 bits is rare: a branch the processor guesses keeps the
            // saturation out of the chain from one output to the next.
            if (__builtin_expect(v != (int16_t)v, 0)) {
                // __SSAT takes an int32_t: the high bits go before the saturation.
                int32_t w = low32(v);
                y = std::min(32767, std::max(-32768, w));
                over += y != v;
            }
            y2 = y1;
            y1 = y;
            xb[i] = (int32_t)y;
        }
    }
    *overflows += over;
    s->x1 = (int64_t)x1;
    s->x2 = (int64_t)x2;
    s->y1 = y1;
    s->y2 = y2;
}

__attribute__((noinline)) static void runQ31(const int64_t c[5], StageState *s, int postShift, Rounding r, int32_t *buf, int n,
                   long *overflows)
{
    int shift = 31 - postShift;
    int64_t b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    int64_t x1 = s->x1, x2 = s->x2, y1 = s->y1, y2 = s->y2;
    long over = 0;   // in a register, not through the pointer
    for (int i = 0; i < n; i++) {
        int64_t x = buf[i];
        uint64_t acc = (uint64_t)(b0 * x) + (uint64_t)(b1 * x1) + (uint64_t)(b2 * x2) + (uint64_t)(a1 * y1) +
                       (uint64_t)(a2 * y2);
        int64_t v = shiftDown(acc, shift, r);
        int32_t y = low32(v);
        if (y != v || (__int128)(int64_t)acc != (__int128)b0 * x + (__int128)b1 * x1 + (__int128)b2 * x2 +
                                                    (__int128)a1 * y1 + (__int128)a2 * y2)
            over++;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        buf[i] = y;
    }
    *overflows += over;
    s->x1 = x1;
    s->x2 = x2;
    s->y1 = y1;
    s->y2 = y2;
}

static inline int64_t mult32x64(int64_t x, int64_t a, Rounding r)
{
    int64_t lo = (int64_t)((uint64_t)x & 0xFFFFFFFFu) * a;
    return shiftDown((uint64_t)lo, 32, r) + (x >> 32) * a;
}

__attribute__((noinline)) static void runQ31x64(const int64_t c[5], StageState *s, int postShift, Rounding r, int32_t *buf, int n,
                      long *overflows)
{
    int outShift = 31 - postShift, stateShift = postShift + 1;
    int64_t b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    int64_t x1 = s->x1, x2 = s->x2, y1 = s->y1, y2 = s->y2;
    long over = 0;   // in a register, not through the pointer
    for (int i = 0; i < n; i++) {
        int64_t x = buf[i];
        uint64_t acc = (uint64_t)(x * b0) + (uint64_t)(x1 * b1) + (uint64_t)(x2 * b2) +
                       (uint64_t)mult32x64(y1, a1, r) + (uint64_t)mult32x64(y2, a2, r);
        int64_t v = shiftDown(acc, outShift, r);
        int32_t y = low32(v);
        if (y != v)
            over++;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = (int64_t)(acc << stateShift);
        buf[i] = y;
    }
    *overflows += over;
    s->x1 = x1;
    s->x2 = x2;
    s->y1 = y1;
    s->y2 = y2;
}

void stageRunInt(const Quantized *q, int k, Rounding r, StageState *s, int32_t *buf, int n, long *overflows)
{
    switch (q->arith) {
    case ARITH_Q15:
        runQ15(q->q[k], s, q->postShift, r, buf, n, overflows);
        break;
    case ARITH_Q31:
        runQ31(q->q[k], s, q->postShift, r, buf, n, overflows);
        break;
    case ARITH_Q31X64:
        runQ31x64(q->q[k], s, q->postShift, r, buf, n, overflows);
        break;
    default:
        break;
    }
}

void targetRunInt(TargetFilter *f, int32_t *buf, int n)
{
    for (int k = 0; k < f->q->stages; k++)
        stageRunInt(f->q, k, f->rounding, &f->state[k], buf, n, &f->overflows);
}

static void runF32Df1(const float c[5], StageState *s, float *buf, int n)
{
    float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float x1 = s->f[0], x2 = s->f[1], y1 = s->f[2], y2 = s->f[3];
    for (int i = 0; i < n; i++) {
        float x = buf[i];
        float acc = (b0 * x) + (b1 * x1) + (b2 * x2) + (a1 * y1) + (a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = acc;
        buf[i] = acc;
    }
    s->f[0] = x1;
    s->f[1] = x2;
    s->f[2] = y1;
    s->f[3] = y2;
}

static void runF32Df2t(const float c[5], StageState *s, float *buf, int n)
{
    float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float d1 = s->f[0], d2 = s->f[1];
    for (int i = 0; i < n; i++) {
        float x = buf[i];
        float y = b0 * x + d1;
        d1 = b1 * x + d2;
        d1 += a1 * y;
        d2 = b2 * x;
        d2 += a2 * y;
        buf[i] = y;
    }
    s->f[0] = d1;
    s->f[1] = d2;
}

void stageRunFloat(const Quantized *q, int k, StageState *s, float *buf, int n)
{
    if (q->arith == ARITH_F32)
        runF32Df1(q->f[k], s, buf, n);
    else if (q->arith == ARITH_F32_DF2T)
        runF32Df2t(q->f[k], s, buf, n);
}

void targetRunFloat(TargetFilter *f, float *buf, int n)
{
    for (int k = 0; k < f->q->stages; k++)
        stageRunFloat(f->q, k, &f->state[k], buf, n);
}

void stageRunDouble(const Quantized *q, int k, StageState *s, double *buf, int n)
{
    const double *c = q->d[k];
    double d1 = s->d[0], d2 = s->d[1];
    for (int i = 0; i < n; i++) {
        double x = buf[i];
        double y = c[0] * x + d1;
        d1 = c[1] * x + d2;
        d1 += c[3] * y;
        d2 = c[2] * x;
        d2 += c[4] * y;
        buf[i] = y;
    }
    s->d[0] = d1;
    s->d[1] = d2;
}

void targetRunDouble(TargetFilter *f, double *buf, int n)
{
    for (int k = 0; k < f->q->stages; k++)
        stageRunDouble(f->q, k, &f->state[k], buf, n);
}

int32_t toFixed(Arith a, double v, int *clipped)
{
    double hi = (double)arithMaxInt(a), lo = (double)arithMinInt(a);
    double r = nearbyint(ldexp(v, kAriths[a].wordBits - 1));
    *clipped = 0;
    if (!(r <= hi)) {   // NaN too
        *clipped = 1;
        return r < lo ? (int32_t)lo : (int32_t)hi;
    }
    if (r < lo) {
        *clipped = 1;
        return (int32_t)lo;
    }
    return (int32_t)r;
}

static const double kRoundMagic = 6755399441055744.0;   // 1.5 * 2^52

void targetProcess(TargetFilter *f, const double *in, double *out, int n)
{
    enum { kBlock = 1024 };
    Arith a = f->q->arith;
    const ArithInfo &info = kAriths[a];
    // Scaling by a power of two is exact either way (no sample is so near
    // the ends of double's range), so a product serves where toFixed's
    // ldexp is a call for every sample; the clamp is toFixed's.
    double up = 0, down = 0, hi = 0, lo = 0;
    if (info.fixedPoint) {   // the float formats have no integer range
        up = ldexp(1.0, info.wordBits - 1);
        down = 1 / up;
        hi = (double)arithMaxInt(a);
        lo = (double)arithMinInt(a);
    }
    for (int at = 0; at < n; at += kBlock) {
        int m = n - at < kBlock ? n - at : kBlock;
        if (info.fixedPoint) {
            int32_t buf[kBlock];
            long clips = 0;
            for (int i = 0; i < m; i++) {
                // toFixed clamps after rounding to nearest, ties to even:
                // beyond hi + 1/2 (an even hi + 1 at the tie) or below
                // lo - 1/2 (the tie an even lo) is what it clamps.
                double v = in[at + i] * up;
                int32_t r;
                if (!(v < hi + 0.5)) {   // NaN too
                    clips++;
                    r = (int32_t)hi;
                } else if (v < lo - 0.5) {
                    clips++;
                    r = (int32_t)lo;
                } else {
                    // Below 2^31 in size, the sum's unit is 1: it rounds as
                    // nearbyint does, without a call for every sample.
                    r = (int32_t)((v + kRoundMagic) - kRoundMagic);
                }
                buf[i] = r;
            }
            f->inputClips += clips;
            targetRunInt(f, buf, m);
            for (int i = 0; i < m; i++)
                out[at + i] = (double)buf[i] * down;
        } else if (info.wordBits == 32) {
            float buf[kBlock];
            for (int i = 0; i < m; i++)
                buf[i] = (float)in[at + i];
            targetRunFloat(f, buf, m);
            for (int i = 0; i < m; i++)
                out[at + i] = buf[i];
        } else {
            if (out != in)
                memmove(out + at, in + at, m * sizeof *out);
            targetRunDouble(f, out + at, m);
        }
    }
}
