// What a typed value means, how a field shows a value, the readouts and the
// clipboard's text.
#include "panel_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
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
        {0, "0"},     {-0.0f, "0"}, {1.1f, "1.1"},   {-1, "-1"},         {1e-7f, "1e-07"}, {148.5f, "148.5"},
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

// Every coefficient under its own name, and b and a in their order, for
// sections where no two of them agree: a1 = 2 r cos w, a2 = -r^2 and
// b1 = -2 r cos w, b2 = r^2 for the zeros, worked out here in long double;
// the fixed zeros are (1 - z^-1)(1 + z^-1).
TEST(Readouts, EachCoefficientInItsPlace)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const Section cases[] = {{3000, 0.9f, 7000, 0.8f}, {500, 0.99f, 15000, 0.5f}, {2000, 0.7f, -1, -1}};
    for (const Section &s : cases) {
        long double w = 2 * pi * s.poleHz / 44100, wz = 2 * pi * s.zeroHz / 44100;
        long double a1 = 2 * s.poleRadius * cosl(w), a2 = -(long double)s.poleRadius * s.poleRadius;
        long double b1 = -2 * s.zeroRadius * cosl(wz), b2 = (long double)s.zeroRadius * s.zeroRadius;
        if (s.zeroHz == -1) {
            b1 = 0;
            b2 = -1;
        }
        Readouts r = makeReadouts(s);
        const std::pair<const char *, long double> named[] = {{"a1 ", a1}, {"a2 ", a2}, {"b1 ", b1}, {"b2 ", b2}};
        for (const auto &n : named) {
            const char *at = strstr(r.coefficients, n.first);
            ASSERT_NE(nullptr, at) << r.coefficients;
            EXPECT_NEAR((double)n.second, strtod(at + 3, nullptr), 1e-6) << n.first << "in " << r.coefficients;
        }
        double b[3], a[3];
        ASSERT_EQ(6, sscanf(r.transfer, "b = [%lf, %lf, %lf]   a = [%lf, %lf, %lf]", &b[0], &b[1], &b[2], &a[0],
                            &a[1], &a[2]))
            << r.transfer;
        const long double wantB[3] = {1, b1, b2}, wantA[3] = {1, -a1, -a2};
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR((double)wantB[i], b[i], 1e-5) << "b[" << i << "] in " << r.transfer;
            EXPECT_NEAR((double)wantA[i], a[i], 1e-5) << "a[" << i << "] in " << r.transfer;
        }
    }
}

TEST(Readouts, ResonanceHasAWidthAndNoneWithoutOne)
{
    EXPECT_EQ(nullptr, strstr(makeReadouts({1000, 0.98f, 6000, 1}).bandwidth, "bandwidth none"));
    EXPECT_NE(nullptr, strstr(makeReadouts({0, 0, 0, 0}).bandwidth, "of the pole pair alone none"));
}

TEST(CopyText, TheLineThenBAndA)
{
    char text[512];
    int n = copyText({4500, 0.5f, 11025, 1}, 0, text, sizeof text);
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
    EXPECT_NE(std::string::npos, s.find("\ngain = 1  # 0.0 dB")) << s;
}

TEST(CopyText, TheGainGoesIntoB)
{
    char text[512];
    copyText({1000, 0.9f, 0, 0}, -20, text, sizeof text);
    double b[3];
    const char *at = strstr(text, "b = [");
    ASSERT_NE(nullptr, at) << text;
    ASSERT_EQ(3, sscanf(at, "b = [%lf, %lf, %lf]", &b[0], &b[1], &b[2])) << text;
    // Zeros at the origin: b = [1, 0, 0] times 10^(-20/20).
    EXPECT_DOUBLE_EQ(0.1, b[0]);
    EXPECT_EQ(nullptr, strstr(text, "-0,")) << text;
    EXPECT_NE(nullptr, strstr(text, "\ngain = 0.1  # -20.0 dB")) << text;
}

