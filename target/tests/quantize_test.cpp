// The quantization: CMSIS's order and sign, rounding to nearest, the
// smallest postShift that holds the whole cascade, and the refusals.
#include "designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(Quantize, TheSmallestPostShiftHoldsEveryCoefficientOfTheCascade)
{
    // A low notch's a1 is near -2, so CMSIS's -a1 needs a shift of 1; a
    // stage with a b1 of -2.5 needs 2, and the whole cascade takes it.
    Stage notch = cookbook(COOK_NOTCH, 60, 30);
    Stage loud = {1.2, -2.5, 1.2, -0.5, 0.25};
    struct Row {
        Arith a;
        std::vector<Stage> stages;
        int postShift;
    } rows[] = {
        {ARITH_Q15, {notch}, 1},
        {ARITH_Q31, {notch}, 1},
        {ARITH_Q31X64, {notch, loud}, 2},
        {ARITH_Q15, {loud, notch}, 2},
        {ARITH_Q15, {{0.5, 0.25, 0.125, 0.5, 0.25}}, 0},
        // -1 is held at shift 0; +1 is not.
        {ARITH_Q15, {{-1, 0, 0, 0, 0}}, 0},
        {ARITH_Q15, {{1, 0, 0, 0, 0}}, 1},
        // Rounding up past the word's top takes the next shift.
        {ARITH_Q15, {{1 - 1.0 / 65536, 0, 0, 0, 0}}, 1},
        {ARITH_Q15, {{1 - 1.0 / 65536 - 1e-9, 0, 0, 0, 0}}, 0},
    };
    for (const Row &row : rows) {
        Quantized q;
        char why[200];
        ASSERT_TRUE(quantizeCascade(row.stages.data(), (int)row.stages.size(), row.a, &q, why, sizeof why)) << why;
        EXPECT_EQ(row.postShift, q.postShift) << kAriths[row.a].name << " b0 " << row.stages[0].b0;
        int bits = kAriths[row.a].wordBits;
        EXPECT_EQ(bits - 1 - row.postShift, q.fracBits);
        for (size_t k = 0; k < row.stages.size(); k++) {
            const Stage &s = row.stages[k];
            double cmsis[5] = {s.b0, s.b1, s.b2, -s.a1, -s.a2};
            for (int i = 0; i < 5; i++) {
                double want = nearbyint(cmsis[i] * pow(2.0, bits - 1 - row.postShift));
                EXPECT_EQ((int64_t)want, q.q[k][i]) << kCoeffNames[i];
                EXPECT_LE(q.q[k][i], (1LL << (bits - 1)) - 1);
                EXPECT_GE(q.q[k][i], -(1LL << (bits - 1)));
            }
            // The stage it stands for, exactly.
            EXPECT_EQ(ldexp((double)q.q[k][3], -q.fracBits), -q.value[k].a1);
            EXPECT_EQ(ldexp((double)q.q[k][1], -q.fracBits), q.value[k].b1);
        }
    }
}

TEST(Quantize, FloatsRoundToTheNearestFloat)
{
    Stage s = cookbook(COOK_NOTCH, 60, 30);
    Quantized q;
    char why[200];
    ASSERT_TRUE(quantizeCascade(&s, 1, ARITH_F32, &q, why, sizeof why));
    EXPECT_EQ((float)-s.a1, q.f[0][3]);
    EXPECT_EQ((double)(float)s.a2, q.value[0].a2);
    ASSERT_TRUE(quantizeCascade(&s, 1, ARITH_F64, &q, why, sizeof why));
    EXPECT_EQ(s.b1, q.value[0].b1);
}

TEST(Quantize, ACoefficientNoShiftHoldsIsRefusedByName)
{
    struct Row {
        Arith a;
        double b1;
        const char *said;
    } rows[] = {
        {ARITH_Q15, 16384, "b1 of stage 2 is 16384: q15 cannot hold it even with postShift 14"},
        {ARITH_Q31, 2147483648.0, "b1 of stage 2 is 2147483648: q31 cannot hold it even with postShift 30"},
        {ARITH_Q15, NAN, "b1 of stage 2 is not a finite number"},
        {ARITH_F32, 1e300, "b1 of stage 2 is 1.0000000000000001e+300: beyond a float"},
    };
    for (const Row &row : rows) {
        Stage s[2] = {{1, 0, 0, 0, 0}, {1, row.b1, 0, 0, 0}};
        Quantized q;
        char why[200];
        EXPECT_FALSE(quantizeCascade(s, 2, row.a, &q, why, sizeof why));
        EXPECT_EQ(std::string(row.said), why);
    }
    // Just below the limit is held.
    Stage s = {1, 16383.7, 0, 0, 0};
    Quantized q;
    char why[200];
    EXPECT_TRUE(quantizeCascade(&s, 1, ARITH_Q15, &q, why, sizeof why));
    EXPECT_EQ(14, q.postShift);
}

TEST(Quantize, NamesAndTheTable)
{
    Arith a;
    for (int i = 0; i < ARITH_COUNT; i++) {
        ASSERT_TRUE(arithFromName(kAriths[i].name, &a));
        EXPECT_EQ(i, a);
        EXPECT_NE(nullptr, strstr(arithNameList(", ", " or ").c_str(), kAriths[i].name));
    }
    EXPECT_FALSE(arithFromName("q7", &a));
    EXPECT_EQ(std::string("f64, f32, f32-df2t, q31, q31x64 or q15"), arithNameList(", ", " or "));
    EXPECT_EQ(6, kAriths[ARITH_Q15].coeffsPerStage);
    EXPECT_EQ(2, kAriths[ARITH_F32_DF2T].statePerStage);
    Rounding r;
    EXPECT_TRUE(roundingFromName("nearest", &r));
    EXPECT_EQ(ROUND_NEAREST, r);
    EXPECT_FALSE(roundingFromName("up", &r));
}

}  // namespace
