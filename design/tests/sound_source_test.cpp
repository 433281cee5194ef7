// What Listen plays: each source within ±1, at its pitch, looping its file.
#include "sound_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

std::vector<float> fill(int kind, double pitch, int n, double fs = 44100)
{
    SoundSource s = {};
    sourceStart(&s, kind, pitch, fs);
    std::vector<float> out(n);
    // In uneven pieces, the way a device asks.
    for (int done = 0, piece = 1; done < n; piece = piece * 3 % 997 + 1) {
        int k = std::min(piece, n - done);
        sourceFill(&s, out.data() + done, k);
        done += k;
    }
    return out;
}

TEST(SoundSource, NamesRoundTripAndAFileIsAnyOtherWord)
{
    for (int k = 0; k < SOURCE_FILE; k++)
        EXPECT_EQ(sourceKindNamed(sourceKindName(k)), k);
    EXPECT_EQ(sourceKindNamed("take.wav"), -1);
    EXPECT_EQ(sourceKindNamed("file"), -1);
}

TEST(SoundSource, EverySourceStaysWithinOne)
{
    for (int k = 0; k < SOURCE_FILE; k++) {
        std::vector<float> v = fill(k, 110, 441000);
        double sum = 0, power = 0;
        for (float x : v) {
            ASSERT_LE(std::fabs(x), 1.0f) << sourceKindName(k);
            sum += x;
            power += (double)x * x;
        }
        EXPECT_GT(power / v.size(), 1e-3) << sourceKindName(k);
        if (k != SOURCE_IMPULSE) {
            EXPECT_LT(std::fabs(sum / v.size()), 0.05) << sourceKindName(k);
        }
    }
}

// A second of sound at each rate holds the pitch's number of periods.
TEST(SoundSource, PitchedSourcesRepeatAtThePitchAtEveryRate)
{
    const double pitches[] = {110, 441, 1234.5};
    for (int fs : {8000, 44100, 96000}) {
        for (double pitch : pitches) {
            std::vector<float> saw = fill(SOURCE_SAW, pitch, fs, fs), impulse = fill(SOURCE_IMPULSE, pitch, fs, fs);
            int drops = 0, clicks = 0;
            // The smoothed edge falls over two samples: count where a fall begins.
            for (int n = 2; n < fs; n++)
                drops += saw[n] < saw[n - 1] && !(saw[n - 1] < saw[n - 2]);
            for (float x : impulse)
                clicks += x == 1.0f;
            EXPECT_NEAR(drops, pitch, 1.01) << pitch << " at " << fs;
            EXPECT_NEAR(clicks, pitch, 1.01) << pitch << " at " << fs;
        }
    }
}

// Power in [lo, hi) Hz of x at fs, from averaged periodograms of 4096
// samples (a radix-2 FFT written out here).
double bandPower(const std::vector<float> &x, double fs, double lo, double hi)
{
    const int n = 4096;
    double total = 0;
    int frames = 0;
    for (size_t at = 0; at + n <= x.size(); at += n, frames++) {
        std::vector<std::complex<double>> a(n);
        for (int i = 0; i < n; i++)
            a[i] = x[at + i];
        for (int i = 1, j = 0; i < n; i++) {
            int bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(a[i], a[j]);
        }
        for (int len = 2; len <= n; len <<= 1) {
            std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
            for (int i = 0; i < n; i += len) {
                std::complex<double> v = 1;
                for (int k = 0; k < len / 2; k++, v *= w) {
                    std::complex<double> p = a[i + k], q = a[i + k + len / 2] * v;
                    a[i + k] = p + q;
                    a[i + k + len / 2] = p - q;
                }
            }
        }
        for (int k = 1; k < n / 2; k++) {
            double f = k * fs / n;
            if (f >= lo && f < hi)
                total += std::norm(a[k]) * 2 / ((double)n * n);
        }
    }
    return total / frames;
}

// Pink is -3 dB an octave in Hz at every rate, the same power in every
// octave, and about as loud: the corners of its branches are kept in Hz,
// not in samples.
TEST(SoundSource, PinkKeepsItsSlopeAndLevelAtEveryRate)
{
    double level44 = 0;
    for (int fs : {44100, 8000, 16000, 96000}) {
        std::vector<float> v = fill(SOURCE_PINK, 110, fs * 8, fs);
        double low = bandPower(v, fs, 40, 80), high = bandPower(v, fs, 1000, 2000);
        EXPECT_NEAR(10 * log10(low / high), 0, 1) << fs;
        double level = bandPower(v, fs, 10, fs / 2.0);
        if (fs == 44100)
            level44 = level;
        EXPECT_NEAR(10 * log10(level / level44), 0, 1.5) << fs;
    }
}

// The sine against sin itself, and the sweep's frequency by its zero
// crossings: 20 Hz at the start, the geometric middle of 20 Hz and fs/2
// half way, the top at the end, and 20 Hz again after it.
TEST(SoundSource, SineAndSweep)
{
    std::vector<float> sine = fill(SOURCE_SINE, 441, 44100);
    for (int n = 0; n < 44100; n++)
        ASSERT_NEAR(sin(2 * M_PI * 441.0 * n / 44100), sine[n], 1e-5) << n;
    for (double fs : {8000.0, 44100.0}) {
        long total = (long)(kSweepSeconds * fs);
        std::vector<float> sweep = fill(SOURCE_SWEEP, 110, (int)(total + fs), fs);
        // Zero crossings from t0 to t1 s: twice the periods, the integral of
        // f(t) = 20 R^(t / T) Hz with R = (fs/2) / 20.
        double top = fs / 2, r = top / kSweepLowHz;
        auto periods = [&](double t0, double t1) {
            return kSweepLowHz * kSweepSeconds / log(r) * (pow(r, t1 / kSweepSeconds) - pow(r, t0 / kSweepSeconds));
        };
        auto crossings = [&](double t0, double t1) {
            int n = 0;
            for (long i = (long)(t0 * fs) + 1; i < (long)(t1 * fs); i++)
                n += (sweep[i - 1] < 0) != (sweep[i] < 0);
            return n;
        };
        const double windows[][2] = {{0, 1}, {kSweepSeconds / 2 - 0.1, kSweepSeconds / 2 + 0.1},
                                     {kSweepSeconds - 0.1, kSweepSeconds - 0.02}};
        for (const auto &w : windows)
            EXPECT_NEAR(2 * periods(w[0], w[1]), crossings(w[0], w[1]), 2 + 0.01 * periods(w[0], w[1]))
                << fs << ": " << w[0] << " s";
        // Half way it is at the geometric middle: 664 Hz at 44100 Hz.
        EXPECT_NEAR(sqrt(kSweepLowHz * top), periods(kSweepSeconds / 2 - 0.05, kSweepSeconds / 2 + 0.05) / 0.1,
                    sqrt(kSweepLowHz * top) * 0.01);
        // After the top, the bottom again.
        EXPECT_NEAR(2 * periods(0, 1), crossings(kSweepSeconds, kSweepSeconds + 1), 2) << fs;
        for (float x : sweep)
            ASSERT_LE(std::fabs(x), 1.0f);
    }
}

TEST(SoundSource, FileLoopsFromItsStart)
{
    const float loop[] = {0.1f, -0.2f, 0.3f};
    SoundSource s = {};
    sourceStart(&s, SOURCE_FILE, 0, 44100);
    sourceSetLoop(&s, loop, 3);
    float out[8];
    sourceFill(&s, out, 8);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(out[n], loop[n % 3]);
}

}  // namespace
