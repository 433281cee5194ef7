// What a render's output becomes when WAV's 32-bit lengths cannot hold it,
// decided on figures and on a small limit put in place of 4 GiB, so that
// nothing near 4 GiB is written here.
#include "sound_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

TEST(SoundFiles, WavThatWouldPassFourGibIsRf64)
{
    struct Case {
        int format;
        long long frames;
        int channels;
        int expect;
    };
    const long long hour = 3600LL * 44100;
    const Case cases[] = {
        {kWav, hour, 8, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},  // 8 channels of an hour: 5.1 GB
        {kWav, hour, 6, kWav},                              // 3.8 GB still fits
        {kWav, (0xffffffffLL - 80) / 4, 1, kWav},           // the last frame that fits
        {kWav, (0xffffffffLL - 80) / 4 + 1, 1, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {kWav, -1, 2, kWav},                                // not known: WAV, guarded at the write
        {SF_FORMAT_W64 | SF_FORMAT_FLOAT, hour, 16, SF_FORMAT_W64 | SF_FORMAT_FLOAT},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, hour, 8, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wavOutputFormat(c.format, c.frames, c.channels, kWavLimitBytes), c.expect)
            << c.frames << " frames of " << c.channels;
    // The same rule on a limit of 64 KiB: 2 channels of 8182 frames fit.
    EXPECT_EQ(wavOutputFormat(kWav, 8182, 2, 65536), kWav);
    EXPECT_EQ(wavOutputFormat(kWav, 8183, 2, 65536), SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
}

// A WAV of a length not known beforehand (from a pipe), with a limit of
// 64 KiB put in: the write that would pass it is refused with the reason,
// and the output is abandoned whole, no file left.
TEST(SoundFiles, WavOfUnknownLengthRefusedAtTheLimitNotCut)
{
    char dir[] = "/tmp/polezo-sound-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/out.wav";
    SoundOut out;
    char why[256];
    ASSERT_TRUE(openSoundOut(&out, path.c_str(), 8, 44100, -1, why, sizeof why)) << why;
    EXPECT_EQ(out.framesWithin, wavFramesWithin(8, kWavLimitBytes));
    out.framesWithin = wavFramesWithin(8, 65536);
    std::vector<float> frames(8 * 1000, 0.25f);
    long long written = 0;
    int ok = 1;
    while (ok && written < 10000) {
        ok = writeSoundOut(&out, frames.data(), 1000);
        written += ok ? 1000 : 0;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(written, 2000);  // 2037 frames fit
    ASSERT_NE(out.failure, nullptr);
    EXPECT_NE(std::string(out.failure).find("4 GiB"), std::string::npos);
    abandonSoundOut(&out);
    EXPECT_EQ(rmdir(dir), 0) << "something was left in " << dir;
}

}  // namespace
