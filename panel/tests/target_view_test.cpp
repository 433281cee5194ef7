// What the panel shows of the target: the section with its gain rounded as
// the target holds it, the readout's words, and Copy's lines, against the
// integers worked out here.
#include "target_view.h"

#include "analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TEST(TargetView, TheSectionWithItsGainAsQ15HoldsIt)
{
    Section s = {60, 0.999f, 60, 1};
    static TargetShown t;
    targetFor(&t, 0, s, 0);
    EXPECT_FALSE(t.on);
    char text[512];
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(std::string(""), text);

    // Every arithmetic but the ideal's own, the fixed-point ones each way.
    int seen[ARITH_COUNT][ROUNDING_COUNT] = {};
    int q15 = -1;
    for (int i = 1; i < kTargetChoices; i++) {
        Arith a;
        Rounding r;
        ASSERT_TRUE(targetChoiceArith(i, &a, &r));
        seen[a][r]++;
        if (a == ARITH_Q15 && r == ROUND_FLOOR)
            q15 = i;
    }
    for (int a = ARITH_F32; a < ARITH_COUNT; a++)
        for (int r = 0; r < (kAriths[a].fixedPoint ? ROUNDING_COUNT : 1); r++)
            EXPECT_EQ(1, seen[a][r]) << kAriths[a].name << " " << r;
    EXPECT_EQ(0, seen[ARITH_F64][0]);
    ASSERT_EQ(std::string("q15"), targetChoiceName(q15));
    targetFor(&t, q15, s, -6);
    ASSERT_TRUE(t.on);
    ASSERT_TRUE(t.a.ok) << t.a.why;
    // b scaled by the gain, the feedback negated, at postShift 1.
    SectionCoefficients c = sectionCoefficients(s);
    double g = pow(10, -6 / 20.0);
    EXPECT_EQ(1, t.a.q.postShift);
    EXPECT_EQ((int64_t)nearbyint(g * 16384), t.a.q.q[0][0]);
    EXPECT_EQ((int64_t)nearbyint(g * c.b1 * 16384), t.a.q.q[0][1]);
    EXPECT_EQ((int64_t)nearbyint((double)c.a1 * 16384), t.a.q.q[0][3]);
    EXPECT_EQ((int64_t)nearbyint((double)c.a2 * 16384), t.a.q.q[0][4]);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(0u, std::string(text).find("q15 postShift 1 \xc2\xb7 DF1 ")) << text;
    EXPECT_NE(std::string::npos, std::string(text).find(" dBFS")) << text;
    targetCopyText(t, text, sizeof text);
    char coeffs[128];
    snprintf(coeffs, sizeof coeffs, "pCoeffs {%lld, 0, %lld, %lld, %lld, %lld} postShift 1\n",
             (long long)t.a.q.q[0][0], (long long)t.a.q.q[0][1], (long long)t.a.q.q[0][2], (long long)t.a.q.q[0][3],
             (long long)t.a.q.q[0][4]);
    EXPECT_EQ(0u, std::string(text).find("target q15 (arm_biquad_cascade_df1_q15), rounding floor\n")) << text;
    EXPECT_NE(std::string::npos, std::string(text).find(coeffs)) << text;
}

TEST(TargetView, WhatTheReadoutSaysWhenThereIsNothingToShow)
{
    static TargetShown t;
    char text[512];
    const int q15 = kTargetChoices - 2, f32 = 1;
    ASSERT_EQ(std::string("q15"), targetChoiceName(q15));
    ASSERT_EQ(std::string("f32"), targetChoiceName(f32));
    // A gain that no postShift holds.
    targetFor(&t, q15, {1000, 0.5f, 0, 0}, 100);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(0u, std::string(text).find("q15: b0 of stage 1 is 100000")) << text;
    // A numerator below Q15's unit.
    targetFor(&t, q15, {1000, 0.5f, 0, 0}, -120);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(std::string("q15: the numerator rounds to zero: the section is silent"), text);
    // Poles the rounding puts on the circle.
    targetFor(&t, q15, {1, 0.99999f, 0, 0}, 0);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(std::string("q15: the quantized poles are not inside the unit circle"), text);
    // Floats have no shift, and no modelled noise floor.
    targetFor(&t, f32, {1000, 0.9f, 3000, 1}, 0);
    EXPECT_EQ(ROUND_FLOOR, t.rounding);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(0u, std::string(text).find("f32 \xc2\xb7 DF1 ")) << text;
    EXPECT_EQ(std::string::npos, std::string(text).find("dBFS")) << text;
}


// The whole cascade as the target runs it: each section's b0 taken out and
// the gains shared out evenly (the cascade's 0.8 and b0s of 2 and 0.5:
// 0.8 in all, sqrt(0.8) a stage), every stage's integers at the one
// postShift; the readout names the selected section and then the whole;
// a silent or unstable section by its number; a bypassed selection said.
TEST(TargetView, TheWholeCascadeWithItsGainsSharedOut)
{
    const int q15 = kTargetChoices - 2;
    Stage stages[2] = {{2, 1, 0.5, -0.5, 0.25}, {0.5, 0, 0, -0.3, 0}};
    static TargetShown t;
    targetForCascade(&t, q15, stages, 2, 0.8, 1, {1000, 0.5f, 0, 0}, 0);
    ASSERT_TRUE(t.a.ok) << t.a.why;
    ASSERT_EQ(2, t.stages);
    double share = sqrt(0.8);
    EXPECT_EQ(0, t.a.q.postShift);
    const double want[2][5] = {{share, share * 0.5, share * 0.25, 0.5, -0.25}, {share, 0, 0, 0.3, 0}};
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 5; i++)
            EXPECT_EQ((int64_t)nearbyint(want[k][i] * 32768), t.a.q.q[k][i]) << k << " " << i;
    char text[512];
    targetReadout(t, text, sizeof text);
    std::string r = text;
    EXPECT_EQ(0u, r.find("q15 postShift 0 \xc2\xb7 \xc2\xa7" "2: DF1 ")) << r;
    EXPECT_NE(std::string::npos, r.find(" \xc2\xb7 all 2: ")) << r;
    EXPECT_NE(std::string::npos, r.find(" dBFS")) << r;
    targetCopyText(t, text, sizeof text);
    r = text;
    EXPECT_EQ(2, (int)std::count(r.begin(), r.end(), '{')) << r;

    targetForCascade(&t, q15, stages, 2, 0.8, -1, {1000, 0.5f, 0, 0}, 0);
    targetReadout(t, text, sizeof text);
    EXPECT_NE(std::string::npos, std::string(text).find("the selected section bypassed")) << text;

    Stage silent[2] = {stages[0], {0, 1e-9, 0, 0, 0}};
    targetForCascade(&t, q15, silent, 2, 1, 0, {1000, 0.5f, 0, 0}, 0);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(std::string("q15: section 2's numerator rounds to zero: the cascade is silent"), text);
    Stage slow[2] = {stages[0], {1, 0, 0, -1.9999789, 0.99998}};
    targetForCascade(&t, q15, slow, 2, 1, 0, {1000, 0.5f, 0, 0}, 0);
    targetReadout(t, text, sizeof text);
    EXPECT_EQ(std::string("q15: section 2's quantized poles are not inside the unit circle"), text);
}

}  // namespace