// A "-0" or "-0.0" standing as a number of its own.
bool hasMinusZero(const std::string &text)
{
    for (const char *z : {"-0 ", "-0,", "-0]", "-0\n", "-0.0 ", "-0.0\n"})
        if (text.find(z) != std::string::npos)
            return true;
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "-0") == 0;
}

// The words of the response readout for a row of cases a person would notice.
TEST(Readouts, ResponseTable)
{
    struct {
        const char *what;
        Section s;
        double gainDb;
        const char *has;     // in the response line
        const char *hasNot;  // nowhere in the readouts, nor a -0
    } cases[] = {
        {"the peak and both ends", {1000, 0.98f, 6000, 1}, 0, "peak 41.5 dB at 988.73 Hz     gain at 0 Hz 30.6 dB",
         "none"},
        {"a flat line: no -0.0 dB", {0, 0, 0, 0}, 0, "peak 0.0 dB at 0 Hz", "nan"},
        {"an all-pass-like line at 0 dB", {1000, 0.5f, 1000, 2}, -6.0206, "at 0 Hz ", "nan"},
        {"poles at the origin: a2 of 0, not -0", {0, 0, 11025, 1}, 0, "at 22050 Hz ", "nan"},
        {"the gain added to the peak", {0, 0, 0, 0}, 9, "peak 9.0 dB at 0 Hz", "nan"},
        {"poles on the circle", {1000, 1, 0, 0}, 0, "infinite at 1000 Hz", "peak"},
        {"poles outside", {1000, 1.05f, 0, 0}, 0, "grows without bound", "peak"},
        {"real poles outside", {0, 1.05f, 0, 0}, 0, "grows without bound", "nan"},
    };
    for (const auto &c : cases) {
        Readouts r = makeReadouts(c.s, c.gainDb);
        std::string all = std::string(r.coefficients) + "\n" + r.transfer + "\n" + r.response + "\n" + r.bandwidth;
        if (r.state != STABLE) {
            EXPECT_STREQ("", r.bandwidth) << c.what;
        }
        EXPECT_NE(nullptr, strstr(r.response, c.has)) << c.what << ": " << r.response;
        EXPECT_EQ(std::string::npos, all.find(c.hasNot)) << c.what << ":\n" << all;
        EXPECT_EQ(std::string::npos, all.find("nan")) << c.what << ":\n" << all;
        EXPECT_FALSE(hasMinusZero(all)) << c.what << ":\n" << all;
    }
}

TEST(Readouts, TheBandwidthIsOfThePolePairAlone)
{
    Readouts r = makeReadouts({1000, 0.98f, 6000, 1}, 12);
    EXPECT_EQ(0u, std::string(r.bandwidth).find("-3 dB bandwidth of the pole pair alone 289.5")) << r.bandwidth;
}

TEST(UnstableReport, Table)
{
    char text[256];
    unstableReport(ON_UNIT_CIRCLE, 440, text, sizeof text);
    EXPECT_STREQ("poles on the unit circle: the response is infinite at 440 Hz, and the output rings on for ever",
                 text);
    unstableReport(ON_UNIT_CIRCLE, -0.0, text, sizeof text);
    EXPECT_NE(nullptr, strstr(text, "infinite at 0 Hz,")) << text;
    unstableReport(UNSTABLE, 1000, text, sizeof text);
    EXPECT_STREQ("poles outside the unit circle: the output grows without bound, so there is no response to report",
                 text);
}

TEST(FormatDb, NoMinusZeroAndInfinitiesNamed)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0.0 dB"},        {-0.0, "0.0 dB"},        {-0.04, "0.0 dB"}, {-0.05, "-0.1 dB"},
        {12.34, "12.3 dB"},   {-HUGE_VAL, "-inf dB"},  {HUGE_VAL, "inf dB"}, {NAN, "no value"},
    };
    for (const auto &c : cases) {
        char buf[32];
        formatDb(c.first, buf, sizeof buf);
        EXPECT_STREQ(c.second, buf) << c.first;
    }
}

