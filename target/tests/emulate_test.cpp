// The emulation against an emulation written here from CMSIS-DSP's
// documentation of each function, in other terms: exact integers in
// __int128 with floor division and explicit wrapping where the product
// code shifts machine words, and float arithmetic as double rounded to
// float after every operation (exact for +, - and *, since a double holds
// twice a float's digits and two more). Sample for sample, on noise,
// impulses and full-scale sines, for every target and rounding.
#include "designs.h"
#include "emulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

typedef __int128 I128;

// floor(v / 2^s), or rounded to nearest (half up) when nearest.
I128 floorShift(I128 v, int s, bool nearest)
{
    if (nearest && s > 0)
        v += (I128)1 << (s - 1);
    I128 d = (I128)1 << s;
    I128 q = v / d;
    if (v % d != 0 && v < 0)
        q -= 1;
    return q;
}

// v modulo 2^bits, as a signed number of that many bits.
I128 wrap(I128 v, int bits)
{
    I128 m = (I128)1 << bits;
    I128 r = v % m;
    if (r < 0)
        r += m;
    if (r >= m / 2)
        r -= m;
    return r;
}

// "The 2.30 intermediate results are accumulated in a 64-bit accumulator in
// 34.30 format ... shifted by postShift bits to truncate the result to 1.15
// format by discarding the low 16 bits. Finally, the result is saturated."
// The saturation instruction takes a 32-bit word.
std::vector<I128> refQ15(const Quantized &q, bool nearest, std::vector<I128> x)
{
    for (int k = 0; k < q.stages; k++) {
        const int64_t *c = q.q[k];
        I128 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto &v : x) {
            I128 acc = c[0] * v + c[1] * x1 + c[2] * x2 + c[3] * y1 + c[4] * y2;
            I128 y = wrap(floorShift(acc, 15 - q.postShift, nearest), 32);
            y = y > 32767 ? 32767 : y < -32768 ? -32768 : y;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return x;
}

// "The accumulator has a 2.62 format ... if the accumulator result
// overflows it wraps around rather than clip ... shifted by postShift bits
// and the result truncated to 1.31 format by discarding the low 32 bits."
std::vector<I128> refQ31(const Quantized &q, bool nearest, std::vector<I128> x)
{
    for (int k = 0; k < q.stages; k++) {
        const int64_t *c = q.q[k];
        I128 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto &v : x) {
            I128 acc = wrap(c[0] * v + c[1] * x1 + c[2] * x2 + c[3] * y1 + c[4] * y2, 64);
            if (nearest)
                acc = wrap(acc + ((I128)1 << (30 - q.postShift)), 64);
            I128 y = wrap(floorShift(acc, 31 - q.postShift, false), 32);
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return x;
}

// "The filter coefficients are in 1.31 format and the state variables are
// in 1.63 format": the feedback products of the 1.63 state, taken as a low
// and a high 32-bit half, each half's product shifted into the 2.62
// accumulator; the state is the accumulator moved up to 1.63 by postShift + 1.
std::vector<I128> refQ31x64(const Quantized &q, bool nearest, std::vector<I128> x)
{
    auto product = [nearest](I128 y, I128 a) {
        I128 lo = y - floorShift(y, 32, false) * ((I128)1 << 32);   // the low half, 0 .. 2^32 - 1
        I128 hi = floorShift(y, 32, false);
        return floorShift(lo * a, 32, nearest) + hi * a;
    };
    for (int k = 0; k < q.stages; k++) {
        const int64_t *c = q.q[k];
        I128 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto &v : x) {
            I128 acc = wrap(c[0] * v + c[1] * x1 + c[2] * x2 + product(y1, c[3]) + product(y2, c[4]), 64);
            I128 out = wrap(floorShift(acc, 31 - q.postShift, nearest), 32);
            x2 = x1, x1 = v, y2 = y1;
            y1 = wrap(acc * ((I128)1 << (q.postShift + 1)), 64);
            v = out;
        }
    }
    return x;
}

float f(double v)
{
    return (float)v;
}

float mul(float a, float b)
{
    return f((double)a * b);
}

float add(float a, float b)
{
    return f((double)a + b);
}

std::vector<float> refF32(const Quantized &q, std::vector<float> x)
{
    for (int k = 0; k < q.stages; k++) {
        const float *c = q.f[k];
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0, d1 = 0, d2 = 0;
        for (auto &v : x) {
            if (q.arith == ARITH_F32) {
                float acc = add(add(add(add(mul(c[0], v), mul(c[1], x1)), mul(c[2], x2)), mul(c[3], y1)),
                                mul(c[4], y2));
                x2 = x1, x1 = v, y2 = y1, y1 = acc;
                v = acc;
            } else {
                float y = add(mul(c[0], v), d1);
                d1 = add(add(mul(c[1], v), d2), mul(c[3], y));
                d2 = add(mul(c[2], v), mul(c[4], y));
                v = y;
            }
        }
    }
    return x;
}

struct Signal {
    const char *name;
    std::vector<double> samples;   // in [-1, 1]
};

std::vector<Signal> signals()
{
    std::vector<Signal> s;
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> u(-1, 1);
    Signal noise = {"noise", {}};
    for (int i = 0; i < 6000; i++)
        noise.samples.push_back(u(rng));
    s.push_back(noise);
    Signal impulses = {"impulses", std::vector<double>(6000, 0.0)};
    for (int i = 0; i < 6000; i += 1500) {
        impulses.samples[i] = 1;
        impulses.samples[i + 700] = -1;
    }
    s.push_back(impulses);
    for (double hz : {60.0, 1000.0, 11025.0}) {
        Signal sine = {"sine", {}};
        for (int i = 0; i < 6000; i++)
            sine.samples.push_back(sin(2 * M_PI * hz * i / 44100));
        s.push_back(sine);
    }
    return s;
}

struct Cascade {
    const char *name;
    std::vector<Stage> stages;
};

std::vector<Cascade> cascades()
{
    return {
        {"notch60", {cookbook(COOK_NOTCH, 60, 30)}},
        {"lowpass30", {cookbook(COOK_LOWPASS, 30, 0.707)}},
        // +18 dB at 1 kHz: full-scale input saturates q15 and wraps q31.
        {"peak", {cookbook(COOK_PEAK, 1000, 2, 18)}},
        {"four", {cookbook(COOK_HIGHPASS, 40, 0.54), cookbook(COOK_PEAK, 300, 1, -6), cookbook(COOK_NOTCH, 3000, 5),
                  cookbook(COOK_LOWPASS, 12000, 1.3)}},
    };
}

TEST(Emulation, AgreesWithTheDocumentedArithmeticSampleForSample)
{
    static TargetFilter tf;
    const Arith arithmetics[] = {ARITH_Q15, ARITH_Q31, ARITH_Q31X64, ARITH_F32, ARITH_F32_DF2T};
    long overflowsSeen[ARITH_COUNT] = {0};
    for (const Cascade &c : cascades())
        for (Arith a : arithmetics)
            for (int r = 0; r < ROUNDING_COUNT; r++) {
                if (!kAriths[a].fixedPoint && r > 0)
                    continue;
                Quantized q;
                char why[200];
                ASSERT_TRUE(quantizeCascade(c.stages.data(), (int)c.stages.size(), a, &q, why, sizeof why)) << why;
                for (const Signal &s : signals()) {
                    SCOPED_TRACE(std::string(c.name) + " " + kAriths[a].name + " " +
                                 roundingName((Rounding)r) + " " + s.name);
                    targetStart(&tf, &q, (Rounding)r);
                    int n = (int)s.samples.size();
                    if (kAriths[a].fixedPoint) {
                        int bits = kAriths[a].wordBits;
                        std::vector<int32_t> buf(n);
                        std::vector<I128> in(n);
                        for (int i = 0; i < n; i++) {
                            double v = nearbyint(ldexp(s.samples[i], bits - 1));
                            double hi = ldexp(1.0, bits - 1) - 1;
                            buf[i] = (int32_t)(v > hi ? hi : v);
                            in[i] = buf[i];
                        }
                        std::vector<I128> want = a == ARITH_Q15   ? refQ15(q, r, in)
                                                 : a == ARITH_Q31 ? refQ31(q, r, in)
                                                                  : refQ31x64(q, r, in);
                        // In blocks of uneven sizes, as a caller's buffers come.
                        for (int at = 0, m = 1; at < n; at += m, m = m * 3 % 1000 + 1)
                            targetRunInt(&tf, buf.data() + at, std::min(m, n - at));
                        for (int i = 0; i < n; i++)
                            ASSERT_EQ((long long)want[i], (long long)buf[i]) << "sample " << i;
                    } else {
                        std::vector<float> buf(n);
                        for (int i = 0; i < n; i++)
                            buf[i] = (float)s.samples[i];
                        std::vector<float> want = refF32(q, buf);
                        targetRunFloat(&tf, buf.data(), n);
                        for (int i = 0; i < n; i++)
                            ASSERT_EQ(0, memcmp(&want[i], &buf[i], sizeof(float)))
                                << "sample " << i << ": " << want[i] << " " << buf[i];
                    }
                    overflowsSeen[a] += tf.overflows;
                }
            }
    // The peak's full-scale sine drove the fixed-point formats over, and
    // the comparison covered saturation and wrapping too.
    EXPECT_GT(overflowsSeen[ARITH_Q15], 0);
    EXPECT_GT(overflowsSeen[ARITH_Q31], 0);
}

// Overflows counted where the reference says the value left the format.
TEST(Emulation, CountsSaturationsAsTheyHappen)
{
    Stage gain = {1.9, 0, 0, 0, 0};   // twice, nearly: postShift 1
    Quantized q;
    char why[200];
    ASSERT_TRUE(quantizeCascade(&gain, 1, ARITH_Q15, &q, why, sizeof why));
    EXPECT_EQ(1, q.postShift);
    static TargetFilter tf;
    targetStart(&tf, &q, ROUND_FLOOR);
    int32_t buf[4] = {16000, 17500, -17500, -32768};
    targetRunInt(&tf, buf, 4);
    EXPECT_EQ(30400, buf[0]);   // 1.9 * 16000, exactly held
    EXPECT_EQ(32767, buf[1]);
    EXPECT_EQ(-32768, buf[2]);
    EXPECT_EQ(-32768, buf[3]);
    EXPECT_EQ(3, tf.overflows);
}

// targetProcess: values in [-1, 1] to the format, rounded to nearest and
// clamped, and back exactly.
TEST(Emulation, SoundInAndOutOfTheFormat)
{
    Stage unity = {1, 0, 0, 0, 0};
    Quantized q;
    char why[200];
    ASSERT_TRUE(quantizeCascade(&unity, 1, ARITH_Q15, &q, why, sizeof why));
    EXPECT_EQ(1, q.postShift);   // 1.0 itself is beyond Q15
    static TargetFilter tf;
    targetStart(&tf, &q, ROUND_FLOOR);
    double in[5] = {0.5, 1.0, -1.0, 1.5 / 32768, -2.0};
    double out[5];
    targetProcess(&tf, in, out, 5);
    EXPECT_EQ(0.5, out[0]);
    EXPECT_EQ(32767.0 / 32768, out[1]);
    EXPECT_EQ(-1.0, out[2]);
    EXPECT_EQ(2.0 / 32768, out[3]);   // ties to even
    EXPECT_EQ(-1.0, out[4]);
    EXPECT_EQ(2, tf.inputClips);

    // Rounding to nearest, ties to even, comes before the clamp: half a
    // step beyond the largest value rounds out of range, half a step below
    // the smallest rounds back onto it.
    struct {
        double in;
        double out;
        int clipped;
    } edges[] = {
        {32767.5 / 32768, 32767.0 / 32768, 1},
        {32767.49 / 32768, 32767.0 / 32768, 0},
        {-32768.5 / 32768, -1.0, 0},
        {-32768.51 / 32768, -1.0, 1},
        {2.5 / 32768, 2.0 / 32768, 0},
        {-0.5 / 32768, 0.0, 0},
        {NAN, 32767.0 / 32768, 1},
        {-INFINITY, -1.0, 1},
    };
    for (const auto &e : edges) {
        targetClear(&tf);
        double y;
        targetProcess(&tf, &e.in, &y, 1);
        EXPECT_EQ(e.out, y) << e.in;
        EXPECT_EQ(e.clipped, tf.inputClips) << e.in;
    }
}

}  // namespace
