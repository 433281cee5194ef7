#include "listen_audio.h"

#include "constants.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// ---- state ------------------------------------------------------------------
// device and running: the FLTK thread's. handoff: written by the FLTK thread
// through handoffPublish alone, read by the callback through handoffTake
// alone. player: the callback's once the device runs; set up before.

static SDL_AudioDeviceID device;   // 0 while Listen is off
static ListenHandoff handoff;
static ListenPlayer player;

// ---- the callback -----------------------------------------------------------

// SDL's audio thread. Filters and copies: no lock, no allocation, no I/O.
static void fill(void *, Uint8 *stream, int bytes)
{
    playerRender(&player, &handoff, (float *)stream, bytes / (int)sizeof(float));
}

// ---- the device -------------------------------------------------------------

// ALSA's library and SDL's disk driver write to standard error while a
// device is tried; the panel says what matters in its window.
struct Quiet {
    int saved;
};

static Quiet beQuiet(void)
{
    fflush(stderr);
    Quiet q = {dup(STDERR_FILENO)};
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    return q;
}

static void speakAgain(Quiet q)
{
    if (q.saved < 0)
        return;
    fflush(stderr);
    dup2(q.saved, STDERR_FILENO);
    close(q.saved);
}

int listenBufferFrames(double fs)
{
    int e = (int)lround(log2(fs * kListenBufferFrames / kSampleRate));
    e = e < 4 ? 4 : e > 13 ? 13 : e;
    return 1 << e;
}

static SDL_AudioDeviceID openDevice(double fs, char *why, size_t size)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        snprintf(why, size, "%s", SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want = {}, have;
    want.freq = (int)lround(fs);
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = (Uint16)listenBufferFrames(fs);
    want.callback = fill;
    SDL_AudioDeviceID d = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d) {
        snprintf(why, size, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return d;
}

int listenProbe(double fs, char *why, size_t size)
{
    Quiet q = beQuiet();
    SDL_AudioDeviceID d = openDevice(fs, why, size);
    if (d) {
        SDL_CloseAudioDevice(d);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    speakAgain(q);
    return d != 0;
}

int listenStart(const ListenSettings &s, char *why, size_t size)
{
    if (device)
        return 1;
    // The device opens paused: the callback starts from these.
    handoffInit(&handoff, s);
    playerStart(&player, s);
    Quiet q = beQuiet();
    device = openDevice(s.fs, why, size);
    speakAgain(q);
    if (device)
        SDL_PauseAudioDevice(device, 0);
    return device != 0;
}

void listenUpdate(const ListenSettings &s)
{
    if (device)
        handoffPublish(&handoff, s);
}

void listenStop(void)
{
    if (!device)
        return;
    Quiet q = beQuiet();
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    speakAgain(q);
    device = 0;
}

int listenRunning(void)
{
    return device != 0;
}

void listenWaitSilent(double maxSeconds)
{
    for (Uint32 start = SDL_GetTicks(); device && !player.silent.load(std::memory_order_acquire);) {
        if (SDL_GetTicks() - start > maxSeconds * 1000)
            return;
        SDL_Delay(1);
    }
}

long listenClipped(void)
{
    return device ? player.clipped.load(std::memory_order_relaxed) : 0;
}

// SDL runs the callback holding the device's lock; taking it here waits out
// the one in progress, and every later one starts with a fresh take.
void listenWaitOutCallback(void)
{
    if (!device)
        return;
    SDL_LockAudioDevice(device);
    SDL_UnlockAudioDevice(device);
}
