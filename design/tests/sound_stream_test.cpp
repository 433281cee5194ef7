// The running filter against the viewer's own impulse response, against a
// long-double run of the same recurrence and ramp, and against the level
// worked out from a dense long-double scan of |H(e^jw)|.
#include "sound_stream.h"

#include "filter.h"
#include "peak_reference.h"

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
        streamStart(&f, t, 44100);
        streamProcess(&f, x.data(), y.data(), kTraceSamples);
        float peak = 0;
        for (float v : h)
            peak = std::max(peak, std::fabs(v));
        for (int n = 0; n < kTraceSamples; n++)
            ASSERT_NEAR(y[n], h[n] * t.gain, 1e-6 * peak * t.gain + 1e-9) << s.poleHz << " at " << n;
    }
}

LD cosinePeakOf(SectionCoefficients c)
{
    return cosinePeak(c.a1, c.a2, c.b1, c.b2);
}

// What plays at the filter's present step: its gain times its section's peak.
LD playedNow(const StreamFilter &f)
{
    return f.now[RAMP_GAIN] * cosinePeak(f.now[RAMP_A1], f.now[RAMP_A2], f.now[RAMP_B1], f.now[RAMP_B2]);
}

TEST(SoundStream, CosinePeakAgreesWithTheScan)
{
    for (Section s : kLines) {
        SectionCoefficients c = sectionCoefficients(s);
        // The scan's grid can only fall short of a narrow peak.
        LD ratio = cosinePeakOf(c) / scanPeak(c).gain;
        EXPECT_GE((double)ratio, 1 - 1e-12) << s.poleHz;
        EXPECT_LT((double)ratio, 1 + 1e-5) << s.poleHz;
    }
}

// The rule written out again: the coefficients on a straight line from
// where they were to the new target, reached after 5 ms (40 samples at
// 8000 Hz, 220 at 44100 Hz, 480 at 96000 Hz), and the gain that puts each step's peak on the straight line between the
// peaks played at the two ends.
struct Ramp {
    LD from[5], to[5];
    LD fromPeak, toPeak;
    int step;
};

void targetOf(StreamTarget t, LD v[5])
{
    LD w[5] = {t.c.a1, t.c.a2, t.c.b1, t.c.b2, t.gain};
    for (int i = 0; i < 5; i++)
        v[i] = w[i];
}

LD playedOf(const LD v[5])
{
    return v[4] * cosinePeak(v[0], v[1], v[2], v[3]);
}

class RampTest : public testing::TestWithParam<std::pair<double, int>> {};

TEST_P(RampTest, ChangesMidStreamFollowTheRampInLongDouble)
{
    const double fs = GetParam().first;
    const int ramp = GetParam().second;
    const Section path[] = {kLines[0], kLines[1], kLines[3], kLines[2]};
    const int at[] = {0, 1000, 1000 + ramp / 2, 1500 + ramp};  // the third comes mid-ramp
    const int total = 4000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> x(total), y(total);
    for (float &v : x)
        v = u(rng);

    StreamFilter f;
    streamStart(&f, streamTarget(path[0], kLevel, 0), fs);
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
    r.step = ramp;
    LD s1 = 0, s2 = 0;
    int next = 1;
    LD worst = 0;
    for (int n = 0; n < total; n++) {
        if (next < 4 && n == at[next]) {
            for (int i = 0; i < 5; i++)
                r.from[i] = now[i];
            r.fromPeak = playedOf(now);
            targetOf(streamTarget(path[next], kLevel, 0), r.to);
            r.toPeak = playedOf(r.to);
            r.step = 0;
            next++;
        }
        if (r.step < ramp) {
            r.step++;
            for (int i = 0; i < 5; i++)
                now[i] = r.from[i] + (r.to[i] - r.from[i]) * r.step / ramp;
            LD peak = r.fromPeak + (r.toPeak - r.fromPeak) * r.step / ramp;
            now[4] = peak / cosinePeak(now[0], now[1], now[2], now[3]);
        }
        LD xn = x[n] * now[4];
        LD yn = xn + s1;
        s1 = now[2] * xn + now[0] * yn + s2;
        s2 = now[3] * xn + now[1] * yn;
        worst = std::max(worst, fabsl(yn - y[n]));
    }
    EXPECT_LT(worst, 1e-6L);
}

