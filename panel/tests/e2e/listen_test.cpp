// Listen end to end: the real panel playing through SDL's disk driver, which
// writes exactly the samples played to a file at a device's pace, changed
// with the user's hands, and read back against the section's recurrence in
// long double; and the panel with no sound device at all.
#include "panel_layout.h"
#include "panel_run.h"
#include "peak_reference.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;
const int kRamp = 220;  // samples over which a change moves, 5 ms
const int kFade = 132;  // 3 ms: Listen fades in from its first sample, and out before its device closes

struct Coefficients {
    LD a1, a2, b1, b2, gain;
};

// The viewer's float coefficients for a pole pair alone, and the gain that
// puts their peak at -12 dBFS, from a dense scan of |H|.
Coefficients poles(float hz, float radius)
{
    Coefficients c;
    c.a1 = (float)(2 * radius * cos(hz / 44100.0 * 6.283185309564));
    c.a2 = (float)(-radius * (double)radius);
    c.b1 = c.b2 = 0;
    LD peak = 0;
    for (int i = 0; i <= 100000; i++) {
        LD w = kPiL * i / 100000;
        std::complex<LD> z1(cosl(w), -sinl(w));
        peak = std::max(peak, std::abs((LD)1 / ((LD)1 - c.a1 * z1 - c.a2 * z1 * z1)));
    }
    c.gain = powl(10, -12.0L / 20) / peak;
    return c;
}

// The impulse train at 110 Hz: a 1 where the phase, stepped in double,
// starts a period.
std::vector<float> impulses(size_t n, double fs = 44100)
{
    std::vector<float> x(n);
    double phase = 0, dt = 110 / fs;
    for (size_t i = 0; i < n; i++) {
        x[i] = phase < dt ? 1 : 0;
        phase += dt;
        if (phase >= 1)
            phase -= 1;
    }
    return x;
}

// The transposed direct form II, faded in over kFade samples, with a change
// from a to b at sample `at`,
// every coefficient moved in a straight line over kRamp samples, and the
// gain that keeps each step's peak at -12 dBFS.
std::vector<LD> heard(const std::vector<float> &x, Coefficients a, Coefficients b, long at, int kRamp = ::kRamp,
                      int kFade = ::kFade)
{
    std::vector<LD> y(x.size());
    LD s1 = 0, s2 = 0, fade = 0;
    LD va[5] = {a.a1, a.a2, a.b1, a.b2, a.gain}, vb[5] = {b.a1, b.a2, b.b1, b.b2, b.gain};
    for (long n = 0; n < (long)x.size(); n++) {
        LD p = n < at ? 0 : std::min<LD>(1, (LD)(n - at + 1) / kRamp);
        LD v[5];
        for (int i = 0; i < 5; i++)
            v[i] = va[i] + (vb[i] - va[i]) * p;
        if (p > 0 && p < 1)
            v[4] = powl(10, -12.0L / 20) / cosinePeak(v[0], v[1], v[2], v[3]);
        LD xn = x[n] * v[4];
        y[n] = xn + s1;
        s1 = v[2] * xn + v[0] * y[n] + s2;
        s2 = v[3] * xn + v[1] * y[n];
        // The fade in from the device's first sample, in the running
        // filter's steps of 1/kFade.
        fade = fade + 1.0L / kFade < 1 - 0.5L / kFade ? fade + 1.0L / kFade : 1;
        y[n] *= fade;
    }
    return y;
}

// Where the fade out at the close begins at the latest: the buffer of the
// last sound, or the one before it. What comes after is compared by no model.
size_t beforeTheClose(const std::vector<float> &y)
{
    size_t last = y.size();
    while (last > 0 && y[last - 1] == 0)
        last--;
    return last > 512 ? last - 512 : 0;
}

std::vector<float> readSamples(const std::string &path)
{
    std::string bytes = readFile(path);
    std::vector<float> s(bytes.size() / sizeof(float));
    memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return s;
}

