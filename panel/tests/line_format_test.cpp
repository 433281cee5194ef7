// Every value the panel can send reads back through the viewer's own parser
// to the same float: each slider step of each control, the ends and a few
// values a person would type.
#include "line_protocol.h"
#include "outbox.h"
#include "scales.h"
#include "section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

void expectReadsBack(Section s)
{
    char line[kOutLineMax];
    int n = formatSectionLine(s, line, sizeof line);
    ASSERT_GT(n, 0);
    ASSERT_LT(n, kOutLineMax) << "longer than the outbox holds";
    ASSERT_EQ('\n', line[n - 1]);
    ASSERT_EQ(nullptr, memchr(line, '\n', n - 1)) << line;
    ASSERT_EQ(LINE_PARAMETERS, classifyLine(line)) << line;
    float v[LINE_FIELD_COUNT] = {NAN, NAN, NAN, NAN};
    ASSERT_EQ(4, parseParameterLine(line, v)) << line;
    const float want[LINE_FIELD_COUNT] = {s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius};
    for (int i = 0; i < LINE_FIELD_COUNT; i++)
        EXPECT_EQ(0, memcmp(&want[i], &v[i], sizeof v[i])) << line << " field " << i << " reads " << v[i];
}

TEST(LineFormat, EverySliderStepReadsBack)
{
    for (int i = 0; i <= 400; i++) {
        double p = i / 400.0;
        float hz = (float)tidyFreq(freqFromPosition(p));
        float r = (float)tidyRadius(radiusFromPosition(p));
        expectReadsBack({hz, r, hz, r});
        expectReadsBack({hz, 0.98f, 6000, r});
    }
}

TEST(LineFormat, TypedValuesAndEndsReadBack)
{
    const float values[] = {0, 1e-7f, 1e-30f, 1e-45f, 0.1f, 0.9f, 0.99f, 0.999f, 0.9999f, 0.99999994f,
                            1,  1.0001f, 1.1f, 3.14159274f, 441, 1000, 12345.678f, 22049.998f, 22050};
    for (float a : values)
        for (float b : values)
            expectReadsBack({a, b, b, a});
    expectReadsBack({700, 0.99f, -1, -1});  // the fixed zeros
}

}  // namespace
