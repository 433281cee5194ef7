// The panel on a cascade: one redraw of its plot with 16 sections (the sum
// and each section's own curve) in a real window at the panel's own size
// (widget_redraw.h); Listen's callback through 16 sections for one
// 256-frame buffer with a new target every buffer, the ramp running in each
// section; and a panel file of 64 sections read and made the panel's state.
#include "chain_edit.h"
#include "compare.h"
#include "constants.h"
#include "listen_handoff.h"
#include "panel_file.h"
#include "panel_layout.h"
#include "panel_state.h"
#include "response_plot.h"
#include "widget_redraw.h"

#include <FL/Fl_Double_Window.H>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

static Fl_Double_Window *window;
static ResponsePlot *plot;

static const int kFrames = 256;
static const double kBufferSeconds = kFrames / kSampleRate;

// n peaks and notches spread over the band, each a line of its own: a
// graphic equaliser's worth.
static PanelChain chainOf(int n, double shift)
{
    PanelChain c;
    memset(&c, 0, sizeof c);
    for (SectionTag &t : c.tags)
        t = handTag();
    c.cascade.fs = kSampleRate;
    c.cascade.gain = 1;
    for (int i = 0; i < n; i++) {
        float hz = (float)(40 * pow(400.0, (i + shift) / n));
        Section line = {hz, 0.995f, hz * (i % 2 ? 1.02f : 0.98f), 0.99f};
        c.cascade.sections[c.cascade.count++] = sectionOfLine(line, 1);
        c.tags[i].hasLine = 1;
        c.tags[i].line = line;
    }
    return c;
}

static void BM_PlotRedraw16Sections(benchmark::State &state)
{
    static PanelChain chain = chainOf(16, 0);
    static int selected = 3;
    static double gainDb = 0;
    plot->section(&chain.tags[selected].line, &gainDb);
    plot->chain(&chain, &selected);
    redrawEach(state, plot);
}
BENCHMARK(BM_PlotRedraw16Sections)->Unit(benchmark::kMicrosecond);

static void BM_Callback16SectionsMoving(benchmark::State &state)
{
    // A drag of one section: the fifth moves a little every buffer.
    static ListenSettings targets[16];
    for (int k = 0; k < 16; k++) {
        targets[k] = {};
        PanelChain c = chainOf(16, 0);
        Section moved = c.tags[5].line;
        moved.poleHz *= 1 + 0.01f * k;
        c.cascade.sections[5] = sectionOfLine(moved, 1);
        listenCascade(audibleCascade(c), {0, -12}, &targets[k]);
        targets[k].source = SOURCE_NOISE;
        targets[k].pitchHz = 110;
        targets[k].fs = kSampleRate;
    }
    ListenHandoff h;
    handoffInit(&h, targets[0]);
    static ListenPlayer p;
    playerStart(&p, targets[0]);
    float out[kFrames];
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        handoffPublish(&h, targets[k++ & 15]);
        state.ResumeTiming();
        playerRender(&p, &h, out, kFrames);
        benchmark::DoNotOptimize(out);
    }
    state.counters["core_percent"] = benchmark::Counter(state.iterations() * kBufferSeconds / 100,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Callback16SectionsMoving);

// What polezo-panel FILE does before its window: the file read and checked,
// and the panel state made of it.
static void BM_OpenPanelFile64(benchmark::State &state)
{
    static PanelDocument d;
    defaultPanelDocument(&d, kStartSection);
    d.a = chainOf(64, 0);
    d.hasB = 1;
    d.b = chainOf(64, 0.5);
    std::string text;
    formatPanelFile(d, &text);
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    static PanelDocument back;
    PanelState start = initialPanelState(kStartSection);
    for (auto _ : state) {
        rewind(f);
        int line;
        char why[256];
        if (!readPanelFile(f, &back, &line, why, sizeof why))
            state.SkipWithError(why);
        ChainPick pick = {back.a, back.selected};
        PanelState s = stateOfChain(start, pick);
        benchmark::DoNotOptimize(s);
    }
    fclose(f);
    state.counters["file_bytes"] = (double)text.size();
}
BENCHMARK(BM_OpenPanelFile64)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    window = new Fl_Double_Window(kPanelX, kPanelY, kPlotW + 20, kPlotH + 20, "cascade benchmark");
    plot = new ResponsePlot(10, 10, kPlotW, kPlotH);
    window->end();
    showForRedraws(window);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