// The panel's threads: SDL's audio thread exists only while Listen is on.
int threadsOf(pid_t pid)
{
    int n = 0;
    if (DIR *d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (struct dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// No sample but 0 in the file the disk driver wrote.
bool onlySilence(const std::string &path)
{
    std::string bytes = readFile(path);
    std::vector<float> s(bytes.size() / sizeof(float));
    memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return std::count(s.begin(), s.end(), 0.0f) == (long)s.size();
}

long fileSize(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

class ListenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.made());
        dir = scratch.path();
        sound = scratch.file("played.raw");
    }
    void startPanel(const std::vector<std::string> &args, const char *driver = "disk")
    {
        // A card no machine has, for ALSA: its library's complaints are the
        // ones a panel must keep off standard error.
        run.env = {std::string("SDL_AUDIODRIVER=") + driver, "SDL_DISKAUDIOFILE=" + sound, "AUDIODEV=hw:99"};
        std::string error;
        ASSERT_TRUE(run.start(args, &error)) << error;
    }
    // Until the device has played n more samples than now.
    bool playMore(long n)
    {
        long want = fileSize(sound) + n * (long)sizeof(float);
        Deadline deadline(kStartMs);
        while (fileSize(sound) < want && !deadline.passed())
            run.panel.pump(10);
        return fileSize(sound) >= want;
    }
    void closePanel()
    {
        ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+q"}));
        int status = -1;
        ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    }
    ScratchDir scratch{"polezo-listen"};  // first in, last out: gone after the panel is
    PanelRun run;
    std::string dir, sound;
};

int fieldMiddle(int control)
{
    return controlRowY(control) + kRowH / 2;
}

// Listen on from the start with the impulse train, then a typed radius: the
// file is the first section from its first sample, then the ramp to the
// second starting on a buffer's first sample, all to float rounding. The
// first section rings on between impulses (0.99 to the 401st is 0.018), so
// that the sample where the ramp starts shows wherever the change falls.
TEST_F(ListenTest, TypedChangeIsHeardFromABufferOnWithTheRamp)
{
    startPanel({"--print", "--listen", "impulse", "1000 0.99 0 0"});
    ASSERT_TRUE(playMore(44100 / 2));
    ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "0.5"));
    ASSERT_TRUE(playMore(44100 / 2));
    closePanel();

    std::vector<float> played = readSamples(sound);
    // A device opens paused and plays silence until it is started.
    size_t first = 0;
    while (first < played.size() && played[first] == 0)
        first++;
    ASSERT_LT(first, played.size());
    EXPECT_EQ(first % 256, 0u) << "silence of part of a buffer before the first sample";
    std::vector<float> y(played.begin() + first, played.end());
    std::vector<float> x = impulses(y.size());
    Coefficients a = poles(1000, 0.99f), b = poles(1000, 0.5f);

    // Where the first section stops explaining the file: the change is at
    // most there.
    std::vector<LD> before = heard(x, a, a, 0);
    long departs = 0;
    while (departs < (long)y.size() && fabsl(before[departs] - y[departs]) < 1e-7L)
        departs++;
    ASSERT_LT(departs, (long)y.size()) << "the change was never heard";
    ASSERT_GT(departs, 44100 / 4);

    long best = -1;
    LD bestError = INFINITY;
    for (long at = std::max(0L, departs - 600); at <= departs; at++) {
        std::vector<float> piece(x.begin(), x.begin() + std::min<size_t>(y.size(), departs + 3000));
        std::vector<LD> r = heard(piece, a, b, at);
        LD worst = 0;
        for (long n = at; n < (long)piece.size(); n++)
            worst = std::max(worst, fabsl(r[n] - y[n]));
        if (worst < bestError) {
            bestError = worst;
            best = at;
        }
    }
    std::vector<LD> r = heard(x, a, b, best);
    LD worst = 0;
    for (size_t n = 0; n < beforeTheClose(y); n++) {
        ASSERT_TRUE(std::isfinite(y[n]) && std::fabs(y[n]) <= 1) << n;
        worst = std::max(worst, fabsl(r[n] - y[n]));
    }
    EXPECT_LT(worst, 2e-6L) << "change at " << best;
    EXPECT_EQ((first + best) % 256, 0u) << "a change not at a buffer's start: " << best;
}

