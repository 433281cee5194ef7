// What Listen plays: each source within ±1, at its pitch, looping its file.
#include "sound_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> fill(int kind, double pitch, int n)
{
    SoundSource s = {};
    sourceStart(&s, kind, pitch);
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

TEST(SoundSource, PitchedSourcesRepeatAtThePitch)
{
    const double pitches[] = {110, 441, 1234.5};
    for (double pitch : pitches) {
        std::vector<float> saw = fill(SOURCE_SAW, pitch, 44100), impulse = fill(SOURCE_IMPULSE, pitch, 44100);
        int drops = 0, clicks = 0;
        // The smoothed edge falls over two samples: count where a fall begins.
        for (int n = 2; n < 44100; n++)
            drops += saw[n] < saw[n - 1] && !(saw[n - 1] < saw[n - 2]);
        for (float x : impulse)
            clicks += x == 1.0f;
        EXPECT_NEAR(drops, pitch, 1.01) << pitch;
        EXPECT_NEAR(clicks, pitch, 1.01) << pitch;
    }
}

TEST(SoundSource, FileLoopsFromItsStart)
{
    const float loop[] = {0.1f, -0.2f, 0.3f};
    SoundSource s = {};
    sourceStart(&s, SOURCE_FILE, 0);
    sourceSetLoop(&s, loop, 3);
    float out[8];
    sourceFill(&s, out, 8);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(out[n], loop[n % 3]);
}

}  // namespace
