// The target's sample arithmetic, bit for bit: the generic C code of each
// CMSIS-DSP function of kAriths, one stage after another over a block, as
// CMSIS runs a cascade (each stage's output is the next one's input).
//
//   q15     acc (64 bits) = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 of 16-bit
//           words; the output and the state y = SSAT16(int32(acc >> (15 - postShift)))
//   q31     acc (64 bits, wrapping) of 32-bit words; y = int32(acc >> (31 - postShift)),
//           wrapping, no saturation
//   q31x64  the same feed-forward products, the feedback through CMSIS's
//           mult32x64(Y, a) = ((Y mod 2^32) a >> 32) + (Y >> 32) a with a
//           64-bit state Y = acc << (postShift + 1); y = int32(acc >> (31 - postShift))
//   f32     acc = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 in float32, left to
//           right, every product and sum rounded on its own (no fused
//           multiply-add)
//   f32-df2t y = b0 x + d1; d1 = b1 x + d2; d1 += a1 y; d2 = b2 x; d2 += a2 y
//   f64     the same in double
// ROUND_FLOOR is those shifts as written; ROUND_NEAREST adds half of what
// each shift drops first (and in mult32x64's own shift), which no CMSIS
// path does.
#ifndef POLEZO_TARGET_EMULATE_H
#define POLEZO_TARGET_EMULATE_H

#include "arith.h"

// One stage's memory: x1, x2, y1, y2 (DF1; q31x64's y are 64-bit), or
// d1, d2 (DF2T).
struct StageState {
    int64_t x1, x2, y1, y2;
    float f[4];
    double d[2];
};

struct TargetFilter {
    const Quantized *q;
    Rounding rounding;
    StageState state[kMaxStages];
    long overflows;      // outputs of a stage saturated (q15) or wrapped (q31, q31x64)
    long inputClips;     // input samples beyond the format's range, clamped
};

void targetStart(TargetFilter *f, const Quantized *q, Rounding r);
void targetClear(TargetFilter *f);

// The cascade over a block in the target's own numbers, in place:
// integers of the format (fixed point), float, or double.
void targetRunInt(TargetFilter *f, int32_t *buf, int n);
void targetRunFloat(TargetFilter *f, float *buf, int n);
void targetRunDouble(TargetFilter *f, double *buf, int n);

// One stage k of the cascade over a block, its state s, as above.
void stageRunInt(const Quantized *q, int k, Rounding r, StageState *s, int32_t *buf, int n, long *overflows);
void stageRunFloat(const Quantized *q, int k, StageState *s, float *buf, int n);
void stageRunDouble(const Quantized *q, int k, StageState *s, double *buf, int n);

// Sound in [-1, 1] through the target: each input rounded to the nearest
// value of the format (clamped and counted beyond it), the output its
// exact value. out may be in.
void targetProcess(TargetFilter *f, const double *in, double *out, int n);

// One sample's value to the format's integer, rounded to nearest and
// clamped; *clipped set when it was beyond.
int32_t toFixed(Arith a, double v, int *clipped);

#endif
