// The running filter against the viewer's own impulse response, against a
// long-double run of the same recurrence and ramp, and against the level
// worked out from a dense long-double scan of |H(e^jw)|.
#include "sound_stream.h"

#include "filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

const Section kLines[] = {
    {700, 0.99f, 4500, 0.9f},    // the loud one: +45 dB at its peak
    {1000, 0.9f, 0, 0},
    {5000, 0.5f, -1, -1},        // the fixed zeros at z = 1 and z = -1
    {300, 0.999f, 320, 0.95f},
    {15000, 0.8f, 2000, 1},      // zeros on the circle
    {0, 0, 0, 0},                // a wire
};

LD directGain(SectionCoefficients c, LD hz)
{
    LD w = 2 * kPiL * hz / 44100;
    std::complex<LD> z1(cosl(w), -sinl(w));
    std::complex<LD> num = (LD)1 + (LD)c.b1 * z1 + (LD)c.b2 * z1 * z1;
    std::complex<LD> den = (LD)1 - (LD)c.a1 * z1 - (LD)c.a2 * z1 * z1;
    return std::abs(num / den);
}

struct ScanPeak {
    LD hz, gain;
};

ScanPeak scanPeak(SectionCoefficients c)
{
    ScanPeak best = {0, -1};
    const int steps = 200000;
    for (int i = 0; i <= steps; i++) {
        LD hz = 22050.0L * i / steps;
        LD g = directGain(c, hz);
        if (g > best.gain)
            best = {hz, g};
    }
    return best;
}

const LevelRule kLevel = {0, -12};

TEST(SoundStream, ImpulseIsTheViewersResponseTimesTheLevelsGain)
{
    for (Section s : kLines) {
        StreamTarget t = streamTarget(s, kLevel, 0);
        ASSERT_TRUE(t.audible);
        LD expectGain = powl(10, -12.0L / 20) / scanPeak(t.c).gain;
        EXPECT_NEAR(t.gain / expectGain, 1, 1e-4) << s.poleHz;

        float h[kTraceSamples];
        impulseResponse({t.c.a1, t.c.a2}, {t.c.b1, t.c.b2}, h);
        std::vector<float> x(kTraceSamples, 0.0f), y(kTraceSamples);
        x[0] = 1;
        StreamFilter f;
        streamStart(&f, t);
        streamProcess(&f, x.data(), y.data(), kTraceSamples);
        float peak = 0;
        for (float v : h)
            peak = std::max(peak, std::fabs(v));
        for (int n = 0; n < kTraceSamples; n++)
            ASSERT_NEAR(y[n], h[n] * t.gain, 1e-6 * peak * t.gain + 1e-9) << s.poleHz << " at " << n;
    }
}

// The rule written out again: every value on a straight line from where it
// was to the new target, reached after kRampSamples samples.
struct Ramp {
    LD from[5], to[5];
    int step;
};

void targetOf(StreamTarget t, LD v[5])
{
    LD w[5] = {t.c.a1, t.c.a2, t.c.b1, t.c.b2, t.gain};
    for (int i = 0; i < 5; i++)
        v[i] = w[i];
}

TEST(SoundStream, ChangesMidStreamFollowTheRampInLongDouble)
{
    const Section path[] = {kLines[0], kLines[1], kLines[3], kLines[2]};
    const int at[] = {0, 1000, 1100, 1500};  // the third comes mid-ramp
    const int total = 4000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> x(total), y(total);
    for (float &v : x)
        v = u(rng);

    StreamFilter f;
    streamStart(&f, streamTarget(path[0], kLevel, 0));
    int done = 0;
    for (int k = 1; k < 4; k++) {
        streamProcess(&f, x.data() + done, y.data() + done, at[k] - done);
        done = at[k];
        streamRetarget(&f, streamTarget(path[k], kLevel, 0));
    }
    streamProcess(&f, x.data() + done, y.data() + done, total - done);

    Ramp r;
    targetOf(streamTarget(path[0], kLevel, 0), r.to);
    LD now[5];
    for (int i = 0; i < 5; i++)
        now[i] = r.to[i];
    r.step = kRampSamples;
    LD s1 = 0, s2 = 0;
    int next = 1;
    LD worst = 0;
    for (int n = 0; n < total; n++) {
        if (next < 4 && n == at[next]) {
            for (int i = 0; i < 5; i++)
                r.from[i] = now[i];
            targetOf(streamTarget(path[next], kLevel, 0), r.to);
            r.step = 0;
            next++;
        }
        if (r.step < kRampSamples) {
            r.step++;
            for (int i = 0; i < 5; i++)
                now[i] = r.from[i] + (r.to[i] - r.from[i]) * r.step / kRampSamples;
        }
        LD xn = x[n] * now[4];
        LD yn = xn + s1;
        s1 = now[2] * xn + now[0] * yn + s2;
        s2 = now[3] * xn + now[1] * yn;
        worst = std::max(worst, fabsl(yn - y[n]));
    }
    EXPECT_LT(worst, 1e-6L);
}

TEST(SoundStream, LevelSitsAtTheChosenDbfsAtThePeak)
{
    const double levels[] = {-12, -3, -30};
    for (Section s : kLines) {
        for (double db : levels) {
            LevelRule rule = {0, db};
            StreamTarget t = streamTarget(s, rule, 0);
            ScanPeak p = scanPeak(t.c);
            const int settle = 30000, window = 44100;
            std::vector<float> x(settle + window), y(settle + window);
            for (int n = 0; n < settle + window; n++)
                x[n] = (float)cosl(2 * kPiL * p.hz * n / 44100);
            StreamFilter f;
            streamStart(&f, t);
            streamProcess(&f, x.data(), y.data(), settle + window);
            LD sum = 0, norm = 0;
            for (int n = settle; n < settle + window; n++) {
                sum += (LD)y[n] * y[n];
                norm += (LD)x[n] * x[n];
            }
            LD amplitudeDb = 10 * log10l(sum / norm);
            EXPECT_NEAR((double)amplitudeDb, db, 0.01) << s.poleHz << " at " << db;
        }
    }
}

