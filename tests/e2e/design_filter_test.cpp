// polezo-design filter run as a user runs it: sound files made here with
// libsndfile, through real pipes and sox, read back and checked against the
// difference equation run again in long double.
#include "harness.h"
#include "peak_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;



Output shell(const std::string &script)
{
    return runToEnd({"/bin/sh", "-c", script});
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory of its own for each test, gone afterwards.
class FilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.made());
        dir = scratch.path();
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ScratchDir scratch{"polezo-filter"};
    std::string dir;
};

struct Sound {
    int channels = 1, rate = 44100, format = 0;
    std::vector<float> frames;  // interleaved
    long length() const { return (long)frames.size() / channels; }
};

void writeSound(const std::string &path, const Sound &s, int format)
{
    SF_INFO info = {};
    info.channels = s.channels;
    info.samplerate = s.rate;
    info.format = format;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(f, s.frames.data(), s.length()), s.length());
    sf_close(f);
}

Sound readSound(const std::string &path)
{
    Sound s;
    SF_INFO info = {};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!f)
        return s;
    s.channels = info.channels;
    s.rate = info.samplerate;
    s.format = info.format;
    float buf[4096];
    for (sf_count_t got; (got = sf_readf_float(f, buf, 4096 / info.channels)) > 0;)
        s.frames.insert(s.frames.end(), buf, buf + got * info.channels);
    sf_close(f);
    return s;
}

// Noise that a 16-bit file holds exactly.
Sound noise(int channels, long length, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> u(-32768, 32767);
    Sound s;
    s.channels = channels;
    s.frames.resize(channels * length);
    for (float &v : s.frames)
        v = std::round(u(rng) * amplitude) / 32768.0f;
    return s;
}

struct Coefficients {
    LD a1, a2, b1, b2;
};

// The viewer's coefficients, rounded to float as it rounds them.
Coefficients coefficientsOf(float poleHz, float poleR, float zeroHz, float zeroR)
{
    const double twoPi = 6.283185309564;
    auto angle = [&](float hz) { return hz / 44100.0 * twoPi; };
    Coefficients c;
    c.a1 = (float)(2 * poleR * cos(angle(poleHz)));
    c.a2 = (float)(-poleR * (double)poleR);
    if (zeroHz == -1 && zeroR == -1) {
        c.b1 = 0;
        c.b2 = -1;
    } else {
        c.b1 = (float)(-2 * zeroR * cos(angle(zeroHz)));
        c.b2 = (float)(zeroR * (double)zeroR);
    }
    return c;
}

LD peakGain(Coefficients c)
{
    LD best = 0;
    for (int i = 0; i <= 200000; i++) {
        LD w = kPiL * i / 200000;
        std::complex<LD> z1(cosl(w), -sinl(w));
        LD g = std::abs(((LD)1 + c.b1 * z1 + c.b2 * z1 * z1) / ((LD)1 - c.a1 * z1 - c.a2 * z1 * z1));
        best = std::max(best, g);
    }
    return best;
}

// y[n] = g (x[n] + b1 x[n-1] + b2 x[n-2]) + a1 y[n-1] + a2 y[n-2], one channel.
std::vector<LD> reference(const Sound &in, int channel, Coefficients c, LD gain)
{
    std::vector<LD> y(in.length());
    LD x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (long n = 0; n < in.length(); n++) {
        LD x = in.frames[n * in.channels + channel];
        y[n] = gain * (x + c.b1 * x1 + c.b2 * x2) + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y[n];
    }
    return y;
}

// The worst difference of any channel from the reference, over its peak.
double worstRelative(const Sound &in, const Sound &out, Coefficients c, LD gain)
{
    EXPECT_EQ(out.channels, in.channels);
    EXPECT_EQ(out.length(), in.length());
    if (out.channels != in.channels || out.length() != in.length())
        return INFINITY;
    LD worst = 0, peak = 0;
    for (int ch = 0; ch < in.channels; ch++) {
        std::vector<LD> y = reference(in, ch, c, gain);
        for (long n = 0; n < in.length(); n++) {
            peak = std::max(peak, fabsl(y[n]));
            worst = std::max(worst, fabsl(y[n] - out.frames[n * out.channels + ch]));
        }
    }
    return (double)(worst / peak);
}

const char kLoud[] = "700 0.99 4500 0.9";  // +45 dB at its peak