// At 8000 and 96000 Hz the device opens at the panel's rate, its buffers as
// long in time as at 44100 Hz (64 and 512 frames), and the fade in and the
// ramp of a typed change are 3 ms and 5 ms: 24 and 40 samples at 8000 Hz,
// 288 and 480 at 96000 Hz, measured on the samples the disk driver wrote.
class ListenRateTest : public ListenTest, public testing::WithParamInterface<int> {};

TEST_P(ListenRateTest, RampAndFadeAreTimesAtTheRate)
{
    const int fs = GetParam(), ramp = fs / 200, fade = fs * 3 / 1000, frames = fs == 8000 ? 64 : 512;
    startPanel({"--print", "--fs", std::to_string(fs), "--listen", "impulse", "1000 0.99 0 0"});
    ASSERT_TRUE(playMore(fs / 2));
    ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "0.5"));
    ASSERT_TRUE(playMore(fs / 2));
    closePanel();

    std::vector<float> played = readSamples(sound);
    size_t first = 0;
    while (first < played.size() && played[first] == 0)
        first++;
    ASSERT_LT(first, played.size());
    EXPECT_EQ(first % frames, 0u) << "silence of part of a buffer before the first sample";
    std::vector<float> y(played.begin() + first, played.end());
    std::vector<float> x = impulses(y.size(), fs);
    Coefficients a = poles(1000, 0.99f), b = poles(1000, 0.5f);

    // The fade in: the first section, each sample a step of 1/fade up.
    std::vector<LD> before = heard(x, a, a, 0, ramp, fade);
    long departs = 0;
    while (departs < (long)y.size() && fabsl(before[departs] - y[departs]) < 1e-7L)
        departs++;
    ASSERT_GT(departs, fs / 4) << "the fade in is not " << fade << " samples";
    ASSERT_LT(departs, (long)y.size()) << "the change was never heard";
    // The ramp: the change from where it fits best, over `ramp` samples.
    auto fit = [&](int rampTried, long *bestAt) {
        LD best = INFINITY;
        for (long at = std::max(0L, departs - 2 * frames); at <= departs; at++) {
            std::vector<float> piece(x.begin(), x.begin() + std::min<size_t>(y.size(), departs + 4 * ramp));
            std::vector<LD> r = heard(piece, a, b, at, rampTried, fade);
            LD worst = 0;
            for (long n = at; n < (long)piece.size(); n++)
                worst = std::max(worst, fabsl(r[n] - y[n]));
            if (worst < best) {
                best = worst;
                *bestAt = at;
            }
        }
        return best;
    };
    // A wrong length misses the samples by more than the bound the right
    // one meets. How far it misses depends on where the change fell in the
    // train's 110 Hz period, which the typing's timing decides: a buffer at
    // 96000 Hz starts at one of 75 phases of it, and where the first
    // section's ring has faded the ramp's shape shows least. Over every
    // phase 220 samples misses by 3e-5 or more; at 8000 Hz by 1.4e-2.
    long at = -1, other;
    EXPECT_LT(fit(ramp, &at), 2e-6L) << "the ramp is not " << ramp << " samples";
    EXPECT_GT(fit(220, &other), 5e-6L) << "220 samples, the ramp at 44100 Hz, fits as well";
    EXPECT_EQ((first + at) % frames, 0u) << "a change not at a buffer's start: " << at;
}

INSTANTIATE_TEST_SUITE_P(Rates, ListenRateTest, testing::Values(8000, 96000),
                         [](const testing::TestParamInfo<int> &info) { return "At" + std::to_string(info.param); });