TEST(SoundStream, RawRuleIsTheSectionsOwnGain)
{
    LevelRule raw = {1, 0};
    StreamTarget t = streamTarget(kLines[1], raw, 0);
    EXPECT_EQ(t.gain, 1);
}

// Lines anywhere, stable or not, changing every few samples to every few
// buffers: never a sample outside ±1, never one that is not finite; an
// unstable stretch is silent after the fade and says so.
TEST(SoundStream, RandomWalkStaysFiniteWithinOneAndMutesUnstable)
{
    std::mt19937 rng(18);
    std::uniform_real_distribution<float> hz(0, 22050), u(-1, 1);
    std::uniform_real_distribution<float> radius(0, 1.1f), zeroRadius(0, 1.5f);
    std::uniform_int_distribution<int> hold(1, 600);
    std::vector<float> x(600), y(600);
    StreamFilter f;
    streamStart(&f, streamTarget(kLines[0], kLevel, 0));
    long unstableSeen = 0, mutedSeen = 0;
    for (int step = 0; step < 4000; step++) {
        Section s = {hz(rng), radius(rng), hz(rng), zeroRadius(rng)};
        if (step % 7 == 0)
            s.zeroHz = s.zeroRadius = -1;
        if (step % 5 == 0)
            s.poleRadius = 1;
        LevelRule rule = {step % 3 == 0, -12 + 12 * u(rng)};
        StreamTarget t = streamTarget(s, rule, 0);
        streamRetarget(&f, t);
        int n = hold(rng);
        for (int i = 0; i < n; i++)
            x[i] = step % 2 ? u(rng) : (i % 50 == 0 ? 1.0f : 0.0f);
        streamProcess(&f, x.data(), y.data(), n);
        for (int i = 0; i < n; i++) {
            ASSERT_TRUE(std::isfinite(y[i])) << step;
            ASSERT_LE(std::fabs(y[i]), 1.0f) << step;
        }
        if (!t.audible) {
            unstableSeen++;
            if (n >= kFadeSamples) {
                mutedSeen++;
                EXPECT_TRUE(streamMuted(&f));
                for (int i = kFadeSamples; i < n; i++)
                    ASSERT_EQ(y[i], 0.0f) << step;
            }
        } else {
            EXPECT_FALSE(streamMuted(&f));
        }
    }
    EXPECT_GT(mutedSeen, 100);
    EXPECT_GT(unstableSeen, mutedSeen);
}

TEST(SoundStream, UnstableRunOnRequestStaysFinite)
{
    const Section unstable[] = {{1000, 1.02f, 0, 0}, {0, 1.5f, -1, -1}, {22050, 1.05f, 0, 0}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> x(100000), y(100000);
    for (float &v : x)
        v = u(rng);
    x[500] = NAN;
    x[501] = INFINITY;
    for (Section s : unstable) {
        StreamTarget t = streamTarget(s, {1, 0}, 1);
        ASSERT_TRUE(t.audible);
        StreamFilter f;
        streamStart(&f, t);
        streamProcess(&f, x.data(), y.data(), (int)x.size());
        for (float v : y) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LE(std::fabs(v), 1.0f);
        }
        // Cleared, not stuck: the overflow starts again from the input.
        EXPECT_GT(f.resets, 0);
        float late = 0;
        for (size_t n = y.size() - 2000; n < y.size(); n++)
            late = std::max(late, std::fabs(y[n]));
        EXPECT_GT(late, 0.5f) << s.poleHz;
        EXPECT_EQ(streamTarget(s, kLevel, 0).audible, 0);
    }
}

TEST(SoundStream, NonFiniteInputIsSilenceNotAReset)
{
    std::vector<float> x(2000, 0.25f), clean(2000), y(2000);
    x[700] = 0;
    StreamTarget t = streamTarget(kLines[0], kLevel, 0);
    StreamFilter f;
    streamStart(&f, t);
    streamProcess(&f, x.data(), clean.data(), 2000);
    x[700] = NAN;
    streamStart(&f, t);
    streamProcess(&f, x.data(), y.data(), 2000);
    EXPECT_EQ(f.resets, 0);
    EXPECT_EQ(clean, y);
}

TEST(SoundStream, ComesBackAfterAnUnstableStretch)
{
    StreamFilter f;
    streamStart(&f, streamTarget(kLines[1], kLevel, 0));
    std::vector<float> x(1024, 0.5f), y(1024);
    streamRetarget(&f, streamTarget({1000, 1.2f, 0, 0}, kLevel, 0));
    streamProcess(&f, x.data(), y.data(), 256);
    EXPECT_TRUE(streamMuted(&f));
    EXPECT_EQ(y[255], 0.0f);
    streamRetarget(&f, streamTarget(kLines[1], kLevel, 0));
    streamProcess(&f, x.data(), y.data(), 1024);
    EXPECT_FALSE(streamMuted(&f));
    // DC through the second line at -12 dB peak, held: the section's gain at 0 Hz.
    StreamTarget t = streamTarget(kLines[1], kLevel, 0);
    EXPECT_NEAR(y[1023], 0.5 * t.gain * directGain(t.c, 0), 1e-4);
}

}  // namespace