TEST_F(FilterTest, StereoWavAtTheLevelMatchesLongDouble)
{
    Sound in = noise(2, 44100, 1, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Output r = runDesign({"filter", kLoud, path("in.wav"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    Sound out = readSound(path("out.wav"));
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    EXPECT_LT(worstRelative(in, out, c, powl(10, -12.0L / 20) / peakGain(c)), 1e-5);
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(FilterTest, FlacInFlacOutAtAChosenLevelAndRaw)
{
    Sound in = noise(1, 30000, 2, 0.02f);
    writeSound(path("in.flac"), in, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    Coefficients c = coefficientsOf(3000, 0.9f, 0, 0);
    Output r = runDesign({"filter", "3000 0.9", "--level", "-6", path("in.flac"), path("out.flac")});
    ASSERT_EQ(r.status, 0) << r.err;
    Sound out = readSound(path("out.flac"));
    EXPECT_EQ(out.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    // 24-bit steps on a peak near 0.1.
    EXPECT_LT(worstRelative(in, out, c, powl(10, -6.0L / 20) / peakGain(c)), 1e-4);

    r = runDesign({"filter", "3000 0.9", "--raw", path("in.flac"), path("raw.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(worstRelative(in, readSound(path("raw.wav")), c, 1), 1e-5);
}

// A raw render of +45 dB: a float file keeps every sample as the long
// double reference has it, beyond ±1 too, with nothing said; FLAC holds
// ±1 at most, and the count of samples clipped is said, as sox says it.
TEST_F(FilterTest, RawRenderKeepsAFloatFileAndCountsWhatAnIntegerOneClips)
{
    Sound in = noise(1, 20000, 7, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    Output r = runDesign({"filter", kLoud, "--raw", path("in.wav"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Sound out = readSound(path("out.wav"));
    EXPECT_LT(worstRelative(in, out, c, 1), 1e-5);
    std::vector<LD> y = reference(in, 0, c, 1);
    long beyond = std::count_if(y.begin(), y.end(), [](LD v) { return fabsl(v) > 1; });
    ASSERT_GT(beyond, in.length() / 2);

    r = runDesign({"filter", kLoud, "--raw", path("in.wav"), path("out.flac")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string("polezo-design: ") + path("out.flac") + ": " + std::to_string(beyond) + " of " +
                         std::to_string(in.length()) + " samples clipped at ±1 (" +
                         [&] { char b[16]; snprintf(b, sizeof b, "%.1f", 100.0 * beyond / in.length()); return std::string(b); }() +
                         "%); a lower --level, or a float output, keeps them\n");
    Sound flac = readSound(path("out.flac"));
    ASSERT_EQ(flac.length(), in.length());
    for (long n = 0; n < in.length(); n++)
        ASSERT_LE(std::fabs(flac.frames[n]), 1.0f) << n;
}

TEST_F(FilterTest, SoxPipesInAndReadsWhatComesOut)
{
    Sound in = noise(1, 20000, 3, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    LD gain = powl(10, -12.0L / 20) / peakGain(c);
    std::string d = POLEZO_DESIGN_PATH;
    Output r = shell("sox " + path("in.wav") + " -t wav - | " + d + " filter '" + kLoud + "' - " +
                     path("piped-in.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Of a length not known from a pipe: plain WAV, as before.
    EXPECT_EQ(readSound(path("piped-in.wav")).format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_LT(worstRelative(in, readSound(path("piped-in.wav")), c, gain), 1e-5);

    r = shell(d + " filter '" + kLoud + "' " + path("in.wav") + " - | sox -t wav - " + path("piped-out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(worstRelative(in, readSound(path("piped-out.wav")), c, gain), 1e-5);
}

// Lines every 0.1 s, one of them unstable: the stable ones as the ramp
// rule gives them, the unstable one silent once faded, nothing past ±1.
TEST_F(FilterTest, MovingLinesRampAndSilenceTheUnstableStretch)
{
    Sound in = noise(1, 44100 * 4 / 10, 4, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The third line keeps the zeros of the second, as the viewer reads it.
    std::string lines = "700 0.99 4500 0.9\n/ a comment the viewer passes on\n2000 0.8 0 0\n1000 1.2\n2000 0.8\n";
    Output r = runDesign({"filter", "--lines", "-", "--rate", "10", path("in.wav"), path("out.wav")}, lines);
    ASSERT_EQ(r.status, 0) << r.err;
    Sound out = readSound(path("out.wav"));
    ASSERT_EQ(out.length(), in.length());

    // The lines' targets: a1, a2, b1, b2, each moved in a straight line
    // over 220 samples from wherever it was, and the gain that keeps each
    // step's peak at -12 dBFS. After the unstable stretch the line starts
    // afresh: its state cleared, faded in over 3 ms, 132 samples.
    const int ramp = 220, fadeIn = 132;
    const LD level = powl(10, -12.0L / 20);
    auto target = [&](Coefficients c, LD *v) {
        LD w[5] = {c.a1, c.a2, c.b1, c.b2, level / peakGain(c)};
        std::copy(w, w + 5, v);
    };
    LD now[5], from[5], to[5];
    target(coefficientsOf(700, 0.99f, 4500, 0.9f), now);
    std::copy(now, now + 5, to);
    int step = ramp;
    LD s1 = 0, s2 = 0, worst = 0, fade = 1;
    for (long n = 0; n < in.length(); n++) {
        if (n == 4410) {
            std::copy(now, now + 5, from);
            target(coefficientsOf(2000, 0.8f, 0, 0), to);
            step = 0;
        }
        if (n == 3 * 4410) {  // 2000 0.8 again, after the silence
            s1 = s2 = 0;
            fade = 0;
        }
        if (step < ramp) {
            step++;
            for (int i = 0; i < 4; i++)
                now[i] = from[i] + (to[i] - from[i]) * step / ramp;
            now[4] = level / cosinePeak(now[0], now[1], now[2], now[3]);
        }
        fade = std::min((LD)1, fade + (LD)1 / fadeIn);
        LD x = in.frames[n] * now[4];
        LD y = x + s1;
        s1 = now[2] * x + now[0] * y + s2;
        s2 = now[3] * x + now[1] * y;
        float got = out.frames[n];
        ASSERT_TRUE(std::isfinite(got) && std::fabs(got) <= 1) << n;
        if (n >= 2 * 4410 + 132 && n < 3 * 4410)  // faded within 3 ms
            ASSERT_EQ(got, 0.0f) << n;
        else if (n < 2 * 4410 || n >= 3 * 4410)
            worst = std::max(worst, fabsl(y * fade - got));
    }
    EXPECT_LT(worst, 1e-5L);  // the level's gain found two ways
}

// Leaving an unstable line for a stable one through a full-scale input:
// no sample louder than the stable line at the level can make it; and a
// line with no number in a field, or one beyond a float, is named with
// its reason as it goes by, the render going on.
TEST_F(FilterTest, LeavingAnUnstableLineAndUnusableLinesAreSaid)
{
    Sound in = noise(1, 44100, 8, 1);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string lines = "1000 1.5 0 0\n1000 0.5 0 0\n";
    Output r = runDesign({"filter", "--lines", "-", "--rate", "100", path("in.wav"), path("out.wav")}, lines);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Sound out = readSound(path("out.wav"));
    ASSERT_EQ(out.length(), in.length());
    // The sum of the stable line's impulse response, its gain at 0 Hz
    // with every term of one sign, bounds what a sample in ±1 gives.
    Coefficients c = coefficientsOf(1000, 0.5f, 0, 0);
    LD h1 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 10000; n++) {
        LD y = (n == 0) + c.a1 * y1 + c.a2 * y2;
        h1 += fabsl(y);
        y2 = y1;
        y1 = y;
    }
    LD bound = powl(10, -12.0L / 20) / peakGain(c) * h1;
    float most = 0;
    for (float v : out.frames)
        most = std::max(most, std::fabs(v));
    EXPECT_LE(most, (float)(bound * 1.0001L));
    EXPECT_GT(most, 0.1f);

    lines = "1000 0.5 0 0\n/ a comment\n1000 nan 0 0\n1000 0.5 0 0\n1e39 0.5\n1000 0.5 5000 inf\n"
            "1000 0.5 5000 1e30\n1000 0.5 0 0\n";
    r = runDesign({"filter", "--lines", "-", "--rate", "100", path("in.wav"), path("out.wav")}, lines);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("-: line 3: the pole radius is not a number; silent until the next line\n"
                                                    ".*-: line 5: the pole frequency is infinite; silent.*\n"
                                                    ".*-: line 6: the zero radius is infinite; silent.*\n"
                                                    ".*-: line 7: a zero radius of 1e\\+30 puts b1 and b2 beyond a float; silent.*\n$")))
        << r.err;
    out = readSound(path("out.wav"));
    ASSERT_EQ(out.length(), in.length());
    for (long n = 441 + 132; n < 441 * 2; n++)  // faded out within 3 ms
        ASSERT_EQ(out.frames[n], 0.0f) << n;
}

// A rate so slow that the second line would come after more samples than
// any count holds: the first line plays to the end, never the last.
TEST_F(FilterTest, SlowestRateHoldsTheFirstLine)
{
    Sound in = noise(1, 4410, 9, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string lines = "700 0.99 4500 0.9\n1000 1.5 0 0\n";
    Output r = runDesign({"filter", "--lines", "-", "--rate", "1e-300", path("in.wav"), path("out.wav")}, lines);
    ASSERT_EQ(r.status, 0) << r.err;
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    EXPECT_LT(worstRelative(in, readSound(path("out.wav")), c, powl(10, -12.0L / 20) / peakGain(c)), 1e-5);
}

TEST_F(FilterTest, SweepWithoutWaitingFeedsAMovingRender)
{
    Sound in = noise(1, 44100, 5, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string d = POLEZO_DESIGN_PATH;
    Output r = shell(d + " sweep '200 0.95 0 0' '8000 0.95 0 0' --seconds 1 --rate 200 --no-wait | " + d +
                     " filter --lines - --rate 200 " + path("in.wav") + " " + path("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    Sound out = readSound(path("out.wav"));
    ASSERT_EQ(out.length(), in.length());
    // The loudest stretch of a narrow band moving up is the whole band at
    // -12 dBFS at its peak: each tenth of a second is heard, none past ±1.
    for (int tenth = 0; tenth < 10; tenth++) {
        float most = 0;
        for (long n = tenth * 4410; n < (tenth + 1) * 4410; n++)
            most = std::max(most, std::fabs(out.frames[n]));
        EXPECT_GT(most, 0.01f) << tenth;
        EXPECT_LE(most, 1.0f) << tenth;
    }
}

mode_t modeOf(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What the output names decides how it is written: a file is replaced
// whole with its mode, a link leads to its file, a FIFO or a device is
// written directly (or refused where the format must seek), a protected
// file is left alone, and a name as long as the file system takes works.
TEST_F(FilterTest, WhatTheOutputNamesIsWrittenAsItIs)
{
    Sound in = noise(1, 4000, 11, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    LD gain = powl(10, -12.0L / 20) / peakGain(c);
    auto render = [&](const std::string &out) { return runDesign({"filter", kLoud, path("in.wav"), out}); };
    auto writeText = [&](const char *name, const char *text) {
        FILE *f = fopen(path(name).c_str(), "w");
        fputs(text, f);
        fclose(f);
    };

    writeText("private.wav", "old");
    chmod(path("private.wav").c_str(), 0600);
    Output r = render(path("private.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(modeOf(path("private.wav")) & 07777, 0600u);
    EXPECT_LT(worstRelative(in, readSound(path("private.wav")), c, gain), 1e-5);

    writeText("kept.wav", "mine");
    chmod(path("kept.wav").c_str(), 0444);
    r = render(path("kept.wav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("kept.wav: cannot write: (write-protected|Permission denied)")))
        << r.err;
    EXPECT_EQ(fs::file_size(path("kept.wav")), 4u);

    ASSERT_EQ(symlink("sub/target.wav", path("link.wav").c_str()), 0);
    fs::create_directory(path("sub"));
    r = render(path("link.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(path("link.wav")));
    EXPECT_LT(worstRelative(in, readSound(path("sub/target.wav")), c, gain), 1e-5);

    std::string name(251, 'n');
    name += ".wav";
    r = render(path(name.c_str()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(worstRelative(in, readSound(path(name.c_str())), c, gain), 1e-5);

    // A FIFO with a reader: the WAV stream arrives whole and the FIFO stays.
    ASSERT_EQ(mkfifo(path("fifo.wav").c_str(), 0600), 0);
    r = shell("cat " + path("fifo.wav") + " > " + path("from-fifo.wav") + " & " + POLEZO_DESIGN_PATH + " filter '" +
              kLoud + "' " + path("in.wav") + " " + path("fifo.wav") + "; s=$?; wait; exit $s");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(S_ISFIFO(modeOf(path("fifo.wav"))));
    EXPECT_LT(worstRelative(in, readSound(path("from-fifo.wav")), c, gain), 1e-5);
    ASSERT_EQ(mkfifo(path("fifo.flac").c_str(), 0600), 0);
    r = shell("cat " + path("fifo.flac") + " > /dev/null & " + POLEZO_DESIGN_PATH + " filter '" + kLoud + "' " +
              path("in.wav") + " " + path("fifo.flac") + "; s=$?; wait; exit $s");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("fifo.flac: cannot write: a pipe, and only WAV is written"))) << r.err;
    EXPECT_TRUE(S_ISFIFO(modeOf(path("fifo.flac"))));

    // /dev/stdout on a pipe: the stream, not a file beside "pipe:[...]".
    r = shell(std::string(POLEZO_DESIGN_PATH) + " filter '" + kLoud + "' " + path("in.wav") + " /dev/stdout | cat > " +
              path("from-stdout.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(worstRelative(in, readSound(path("from-stdout.wav")), c, gain), 1e-5);

    r = render("/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("/dev/full: cannot write: .*No space left"))) << r.err;
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
    r = render("/dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));

    for (const std::string &e : entries())
        EXPECT_EQ(e.find(".polezo"), std::string::npos) << e;
}

// Standard output: a file opened to append gets the header that needs no
// going back, so what follows it is audio; a terminal is refused, as is a
// terminal named as the output.
TEST_F(FilterTest, StandardOutputThatAppendsOrIsATerminal)
{
    Sound in = noise(1, 4000, 12, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Coefficients c = coefficientsOf(700, 0.99f, 4500, 0.9f);
    LD gain = powl(10, -12.0L / 20) / peakGain(c);
    std::string d = POLEZO_DESIGN_PATH;
    Output r = shell(": > " + path("app.wav") + "; " + d + " filter '" + kLoud + "' " + path("in.wav") + " - >> " +
                     path("app.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(worstRelative(in, readSound(path("app.wav")), c, gain), 1e-5);

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string tty = ptsname(master);
    r = shell(d + " filter '" + kLoud + "' " + path("in.wav") + " - > " + tty);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("-: cannot write: standard output is a terminal"))) << r.err;
    r = runDesign({"filter", kLoud, path("in.wav"), tty});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("cannot write: a terminal"))) << r.err;
    close(master);
}

// 16-bit mono WAV whose header declares `declared` frames, holding `held`.
void writeCutWav(const std::string &path, uint32_t declared, uint32_t held)
{
    auto put32 = [](std::string &s, uint32_t v) {
        for (int i = 0; i < 4; i++)
            s += (char)(v >> (8 * i));
    };
    std::string h = "RIFF";
    put32(h, 36 + declared * 2);
    h += "WAVEfmt ";
    put32(h, 16);
    h += std::string("\x01\x00\x01\x00", 4);
    put32(h, 44100);
    put32(h, 88200);
    h += std::string("\x02\x00\x10\x00", 4);
    h += "data";
    put32(h, declared * 2);
    for (uint32_t i = 0; i < held; i++)
        h += std::string("\x00\x10", 2);
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(h.data(), 1, h.size(), f);
    fclose(f);
}

TEST_F(FilterTest, NoFramesRefusedAndAShortFileSaid)
{
    writeCutWav(path("empty.wav"), 0, 0);
    Output r = runDesign({"filter", kLoud, path("empty.wav"), path("out.flac")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("empty.wav: no frames\n$"))) << r.err;
    r = shell(std::string("cat ") + path("empty.wav") + " | " + POLEZO_DESIGN_PATH + " filter '" + kLoud + "' - " +
              path("out.flac"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("-: no frames\n$"))) << r.err;
    EXPECT_EQ(entries(), (std::vector<std::string>{"empty.wav"}));

    writeCutWav(path("cut.wav"), 44100, 4978);
    r = runDesign({"filter", kLoud, path("cut.wav"), path("out.flac")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_search(r.err, std::regex("cut.wav: cut short: 4978 of the 44100 frames"))) << r.err;
    EXPECT_EQ(readSound(path("out.flac")).length(), 4978);
}

// A signal that ends the render leaves no temporary, whichever it is; one
// the caller chose to ignore (nohup) stays ignored and the render goes on;
// and what SIGKILL leaves the next run in that directory clears.
TEST_F(FilterTest, SignalsLeaveNoTemporary)
{
    Sound in = noise(1, 44100, 13, 0.5f);
    writeSound(path("in.wav"), in, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::string wav;
    {
        FILE *f = fopen(path("in.wav").c_str(), "rb");
        char buf[65536];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            wav.append(buf, n);
        fclose(f);
    }
    auto temps = [&]() {
        int n = 0;
        for (const std::string &e : entries())
            n += e.rfind(".polezo-filter-", 0) == 0;
        return n;
    };
    // Started on a pipe that gives the header and a little: the render
    // waits for the rest with its temporary made.
    auto started = [&](Child &c, const std::vector<std::string> &prefix) {
        std::vector<std::string> argv = prefix;
        for (const char *a : {POLEZO_DESIGN_PATH, "filter", kLoud, "-"})
            argv.push_back(a);
        argv.push_back(path("out.wav"));
        std::string error;
        EXPECT_TRUE(c.start(argv, {}, &error)) << error;
        EXPECT_TRUE(c.write(wav.substr(0, 8000)));
        Deadline deadline(10000);
        while (temps() == 0 && !deadline.passed())
            c.pump(5);
        return temps() == 1;
    };
    for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGXFSZ, SIGHUP, SIGQUIT}) {
        Child c;
        ASSERT_TRUE(started(c, {})) << strsignal(sig);
        ::kill(c.pid(), sig);
        int status = 0;
        ASSERT_TRUE(c.waitExit(Deadline(10000), &status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": " << describeStatus(status);
        EXPECT_EQ(temps(), 0) << strsignal(sig);
        EXPECT_FALSE(fs::exists(path("out.wav"))) << strsignal(sig);
    }
    {
        Child c;
        ASSERT_TRUE(started(c, {"/bin/sh", "-c", "trap '' HUP; exec \"$@\"", "sh"}));
        ::kill(c.pid(), SIGHUP);
        ASSERT_TRUE(c.write(wav.substr(8000)));
        c.closeStdin();
        int status = 0;
        ASSERT_TRUE(c.waitExit(Deadline(10000), &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status) << c.err();
        EXPECT_EQ(readSound(path("out.wav")).length(), in.length());
        fs::remove(path("out.wav"));
    }
    {
        Child c;
        ASSERT_TRUE(started(c, {}));
        c.kill();
        ASSERT_EQ(temps(), 1);
        Output r = runDesign({"filter", kLoud, path("in.wav"), path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(temps(), 0);
    }
}

struct Refusal {
    const char *name;
    std::vector<std::string> args;  // $ becomes the test's directory
    int status;
    const char *err;  // a regular expression for stderr
};

// Goertzel: the amplitude of the sine at hz in x[from, from + n) at fs.
double amplitudeAt(const std::vector<float> &x, long from, long n, double hz, double fs)
{
    LD w = 2 * M_PIl * hz / fs, re = 0, im = 0;
    for (long k = 0; k < n; k++) {
        re += x[from + k] * cosl(w * k);
        im -= x[from + k] * sinl(w * k);
    }
    return (double)(2 * sqrtl(re * re + im * im) / n);
}

// The hum notch of the manual page, designed at the file's own rate: at
// 44.1, 48 and 96 kHz alike 50 Hz goes and 1 kHz stays. The same notch as
// a line keeps its angle, so at 48 kHz it misses the hum, and says where
// its frequencies go there.
TEST_F(FilterTest, DesignAtTheFilesRateNotchesTheHumAtEveryRate)
{
    for (int fs : {44100, 48000, 96000}) {
        SCOPED_TRACE(fs);
        Sound in;
        in.rate = fs;
        in.frames.resize(3 * fs);
        for (long n = 0; n < 3 * fs; n++)
            in.frames[n] = (float)(0.3 * sin(2 * M_PI * 50 * n / fs) + 0.3 * sin(2 * M_PI * 1000 * n / fs));
        writeSound(path("hum.wav"), in, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        Output r = runDesign({"filter", "--design", "notch 50 --q 30", "--raw", path("hum.wav"), path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "a design at the file's rate needs no note";
        Sound out = readSound(path("out.wav"));
        ASSERT_EQ(out.rate, fs);
        ASSERT_EQ(out.length(), in.length());
        // The line's zeros, through the viewer's float arithmetic, lie at
        // 50 Hz at the rate to a float's rounding of their angle; how deep
        // the notch is at 50 Hz is what that line gives there.
        Output line = runDesign({"notch", "50", "--q", "30", "--fs", std::to_string(fs)});
        ASSERT_EQ(line.status, 0) << line.err;
        float f[4];
        ASSERT_EQ(4, sscanf(line.out.c_str(), "%f %f %f %f", &f[0], &f[1], &f[2], &f[3]));
        Coefficients c = coefficientsOf(f[0], f[1], f[2], f[3]);
        EXPECT_NEAR(acosl(-c.b1 / 2) / (2 * kPiL) * fs, 50, 0.2);
        std::complex<LD> z1 = std::polar((LD)1, -2 * kPiL * 50 / fs);
        LD depth = std::abs(((LD)1 + c.b1 * z1 + c.b2 * z1 * z1) / ((LD)1 - c.a1 * z1 - c.a2 * z1 * z1));

        // The last second, long after the notch has settled: whole periods of both.
        double hum = amplitudeAt(out.frames, 2 * fs, fs, 50, fs), tone = amplitudeAt(out.frames, 2 * fs, fs, 1000, fs);
        EXPECT_LT(20 * log10(hum / 0.3), -20);
        EXPECT_NEAR(20 * log10(hum / 0.3), (double)(20 * log10l(depth)), 1);
        EXPECT_NEAR(20 * log10(tone / 0.3), 0, 0.05);

        line = runDesign({"notch", "50", "--q", "30"});
        line.out.pop_back();
        r = runDesign({"filter", line.out, "--raw", path("hum.wav"), path("line.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        Sound lined = readSound(path("line.wav"));
        double missed = amplitudeAt(lined.frames, 2 * fs, fs, 50, fs);
        if (fs == 44100) {
            EXPECT_EQ(r.err, "");
            EXPECT_LT(20 * log10(missed / 0.3), -20);
        } else {
            EXPECT_GT(20 * log10(missed / 0.3), -3) << "the line's notch lies at 50 * fs / 44100 Hz";
            char pole[64];
            snprintf(pole, sizeof pole, "at %.6g Hz", strtod(line.out.c_str(), nullptr) * fs / 44100);
            EXPECT_NE(std::string::npos, r.err.find("hum.wav: " + std::to_string(fs) + " Hz: the line's frequencies "
                                                    "play at " + std::to_string(fs) + "/44100 of themselves there"))
                << r.err;
            EXPECT_NE(std::string::npos, r.err.find(pole)) << r.err << " wants " << pole;
        }
    }
}

// The fade into an unstable stretch is 3 ms at every file rate: 24 samples
// at 8 kHz, 288 at 96 kHz; the ramp to a stable line 5 ms, 40 and 480.
TEST_F(FilterTest, RampAndFadeAreTimesAtEveryRate)
{
    for (int fs : {8000, 96000}) {
        SCOPED_TRACE(fs);
        Sound in;
        in.rate = fs;
        in.frames.assign(fs / 2, 0.25f);
        writeSound(path("dc.wav"), in, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // 0.1 s of a wire, 0.1 s of an unstable line, then a wire at half the level.
        std::string lines = "0 0 0 0\n1000 1.5\n0 0\n";
        Output r = runDesign({"filter", "--lines", "-", "--rate", "10", "--raw", path("dc.wav"), path("out.wav")}, lines);
        ASSERT_EQ(r.status, 0) << r.err;
        Sound out = readSound(path("out.wav"));
        ASSERT_EQ(out.length(), in.length());
        long change = fs / 10, fade = fs * 3 / 1000;
        for (long n = 0; n < change; n++)
            ASSERT_EQ(out.frames[n], 0.25f) << n;
        for (long n = change; n < change + fade; n++)
            ASSERT_NEAR(out.frames[n], 0.25 * (fade - 1 - (n - change)) / fade, 1e-6) << n;
        for (long n = change + fade; n < 2 * change; n++)
            ASSERT_EQ(out.frames[n], 0.0f) << n;
        EXPECT_GT(out.frames[2 * change + fade], 0.24f) << "back within the fade";
    }
}

TEST_F(FilterTest, RefusalsNameTheProblemAndLeaveNoFile)
{
    writeSound(path("in.wav"), noise(1, 1000, 6, 0.5f), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fs::create_directory(path("sub"));
    fs::create_symlink("in.wav", path("alias.wav"));
    {
        FILE *f = fopen(path("text.wav").c_str(), "w");
        fputs("not a sound\n", f);
        fclose(f);
    }
    const Refusal cases[] = {
        {"unstable line", {"1000 1.01", "$/in.wav", "$/out.wav"}, 1, "unstable; only --raw renders it"},
        {"poles on the circle", {"1000 1", "$/in.wav", "$/out.wav"}, 1, "on the unit circle"},
        {"missing input", {"1000 0.9", "$/none.wav", "$/out.wav"}, 1, "none.wav: No such file"},
        {"not sound", {"1000 0.9", "$/text.wav", "$/out.wav"}, 1, "text.wav: not a sound file"},
        {"unwritable", {"1000 0.9", "$/in.wav", "$/no/out.wav"}, 1, "no/out.wav: cannot write"},
        {"output is a directory", {"1000 0.9", "$/in.wav", "$/sub"}, 1, "sub: cannot write"},
        {"missing operand", {"1000 0.9", "$/in.wav"}, 2, "LINE, IN and OUT are needed\nusage:"},
        {"rate 0", {"--lines", "$/in.wav", "--rate", "0", "$/in.wav", "$/out.wav"}, 2, "--rate: \"0\" must be"},
        {"lines without rate", {"--lines", "-", "$/in.wav", "$/out.wav"}, 2, "--lines needs --rate"},
        {"level and raw", {"1000 0.9", "--raw", "--level", "-6", "$/in.wav", "$/out.wav"}, 2, "one or the other"},
        {"level above 0", {"1000 0.9", "--level", "3", "$/in.wav", "$/out.wav"}, 2, "at most 0 dBFS"},
        {"line not numbers", {"loud", "$/in.wav", "$/out.wav"}, 2, "is not a number"},
        {"no lines", {"--lines", "/dev/null", "--rate", "10", "$/in.wav", "$/out.wav"}, 1, "no lines"},
        // The output is the input, by another name too: refused before a
        // sample is read, the input as it was.
        {"output is the input", {"1000 0.9", "$/in.wav", "$/in.wav"}, 1, "in.wav: the output is the input file"},
        {"output is the input's link", {"1000 0.9", "$/in.wav", "$/alias.wav"}, 1, "alias.wav: the output is the input"},
        {"output is the input by a path", {"1000 0.9", "$/sub/../in.wav", "$/in.wav"}, 1, "the output is the input"},
        {"output is the lines", {"--lines", "$/in.wav", "--rate", "10", "-", "$/alias.wav"}, 1, "the output is the --lines file"},
        {"design at the file's rate", {"--design", "lowpass 30000", "$/in.wav", "$/out.wav"}, 1,
         "lowpass at 44100 Hz, .*in.wav's rate: f0 must lie between 0 and 22050 Hz"},
        {"design and a line", {"1000 0.9", "--design", "notch 50", "$/in.wav", "$/out.wav"}, 2,
         "IN and OUT only after --lines FILE, --design or --cascade"},
        {"design and lines", {"--design", "notch 50", "--lines", "-", "--rate", "10", "$/in.wav", "$/out.wav"}, 2,
         "--lines and --design: one or the other"},
        {"design not a design", {"--design", "info 50", "$/in.wav", "$/out.wav"}, 2,
         "--design: \"info 50\" must be a design and its F0"},
        {"design empty", {"--design", "", "$/in.wav", "$/out.wav"}, 2, "--design: \"\" must be a design"},
        {"design without F0", {"--design", "notch", "$/in.wav", "$/out.wav"}, 2, "F0 is missing\nusage: polezo-design notch"},
        {"design's own misuse", {"--design", "notch 50 --gain 3", "$/in.wav", "$/out.wav"}, 2, "notch takes no gain"},
        {"design at another rate", {"--design", "notch 50 --fs 48000", "$/in.wav", "$/out.wav"}, 2,
         "--fs: no such option for notch"},
    };
    std::string before = slurp(path("in.wav"));
    for (const Refusal &c : cases) {
        std::vector<std::string> args = {"filter"};
        for (std::string a : c.args) {
            if (a[0] == '$')
                a = dir + a.substr(1);
            args.push_back(a);
        }
        Output r = runDesign(args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(entries(), (std::vector<std::string>{"alias.wav", "in.wav", "sub", "text.wav"})) << c.name;
        EXPECT_EQ(before, slurp(path("in.wav"))) << c.name;
    }
}

// Refusals in words that say what happened, not libsndfile's "Format not
// recognised" or "Unspecified internal error".
TEST_F(FilterTest, RefusalsSayTheRealCause)
{
    Sound twelve = noise(12, 100, 14, 0.5f), fast = noise(1, 100, 15, 0.5f);
    fast.rate = 2000000;
    writeSound(path("twelve.wav"), twelve, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSound(path("fast.wav"), fast, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSound(path("in.wav"), noise(1, 1000, 16, 0.5f), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fs::create_directory(path("dir"));
    ASSERT_EQ(symlink("/dev/full", path("full.ogg").c_str()), 0);
    const Refusal cases[] = {
        {"FLAC of 12 channels", {"1000 0.9", "$/twelve.wav", "$/out.flac"}, 1, "FLAC holds at most 8 channels"},
        {"Vorbis at 2 MHz", {"1000 0.9", "$/fast.wav", "$/out.ogg"}, 1, "cannot write OGG .* at 2000000 Hz"},
        {"Ogg on a full disk", {"1000 0.9", "$/in.wav", "$/full.ogg"}, 1, "full.ogg: cannot write: No space left"},
        {"a directory in", {"1000 0.9", "$/dir", "$/out.wav"}, 1, "dir: Is a directory"},
        {"a directory of lines", {"--lines", "$/dir", "--rate", "10", "$/in.wav", "$/out.wav"}, 1,
         "dir: Is a directory"},
    };
    for (const Refusal &c : cases) {
        std::vector<std::string> args = {"filter"};
        for (std::string a : c.args)
            args.push_back(a[0] == '$' ? dir + a.substr(1) : a);
        Output r = runDesign(args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << c.name << ": " << r.err;
        EXPECT_EQ(entries(), (std::vector<std::string>{"dir", "fast.wav", "full.ogg", "in.wav", "twelve.wav"}))
            << c.name;
    }
}

}  // namespace

namespace {

// arm_biquad_cascade_df1_q15 as its documentation has it, worked here:
// the coefficients {b0, b1, b2, -a1, -a2} of every stage rounded at the
// smallest postShift that holds them all, a 64-bit sum of 16-bit products
// shifted down by 15 - postShift (floor, or half up with nearest) and
// saturated to 16 bits, each stage's output the next one's input. The
// input is the 16-bit file's own samples.
struct Q15Chain {
    std::vector<float> out;
    long saturated = 0;
};

Q15Chain q15Chain(const std::vector<std::array<double, 5>> &stages, bool nearest, const std::vector<float> &in)
{
    int shift = 0;
    for (;; shift++) {
        bool fits = true;
        for (const auto &st : stages)
            for (double v : st) {
                double r = nearbyint(ldexp(v, 15 - shift));
                fits = fits && r >= -32768 && r <= 32767;
            }
        if (fits)
            break;
    }
    std::vector<long long> x;
    for (float f : in)
        x.push_back((long long)(f * 32768.0f));
    Q15Chain chain;
    for (const auto &st : stages) {
        long long q[5];
        for (int i = 0; i < 5; i++)
            q[i] = (long long)nearbyint(ldexp(st[i], 15 - shift));
        long long x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (long long &v : x) {
            long long acc = q[0] * v + q[1] * x1 + q[2] * x2 + q[3] * y1 + q[4] * y2;
            if (nearest)
                acc += 1LL << (14 - shift);
            long long d = 1LL << (15 - shift), y = acc / d - (acc % d != 0 && acc < 0);
            if (y > 32767 || y < -32768) {
                chain.saturated++;
                y = y > 32767 ? 32767 : -32768;
            }
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    for (long long v : x)
        chain.out.push_back((float)v / 32768.0f);
    return chain;
}

// filter --arith q15 of a line: the one stage, bit for bit, the saturations
// counted and said.
TEST_F(FilterTest, Q15RenderIsCmsisBitForBit)
{
    writeSound(path("in.wav"), noise(1, 20000, 29, 1.0f), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Sound in = readSound(path("in.wav"));   // as the file holds it: libsndfile writes floats at 32767 a unit
    Coefficients c = coefficientsOf(3000, 0.9f, 5000, 0.5f);
    Q15Chain want = q15Chain({{1, (double)c.b1, (double)c.b2, (double)c.a1, (double)c.a2}}, false, in.frames);
    ASSERT_GT(want.saturated, 0);
    Output r = runDesign({"filter", "3000 0.9 5000 0.5", "--raw", "--arith", "q15", path("in.wav"), path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "polezo-design: " + path("out.wav") + ": " + std::to_string(want.saturated) + " outputs saturated in q15\n");
    Sound out = readSound(path("out.wav"));
    ASSERT_EQ(out.length(), in.length());
    for (long n = 0; n < in.length(); n++)
        ASSERT_EQ(want.out[n], out.frames[n]) << n;

    // Moving lines are not a target's: misuse.
    std::ofstream(path("lines.txt")) << "3000 0.9\n";
    r = runDesign({"filter", "--lines", path("lines.txt"), "--rate", "10", "--arith", "q15", path("in.wav"), path("x.wav")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--arith runs one fixed LINE; --lines moves it"), std::string::npos) << r.err;
}

// filter --cascade FILE --arith q15: the whole chain bit for bit, the
// cascade's gain shared out evenly over the sections as info --arith has
// it (|g|^(1/n) each, the sign in the first), in both roundings; the first
// section's +12 dB peak saturates on full-scale noise. A moving cascade is
// refused, and so is one whose quantized poles leave the circle.
TEST_F(FilterTest, Q15CascadeRenderIsCmsisBitForBitThroughTheChain)
{
    writeSound(path("in.wav"), noise(1, 20000, 31, 1.0f), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Sound in = readSound(path("in.wav"));
    // A peak of +12 dB at 2 kHz (Q 2), a low-pass at 5 kHz, a high-pass at
    // 100 Hz, as the cookbook's formulas give them, and a gain of -0.3.
    std::vector<std::array<double, 6>> sos;
    const double fs = 44100;
    {
        double w = 2 * M_PI * 2000 / fs, A = pow(10, 12.0 / 40), al = sin(w) / 4;
        sos.push_back({1 + al * A, -2 * cos(w), 1 - al * A, 1 + al / A, -2 * cos(w), 1 - al / A});
        w = 2 * M_PI * 5000 / fs, al = sin(w) / (2 * 0.707);
        sos.push_back({(1 - cos(w)) / 2, 1 - cos(w), (1 - cos(w)) / 2, 1 + al, -2 * cos(w), 1 - al});
        w = 2 * M_PI * 100 / fs, al = sin(w) / (2 * 0.707);
        sos.push_back({(1 + cos(w)) / 2, -(1 + cos(w)), (1 + cos(w)) / 2, 1 + al, -2 * cos(w), 1 - al});
    }
    const double gain = -0.3;
    char line[256];
    std::string text = "polezo-cascade 1\nrate 44100\n";
    snprintf(line, sizeof line, "gain %.17g\n", gain);
    text += line;
    std::vector<std::array<double, 5>> stages;
    double share = pow(fabs(gain), 1.0 / sos.size());
    for (size_t k = 0; k < sos.size(); k++) {
        const auto &r = sos[k];
        // Normalised here, as the file will hold it, read back to the same doubles.
        double b0 = r[0] / r[3], b1 = r[1] / r[3], b2 = r[2] / r[3], a1 = r[4] / r[3], a2 = r[5] / r[3];
        snprintf(line, sizeof line, "%.17g %.17g %.17g 1 %.17g %.17g\n", b0, b1, b2, a1, a2);
        text += line;
        double g = k == 0 ? -share : share;
        stages.push_back({g * b0, g * b1, g * b2, -a1, -a2});
    }
    std::ofstream(path("c.txt")) << text;
    for (const char *rounding : {"floor", "nearest"}) {
        SCOPED_TRACE(rounding);
        Q15Chain want = q15Chain(stages, rounding[0] == 'n', in.frames);
        ASSERT_GT(want.saturated, 0);
        Output r = runDesign({"filter", "--cascade", path("c.txt"), "--arith", "q15", "--rounding", rounding,
                              path("in.wav"), path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "polezo-design: " + path("out.wav") + ": " + std::to_string(want.saturated) +
                             " section outputs saturated in q15\n");
        Sound out = readSound(path("out.wav"));
        ASSERT_EQ(out.length(), in.length());
        for (long n = 0; n < in.length(); n++)
            ASSERT_EQ(want.out[n], out.frames[n]) << n;
    }

    std::ofstream(path("two.txt")) << text << text;
    Output r = runDesign({"filter", "--cascade", path("two.txt"), "--rate", "2", "--arith", "q15", path("in.wav"),
                          path("x.wav")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--arith runs one fixed cascade"), std::string::npos) << r.err;
    // Poles at radius 0.99999 near 10 Hz: stable in double, on the circle in Q15.
    std::ofstream(path("slow.txt")) << "polezo-cascade 1\nrate 44100\ngain 1\n"
                                       "1 0 0 1 -1.9999789 0.99998\n";
    r = runDesign({"filter", "--cascade", path("slow.txt"), "--arith", "q15", path("in.wav"), path("x.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("section 1's quantized poles are not inside the unit circle"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("x.wav")));
}


}  // namespace
