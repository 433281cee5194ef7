// Listen's audio callback with no device: its whole job (the newest
// settings, the source, the filter) for one 256-frame buffer, still and
// with a new target every buffer, which keeps the ramp running throughout.
// The share of a core is the time against the 5.8 ms the buffer lasts.
#include "constants.h"
#include "listen_handoff.h"
#include "sound_source.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static const int kFrames = 256;
static const double kBufferSeconds = kFrames / kSampleRate;

static ListenSettings settings(int source, float poleHz)
{
    ListenSettings s = {streamTarget({poleHz, 0.99f, 4500, 0.9f}, {0, -12}, 0), source, 110, nullptr, 0, 0, kSampleRate, 0, {}, 0, {}, ROUND_FLOOR};
    return s;
}

static void callback(benchmark::State &state, int source, int moving)
{
    static float loop[44100];
    for (float &v : loop)
        v = (float)((double)rand() / RAND_MAX - 0.5);
    ListenSettings s = settings(source, 700);
    s.loop = loop;
    s.loopLength = 44100;
    ListenHandoff h;
    handoffInit(&h, s);
    ListenPlayer p;
    playerStart(&p, s);
    // Targets made beforehand: the panel computes them, not the callback.
    ListenSettings targets[64];
    for (int i = 0; i < 64; i++) {
        targets[i] = settings(source, 300 + 40 * i);
        targets[i].loop = loop;
        targets[i].loopLength = 44100;
    }
    float out[kFrames];
    int k = 0;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            handoffPublish(&h, targets[k++ & 63]);
            state.ResumeTiming();
        }
        playerRender(&p, &h, out, kFrames);
        benchmark::DoNotOptimize(out);
    }
    state.counters["core_percent"] = benchmark::Counter(state.iterations() * kBufferSeconds / 100,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_CallbackNoise(benchmark::State &state) { callback(state, SOURCE_NOISE, 0); }
static void BM_CallbackNoiseMoving(benchmark::State &state) { callback(state, SOURCE_NOISE, 1); }
static void BM_CallbackPinkMoving(benchmark::State &state) { callback(state, SOURCE_PINK, 1); }
static void BM_CallbackSawMoving(benchmark::State &state) { callback(state, SOURCE_SAW, 1); }
static void BM_CallbackFileMoving(benchmark::State &state) { callback(state, SOURCE_FILE, 1); }
BENCHMARK(BM_CallbackNoise);
BENCHMARK(BM_CallbackNoiseMoving);
BENCHMARK(BM_CallbackPinkMoving);
BENCHMARK(BM_CallbackSawMoving);
BENCHMARK(BM_CallbackFileMoving);

BENCHMARK_MAIN();
