// The z-plane view as plain geometry: where a point of the plane falls in
// the widget and back, zooming about the pointer, where the marks of a line
// sit and which one a press takes. No toolkit: pixels are doubles in the
// window's coordinates, y growing downwards.
#ifndef POLEZO_PANEL_ZPLANE_VIEW_H
#define POLEZO_PANEL_ZPLANE_VIEW_H

#include "section.h"

// The whole view shows this far from the origin along its shorter side: the
// radius controls reach 1.1, and the marks there need room.
const double kViewReach = 1.18;
// Enough to place a radius of 0.9995 by hand: 0.0001 is 5 pixels.
const double kMaxPxPerUnit = 50000;
// A press takes the nearest mark within this many pixels.
const double kGrabPx = 8;

struct ZPoint {
    double re, im;
};

struct PixelPoint {
    double x, y;
};

// A pair as the panel holds it: the upper mark at radius * e^(i theta) with
// theta = 2 pi hz / 44100, its mirror below. hz stays in 0..22050.
struct PairPlace {
    double hz;
    double radius;
};

struct ZView {
    int x, y, w, h;           // the widget's area
    double centreRe, centreIm; // the plane's point at the area's centre
    double pxPerUnit;         // the same on both axes
};

// The origin in the middle, the reach along the shorter side.
ZView wholeView(int x, int y, int w, int h);
// The zoom as a factor of the whole view's scale: 1 for the whole circle.
double viewZoom(ZView v);
// Scales by factor keeping the plane's point under p where it is, between
// the whole view's scale and kMaxPxPerUnit; the view never leaves the whole
// view's area, so it shows the whole circle again once zoomed out.
ZView zoomAbout(ZView v, PixelPoint p, double factor);

PixelPoint pixelOf(ZView v, ZPoint z);
ZPoint planeOf(ZView v, PixelPoint p);
// The nearest point of the widget's area: a drag that leaves it stays on
// its edge.
PixelPoint clampToView(ZView v, PixelPoint p);

ZPoint markPoint(PairPlace place, int lower);
// The pair through z: |z| and the angle folded into 0..22050 Hz, so a point
// below the real axis gives the same pair as its mirror.
PairPlace placeOf(ZPoint z);

enum MarkKind {
    MARK_NONE,
    MARK_POLE,
    MARK_ZERO,
    MARK_FIXED_ZERO,  // z = 1 or z = -1 with the fixed zeros on: not to be moved
};

struct Mark {
    MarkKind kind;
    int lower;        // the mirror mark, below the real axis
};
// The same mark of a pair, and a mark at all.
int sameMark(Mark a, Mark b);

// The line's pairs: the poles, and the zeros (at 1 and -1 when fixed).
PairPlace polePlace(Section s);
PairPlace zeroPlace(Section s);
// Where a mark of s is drawn.
ZPoint markOf(Section s, Mark m);

// The mark nearest to p within kGrabPx, MARK_NONE if none. Where a pole and
// a zero are equally near (one sits on the other) the zero wins if
// preferZero, else the pole.
Mark hitMark(ZView v, Section s, PixelPoint p, int preferZero);

// The part of the segment a-b inside the view's area; 0 if none of it is.
int clipSegment(ZView v, PixelPoint *a, PixelPoint *b);
// How near to and how far from the origin the view's area reaches; 1 if
// it holds the origin.
int viewRadii(ZView v, double *nearest, double *farthest);
// The angles (radians, from < to) over which the circle of radius r about
// the origin crosses the view: all of it, -pi..pi, when the view holds the
// origin. 0 if the circle misses the view.
int circleArc(ZView v, double r, double *from, double *to);

// Where a w by h readout beside the pointer goes: below and to the right,
// or on the side that has room, and never past the view's left edge.
PixelPoint readoutCorner(ZView v, PixelPoint pointer, int w, int h);

// A round length of the plane (1, 2 or 5 times a power of ten) that spans
// at most maxPx on the screen, for the scale bar.
double scaleBarLength(double pxPerUnit, double maxPx);
// The guides' spacing in radius: a round step at least minPx apart.
double guideStep(double pxPerUnit, double minPx);

#endif
