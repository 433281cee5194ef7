// The line as text: what formatSectionLine writes, the viewer's parser reads
// back to the same four floats.
#include "section.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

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

}  // namespace
