// libFuzzer target: arbitrary bytes as a script for the running filter and
// as a sound file. The script: lines of four floats (any bits: NaN, inf,
// huge), levels, raw or not, held for up to a buffer, at rates from 1 Hz
// up. Nothing may crash or trip a sanitizer; every sample is finite and
// within ±1; every step of a ramp between two stable lines plays at or
// below the louder (by the library's own peak, a guard against a ramp that
// loses its form, the independent proof being the unit test's). The same
// bytes, as a file, go through Listen's loader and filter's reading of a
// header at a rate the bytes choose.
#include "sound_files.h"
#include "sound_stream.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Bytes {
    const uint8_t *p;
    size_t n;
    template <typename T> T take()
    {
        T v = {};
        size_t k = n < sizeof v ? n : sizeof v;
        memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

double played(const StreamFilter &f)
{
    return f.now[RAMP_GAIN] * termsPeakGain({f.now[RAMP_A1], f.now[RAMP_A2], f.now[RAMP_B1], f.now[RAMP_B2]});
}

void runStream(Bytes b)
{
    static const double kRates[] = {1, 8000, 44100, 96000, 192000, 2e6};
    double fs = kRates[b.take<uint8_t>() % 6];
    StreamFilter f;
    int first = 1, unstableRun = 0;
    float x[512], y[512];
    while (b.n >= 16) {
        Section s = {b.take<float>(), b.take<float>(), b.take<float>(), b.take<float>()};
        uint8_t how = b.take<uint8_t>();
        LevelRule level = {how & 1, -(double)(b.take<uint8_t>() % 60)};
        StreamTarget t = streamTarget(s, level, (how & 2) && first);
        double louder = first ? 0 : played(f);
        if (first)
            streamStart(&f, t, fs);
        else
            streamRetarget(&f, t);
        int stableEnds = !first && !unstableRun && t.audible && f.rampStep == 0;
        if (first)
            unstableRun = t.audible && sectionStability(t.c) != STABLE;
        louder = std::max(louder, t.gain * termsPeakGain({t.c.a1, t.c.a2, t.c.b1, t.c.b2}));
        first = 0;
        int n = 1 + b.take<uint16_t>() % 512;
        for (int i = 0; i < n; i++)
            x[i] = (how & 4) ? (i % 64 == 0) : (float)((int)(i * 2654435761u % 2001) - 1000) / 1000;
        for (int i = 0; i < n; i++) {
            streamProcess(&f, x + i, y + i, 1);
            if (!std::isfinite(y[i]) || std::fabs(y[i]) > 1)
                abort();
            if (stableEnds && std::isfinite(louder) && played(f) > louder * (1 + 1e-9) + 1e-300)
                abort();
        }
    }
}

void runFile(Bytes b)
{
    if (b.n < 2)
        return;
    static const double kRates[] = {8000, 44100, 48000, 192000};
    double rate = kRates[b.take<uint8_t>() % 4];
    int fd = memfd_create("polezo-fuzz", 0);
    if (fd < 0)
        abort();
    if (write(fd, b.p, b.n) != (ssize_t)b.n)
        abort();
    char path[64], why[256];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    long length = 0;
    float *loop = loadSoundLoop(path, rate, &length, why, sizeof why);
    if (loop && (length < 1 || length > kMaxLoopSamples))
        abort();
    free(loop);
    SF_INFO info;
    if (SNDFILE *sf = openSoundIn(path, &info, why, sizeof why)) {
        long long known = soundKnownFrames(info);
        if (known >= 0 && soundDeclaredFrames(sf, info) < 0)
            abort();
        wavOutputFormat(soundFormatFor("out.wav"), known, info.channels, kWavLimitBytes);
        sf_close(sf);
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runStream({data, size});
    runFile({data, size});
    return 0;
}
