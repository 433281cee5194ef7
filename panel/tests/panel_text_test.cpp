// What a typed value means, how a field shows a value, the readouts and the
// clipboard's text.
#include "panel_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct TypedCase {
    const char *text;
    TypedValue outcome;
    double value;
};

TEST(TypedValue, Table)
{
    const TypedCase cases[] = {
        {"700", TYPED_OK, 700},
        {"  0.5  ", TYPED_OK, 0.5},
        {"1e3", TYPED_OK, 1000},
        {"0", TYPED_OK, 0},
        {"22050", TYPED_OK, 22050},
        {"", TYPED_EMPTY, 0},
        {"   ", TYPED_EMPTY, 0},
        {"abc", TYPED_NOT_A_NUMBER, 0},
        {"12abc", TYPED_NOT_A_NUMBER, 0},
        {"1 2", TYPED_NOT_A_NUMBER, 0},
        {"nan", TYPED_NOT_A_NUMBER, 0},
        {"NaN", TYPED_NOT_A_NUMBER, 0},
        {"-nan", TYPED_NOT_A_NUMBER, 0},
        {"inf", TYPED_OUT_OF_RANGE, 0},
        {"-1", TYPED_OUT_OF_RANGE, 0},
        {"22050.01", TYPED_OUT_OF_RANGE, 0},
        {"1e400", TYPED_OUT_OF_RANGE, 0},
    };
    for (const TypedCase &c : cases) {
        double v = -12345;
        EXPECT_EQ(c.outcome, readTypedValue(c.text, 0, 22050, &v)) << '"' << c.text << '"';
        if (c.outcome == TYPED_OK)
            EXPECT_DOUBLE_EQ(c.value, v) << c.text;
        else
            EXPECT_EQ(-12345, v) << "a refused value is not stored: " << c.text;
    }
    EXPECT_STREQ("not a number", typedValueWord(TYPED_NOT_A_NUMBER));
    EXPECT_STREQ("out of range", typedValueWord(TYPED_OUT_OF_RANGE));
}

TEST(FormatField, ShortestThatReadsBack)
{
    const std::pair<float, const char *> cases[] = {
        {700, "700"}, {0.99f, "0.99"}, {0.9999f, "0.9999"}, {1000, "1000"}, {22050, "22050"},
        {0, "0"},     {1.1f, "1.1"},   {-1, "-1"},         {1e-7f, "1e-07"}, {148.5f, "148.5"},
    };
    for (const auto &c : cases) {
        char buf[32];
        formatField(c.first, buf, sizeof buf);
        EXPECT_STREQ(c.second, buf);
        EXPECT_EQ(c.first, strtof(buf, nullptr));
    }
}

TEST(Readouts, StabilityPlainlyMarked)
{
    EXPECT_STREQ("stable", makeReadouts({1000, 0.5f, 0, 0}).stability);
    Readouts on = makeReadouts({1000, 1, 0, 0});
    EXPECT_EQ(ON_UNIT_CIRCLE, on.state);
    EXPECT_STREQ("ON THE UNIT CIRCLE", on.stability);
    Readouts out = makeReadouts({1000, 1.05f, 0, 0});
    EXPECT_EQ(UNSTABLE, out.state);
    EXPECT_STREQ("UNSTABLE", out.stability);
}

TEST(Readouts, CoefficientsAsTheViewerComputesThem)
{
    // 2 r cos(w) and -r^2 with w = 2 pi f / 44100, by hand: f = 11025 puts
    // the pole pair on the imaginary axis.
    Readouts r = makeReadouts({11025, 0.5f, 0, 0});
    float a1 = strtof(strstr(r.coefficients, "a1 ") + 3, nullptr);
    float a2 = strtof(strstr(r.coefficients, "a2 ") + 3, nullptr);
    EXPECT_NEAR(0, a1, 1e-6);
    EXPECT_FLOAT_EQ(-0.25f, a2);
    EXPECT_NE(nullptr, strstr(r.transfer, "a = [1, ")) << r.transfer;
    EXPECT_NE(nullptr, strstr(r.transfer, "0.25]")) << r.transfer;
}

TEST(Readouts, ResonanceHasAWidthAndNoneWithoutOne)
{
    EXPECT_EQ(nullptr, strstr(makeReadouts({1000, 0.98f, 6000, 1}).response, "bandwidth none"));
    EXPECT_NE(nullptr, strstr(makeReadouts({0, 0, 0, 0}).response, "bandwidth none"));
}

TEST(CopyText, TheLineThenBAndA)
{
    char text[512];
    int n = copyText({4500, 0.5f, 11025, 1}, text, sizeof text);
    std::string s(text, n);
    char line[128];
    formatSectionLine({4500, 0.5f, 11025, 1}, line, sizeof line);
    ASSERT_EQ(0u, s.find(line)) << s;
    double b[3], a[3];
    const char *rest = text + strlen(line);
    ASSERT_EQ(6, sscanf(rest, "b = [%lf, %lf, %lf]\na = [%lf, %lf, %lf]\n", &b[0], &b[1], &b[2], &a[0], &a[1],
                        &a[2]))
        << rest;
    // Zeros at 11025 Hz, radius 1: 1 + z^-2. Poles: a = [1, -2 r cos w, r^2].
    EXPECT_EQ(1, b[0]);
    EXPECT_NEAR(0, b[1], 1e-6);
    EXPECT_EQ(1, b[2]);
    EXPECT_EQ(1, a[0]);
    EXPECT_NEAR(-2 * 0.5 * cos(2 * M_PI * 4500 / 44100), a[1], 1e-6);
    EXPECT_NEAR(0.25, a[2], 1e-7);
    EXPECT_EQ('\n', s.back());
}

}  // namespace