// Listen's Pitch and dBFS say the range they take, whatever the refusal.
TEST(TypedRefusal, SaysTheRange)
{
    char text[128];
    typedRefusal("Pitch", TYPED_OUT_OF_RANGE, 1, 22050, "Hz", text, sizeof text);
    EXPECT_STREQ("Pitch: out of range: 1 to 22050 Hz", text);
    typedRefusal("dBFS", TYPED_NOT_A_NUMBER, -120, 0, "dBFS", text, sizeof text);
    EXPECT_STREQ("dBFS: not a number: -120 to 0 dBFS", text);
}

TEST(CursorText, FrequencyDbAndPhase)
{
    char text[96];
    cursorText(1234.5, -12.34, 45.04, 0, NAN, text, sizeof text);
    EXPECT_STREQ("1234.5 Hz   -12.3 dB", text);
    cursorText(19.66, -0.01, -0.01, 1, NAN, text, sizeof text);
    EXPECT_STREQ("19.66 Hz   0.0 dB   0.0\xc2\xb0", text);
    cursorText(6000, -HUGE_VAL, 90, 1, NAN, text, sizeof text);
    EXPECT_STREQ("6000 Hz   -inf dB   90.0\xc2\xb0", text);
    // With the group delay shown: in ms and in samples; 100 samples are
    // 2.27 ms at 44100 Hz.
    cursorText(1000, 6.5, 0, 0, 100, text, sizeof text);
    EXPECT_STREQ("1000 Hz   6.5 dB   2.27 ms (100 samples)", text);
    cursorText(1000, 6.5, 0, 0, -0.00001, text, sizeof text);
    EXPECT_STREQ("1000 Hz   6.5 dB   0 ms (0 samples)", text);
    // At 96000 Hz 96 samples are 1 ms.
    cursorText(1000, 6.5, 0, 0, 96, text, sizeof text, 96000);
    EXPECT_STREQ("1000 Hz   6.5 dB   1 ms (96 samples)", text);
}

// Copy as: the line's filter times the panel's gain, the CSV under its
// header. The line's poles at 0 Hz, radius 0.5, and zeros at z = -1 give
// b = 1 2 1, a = 1 -1 0.25; 20 log10(2) dB doubles b.
TEST(CopyAsText, TheFilterWithThePanelsGain)
{
    std::string text;
    ASSERT_TRUE(copyAsText({0, 0.5f, 22050, 1}, 20 * log10(2.0), EXPORT_CSV, 0, &text));
    EXPECT_EQ("b0,b1,b2,a0,a1,a2\n2,4,2,1,-1,0.25\n", text);
    ASSERT_TRUE(copyAsText({0, 0.5f, 22050, 1}, 0, EXPORT_SOS, 0, &text));
    EXPECT_EQ("1 2 1 1 -1 0.25\n", text);
    EXPECT_FALSE(copyAsText({0, 0.5f, 22050, 1}, 1e4, EXPORT_CMSIS, 0, &text));
}

// The menu offers every format once, in floats and in doubles where it has
// both, each item under a label of its own.
TEST(CopyAsItems, EveryFormatEachWayItWritesUnderItsOwnLabel)
{
    std::vector<CopyAsItem> items = copyAsItems();
    for (int f = 0; f < EXPORT_FORMAT_COUNT; f++) {
        std::vector<int> ways;
        for (const CopyAsItem &i : items)
            if (i.format == f)
                ways.push_back(i.useDouble);
        std::vector<int> want = exportFormatHasDouble((ExportFormat)f) ? std::vector<int>{0, 1} : std::vector<int>{0};
        EXPECT_EQ(want, ways) << exportFormatName((ExportFormat)f);
    }
    for (size_t i = 0; i < items.size(); i++)
        for (size_t j = i + 1; j < items.size(); j++)
            EXPECT_NE(items[i].label, items[j].label);
    EXPECT_EQ("C (float)", items[0].label);
    EXPECT_EQ("C (double)", items[1].label);
}

}  // namespace
