// The magnitude response in dB against frequency, with markers at the pole
// and zero frequencies and, as an option, the phase or the group delay. The
// panel's one widget subclass: FLTK has no plot. Each plot keeps what it shows in its own members,
// set through the functions below, and draws the section its owner holds from response_curve.h's
// numbers.
//
// The dB range follows the curve unless the person sets it: the wheel over
// the plot zooms it about the pointer, a drag pans it, a double-click gives
// it back to the curve. Where the curve leaves the range a red bar and an
// arrow on the edge say so. The pointer over the plot reads out the
// frequency under it and the response there.
#ifndef POLEZO_PANEL_RESPONSE_PLOT_H
#define POLEZO_PANEL_RESPONSE_PLOT_H

#include "analysis.h"
#include "design.h"
#include "panel_file.h"
#include "panel_layout.h"
#include "response_curve.h"
#include "scales.h"
#include "section.h"
#include "target_view.h"

#include <FL/Fl_Widget.H>

class ResponsePlot : public Fl_Widget {
public:
    ResponsePlot(int x, int y, int w, int h);

    int handle(int event) override;

    // The section and the gain the curve adds to it, both kept by the owner
    // for as long as the plot lives, read afresh at every draw; gainDb null
    // for the section alone.
    void section(const Section *s, const double *gainDb);
    // The chain the section is one of, kept by the owner as the section is:
    // with more than one section and the gain shown, the curve is the whole
    // chain's (bypassed sections left out), each section's own drawn faint
    // under it, the selected one's in a lighter blue.
    // B, drawn dashed while *shown and the gain is.
    void comparedWith(const PanelChain *b, const int *shown)
    {
        compared = b;
        comparedShown = shown;
    }
    // The frequency range zoomed by hand, for the panel's file: 1 and *axis
    // while it is; and set (byHand 1) or given back to the whole (0).
    int freqRangeByHand(FreqAxis *axis) const
    {
        *axis = handFreq;
        return freqByHand;
    }
    void setFreqRange(int byHand, FreqAxis axis)
    {
        freqByHand = byHand;
        handFreq = axis;
    }
    void chain(const PanelChain *c, const int *selected)
    {
        sections = c;
        selectedSection = selected;
    }
    // The target's curve beside it, kept by the owner likewise; null or
    // .on 0: none.
    void target(const TargetShown *t) { targetOf = t; }
    // The analog prototype of the design in force, faint behind the
    // section's curve while on and *designed: the request made it, its gain
    // designGainDb, all kept by the owner likewise.
    void analog(const int *designed, const DesignRequest *request, const double *designGainDb)
    {
        analogDesigned = designed;
        analogRequest = request;
        analogGainDb = designGainDb;
    }
    void showAnalog(int on) { analogShown = on; }
    void axis(FreqAxisKind kind) { axisKind = kind; }
    // The rate its frequencies are in Hz at.
    void rate(double fs) { rateHz = fs; }
    void showPhase(int on) { phaseShown = on; }
    // In ms, its axis outside on the right; the phase is drawn instead when both are on.
    void showGroupDelay(int on) { delayShown = on; }
    // The dB range set by hand, for the panel's file: 1 and *range while it
    // is; and set (byHand 1) or given back to the curve (0).
    int dbRangeByHand(DbAxis *range) const
    {
        *range = handRange;
        return rangeByHand;
    }
    void setDbRange(int byHand, DbAxis range)
    {
        rangeByHand = byHand;
        handRange = range;
    }

protected:
    void draw() override;

private:
    double gainDb(void) const { return gain ? *gain : 0; }
    FreqAxis axisFor(Section s, SectionCoefficients c);
    // The dB axis's ticks only when there is one (a response to show).
    void drawGrid(const PlotArea &a, FreqAxis fa, const DbAxis *dbAxisShown);
    void drawNoResponse(const PlotArea &a, FreqAxis fa, Stability stability);
    void drawPhase(const PlotArea &a, SectionCoefficients c, FreqAxis fa);
    void drawGroupDelay(const PlotArea &a, SectionCoefficients c, FreqAxis fa);
    void drawMarks(const PlotArea &a, FreqAxis fa, int n);
    void drawTarget(const PlotArea &a, FreqAxis fa, DbAxis da);
    void drawAnalog(const PlotArea &a, FreqAxis fa, DbAxis da);
    void drawOffAxis(const PlotArea &a, int n, DbAxis da);
    void drawCursor(const PlotArea &a, SectionCoefficients c, DbAxis da);
    double dbAtY(const PlotArea &a, int y);

    const Section *line;                  // the filter plotted
    const double *gain = nullptr;         // the gain the curve adds to it; null: none
    const PanelChain *sections = nullptr; // the chain, when the plot shows all of it
    const int *selectedSection = nullptr; // which of them the section is
    const PanelChain *compared = nullptr; // B
    const int *comparedShown = nullptr;   // whether there is a B
    int freqByHand = 0;                   // the frequency axis zoomed or panned by hand
    FreqAxis handFreq = {};               // that range
    FreqAxis wholeAxis = {};              // the whole range last drawn, which a zoom stays within
    int dragOnAxis = 0;                   // the press was on the frequency axis: a drag pans it
    int dragFromX = 0;
    FreqAxis dragFromAxis = {};
    int wholeChain(void) const { return sections && gain && sections->cascade.count > 1; }
    void drawSectionCurves(const PlotArea &a, FreqAxis fa, DbAxis da);
    const TargetShown *targetOf = nullptr; // the target's curve to draw too
    const int *analogDesigned = nullptr;  // the analog prototype's, of this design
    const DesignRequest *analogRequest = nullptr;
    const double *analogGainDb = nullptr;
    int analogShown = 0;
    FreqAxisKind axisKind = AXIS_LOG;     // log or linear frequency axis
    double rateHz = 44100;                // the panel's rate
    int phaseShown = 0;                   // draw the phase curve too
    int delayShown = 0;                   // or the group delay's
    int rangeByHand = 0;                  // the dB range set by the wheel or a drag
    DbAxis handRange = {};                // that range
    DbAxis drawnRange = {};               // the range last drawn, for the wheel and the drag
    FreqAxis drawnAxis = {};              // the frequency axis last drawn, for the cursor
    int dragFromY = 0;                    // where a pan began, and its range then
    DbAxis dragFromRange = {};
    int cursorX = -1;                     // the pointer's column over the plot, -1 when away
    CurvePoint dbPoints[kMaxCurvePoints]; // the curve in dB
    CurvePoint points[kMaxCurvePoints];   // scratch: a curve as fractions
};

#endif
