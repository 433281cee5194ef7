// What a render's output becomes when WAV's 32-bit lengths cannot hold it,
// decided on figures and on a small limit put in place of 4 GiB, so that
// nothing near 4 GiB is written here.
#include "sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

// A directory of its own, gone afterwards.
struct Scratch {
    char dir[40] = "/tmp/polezo-loop-XXXXXX";
    Scratch() { EXPECT_NE(mkdtemp(dir), nullptr); }
    ~Scratch() { EXPECT_EQ(system((std::string("rm -rf ") + dir).c_str()), 0); }
    std::string path(const char *name) const { return std::string(dir) + "/" + name; }
};

void writeSine(const std::string &path, int format, int rate, long frames)
{
    SF_INFO info = {};
    info.channels = 1;
    info.samplerate = rate;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> x(frames);
    for (long n = 0; n < frames; n++)
        x[n] = 0.5f * (float)sin(2 * M_PI * 440 * n / rate);
    ASSERT_EQ(sf_writef_float(f, x.data(), frames), frames);
    sf_close(f);
}

// What Listen is handed: names that could keep the window waiting are
// refused at once, and a file is held at 44100 Hz only as far as the cap,
// known from its header before reading or found while reading.
TEST(SoundLoop, NothingWaitsAndOnlyTheCapIsHeld)
{
    Scratch s;
    ASSERT_EQ(mkfifo(s.path("fifo").c_str(), 0600), 0);
    mkdir(s.path("dir").c_str(), 0700);
    struct Case {
        std::string path;
        const char *why;
    };
    const Case refused[] = {
        {s.path("fifo"), "not a regular file"},
        {"-", "standard input"},
        {"", "no file named"},
        {s.path("dir"), "Is a directory"},
        {s.path("none.wav"), "No such file"},
    };
    for (const Case &c : refused) {
        char why[256] = "";
        long length = -1;
        EXPECT_EQ(loadSoundLoop(c.path.c_str(), 44100, &length, why, sizeof why), nullptr) << c.path;
        EXPECT_NE(strstr(why, c.why), nullptr) << c.path << ": " << why;
    }

    // Three seconds of FLAC whose header leaves the length open, as sox
    // writes it to a pipe: the total of samples in STREAMINFO zeroed.
    writeSine(s.path("open.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 3 * 44100);
    {
        FILE *f = fopen(s.path("open.flac").c_str(), "r+b");
        unsigned char head[26];
        ASSERT_EQ(fread(head, 1, sizeof head, f), sizeof head);
        head[21] &= 0xf0;
        memset(head + 22, 0, 4);
        fseek(f, 0, SEEK_SET);
        fwrite(head, 1, sizeof head, f);
        fclose(f);
    }
    char why[256] = "";
    long length = 0;
    float *loop = loadSoundLoop(s.path("open.flac").c_str(), 44100, &length, why, sizeof why);
    EXPECT_NE(loop, nullptr) << why;
    EXPECT_EQ(length, 3 * 44100);
    free(loop);

    // Twelve minutes of 16-bit WAV, sparse: refused from the header alone.
    {
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(s.path("long.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_command(f, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        sf_close(f);
        long long frames = 12LL * 60 * 44100;
        FILE *g = fopen(s.path("long.wav").c_str(), "r+b");
        unsigned char h[44];
        ASSERT_EQ(fread(h, 1, 44, g), 44u);
        ASSERT_EQ(memcmp(h + 36, "data", 4), 0);
        uint32_t data = (uint32_t)(frames * 2), riff = data + 36;
        memcpy(h + 4, &riff, 4);
        memcpy(h + 40, &data, 4);
        fseek(g, 0, SEEK_SET);
        fwrite(h, 1, 44, g);
        fclose(g);
        ASSERT_EQ(truncate(s.path("long.wav").c_str(), 44 + frames * 2), 0);
    }
    loop = loadSoundLoop(s.path("long.wav").c_str(), 44100, &length, why, sizeof why);
    EXPECT_EQ(loop, nullptr);
    EXPECT_NE(strstr(why, "10 minutes"), nullptr) << why;

    // At 192 kHz what is held is what plays at 44100 Hz: a quarter second
    // is 11025 samples, the sine's shape kept.
    writeSine(s.path("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000, 48000);
    loop = loadSoundLoop(s.path("fast.wav").c_str(), 44100, &length, why, sizeof why);
    ASSERT_NE(loop, nullptr) << why;
    EXPECT_EQ(length, 11025);
    double worst = 0;
    for (long i = 0; i < length - 1; i++)
        worst = std::max(worst, std::fabs(loop[i] - 0.5 * sin(2 * M_PI * 440 * i / 44100.0)));
    EXPECT_LT(worst, 1e-3);
    free(loop);
}

}  // namespace