INSTANTIATE_TEST_SUITE_P(AtRates, RampTest,
                         testing::Values(std::make_pair(8000.0, 40), std::make_pair(44100.0, 220),
                                         std::make_pair(48000.0, 240), std::make_pair(96000.0, 480)),
                         [](const testing::TestParamInfo<std::pair<double, int>> &info) {
                             return "At" + std::to_string((int)info.param.first);
                         });

// An unstable target fades out over 3 ms at every rate: 24 samples at
// 8000 Hz, 132 at 44100 Hz, 288 at 96000 Hz, each sample a step of the same
// size down, then silence.
TEST(SoundStream, FadeLastsThreeMillisecondsAtEveryRate)
{
    const struct {
        double fs;
        int fade;
    } rates[] = {{8000, 24}, {44100, 132}, {96000, 288}, {192000, 576}};
    for (auto r : rates) {
        StreamFilter f;
        streamStart(&f, streamTarget({0, 0, 0, 0}, {1, 0}, 0), r.fs);
        std::vector<float> x(2000, 0.5f), y(2000);
        streamRetarget(&f, streamTarget({1000, 1.2f, 0, 0}, kLevel, 0));
        streamProcess(&f, x.data(), y.data(), 2000);
        for (int n = 0; n < r.fade; n++)
            ASSERT_NEAR(0.5 * (r.fade - 1 - n) / r.fade, y[n], 1e-6) << n << " at " << r.fs;
        for (int n = r.fade; n < 2000; n++)
            ASSERT_EQ(0.0f, y[n]) << n << " at " << r.fs;
        EXPECT_TRUE(streamMuted(&f));
    }
}

// A stable section drawn at random, with radii crowding towards 1 as the
// loud ones do, and zeros anywhere from the fixed ones to far outside.
Section randomStable(std::mt19937 &rng)
{
    std::uniform_real_distribution<float> hz(0, 22050), unit(0, 1), digits(0.3f, 4);
    Section s;
    s.poleHz = hz(rng);
    s.poleRadius = unit(rng) < 0.5f ? unit(rng) : 1 - powf(10, -digits(rng));
    s.zeroHz = hz(rng);
    float pick = unit(rng);
    s.zeroRadius = pick < 0.4f ? 2 * unit(rng) : pick < 0.6f ? 100 * unit(rng) : pick < 0.8f ? 1 : 0;
    if (unit(rng) < 0.1f)
        s.zeroHz = s.zeroRadius = -1;
    return s;
}

// Every point a ramp plays between stable sections plays at or below the
// louder of them, the sections' peaks worked out on another road. The two
// jumps of the zero radius that once rose 22 dB and to full scale come
// first; then pairs and mid-ramp turns at random, under one level, under
// two, and raw.
TEST(SoundStream, EveryPointOfARampPlaysAtOrBelowTheLouderEnd)
{
    struct Path {
        Section a, b, c;  // c, when its pole radius is not 0, comes mid-ramp
        LevelRule ra, rb, rc;
    };
    std::vector<Path> paths = {
        {{700, 0.99f, 3000, 1}, {700, 0.99f, 3000, 10}, {}, kLevel, kLevel, {}},
        {{700, 0.99f, 3000, 0}, {700, 0.99f, 3000, 100}, {}, kLevel, kLevel, {}},
        {{1000, 0.5f, 0, 0}, {1000, 0.99f, 0, 0}, {}, kLevel, kLevel, {}},
    };
    std::mt19937 rng(24);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 600; i++) {
        Path p = {randomStable(rng), randomStable(rng), {}, kLevel, kLevel, {}};
        if (i % 4 == 1)
            p.rb = {0, -30 + 30 * unit(rng)};
        if (i % 4 == 2)
            p.ra = p.rb = {1, 0};
        if (i % 3 == 0) {
            p.c = randomStable(rng);
            p.c.poleRadius = std::max(p.c.poleRadius, 0.01f);
            p.rc = i % 2 ? p.rb : LevelRule{0, -6};
        }
        paths.push_back(p);
    }
    const int kRamp = 220;  // 5 ms at 44100 Hz
    const int turnAt = kRamp / 3;
    std::uniform_real_distribution<float> noise(-1, 1);
    float x[1], y[1];
    LD worstDb = -1000;
    for (size_t k = 0; k < paths.size(); k++) {
        const Path &p = paths[k];
        StreamTarget ta = streamTarget(p.a, p.ra, 0), tb = streamTarget(p.b, p.rb, 0);
        LD louder = std::max(ta.gain * cosinePeakOf(ta.c), tb.gain * cosinePeakOf(tb.c));
        StreamFilter f;
        streamStart(&f, ta, 44100);
        streamRetarget(&f, tb);
        int steps = kRamp;
        for (int n = 0; n < steps; n++) {
            if (p.c.poleRadius != 0 && n == turnAt) {
                StreamTarget tc = streamTarget(p.c, p.rc, 0);
                louder = std::max(louder, tc.gain * cosinePeakOf(tc.c));
                streamRetarget(&f, tc);
                steps = turnAt + kRamp;
            }
            x[0] = noise(rng);
            streamProcess(&f, x, y, 1);
            LD over = 20 * log10l(playedNow(f) / louder);
            worstDb = std::max(worstDb, over);
            ASSERT_LE((double)over, 1e-6) << "path " << k << " step " << n;
        }
    }
    // The bound is met, not missed by a mile: some steps play at it.
    EXPECT_GT((double)worstDb, -1e-6);
}