// 32-bit float WAV, as a sound file anyone would hand the panel.
void writeFloatWav(const std::string &path, int channels, const std::vector<float> &frames)
{
    auto put32 = [](std::string &s, uint32_t v) {
        for (int i = 0; i < 4; i++)
            s += (char)(v >> (8 * i));
    };
    auto put16 = [](std::string &s, uint16_t v) {
        s += (char)v;
        s += (char)(v >> 8);
    };
    uint32_t data = (uint32_t)(frames.size() * 4);
    std::string h = "RIFF";
    put32(h, 36 + data);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 3);  // IEEE float
    put16(h, (uint16_t)channels);
    put32(h, 44100);
    put32(h, 44100 * 4 * channels);
    put16(h, (uint16_t)(4 * channels));
    put16(h, 32);
    h += "data";
    put32(h, data);
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(h.data(), 1, h.size(), f);
    fwrite(frames.data(), 4, frames.size(), f);
    fclose(f);
}

// --listen FILE: a stereo file mixed to mono and looped, through the section
// from its first sample.
TEST_F(ListenTest, SoundFileIsMixedToMonoAndLooped)
{
    const int length = 4410;
    std::vector<float> mono(length, 0.0f), stereo(2 * length, 0.0f);
    for (int n = 0; n < length; n += 441)
        mono[n] = n == 0 ? 1.0f : 0.5f;
    for (int n = 0; n < length; n++)
        stereo[2 * n] = 2 * mono[n];  // left only: the mix halves it back
    std::string wav = dir + "/take.wav";
    ASSERT_NO_FATAL_FAILURE(writeFloatWav(wav, 2, stereo));
    startPanel({"--print", "--listen", wav, "1000 0.9 0 0"});
    ASSERT_TRUE(playMore(3 * length));
    closePanel();
    unlink(wav.c_str());

    std::vector<float> played = readSamples(sound);
    // Closing fades out before the device stops, as Listen off does: the
    // file ends in silence, reached over the fade, with no loud last sample.
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(0, played.back()) << "the device stopped at full level";
    size_t last = played.size();
    while (last > 0 && played[last - 1] == 0)
        last--;
    float loudest = 0, tail = 0;
    for (size_t n = 0; n < last; n++)
        loudest = std::max(loudest, std::fabs(played[n]));
    for (size_t n = last > 8 ? last - 8 : 0; n < last; n++)
        tail = std::max(tail, std::fabs(played[n]));
    EXPECT_LT(tail, 0.1f * loudest) << "the last samples before the end are loud";
    size_t first = 0;
    while (first < played.size() && played[first] == 0)
        first++;
    ASSERT_GT(played.size(), first + 2 * length);
    std::vector<float> y(played.begin() + first, played.end()), x(y.size());
    for (size_t n = 0; n < x.size(); n++)
        x[n] = mono[n % length];
    Coefficients a = poles(1000, 0.9f);
    std::vector<LD> r = heard(x, a, a, 0);
    LD worst = 0;
    size_t at = 0;
    for (size_t n = 0; n < beforeTheClose(y); n++)
        if (fabsl(r[n] - y[n]) > worst) {
            worst = fabsl(r[n] - y[n]);
            at = n;
        }
    EXPECT_LT(worst, 2e-6L) << "at " << at << " of " << y.size() << " after " << first << " silent: " << y[at]
                            << " for " << (double)r[at];
}

