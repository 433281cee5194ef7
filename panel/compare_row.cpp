// The whole cascade's readout, A against B, and the buttons that keep A as
// B and swap them: under the selected section's readouts, and beside the
// plot's switches. Each press is one change of the panel state.
#include "cascade_response.h"
#include "compare.h"
#include "panel_colors.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "compare_row.h"
#include "panel_state.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <cmath>
#include <cstdio>

// ---- state ------------------------------------------------------------------

static Fl_Box *wholeBox, *compareBox;
static Fl_Button *swapButton;

// ---- showing ----------------------------------------------------------------

static void formatHzText(double hz, char *buf, int size)
{
    snprintf(buf, size, "%.5g Hz", fabs(hz) < 5e-5 ? 0.0 : hz);
}

void showCompare(void)
{
    const PanelState &s = panelState();
    Cascade a = audibleCascade(s.a);
    char text[256], peakDb[32], peakHz[32], low[32], high[32], nyquist[32];
    CascadePeak peak = cascadePartPeak(a, 0, a.count, 1);
    formatDb(peak.db, peakDb, sizeof peakDb);
    formatHzText(peak.hz, peakHz, sizeof peakHz);
    formatDb(cascadeResponse(a, 0).db, low, sizeof low);
    formatDb(cascadeResponse(a, a.fs / 2).db, high, sizeof high);
    formatHzText(a.fs / 2, nyquist, sizeof nyquist);
    int stable = cascadeStable(a);
    snprintf(text, sizeof text, "All %d: peak %s at %s   gain at 0 Hz %s, at %s %s   %s", s.a.cascade.count, peakDb,
             peakHz, low, nyquist, high, stable ? "stable" : "unstable");
    wholeBox->copy_label(text);
    wholeBox->labelcolor(stable ? FL_FOREGROUND_COLOR : kAlarmColor);
    if (!s.hasB) {
        compareBox->copy_label("B: none kept; Keep as B keeps this cascade to compare with");
        swapButton->deactivate();
    } else {
        Difference d = largestDifference(a, audibleCascade(s.b));
        char db[32], hz[32];
        formatDb(d.db, db, sizeof db);
        formatHzText(d.hz, hz, sizeof hz);
        if (d.db == 0)
            snprintf(text, sizeof text, "A and B (dashed) are the same");
        else
            snprintf(text, sizeof text, "A \xe2\x88\x92 B (dashed): the largest difference %s, at %s", db, hz);
        compareBox->copy_label(text);
        swapButton->activate();
    }
    wholeBox->redraw();
    compareBox->redraw();
}

void showCompareOf(const StateNews &news)
{
    if (news.changed & (CHANGED_SECTION | CHANGED_GAIN | CHANGED_CHAIN | CHANGED_B))
        showCompare();
}

// ---- callbacks --------------------------------------------------------------

static void keepCb(Fl_Widget *, void *)
{
    panelChange(keepBChange());
}

static void swapCb(Fl_Widget *, void *)
{
    panelChange(swapChange());
}

// ---- the row ----------------------------------------------------------------

static Fl_Box *readoutBox(int line)
{
    Fl_Box *b = new Fl_Box(FL_FLAT_BOX, 10, kReadoutY + line * kReadoutLineH, 682, kReadoutLineH, nullptr);
    b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    return b;
}

void buildCompareRow(void)
{
    wholeBox = readoutBox(4);
    compareBox = readoutBox(5);
    Fl_Button *keep = new Fl_Button(kKeepBX, kSecondRowY, kKeepBW, kRowH, "Keep as B");
    keep->tooltip("Keeps the cascade as it is now as B, drawn dashed and compared in the readout");
    keep->callback(keepCb);
    swapButton = new Fl_Button(kSwapX, kSecondRowY, kSwapW, kRowH, "Swap A/B");
    swapButton->tooltip("A and B change places: B is tuned, A kept (one step of the undo history)");
    swapButton->callback(swapCb);
    showCompare();
}
