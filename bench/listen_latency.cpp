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
//   polezo_listen_latency --panel PATH [--rounds N]
#include "harness.h"
#include "panel_layout.h"
#include "sound_source.h"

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

int main(int argc, char **argv)
{
    std::string panel;
    int rounds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--panel"))
            panel = argv[i + 1];
        else if (!strcmp(argv[i], "--rounds"))
            rounds = atoi(argv[i + 1]);
    }
    const char *display = getenv("DISPLAY");
    if (panel.empty() || !display || rounds < 1) {
        fprintf(stderr, "usage: polezo_listen_latency --panel PATH [--rounds N], with DISPLAY set\n");
        return 2;
    }
    char dir[] = "/tmp/polezo-latency-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::string sound = std::string(dir) + "/played.raw";

    std::string error;
    XSession x;
    Child child;
    if (!x.open(display, &error) ||
        !child.start({panel, "--print", "--listen", "noise", "0 0 0 0"},
                     {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound}, &error)) {
        fprintf(stderr, "polezo_listen_latency: %s\n", error.c_str());
        return 1;
    }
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
    std::vector<long> at;   // samples in the file as Return went
    const char *levels[] = {"-30", "-12"};
    for (int r = 0; ok && r < rounds; r++) {
        XTestFakeMotionEvent(d, -1, kPanelX + fx, kPanelY + fy, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        key(d, XK_a, 1);
        typeText(d, levels[r % 2]);
        XSync(d, False);
        ok = playMore(1024);  // the typing settled; the next sample the file gets is after this
        at.push_back(samplesIn(sound));
        key(d, XK_Return);
        ok = ok && playMore(4410);
    }
    x.close();
    child.kill();

    std::vector<float> y(samplesIn(sound));
    if (FILE *f = fopen(sound.c_str(), "rb")) {
        y.resize(fread(y.data(), sizeof(float), y.size(), f));
        fclose(f);
    }
    unlink(sound.c_str());
    rmdir(dir);
    if (!ok) {
        fprintf(stderr, "polezo_listen_latency: the panel did not play as asked\n");
        return 1;
    }

    size_t first = 0;
    while (first < y.size() && y[first] == 0)
        first++;
    std::vector<float> src(y.size() - first);
    SoundSource s = {};
    sourceStart(&s, SOURCE_NOISE, 110, kSampleRate);
    sourceFill(&s, src.data(), (int)src.size());
    double gain[2] = {pow(10.0, -12 / 20.0), pow(10.0, -30 / 20.0)};
    std::vector<double> ms;
    size_t n = 0;
    for (int r = 0; r < (int)at.size(); r++) {
        double was = gain[r % 2];
        while (n < src.size() && std::fabs(y[first + n] - (float)(src[n] * was)) <= 1e-6f)
            n++;
        long late = (long)(first + n) - at[r];
        ms.push_back(late * 1000.0 / 44100);
        n += 256;  // past the ramp's start
    }
    std::sort(ms.begin(), ms.end());
    printf("listen.change_to_sample_median %.2f ms\n", ms[ms.size() / 2]);
    printf("listen.change_to_sample_max %.2f ms\n", ms.back());
    printf("listen.change_to_sample_min %.2f ms\n", ms.front());
    printf("listen.buffer %.2f ms\n", 256 * 1000.0 / 44100);
    printf("listen.changes %zu changes\n", ms.size());
    return 0;
}
