// What scipy has no figure for: Linkwitz-Riley crossovers, the scaling of a
// cascade, and the requests refused.
#include "families.h"

#include "cascade_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

typedef std::complex<double> Complex;

static Complex at(const Cascade &c, double hz)
{
    CascadeResponse r = cascadeResponse(c, hz);
    return std::polar(pow(10, r.db / 20), r.phaseDeg * M_PI / 180);
}

static Cascade design(FamilyType f, int order, BandType band, double f0, double fs, CascadeScale scale = SCALE_NONE,
                      double f1 = 0)
{
    FamilyRequest r = defaultFamilyRequest(f, order, f0);
    r.f1 = f1;
    r.band = band;
    r.fs = fs;
    r.scale = scale;
    r.rippleDb = 1;
    r.stopDb = 60;
    FamilyDesign d = makeFamilyDesign(r);
    EXPECT_TRUE(d.ok) << d.reason;
    return d.cascade;
}

// Its low-pass and high-pass are each -6 dB at the crossover, and for
// orders 4 and 8 they sum to an all-pass: flat, in phase at every frequency.
TEST(LinkwitzRiley, CrossesAtMinus6dBAndSumsFlat)
{
    for (int order : {2, 4, 6, 8, 12, 24}) {
        Cascade lp = design(FAMILY_LR, order, BAND_LOWPASS, 2000, 48000);
        Cascade hp = design(FAMILY_LR, order, BAND_HIGHPASS, 2000, 48000);
        EXPECT_NEAR(cascadeResponse(lp, 2000).db, -20 * log10(2.0), 1e-9) << order;
        EXPECT_NEAR(cascadeResponse(hp, 2000).db, -20 * log10(2.0), 1e-9) << order;
        if (order % 4)
            continue;
        for (double hz : {20.0, 500.0, 1500.0, 2000.0, 2600.0, 9000.0, 23000.0})
            EXPECT_NEAR(std::abs(at(lp, hz) + at(hp, hz)), 1, 1e-9) << order << " at " << hz;
    }
}

TEST(CascadeScaling, SpreadsTheGainAndKeepsTheResponse)
{
    struct Case {
        FamilyType f;
        int order;
        BandType band;
        double f0, f1;
    } cases[] = {
        {FAMILY_ELLIP, 8, BAND_LOWPASS, 1000, 0},
        {FAMILY_CHEBY1, 9, BAND_HIGHPASS, 300, 0},
        {FAMILY_BUTTER, 6, BAND_BANDPASS, 50, 200},
    };
    for (const Case &k : cases) {
        Cascade none = design(k.f, k.order, k.band, k.f0, 48000, SCALE_NONE, k.f1);
        for (CascadeScale s : {SCALE_LINF, SCALE_L2}) {
            Cascade c = design(k.f, k.order, k.band, k.f0, 48000, s, k.f1);
            EXPECT_EQ(c.gain, 1);
            for (double hz : {10.0, 100.0, 1000.0, 5000.0, 20000.0}) {
                double want = cascadeResponse(none, hz).db;
                if (std::isinf(want))
                    EXPECT_EQ(cascadeResponse(c, hz).db, want) << hz;
                else
                    EXPECT_NEAR(cascadeResponse(c, hz).db, want, 1e-9 * (1 + fabs(want))) << hz;
            }
            for (int i = 1; i < c.count; i++) {
                if (s == SCALE_LINF) {
                    EXPECT_NEAR(cascadePartPeak(c, 0, i, 1).db, 0, 1e-9) << cascadeScaleName(s) << " section " << i;
                    continue;
                }
                // The energy of the impulse response to section i's output,
                // by Parseval over a fine grid of the magnitude.
                double sum = 0;
                const int steps = 1 << 20;
                for (int j = 0; j < steps; j++) {
                    double hz = (j + 0.5) * 24000.0 / steps;
                    sum += pow(10, cascadePartResponse(c, 0, i, 1, hz).db / 10);
                }
                EXPECT_NEAR(sum / steps, 1, 1e-6) << cascadeScaleName(s) << " section " << i;
            }
        }
    }
}

TEST(FamilyDesign, RefusesWhatIsNoDesign)
{
    struct Case {
        FamilyType f;
        int order;
        BandType band;
        double f0, f1, ripple, stop;
        int misuse;
        const char *reason;
    } cases[] = {
        {FAMILY_BUTTER, 0, BAND_LOWPASS, 1000, 0, 0, 0, 1, "from 1 to 24, not 0"},
        {FAMILY_BUTTER, 25, BAND_LOWPASS, 1000, 0, 0, 0, 1, "from 1 to 24, not 25"},
        {FAMILY_LR, 3, BAND_LOWPASS, 1000, 0, 0, 0, 1, "must be even, from 2 to 24, not 3"},
        {FAMILY_LR, 4, BAND_BANDPASS, 1000, 2000, 0, 0, 1, "low-pass or a high-pass"},
        {FAMILY_BUTTER, 2, BAND_LOWPASS, 0, 0, 0, 0, 0, "between 0 and 22050 Hz"},
        {FAMILY_BUTTER, 2, BAND_HIGHPASS, 22050, 0, 0, 0, 0, "between 0 and 22050 Hz"},
        {FAMILY_BUTTER, 2, BAND_BANDPASS, 2000, 1000, 0, 0, 0, "0 < F0 < F1 < 22050 Hz"},
        {FAMILY_BUTTER, 2, BAND_BANDSTOP, 2000, 22050, 0, 0, 0, "0 < F0 < F1 < 22050 Hz"},
        {FAMILY_CHEBY1, 2, BAND_LOWPASS, 1000, 0, 0, 0, 0, "ripple must be above 0 dB"},
        {FAMILY_CHEBY2, 2, BAND_LOWPASS, 1000, 0, 0, -3, 0, "attenuation must be above 0 dB"},
        {FAMILY_ELLIP, 2, BAND_LOWPASS, 1000, 0, 3, 3, 0, "must be more than the passband ripple"},
    };
    for (const Case &k : cases) {
        FamilyRequest r = defaultFamilyRequest(k.f, k.order, k.f0);
        r.band = k.band;
        r.f1 = k.f1;
        r.rippleDb = k.ripple;
        r.stopDb = k.stop;
        FamilyDesign d = makeFamilyDesign(r);
        EXPECT_FALSE(d.ok) << k.reason;
        EXPECT_EQ(d.misuse, k.misuse) << k.reason;
        EXPECT_NE(strstr(d.reason, k.reason), nullptr) << d.reason;
    }
}

// The first-order part of an odd order: b2 = a2 = 0, one real pole and one
// real zero, the one section the viewer cannot show.
TEST(FamilyDesign, AnOddOrderHasOneFirstOrderSection)
{
    Cascade c = design(FAMILY_BUTTER, 5, BAND_LOWPASS, 1000, 48000);
    ASSERT_EQ(c.count, 3);
    int firstOrder = 0;
    for (int i = 0; i < c.count; i++) {
        Section line;
        char why[200];
        if (c.sections[i].a[2] == 0 && c.sections[i].b[2] == 0) {
            firstOrder++;
            EXPECT_FALSE(cascadeSectionLine(c.sections[i], &line, why, sizeof why));
        } else {
            EXPECT_TRUE(cascadeSectionLine(c.sections[i], &line, why, sizeof why)) << why;
        }
    }
    EXPECT_EQ(firstOrder, 1);
}
