// What a drag, a nudge and the readout beside the pointer make of a pair,
// as plain functions of values: the magnetic snaps with their hysteresis,
// the constrained drags, the arrow keys' steps on the sliders' scales.
#ifndef POLEZO_PANEL_ZPLANE_DRAG_H
#define POLEZO_PANEL_ZPLANE_DRAG_H

#include "constants.h"
#include "section.h"
#include "zplane_view.h"

#include <cstddef>

// A snap takes the mark within kSnapTakePx of its target and lets it go
// only beyond kSnapLetGoPx, so it does not flicker on the boundary.
const double kSnapTakePx = 6;
const double kSnapLetGoPx = 12;

enum RadiusSnap {
    SNAP_RADIUS_NONE,
    SNAP_ORIGIN,          // radius 0, either pair
    SNAP_UNIT_CIRCLE,     // radius 1, the zeros only
};

enum AxisSnap {
    SNAP_AXIS_NONE,
    SNAP_AXIS_0HZ,        // the positive real axis
    SNAP_AXIS_NYQUIST,    // the negative real axis, 22050 Hz
};

struct SnapState {
    RadiusSnap radius;
    AxisSnap axis;
};

enum DragConstraint {
    DRAG_FREE,
    DRAG_RADIUS_ONLY,     // the frequency stays as it was at the press
    DRAG_FREQ_ONLY,       // the radius stays as it was at the press
};

struct DragStep {
    PairPlace place;      // hz in 0..22050, radius in 0..kRadiusMax
    int lower;            // the pointer is on the mirror mark
    SnapState snap;       // what holds it now, for the next motion
};

// The pair where the pointer puts it: pointer clamped to the view, the
// constraint against `pressed` (the pair at the press), then the snaps
// unless snapping is 0. zero says which pair moves: only zeros snap onto
// the unit circle.
DragStep dragStep(ZView v, PixelPoint pointer, int zero, PairPlace pressed, DragConstraint constraint, int snapping,
                  SnapState held);

// One arrow key on a pair: Left/Right a slider step of the frequency,
// Up/Down a slider step of the radius on the fine-near-1 scale; fine for a
// tenth of it. The result is tidied as the sliders tidy theirs, and always
// moves unless it is at an end.
enum NudgeKey {
    NUDGE_LEFT,
    NUDGE_RIGHT,
    NUDGE_UP,
    NUDGE_DOWN,
};
PairPlace nudgePlace(PairPlace p, NudgeKey key, int fine);

// The pole pair's own resonance: its -3 dB bandwidth and its Q, the
// frequency of its peak over that bandwidth; NaN for both when the pair
// does not resonate.
struct PoleResonance {
    double bandwidthHz;
    double q;
};
PoleResonance poleResonance(Section s);

// The words beside the pointer while a pair is dragged:
// "1000 Hz  r 0.98  Q 7.96  BW 140.7 Hz" for the poles, without Q and BW
// for the zeros.
// Its frequencies in Hz at rate fs.
void dragReadout(Section s, int pole, char *buf, size_t size, double fs = kSampleRate);

#endif