// Ctrl+L starts Listen; poles outside the circle fade to silence within a
// buffer and the row says so in red; back inside, the sound comes back.
// Ctrl+L again stops it, and no thread is left to wake.
// A saw at 0 dBFS through a broad resonance goes past ±1 where its
// harmonics add up: the guard clips, and the row says so in red while it
// does; at -12 dBFS it stops, and so does the word.
TEST_F(ListenTest, ClippingIsSaidWhileItLasts)
{
    startPanel({"--print", "--listen", "saw", "1000 0.9 0 0"});
    ASSERT_TRUE(playMore(44100 / 4));
    Rect news = {kListenNewsX, kListenRowY, kListenNewsW, kRowH};
    EXPECT_EQ(run.redPixels(news), 0) << "a word at -12 dBFS";
    auto waitRed = [&](bool red) {
        Deadline deadline(kRedrawMs);
        while ((run.redPixels(news) >= 20) != red && !deadline.passed())
            run.panel.pump(20);
        return (run.redPixels(news) >= 20) == red;
    };
    ASSERT_TRUE(run.type(kLevelX + 25, kListenRowY + kRowH / 2, "0"));
    EXPECT_TRUE(waitRed(true)) << "no word while the guard clips";
    ASSERT_TRUE(run.type(kLevelX + 25, kListenRowY + kRowH / 2, "-12"));
    EXPECT_TRUE(waitRed(false)) << "the word stayed after the clipping stopped";
    closePanel();
    std::vector<float> played = readSamples(sound);
    long atOne = std::count_if(played.begin(), played.end(), [](float v) { return std::fabs(v) == 1; });
    EXPECT_GT(atOne, 100) << "the guard never clipped: the case shows nothing";
}

// A --listen that names neither a source nor a file that reads: said in red,
// and Listen not lit, no device opened, nothing played.
TEST_F(ListenTest, AnUnknownSourceIsSaidAndNothingPlays)
{
    startPanel({"--print", "--listen", "foo"});
    Rect news = {kListenNewsX, kListenRowY, kListenNewsW, kRowH};
    Deadline deadline(kRedrawMs);
    while (run.redPixels(news) < 20 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(run.redPixels(news), 20) << "nothing said of --listen foo";
    EXPECT_EQ(threadsOf(run.panel.pid()), 1) << "Listen started on a source that is none";
    // The probe for a device may open and close one, and SDL's disk driver
    // may write a buffer of silence before it closes: nothing heard.
    EXPECT_TRUE(onlySilence(sound)) << "something played";
    closePanel();
    EXPECT_EQ(run.panel.err(), "");

    // A file that is there and is no sound: the same, in its own words.
    std::string text = dir + "/notes.wav";
    {
        std::ofstream f(text);
        f << "not a sound\n";
    }
    run.~PanelRun();
    new (&run) PanelRun();
    startPanel({"--print", "--listen", text});
    deadline = Deadline(kRedrawMs);
    while (run.redPixels(news) < 20 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(run.redPixels(news), 20) << "nothing said of a file that is no sound";
    EXPECT_EQ(threadsOf(run.panel.pid()), 1) << "Listen started on a file that did not read";
    closePanel();
    unlink(text.c_str());
    // The probe for a device may open and close one, and SDL's disk driver
    // may write a buffer of silence before it closes: nothing heard.
    EXPECT_TRUE(onlySilence(sound)) << "something played";
}

// Listen on an unstable section, then a typed radius brings a stable one:
// the sound fades in from a filter at rest, never louder than the stable
// section can play full-scale noise, its gain times the sum of its
// impulse response's magnitudes; the unstable one's burst is not heard.
TEST_F(ListenTest, BackFromUnstableFadesInBelowTheLevel)
{
    startPanel({"--print", "--listen", "noise", "1000 1.5 0 0"});
    ASSERT_TRUE(playMore(44100 / 4));
    ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "0.5"));
    ASSERT_TRUE(playMore(44100 / 2));
    closePanel();
    std::vector<float> played = readSamples(sound);
    Coefficients c = poles(1000, 0.5f);
    LD sum = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 10000; n++) {
        LD y = (n == 0) + c.a1 * y1 + c.a2 * y2;
        sum += fabsl(y);
        y2 = y1;
        y1 = y;
    }
    float most = 0;
    for (float v : played)
        most = std::max(most, std::fabs(v));
    EXPECT_LE(most, (float)(c.gain * sum * 1.0001L));
    EXPECT_GT(most, 0.05f) << "the stable section was never heard";
}

