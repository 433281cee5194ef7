// The target's arithmetic: what a filter designed in double becomes on a
// DSP or a microcontroller that runs it with CMSIS-DSP's biquad cascades.
//
// This directory is a library of its own (polezo_target), of plain values
// and no I/O, used by polezo-design and the panel. It knows a cascade only
// as a list of stages in double; what a stage means comes from its caller.
//   arith.h       the arithmetics, one row each, and the quantization of a
//                 cascade's coefficients to what the target stores
//   emulate.h     the target's own sample arithmetic, bit for bit
//   quantized.h   what the stored coefficients do: roots, response, the
//                 headroom of each internal node, the round-off noise floor
//   limit_cycle.h what a section does with no input from its worst states
//
// A stage is H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), the
// common convention (scipy's sos rows without a0). CMSIS-DSP runs
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2],
// so its feedback coefficients are the negated a1, a2; the quantized
// coefficients below are in CMSIS's sign.
#ifndef POLEZO_TARGET_ARITH_H
#define POLEZO_TARGET_ARITH_H

#include <cstddef>
#include <cstdint>
#include <string>

enum Arith {
    ARITH_F64,
    ARITH_F32,
    ARITH_F32_DF2T,
    ARITH_Q31,
    ARITH_Q31X64,
    ARITH_Q15,
    ARITH_COUNT,
};

enum Structure {
    STRUCT_DF1,
    STRUCT_DF2T,
};

struct ArithInfo {
    const char *name;          // as --arith takes it
    const char *cmsis;         // the CMSIS-DSP function whose generic C code it is
    const char *what;          // a few words for a report
    Structure structure;
    int fixedPoint;            // 0: floating point
    int wordBits;              // of a sample and a coefficient: 16, 32 (floats: 32, 64)
    int coeffsPerStage;        // CMSIS's pCoeffs layout: 6 for q15 ({b0, 0, b1, b2, a1, a2}), else 5
    int statePerStage;         // pState words per stage: 4 (DF1), 2 (DF2T)
    const char *coeffType;     // C type of pCoeffs and pState
    const char *stateType;
};

extern const ArithInfo kAriths[ARITH_COUNT];

// 0 for a name that is none.
int arithFromName(const char *name, Arith *a);
// The names joined: "f64, f32, f32-df2t, q31, q31x64 or q15" with sep ", "
// and last " or ".
std::string arithNameList(const char *sep, const char *last);

// Where a fixed-point arithmetic drops the low bits of its accumulator.
// CMSIS's generic C code (and its DSP-extension and Helium paths) shift
// right arithmetically: floor. nearest adds half a unit first, as a port
// with a rounding constant does; no CMSIS path of these functions does.
enum Rounding {
    ROUND_FLOOR,
    ROUND_NEAREST,
    ROUNDING_COUNT,
};
const char *roundingName(Rounding r);
int roundingFromName(const char *name, Rounding *r);

struct Stage {
    double b0, b1, b2;
    double a1, a2;
};

const int kMaxStages = 64;

// A cascade as the target holds it.
struct Quantized {
    Arith arith;
    int stages;
    // Fixed point: coefficient = q / 2^fracBits, fracBits = wordBits - 1 -
    // postShift, so the output is the accumulator shifted by what the
    // coefficients' scale takes away.
    int postShift;
    int fracBits;
    int64_t q[kMaxStages][5];    // b0, b1, b2, a1, a2 in CMSIS's sign (fixed point)
    float f[kMaxStages][5];      // the same as float32 (f32, f32-df2t)
    double d[kMaxStages][5];     // the same as double (f64)
    // What the target's numbers are, exactly, as stages in the common
    // convention: q / 2^fracBits and float to double are exact.
    Stage value[kMaxStages];
};

// The cascade's coefficients rounded to the nearest value the target
// holds. Fixed point: postShift is the smallest that holds every
// coefficient of the cascade, the same for all its stages as CMSIS has
// one. 0 when none can (a coefficient of 2^15 and more for q15, 2^31 for
// q31, or one not finite), with why naming the coefficient.
int quantizeCascade(const Stage *stages, int n, Arith a, Quantized *out, char *why, size_t size);

// The names of the five coefficients, "b0" .. "a2".
extern const char *const kCoeffNames[5];

// The largest and smallest sample value, as integers (fixed point).
int64_t arithMaxInt(Arith a);
int64_t arithMinInt(Arith a);

#endif
