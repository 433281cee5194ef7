// What a request may be: just inside each limit a design, and every
// extreme either a line the viewer's float arithmetic keeps stable or a
// refusal naming a bound that works, a little beyond which is refused.
#include "design.h"
#include "design_request.h"
#include "filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Just inside each limit is a design, not a refusal.
TEST(DesignLimits, JustInsideEachLimitIsAccepted)
{
    const DesignRequest inside[] = {
        req(DESIGN_LOWPASS, 1000, WIDTH_Q, 0.5001),
        req(DESIGN_PEAK, 1000, WIDTH_Q, 0.998, 12),
        req(DESIGN_LOWSHELF, 100, WIDTH_Q, 0, 6, 0.52),  // slope under 1 with complex roots
        req(DESIGN_LOWSHELF, 100, WIDTH_Q, 0, 12, 5),
        req(DESIGN_DCBLOCK, 6091.4, WIDTH_Q, 1),
        req(DESIGN_HIGHPASS, 1.98, WIDTH_Q, 1),
        req(DESIGN_LOWPASS, 22048.02, WIDTH_Q, 1),
        // What a design does not take is not looked at.
        req(DESIGN_NOTCH, 1000, WIDTH_Q, 1, kNaN, kNaN),
        req(DESIGN_DCBLOCK, 1000, WIDTH_Q, kNaN, kInf, -1),
    };
    for (const DesignRequest &r : inside) {
        Design d = makeDesign(r);
        EXPECT_TRUE(d.ok) << designTypeName(r.type) << " " << r.f0 << ": " << d.reason;
    }
}

// The poles of a line strictly inside the unit circle as the viewer computes
// them: its float a1 and a2 inside the stability triangle.
bool viewerStable(Section s)
{
    Coeffs a = poleCoefficients(s.poleHz, s.poleRadius);
    double c1 = -(double)a.c1, c2 = -(double)a.c2;
    return fabs(c2) < 1 && fabs(c1) < 1 + c2;
}

// Every type over f0 from 1e-30 Hz to a hair below 22050 Hz and widths from
// the lowest to the highest: a line whose poles lie inside the unit circle
// as the viewer rounds them, or a refusal that names a bound, never inf or
// NaN. The bound a refusal names is a request that works, and a little
// beyond it is refused: the true edge, not one further in.
TEST(DesignLimits, EveryExtremeIsALineOrARefusalWithAWorkingRange)
{
    // 1 to 2.4 Hz and their mirrors: a float radius below 1 whose float a2
    // is -1 all the same.
    const double f0s[] = {1e-30, 1e-6, 3e-4, 0.01, 1, 1.5, 1.7, 2, 2.4, 1000, 22000, 22047.6, 22048.3,
                          22049, 22049.9, 22049.9999, 22049.99999999};
    const double qs[] = {0.5000001, 1 / sqrt(2.0), 1000, 1e9, 1e308};
    for (int type = 0; type < DESIGN_TYPE_COUNT; type++)
        for (double f0 : f0s)
            for (double q : qs) {
                DesignRequest r = defaultDesignRequest((DesignType)type, f0);
                if (designTakesWidth(r.type))
                    r.widthValue = q;
                if (designTakesSlope(r.type))
                    r.slope = q;
                Design d = makeDesign(r);
                std::string what = std::string(designTypeName(r.type)) + " " + std::to_string(f0) + " " +
                                   std::to_string(q) + ": " + d.reason;
                if (d.ok) {
                    EXPECT_TRUE(viewerStable(d.line)) << what;
                    EXPECT_TRUE(std::isfinite(d.line.poleHz) && std::isfinite(d.line.zeroHz) &&
                                std::isfinite(d.line.zeroRadius))
                        << what;
                    continue;
                }
                std::string reason = d.reason;
                EXPECT_EQ(std::string::npos, reason.find("inf")) << what;
                EXPECT_EQ(std::string::npos, reason.find("nan")) << what;
                // "f0 must be at least X Hz", "Q must be at most X", ...
                size_t at = reason.find(" must be at ");
                if (at == std::string::npos)
                    continue;
                double bound = strtod(reason.c_str() + reason.find(' ', at + 12) + 1, nullptr);
                DesignRequest fixed = r;
                if (reason.compare(0, 3, "At ") == 0)
                    fixed.f0 = bound;
                else if (reason.compare(0, 6, "With s") == 0)
                    fixed.slope = bound;
                else
                    fixed.widthValue = bound;
                Design works = makeDesign(fixed);
                EXPECT_TRUE(works.ok) << what << " -> " << bound << ": " << works.reason;
                EXPECT_TRUE(viewerStable(works.line)) << what;
                double *v = reason.compare(0, 3, "At ") == 0 ? &fixed.f0
                            : reason.compare(0, 6, "With s") == 0 ? &fixed.slope : &fixed.widthValue;
                double given = reason.compare(0, 3, "At ") == 0 ? r.f0
                               : reason.compare(0, 6, "With s") == 0 ? r.slope : r.widthValue;
                double beyond = *v + (given - *v) * 0.05;
                if (beyond != given) {
                    *v = beyond;
                    EXPECT_FALSE(makeDesign(fixed).ok) << what << " -> " << beyond << " is a line too";
                }
            }
}

}  // namespace
