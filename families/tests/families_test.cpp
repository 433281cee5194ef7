// Every family against scipy.signal's own figures: the same poles, zeros
// and gain to 1e-9 relative, orders 1 to 24, each band type, at 8, 44.1, 48
// and 96 kHz; the pairing and ordering against its zpk2sos.
#include "families.h"

#include "cascade_response.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

typedef std::complex<double> Complex;

// The largest distance from a root of want to the nearest unmatched root
// of got, relative to the root's size (or 1 for the origin's).
static double rootsDistance(const std::vector<Complex> &want, const Complex *got, int n)
{
    if ((int)want.size() != n)
        return INFINITY;
    std::vector<int> used(n, 0);
    double worst = 0;
    for (Complex w : want) {
        int best = -1;
        for (int i = 0; i < n; i++)
            if (!used[i] && (best < 0 || std::abs(got[i] - w) < std::abs(got[best] - w)))
                best = i;
        used[best] = 1;
        double scale = std::abs(w) > 0 ? std::abs(w) : 1;
        worst = std::max(worst, std::abs(got[best] - w) / scale);
    }
    return worst;
}

// scipy's figures, but for the designs where 40-digit arithmetic (mpmath)
// finds scipy off by more than 1e-10: there, mpmath's. All are elliptic
// designs of high order whose modulus lies within 1e-6 of 1, where scipy
// works with the parameter m = k^2 and 1 - m keeps few digits.
TEST(FamilyDesign, PolesZerosAndGainAreScipysOrWhereScipyErrsMpmaths)
{
    std::vector<FixtureDesign> cases = readFixtures("designs.txt");
    std::vector<FixtureDesign> better = readFixtures("mpmath.txt");
    ASSERT_EQ(cases.size(), 480u);
    ASSERT_GE(better.size(), 1u);
    for (FixtureDesign &c : cases)
        for (const FixtureDesign &b : better)
            if (b.text == c.text) {
                EXPECT_EQ(c.request.family, FAMILY_ELLIP) << c.text;
                c.z = b.z;
                c.p = b.p;
                c.k = b.k;
            }
    int checked = 0;
    for (const FixtureDesign &c : cases) {
        FamilyDesign d = makeFamilyDesign(c.request);
        ASSERT_TRUE(d.ok) << c.text << ": " << d.reason;
        EXPECT_LE(rootsDistance(c.z, d.zpk.z, d.zpk.nz), 1e-9) << c.text << " zeros";
        EXPECT_LE(rootsDistance(c.p, d.zpk.p, d.zpk.np), 1e-9) << c.text << " poles";
        EXPECT_LE(fabs(d.zpk.k - c.k), 1e-9 * fabs(c.k)) << c.text << " gain " << d.zpk.k << " against " << c.k;
        checked++;
    }
    EXPECT_EQ(checked, 480);
}

// The sections scipy's zpk2sos (pairing 'keep_odd') makes of the same roots: the same pairs in
// the same order, the gain in the first section's b as scipy places it.
TEST(FamilyDesign, SectionsArePairedAndOrderedAsZpk2sosDoes)
{
    std::vector<FixtureDesign> cases = readFixtures("sos.txt");
    std::vector<FixtureDesign> better = readFixtures("mpmath.txt");
    ASSERT_GE(cases.size(), 100u);
    for (const FixtureDesign &c : cases) {
        bool scipyErrs = false;
        for (const FixtureDesign &b : better)
            scipyErrs = scipyErrs || b.text == c.text;
        if (scipyErrs)
            continue;
        FamilyDesign d = makeFamilyDesign(c.request);
        ASSERT_TRUE(d.ok) << c.text;
        ASSERT_EQ((size_t)d.cascade.count, c.sos.size()) << c.text;
        for (int i = 0; i < d.cascade.count; i++) {
            const CascadeSection &s = d.cascade.sections[i];
            double g = i == 0 ? d.cascade.gain : 1;
            double got[6] = {g * s.b[0], g * s.b[1], g * s.b[2], s.a[0], s.a[1], s.a[2]};
            double size = 0;
            for (int j = 0; j < 6; j++)
                size = std::max(size, fabs(c.sos[i][j]));
            for (int j = 0; j < 6; j++)
                EXPECT_NEAR(got[j], c.sos[i][j], 1e-9 * size) << c.text << " section " << i + 1 << " coefficient " << j;
        }
    }
}
