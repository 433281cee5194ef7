// How far the cookbook's bilinear designs lie from their analog prototypes:
// the cramping near fs / 2 worked out here on its own, the cookbook's
// biquad and the s-domain prototype in long double, scanned densely, against
// what the library reports.
#include "analog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

typedef long double LD;
typedef std::complex<LD> C;
const LD kPiL = 3.141592653589793238462643383279502884L;

struct Case {
    const char *name;
    DesignType type;
    LD f0, q, gainDb, fs;
};

// The cookbook's biquad (low-pass and peak) and its analog prototype.
LD digitalDb(const Case &c, LD f)
{
    LD w0 = 2 * kPiL * c.f0 / c.fs, cw = cosl(w0), alpha = sinl(w0) / (2 * c.q), A = powl(10, c.gainDb / 40);
    LD b[3], a[3];
    if (c.type == DESIGN_LOWPASS) {
        LD k[6] = {(1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
        std::copy(k, k + 3, b);
        std::copy(k + 3, k + 6, a);
    } else {
        LD k[6] = {1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A};
        std::copy(k, k + 3, b);
        std::copy(k + 3, k + 6, a);
    }
    C z1 = std::polar((LD)1, -2 * kPiL * f / c.fs), z2 = z1 * z1;
    return 20 * log10l(std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2)));
}

LD analogDb(const Case &c, LD f)
{
    C s(0, f / c.f0);
    LD A = powl(10, c.gainDb / 40);
    C h = c.type == DESIGN_LOWPASS ? (LD)1 / (s * s + s / c.q + (LD)1)
                                   : (s * s + s * (A / c.q) + (LD)1) / (s * s + s / (A * c.q) + (LD)1);
    return 20 * log10l(std::abs(h));
}

// The two: a 1 kHz Butterworth low-pass, whose zeros at fs / 2 pull
// its tail many dB under the analog one's, and a +6 dB bell at 16 kHz,
// squeezed towards fs / 2; at three rates.
const Case kCases[] = {
    {"Lowpass1k44", DESIGN_LOWPASS, 1000, M_SQRT1_2, 0, 44100},
    {"Lowpass1k48", DESIGN_LOWPASS, 1000, M_SQRT1_2, 0, 48000},
    {"Lowpass1k96", DESIGN_LOWPASS, 1000, M_SQRT1_2, 0, 96000},
    {"Bell16k44", DESIGN_PEAK, 16000, 1, 6, 44100},
    {"Bell16k48", DESIGN_PEAK, 16000, 1, 6, 48000},
    {"Bell16k96", DESIGN_PEAK, 16000, 1, 6, 96000},
};

TEST(Analog, CookbookCrampingAgainstTheAnalogCurve)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        DesignRequest r = defaultDesignRequest(c.type, (double)c.f0);
        r.widthValue = (double)c.q;
        r.gainDb = (double)c.gainDb;
        r.fs = (double)c.fs;
        Design d = makeDesign(r);
        ASSERT_TRUE(d.ok) << d.reason;
        // The prototype itself, at three points anyone can check by hand.
        EXPECT_NEAR((double)analogDb(c, 0), analogPrototypeDb(r, 0), 1e-9);
        EXPECT_NEAR((double)analogDb(c, c.f0), analogPrototypeDb(r, (double)c.f0), 1e-9);
        EXPECT_NEAR((double)analogDb(c, 3 * c.f0), analogPrototypeDb(r, (double)(3 * c.f0)), 1e-9);
        // The worst difference up to 0.9 fs / 2, scanned here on a grid of
        // its own.
        LD worst = 0, at = 0, top = 0.45L * c.fs;
        for (int i = 0; i <= 20000; i++) {
            LD f = top * i / 20000;
            LD dev = fabsl(digitalDb(c, f) - analogDb(c, f));
            if (dev > worst) {
                worst = dev;
                at = f;
            }
        }
        AnalogDeviation got = analogDeviation(r, d);
        EXPECT_NEAR((double)worst, got.db, 0.01 + 1e-3 * (double)worst);
        EXPECT_NEAR((double)at, got.hz, 0.01 * (double)top);
    }
    // What the cramping is: at 44.1 kHz the low-pass lies about 26 dB under
    // its prototype at 0.9 fs / 2; at 96 kHz, where 19845 Hz is far from
    // fs / 2, under 3 dB there.
    Case lp = kCases[0], lp96 = kCases[2];
    EXPECT_NEAR(-25.97, (double)(digitalDb(lp, 19845) - analogDb(lp, 19845)), 0.05);
    EXPECT_LT(fabsl(digitalDb(lp96, 19845) - analogDb(lp96, 19845)), 3.0L);
}

}  // namespace
