// One redraw of the panel's response plot with an inner area 640 pixels
// wide, in a real window (widget_redraw.h). Beside it, the numbers alone
// (response_curve.h).
#include "response_curve.h"
#include "response_plot.h"
#include "widget_redraw.h"

#include <FL/Fl_Double_Window.H>

#include <cstdio>

static Fl_Double_Window *window;
static ResponsePlot *plot;

static const Section kSections[] = {
    {1000, 0.98f, 6000, 1},        // the panel's start
    {700, 0.9999f, 4500, 0.9f},    // a peak narrower than a column
    {5000, 0.9f, -1, -1},          // the fixed zeros
};

static void redraw(benchmark::State &state, FreqAxisKind axis, int phase, double fs = 44100)
{
    plot->axis(axis);
    plot->showPhase(phase);
    plot->rate(fs);
    plot->section(&kSections[state.range(0)], nullptr);
    redrawEach(state, plot);
}

// The second argument is the panel's rate in Hz.
static void BM_PlotRedrawLog(benchmark::State &state)
{
    redraw(state, AXIS_LOG, 0, (double)state.range(1));
}
BENCHMARK(BM_PlotRedrawLog)->ArgsProduct({{0, 1, 2}, {44100, 48000, 96000}})->Unit(benchmark::kMicrosecond);

static void BM_PlotRedrawLinear(benchmark::State &state)
{
    redraw(state, AXIS_LINEAR, 0);
}
BENCHMARK(BM_PlotRedrawLinear)->Arg(0)->Unit(benchmark::kMicrosecond);

static void BM_PlotRedrawWithPhase(benchmark::State &state)
{
    redraw(state, AXIS_LOG, 1);
}
BENCHMARK(BM_PlotRedrawWithPhase)->Arg(0)->Unit(benchmark::kMicrosecond);

static void BM_MagnitudeCurve640(benchmark::State &state)
{
    SectionCoefficients c = sectionCoefficients(kSections[state.range(0)]);
    FreqAxis axis = freqAxis(AXIS_LOG);
    static CurvePoint points[kMaxCurvePoints];
    for (auto _ : state) {
        Peak peak = sectionPeak(c);
        benchmark::DoNotOptimize(magnitudeCurve(c, peak, axis, dbAxis(peak.db), 640, points));
    }
}
BENCHMARK(BM_MagnitudeCurve640)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The plot's inner area is its width less 90 pixels of labels.
    PlotArea inner = plotArea(0, 0, 730, 268);
    window = new Fl_Double_Window(20, 70, 750, 288, "response plot benchmark");
    plot = new ResponsePlot(10, 10, 730, 268);
    window->end();
    showForRedraws(window);
    fprintf(stderr, "inner plot width %d pixels\n", inner.w);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
