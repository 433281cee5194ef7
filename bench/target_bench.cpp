// The target's arithmetic: the whole quantized analysis of a 16-section
// cascade as the panel would redo it in a drag frame, and a render of an
// 8-section cascade in Q15 beside float32 and double, per 4096 samples of
// noise at -12 dBFS.
#include "emulate.h"
#include "target_analysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// An equaliser a person might tune: a high-pass at 30 Hz, a 60 Hz notch,
// peaks and dips from 80 Hz to 16 kHz and a gentle low-pass.
static Stage cookbook(int type, double f0, double q, double gainDb)
{
    double w0 = 2 * M_PI * f0 / 44100, c = cos(w0), alpha = sin(w0) / (2 * q), A = pow(10, gainDb / 40);
    double b0, b1, b2, a0, a1, a2;
    if (type == 0)
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    else if (type == 1)
        b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    else if (type == 2)
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    else
        b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
    Stage s = {b0 / a0 * 0.5, b1 / a0 * 0.5, b2 / a0 * 0.5, a1 / a0, a2 / a0};
    return s;
}

static std::vector<Stage> equaliser(int n)
{
    std::vector<Stage> s = {cookbook(0, 30, 0.7, 0), cookbook(1, 60, 10, 0)};
    for (int i = 0; (int)s.size() < n - 1; i++)
        s.push_back(cookbook(3, 80 * pow(16000.0 / 80, i / 12.0), 2 + i % 3, i % 2 ? 6 : -6));
    s.push_back(cookbook(2, 18000, 0.7, 0));
    s.resize(n);
    return s;
}

static void analysis(benchmark::State &state, Arith a)
{
    std::vector<Stage> s = equaliser(16);
    const int points = 512;
    std::vector<double> hz(points), db(points);
    for (int i = 0; i < points; i++)
        hz[i] = 20 * pow(22050 / 20.0, i / (points - 1.0));
    static TargetAnalysis out;
    for (auto _ : state) {
        analyzeTarget(s.data(), 16, a, ROUND_FLOOR, 44100, hz.data(), db.data(), points, kFrameCycleSteps, &out);
        benchmark::DoNotOptimize(db.data());
    }
    state.counters["stages"] = 16;
}

// Eight peaks and dips from 250 Hz to 12 kHz: what Q15 runs without
// saturating (its DC offset under the lowest sections of the equaliser
// above is the analysis's to show).
static std::vector<Stage> mids(void)
{
    std::vector<Stage> s;
    for (int i = 0; i < 8; i++)
        s.push_back(cookbook(3, 250 * pow(12000.0 / 250, i / 7.0), 2, i % 2 ? 4 : -4));
    return s;
}

static void render(benchmark::State &state, Arith a)
{
    std::vector<Stage> s = mids();
    static Quantized q;
    char why[256];
    if (!quantizeCascade(s.data(), 8, a, &q, why, sizeof why)) {
        state.SkipWithError(why);
        return;
    }
    static TargetFilter f;
    targetStart(&f, &q, ROUND_FLOOR);
    const int n = 4096;
    std::vector<int32_t> ints(n);
    std::vector<float> floats(n);
    std::vector<double> doubles(n);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; i++) {
            seed = seed * 1664525u + 1013904223u;
            // Noise at -12 dBFS, which the equaliser never drives over.
            ints[i] = ((int32_t)(seed >> 16) - 32768) / 4;
            floats[i] = ints[i] / 32768.0f;
            doubles[i] = floats[i];
        }
        state.ResumeTiming();
        if (kAriths[a].fixedPoint)
            targetRunInt(&f, ints.data(), n);
        else if (a == ARITH_F64)
            targetRunDouble(&f, doubles.data(), n);
        else
            targetRunFloat(&f, floats.data(), n);
        benchmark::DoNotOptimize(ints.data());
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(doubles.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["overflows"] = (double)f.overflows;
}

BENCHMARK_CAPTURE(analysis, q15, ARITH_Q15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(analysis, q31, ARITH_Q31)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(analysis, f32, ARITH_F32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, q15, ARITH_Q15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, q31, ARITH_Q31)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, f32, ARITH_F32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, f32_df2t, ARITH_F32_DF2T)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render, f64, ARITH_F64)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
