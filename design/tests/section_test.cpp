// The line as text: what formatSectionLine writes, the viewer's parser reads
// back to the same four floats. And the lines of a sweep between two.
#include "section.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SectionLine, ReadsBackBitForBit)
{
    const Section lines[] = {
        {0.1f, 0.99f, 4500.3f, 0.9f},
        {22050, 1, -1, -1},
        {709.503906f, 0.904163897f, 1e-7f, FLT_MIN},
        {nextafterf(1000, 2000), nextafterf(1, 0), -0.0f, FLT_MAX},
        {1e-45f, 3.4e38f, 123456.789f, 0.333333343f},
    };
    for (const Section &s : lines) {
        char text[128];
        int n = formatSectionLine(s, text, sizeof text);
        ASSERT_GT(n, 0);
        ASSERT_EQ('\n', text[n - 1]);
        Section back = {7, 7, 7, 7};
        EXPECT_EQ(4, parseSectionLine(text, &back)) << text;
        EXPECT_EQ(0, memcmp(&s, &back, sizeof s)) << text;
    }
}

TEST(SectionLine, FormatsWithNineDigits)
{
    char text[128];
    formatSectionLine({59.9916649f, 0.999857545f, 60, 1}, text, sizeof text);
    EXPECT_STREQ("59.9916649 0.999857545 60 1\n", text);
}

// As the viewer reads a line: fields that do not convert keep their values.
TEST(SectionLine, KeepsWhatDoesNotConvert)
{
    Section s = {1, 2, 3, 4};
    EXPECT_EQ(2, parseSectionLine("100 0.5\n", &s));
    EXPECT_EQ(100, s.poleHz);
    EXPECT_EQ(0.5f, s.poleRadius);
    EXPECT_EQ(3, s.zeroHz);
    EXPECT_EQ(4, s.zeroRadius);
    EXPECT_EQ(1, parseSectionLine("200 x 9 9", &s));
    EXPECT_EQ(200, s.poleHz);
    EXPECT_EQ(0.5f, s.poleRadius);
    EXPECT_EQ(0, parseSectionLine("", &s));
    EXPECT_EQ(200, s.poleHz);
}

// A line is what its first 1023 characters say, as the viewer's reader
// holds no more of one; a number just inside still counts.
TEST(SectionLine, CountsForItsFirst1023Characters)
{
    Section s = {0, 0, 0, 0};
    std::string beyond = "1000 0.9" + std::string(1200, ' ') + "500 0.5";
    EXPECT_EQ(2, parseSectionLine(beyond.c_str(), &s));
    EXPECT_EQ(0, s.zeroHz);
    std::string inside = "1000" + std::string(1023 - 4 - 4, ' ') + " 0.5";
    ASSERT_EQ(1023u, inside.size());
    EXPECT_EQ(2, parseSectionLine(inside.c_str(), &s));
    EXPECT_EQ(0.5f, s.poleRadius);
}

std::vector<Section> readAll(const std::string &text, int *exitSeen = nullptr)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    std::vector<Section> got;
    Section s = {0, 0, 0, 0};
    while (readSectionLine(f, &s))
        got.push_back(s);
    if (exitSeen)
        *exitSeen = !feof(f);
    fclose(f);
    return got;
}

// Standard input as the viewer reads it: "/" lines pass by, fields not
// given keep their values, text deep in a long line is no line of its own,
// and "Exit" at the head of a line ends it.
TEST(SectionLine, ReadsLinesAsTheViewerDoes)
{
    std::string input = "500 0.9 3000 0.5\n/ 1 1 1 1\n800\n" + std::string(1500, ' ') + "7 7 7 7\n" + "2000" +
                        std::string(1100, ' ') + "Exit\n" + "/" + std::string(5000, 'x') + "\n" + "9\n" +
                        "Exited\n" + "1 1 1 1\n";
    int exitSeen = 0;
    std::vector<Section> got = readAll(input, &exitSeen);
    ASSERT_EQ(5u, got.size());
    EXPECT_EQ(500, got[0].poleHz);
    EXPECT_EQ(800, got[1].poleHz);
    EXPECT_EQ(3000, got[1].zeroHz);
    EXPECT_EQ(800, got[2].poleHz) << "a line of spaces whose numbers lie past 1023 characters sets nothing";
    EXPECT_EQ(2000, got[3].poleHz);
    EXPECT_EQ(9, got[4].poleHz);
    EXPECT_EQ(0.5f, got[4].zeroRadius);
    EXPECT_TRUE(exitSeen);
    // A last line without a newline is a line; a NUL ends what is read of one.
    got = readAll(std::string("100 0.5\n200\0 0.7\n300", 20));
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(0.5f, got[1].poleRadius);
    EXPECT_EQ(300, got[2].poleHz);
}

TEST(Sweep, EndsExactlyAndMovesGeometricallyAndLinearly)
{
    Section from = {100, 0.5f, 300, 0.9f}, to = {8000, 0.99f, 300, 0.1f};
    Section s0 = sweepSection(from, to, 0), s1 = sweepSection(from, to, 1);
    EXPECT_EQ(0, memcmp(&from, &s0, sizeof s0));
    EXPECT_EQ(0, memcmp(&to, &s1, sizeof s1));
    Section mid = sweepSection(from, to, 0.5);
    EXPECT_FLOAT_EQ((float)sqrt(100.0 * 8000), mid.poleHz);
    EXPECT_FLOAT_EQ((0.5f + 0.99f) / 2, mid.poleRadius);
    EXPECT_EQ(300, mid.zeroHz);
    EXPECT_FLOAT_EQ(0.5f, mid.zeroRadius);
}

// Geometric motion has no way out of 0 Hz or through negative ones: such a
// frequency moves linearly, and one that is the same at both ends stays.
TEST(Sweep, NonPositiveFrequenciesMoveLinearly)
{
    Section from = {0, 0.9f, -1, -1}, to = {1000, 0.9f, -1, -1};
    Section mid = sweepSection(from, to, 0.25);
    EXPECT_FLOAT_EQ(250, mid.poleHz);
    EXPECT_EQ(-1, mid.zeroHz);
    EXPECT_EQ(-1, mid.zeroRadius);
    Section neg = sweepSection({-500, 1, 0, 0}, {500, 1, 0, 0}, 0.75);
    EXPECT_FLOAT_EQ(250, neg.poleHz);
}

}  // namespace