TEST_F(ListenTest, KeyStartsItAndUnstableIsSilentAndSaysSo)
{
    startPanel({"--print", "1000 0.9 0 0"});
    EXPECT_EQ(threadsOf(run.panel.pid()), 1) << "a thread with Listen off";
    ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+l"}));
    ASSERT_TRUE(playMore(44100 / 4)) << "Ctrl+L played nothing";
    Rect news = {kListenNewsX, kListenRowY, kListenNewsW, kRowH};
    EXPECT_EQ(run.redPixels(news), 0);

    ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "1.05"));
    long changedAt = fileSize(sound) / (long)sizeof(float);
    Deadline deadline(kRedrawMs);
    while (run.redPixels(news) < 20 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(run.redPixels(news), 20) << "no word that the filter is muted";
    ASSERT_TRUE(playMore(44100 / 4));
    long mutedAt = fileSize(sound) / (long)sizeof(float);
    ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "0.9"));
    ASSERT_TRUE(playMore(44100 / 4));
    ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+l"}));
    Deadline off(kRedrawMs);
    while (threadsOf(run.panel.pid()) > 1 && !off.passed())
        run.panel.pump(20);
    EXPECT_EQ(threadsOf(run.panel.pid()), 1) << "SDL's thread left running with Listen off";
    closePanel();

    std::vector<float> played = readSamples(sound);
    ASSERT_GT((long)played.size(), mutedAt);
    float loud = 0;
    for (long n = 0; n < changedAt; n++)
        loud = std::max(loud, std::fabs(played[n]));
    EXPECT_GT(loud, 0.05f);
    // Silence from soon after the typed value until it was typed back: the
    // quarter second played once the word showed, and more.
    long silentFrom = -1;
    for (long n = changedAt; n < mutedAt; n++)
        if (played[n] != 0)
            silentFrom = -1;
        else if (silentFrom < 0)
            silentFrom = n;
    ASSERT_GE(silentFrom, 0) << "never silent while unstable";
    EXPECT_GT(mutedAt - silentFrom, 44100 / 4);
    float back = 0;
    for (long n = (long)played.size() - 4410; n < (long)played.size(); n++)
        back = std::max(back, std::fabs(played[n]));
    EXPECT_GT(back, 0.05f) << "not heard again once stable";
    // Off fades out before the device closes: no click at the end.
    int tail = 0;
    while (tail < (int)played.size() && played[played.size() - 1 - tail] == 0)
        tail++;
    EXPECT_GE(tail, 256) << "the sound stopped without fading out";
    float step = 0;
    for (size_t n = played.size() - tail - 128; n < played.size() - tail; n++)
        step = std::max(step, std::fabs(played[n]));
    EXPECT_LT(step, 0.2f) << "the last samples before the silence are loud";
}

// No device, from a driver SDL lacks or a card ALSA cannot find: the panel
// runs, Listen stays off with the reason in red, and standard error holds
// nothing.
TEST_F(ListenTest, NoDeviceDisablesListenWithTheReasonAndAQuietStderr)
{
    struct Case {
        const char *driver, *listen;
    };
    for (Case c : {Case{"nonexistent", ""}, Case{"nonexistent", "noise"}, Case{"alsa", ""}, Case{"alsa", "saw"}}) {
        const char *listen = c.listen;
        std::vector<std::string> args = {"--print"};
        if (*listen)
            args.insert(args.end(), {"--listen", listen});
        startPanel(args, c.driver);
        Rect news = {kListenNewsX, kListenRowY, kListenNewsW, kRowH};
        Deadline deadline(kRedrawMs);
        while (run.redPixels(news) < 20 && !deadline.passed())
            run.panel.pump(20);
        EXPECT_GE(run.redPixels(news), 20) << "no reason shown, --listen " << listen;
        if (!strcmp(c.driver, "alsa")) {
            // ALSA's reason is long: wrapped onto a second line, not cut at
            // the box's edge.
            Image image;
            ASSERT_TRUE(run.grabPanel(&image));
            int top = -1, bottom = -1, right = -1;
            for (int row = kListenRowY - 2; row < kListenRowY - 2 + kListenNewsH; row++)
                for (int col = kListenNewsX; col < kListenNewsX + kListenNewsW; col++) {
                    const Rgb &p = image.at(col, row);
                    if (p.r > 140 && p.g < 70 && p.b < 70) {
                        top = top < 0 ? row : top;
                        bottom = row;
                        right = std::max(right, col);
                    }
                }
            EXPECT_GT(bottom - top, 16) << "the reason is on one line, cut short";
            EXPECT_LT(right, kListenNewsX + kListenNewsW - 3) << "the reason runs into the box's edge";
        }
        ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+l"}));
        ASSERT_TRUE(run.type(kFieldX + 40, fieldMiddle(1), "0.5"));
        closePanel();
        EXPECT_EQ(run.panel.err(), "") << c.driver << " --listen " << listen;
        EXPECT_EQ(fileSize(sound), 0);
        run.~PanelRun();
        new (&run) PanelRun();
    }
}

