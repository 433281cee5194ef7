// polezo_listen_latency: from a change in the panel to the first sample
// played that reflects it, through SDL's disk driver, which writes each
// buffer as the device would take it and paces like one.
//
// The panel plays white noise through the line "0 0 0 0" (a wire), so every
// sample is the source times the level's gain; the source is made again
// here, and the first sample whose gain is not the old one is the change.
// The level field is typed with XTest, the file's length noted, and Return
// pressed: the figure is the samples between the two, in ms, each of
// `rounds` changes. On the display in $DISPLAY (scripts/bench.sh's Xvfb).
//   polezo_listen_latency --panel PATH [--rounds N] [--record FILE]
#include "constants.h"
#include "figures.h"
#include "harness.h"
#include "panel_layout.h"
#include "sound_source.h"
#include "sound_stream.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static long samplesIn(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)(st.st_size / sizeof(float)) : 0;
}

static void key(Display *d, KeySym sym, int ctrl = 0)
{
    KeyCode control = XKeysymToKeycode(d, XK_Control_L), code = XKeysymToKeycode(d, sym);
    if (ctrl)
        XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (ctrl)
        XTestFakeKeyEvent(d, control, False, CurrentTime);
    XFlush(d);
}

static void typeText(Display *d, const char *text)
{
    for (const char *c = text; *c; c++)
        key(d, *c == '-' ? XK_minus : *c == '.' ? XK_period : (KeySym)(XK_0 + (*c - '0')));
}

// Plays noise through the panel into `sound` and changes its level
// `rounds` times; `at` gets the samples in the file as each Return went.
// False if the panel did not play as asked.
static bool playChanges(const std::string &panel, const char *display, int rounds, const std::string &sound,
                        std::vector<long> *at)
{
    std::string error;
    XSession x;
    Child child;
    if (!x.open(display, &error) ||
        !child.start({panel, "--print", "--listen", "noise", "0 0 0 0"},
                     {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound}, &error))
        failRun("%s", error.c_str());
    WindowId w = x.waitForWindow(Deadline(kStartMs));
    Display *d = x.dpy();
    int ok = w != 0;
    auto playMore = [&](long n) {
        long want = samplesIn(sound) + n;
        Deadline deadline(kStartMs);
        while (samplesIn(sound) < want && !deadline.passed())
            child.pump(5);
        return samplesIn(sound) >= want;
    };
    ok = ok && playMore(4410);

    // The level field, clicked once to take the focus.
    int fx = kLevelX + kLevelW / 2, fy = kListenRowY + kRowH / 2;
    const char *levels[] = {"-30", "-12"};
    for (int r = 0; ok && r < rounds; r++) {
        XTestFakeMotionEvent(d, -1, kPanelX + fx, kPanelY + fy, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        key(d, XK_a, 1);
        typeText(d, levels[r % 2]);
        XSync(d, False);
        ok = playMore(1024);  // the typing settled; the next sample the file gets is after this
        at->push_back(samplesIn(sound));
        key(d, XK_Return);
        ok = ok && playMore(4410);
    }
    x.close();
    child.kill();
    return ok;
}

static std::vector<float> readPlayed(const std::string &sound)
{
    std::vector<float> y(samplesIn(sound));
    if (FILE *f = fopen(sound.c_str(), "rb")) {
        y.resize(fread(y.data(), sizeof(float), y.size(), f));
        fclose(f);
    }
    return y;
}

// Where the noise begins in what was played: the sound fades in from its
// first sample, which may be silent, so the place is found past the fade,
// where the samples are the source's at the starting level. y.size() if
// nowhere.
static size_t noiseStart(const std::vector<float> &y, const std::vector<float> &src, size_t skip, double gain)
{
    const size_t run = 64;
    for (size_t o = 0; o + skip + run <= y.size() && o < 44100; o++) {
        size_t k = skip;
        while (k < skip + run && std::fabs(y[o + k] - (float)(src[k] * gain)) <= 1e-6f)
            k++;
        if (k == skip + run)
            return o;
    }
    return y.size();
}

// The noise made again from its start: for each change, the ms from Return
// to the first sample whose gain is not the old one, sorted. Empty if the
// noise is not found in what was played.
static std::vector<double> changeDelaysMs(const std::vector<float> &y, const std::vector<long> &at)
{
    std::vector<float> src(y.size());
    SoundSource s = {};
    sourceStart(&s, SOURCE_NOISE, 110, kSampleRate);
    sourceFill(&s, src.data(), (int)src.size());
    double gain[2] = {pow(10.0, -12 / 20.0), pow(10.0, -30 / 20.0)};
    size_t skip = (size_t)fadeSamples(kSampleRate) + 1;
    size_t first = noiseStart(y, src, skip, gain[0]);
    std::vector<double> ms;
    if (first >= y.size())
        return ms;
    size_t n = skip;
    for (int r = 0; r < (int)at.size(); r++) {
        double was = gain[r % 2];
        while (first + n < y.size() && std::fabs(y[first + n] - (float)(src[n] * was)) <= 1e-6f)
            n++;
        long late = (long)(first + n) - at[r];
        ms.push_back(late * 1000.0 / 44100);
        n += 256;  // past the ramp's start
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

int main(int argc, char **argv)
{
    std::string panel, record;
    int rounds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--panel"))
            panel = argv[i + 1];
        else if (!strcmp(argv[i], "--rounds"))
            rounds = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--record"))
            record = argv[i + 1];
    }
    const char *display = getenv("DISPLAY");
    if (panel.empty() || !display || rounds < 1) {
        fprintf(stderr, "usage: polezo_listen_latency --panel PATH [--rounds N] [--record FILE], with DISPLAY set\n");
        return 2;
    }
    if (!openFigures("listen", record))
        failRun("cannot open %s", record.c_str());
    ScratchDir dir("polezo-latency");
    if (!dir.made())
        failRun("no scratch directory");
    std::string sound = dir.file("played.raw");
    std::vector<long> at;
    bool ok = playChanges(panel, display, rounds, sound, &at);
    std::vector<float> y = readPlayed(sound);
    if (!ok)
        failRun("the panel did not play as asked");
    std::vector<double> ms = changeDelaysMs(y, at);
    if (ms.empty())
        failRun("the noise is not in what was played");
    figure("change_to_sample_median", ms[ms.size() / 2], "ms");
    figure("change_to_sample_max", ms.back(), "ms");
    figure("change_to_sample_min", ms.front(), "ms");
    figure("buffer", 256 * 1000.0 / 44100, "ms");
    figure("changes", (double)ms.size(), "changes");
    return 0;
}