// After silence the new section starts from a cleared state and fades in:
// leaving an unstable section, through a full-scale input, no sample goes
// past what the stable section itself can give, its gain times the sum of
// its impulse response's magnitudes.
TEST(SoundStream, AfterSilenceStartsAfreshBelowTheLevel)
{
    const Section unstable = {1000, 1.5f, 0, 0}, stable = {1000, 0.5f, 0, 0}, before = {3000, 0.99f, 0, 0};
    StreamTarget t = streamTarget(stable, kLevel, 0);
    LD sum = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 20000; n++) {
        LD yn = (n == 0) + (LD)t.c.a1 * y1 + (LD)t.c.a2 * y2;
        sum += fabsl(yn);
        y2 = y1;
        y1 = yn;
    }
    LD bound = t.gain * sum * (1 + 1e-6L);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float> x(4000), y(4000);
    for (int input = 0; input < 2; input++) {
        for (int n = 0; n < 4000; n++)
            x[n] = input ? noise(rng) : 1.0f;
        for (int way = 0; way < 2; way++) {
            StreamFilter f;
            // Started on the unstable line (a --lines file's first), or
            // left for it and faded out.
            streamStart(&f, streamTarget(way ? before : unstable, kLevel, 0), 44100);
            if (way) {
                streamProcess(&f, x.data(), y.data(), 1000);
                streamRetarget(&f, streamTarget(unstable, kLevel, 0));
            }
            streamProcess(&f, x.data(), y.data(), 1000);
            ASSERT_TRUE(streamMuted(&f));
            streamRetarget(&f, t);
            streamProcess(&f, x.data(), y.data(), 4000);
            LD peak = 0, s1 = 0, s2 = 0, off = 0;
            for (int n = 0; n < 4000; n++) {
                peak = std::max(peak, (LD)fabsf(y[n]));
                // The stable section alone from rest, faded in from silence.
                LD xn = x[n] * (LD)t.gain, yn = xn + s1;
                s1 = (LD)t.c.a1 * yn + s2;
                s2 = (LD)t.c.a2 * yn;
                // Faded in over 3 ms, 132 samples.
                off = std::max(off, fabsl(yn * std::min((LD)1, (LD)(n + 1) / 132) - y[n]));
            }
            EXPECT_LT((double)off, 1e-6) << "input " << input << " way " << way;
            EXPECT_LE((double)peak, (double)bound) << "input " << input << " way " << way;
            EXPECT_GT((double)peak, 0.5 * (double)bound);
        }
    }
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
            streamStart(&f, t, 44100);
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
    streamStart(&f, streamTarget(kLines[0], kLevel, 0), 44100);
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
            const int fade = 132;  // 3 ms at 44100 Hz
            if (n >= fade) {
                mutedSeen++;
                EXPECT_TRUE(streamMuted(&f));
                for (int i = fade; i < n; i++)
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
        streamStart(&f, t, 44100);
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
    streamStart(&f, t, 44100);
    streamProcess(&f, x.data(), clean.data(), 2000);
    x[700] = NAN;
    streamStart(&f, t, 44100);
    streamProcess(&f, x.data(), y.data(), 2000);
    EXPECT_EQ(f.resets, 0);
    EXPECT_EQ(clean, y);
}

TEST(SoundStream, ComesBackAfterAnUnstableStretch)
{
    StreamFilter f;
    streamStart(&f, streamTarget(kLines[1], kLevel, 0), 44100);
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