// The largest sample of the last tenth of a second played.
float tailPeak(const std::vector<float> &played, size_t end)
{
    float peak = 0;
    for (size_t i = end > 4410 ? end - 4410 : 0; i < end; i++)
        peak = std::max(peak, std::fabs(played[i]));
    return peak;
}

// Listen plays the whole cascade: a sine at a notch on the unit circle in
// the first of two sections is not heard; dry (Ctrl+D) it plays at the
// level; with the notch bypassed, at the level times the resonance's
// response at the sine over its peak, from the viewer's float coefficients
// in long double.
TEST_F(ListenTest, TheWholeCascadeDryAndBypassed)
{
    std::string work = dir + "/notch-and-resonance.panel";
    double w = 2 * M_PI * 1000 / 44100;
    Coefficients r = poles(500, 0.985f);
    char text[600];
    snprintf(text, sizeof text,
             "polezo-panel 1\ncascade a\npolezo-cascade 1\nrate 44100\n%.17g %.17g %.17g 1 %.17g %.17g\n"
             "1 0 0 1 %.17g %.17g\nend\n",
             1.0, -2 * cos(w), 1.0, -2 * 0.99 * cos(w), 0.99 * 0.99, -(double)r.a1, -(double)r.a2);
    FILE *f = fopen(work.c_str(), "w");
    fputs(text, f);
    fclose(f);
    startPanel({"--print", "--listen", "sine", work});
    ASSERT_TRUE(run.type(kPitchX + 28, kListenRowY + kRowH / 2, "1000"));
    ASSERT_TRUE(playMore(44100 / 2));
    size_t notched = fileSize(sound) / sizeof(float);
    ASSERT_TRUE(run.xdo({"key", "ctrl+d"}));
    ASSERT_TRUE(playMore(44100 / 2));
    size_t dry = fileSize(sound) / sizeof(float);
    ASSERT_TRUE(run.xdo({"key", "ctrl+d"}));
    ASSERT_TRUE(run.click(kBypassX + kBypassW / 2, kSectionsRowY + kRowH / 2));
    ASSERT_TRUE(playMore(44100 / 2));
    size_t bypassed = fileSize(sound) / sizeof(float);
    closePanel();
    std::vector<float> played = readSamples(sound);
    ASSERT_GE(played.size(), bypassed);

    const LD level = powl(10, -12.0L / 20);
    int crossings = 0;
    for (size_t i = notched - 4409; i < notched; i++)
        crossings += (played[i - 1] < 0) != (played[i] < 0);
    EXPECT_LT(tailPeak(played, notched), level * 0.01) << "the notch was not in what was heard; crossings " << crossings;
    EXPECT_NEAR(level, tailPeak(played, dry), level * 0.01) << "dry is not the sine at the level";
    std::complex<LD> z1(cosl(2 * kPiL * 1000 / 44100), -sinl(2 * kPiL * 1000 / 44100));
    LD at = std::abs((LD)1 / ((LD)1 - r.a1 * z1 - r.a2 * z1 * z1));
    EXPECT_NEAR(r.gain * at, tailPeak(played, bypassed), level * 0.01) << "the resonance alone";
}

}  // namespace
