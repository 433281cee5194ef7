#include "zplane_view.h"

#include "constants.h"
#include "scales.h"

#include <cmath>


static double shorterSide(const ZView &v)
{
    return v.w < v.h ? v.w : v.h;
}

static double wholeScale(const ZView &v)
{
    return shorterSide(v) / 2 / kViewReach;
}

ZView wholeView(int x, int y, int w, int h)
{
    ZView v = {x, y, w, h, 0, 0, 0};
    v.pxPerUnit = wholeScale(v);
    return v;
}

double viewZoom(ZView v)
{
    return v.pxPerUnit / wholeScale(v);
}

// Keeps the shown area inside the whole view's, centring where the view is
// larger than it along an axis.
static void clampCentre(ZView *v)
{
    double whole = wholeScale(*v);
    double limits[2] = {v->w / 2.0 / whole, v->h / 2.0 / whole};
    double halves[2] = {v->w / 2.0 / v->pxPerUnit, v->h / 2.0 / v->pxPerUnit};
    double *centre[2] = {&v->centreRe, &v->centreIm};
    for (int i = 0; i < 2; i++) {
        double room = limits[i] - halves[i];
        if (room <= 0)
            *centre[i] = 0;
        else if (*centre[i] > room)
            *centre[i] = room;
        else if (*centre[i] < -room)
            *centre[i] = -room;
    }
}

ZView zoomAbout(ZView v, PixelPoint p, double factor)
{
    ZPoint held = planeOf(v, p);
    double scale = v.pxPerUnit * factor;
    double lo = wholeScale(v);
    scale = scale < lo ? lo : scale > kMaxPxPerUnit ? kMaxPxPerUnit : scale;
    ZView z = v;
    z.pxPerUnit = scale;
    // held stays under p: centre + (p - middle) / scale = held.
    z.centreRe = held.re - (p.x - (v.x + v.w / 2.0)) / scale;
    z.centreIm = held.im + (p.y - (v.y + v.h / 2.0)) / scale;
    clampCentre(&z);
    return z;
}

PixelPoint pixelOf(ZView v, ZPoint z)
{
    PixelPoint p = {v.x + v.w / 2.0 + (z.re - v.centreRe) * v.pxPerUnit,
                    v.y + v.h / 2.0 - (z.im - v.centreIm) * v.pxPerUnit};
    return p;
}

ZPoint planeOf(ZView v, PixelPoint p)
{
    ZPoint z = {v.centreRe + (p.x - (v.x + v.w / 2.0)) / v.pxPerUnit,
                v.centreIm - (p.y - (v.y + v.h / 2.0)) / v.pxPerUnit};
    return z;
}

PixelPoint clampToView(ZView v, PixelPoint p)
{
    double right = v.x + v.w - 1, bottom = v.y + v.h - 1;
    PixelPoint c = {p.x < v.x ? v.x : p.x > right ? right : p.x, p.y < v.y ? v.y : p.y > bottom ? bottom : p.y};
    return c;
}

ZPoint markPoint(PairPlace place, int lower)
{
    double theta = kPi * place.hz / kNyquistHz;
    ZPoint z = {place.radius * cos(theta), place.radius * sin(theta) * (lower ? -1 : 1)};
    return z;
}

PairPlace placeOf(ZPoint z)
{
    // atan2 of -0 would give -pi on the negative real axis; fabs folds both.
    PairPlace p = {kNyquistHz * atan2(fabs(z.im), z.re) / kPi, hypot(z.re, z.im)};
    return p;
}

PairPlace polePlace(Section s)
{
    PairPlace p = {s.poleHz, s.poleRadius};
    return p;
}

PairPlace zeroPlace(Section s)
{
    PairPlace p = {s.zeroHz, s.zeroRadius};
    return p;
}

ZPoint markOf(Section s, Mark m)
{
    if (m.kind == MARK_FIXED_ZERO) {
        ZPoint z = {m.lower ? -1.0 : 1.0, 0};
        return z;
    }
    return markPoint(m.kind == MARK_POLE ? polePlace(s) : zeroPlace(s), m.lower);
}

Mark hitMark(ZView v, Section s, PixelPoint p, int preferZero)
{
    MarkKind zeroKind = sectionHasFixedZeros(s) ? MARK_FIXED_ZERO : MARK_ZERO;
    // The preferred kind first: a tie keeps the first found.
    MarkKind order[2] = {MARK_POLE, zeroKind};
    if (preferZero) {
        order[0] = zeroKind;
        order[1] = MARK_POLE;
    }
    Mark best = {MARK_NONE, 0};
    double bestDistance = kGrabPx;
    for (MarkKind kind : order)
        for (int lower = 0; lower < 2; lower++) {
            Mark m = {kind, lower};
            PixelPoint at = pixelOf(v, markOf(s, m));
            double d = hypot(at.x - p.x, at.y - p.y);
            if (d < bestDistance || (d == bestDistance && best.kind == MARK_NONE)) {
                best = m;
                bestDistance = d;
            }
        }
    return best;
}

int clipSegment(ZView v, PixelPoint *a, PixelPoint *b)
{
    // Liang-Barsky against the four edges.
    double t0 = 0, t1 = 1, dx = b->x - a->x, dy = b->y - a->y;
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {a->x - v.x, v.x + v.w - a->x, a->y - v.y, v.y + v.h - a->y};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return 0;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0 && t > t0)
            t0 = t;
        if (p[i] > 0 && t < t1)
            t1 = t;
    }
    if (t0 > t1)
        return 0;
    PixelPoint from = {a->x + t0 * dx, a->y + t0 * dy};
    *b = {a->x + t1 * dx, a->y + t1 * dy};
    *a = from;
    return 1;
}

static void viewCorners(ZView v, ZPoint corners[4])
{
    for (int i = 0; i < 4; i++) {
        PixelPoint p = {v.x + (i & 1) * (double)v.w, v.y + (i >> 1) * (double)v.h};
        corners[i] = planeOf(v, p);
    }
}

int viewRadii(ZView v, double *nearest, double *farthest)
{
    ZPoint corners[4];
    viewCorners(v, corners);
    *farthest = 0;
    for (ZPoint c : corners)
        *farthest = fmax(*farthest, hypot(c.re, c.im));
    ZPoint lo = corners[2], hi = corners[1];  // bottom left, top right
    *nearest = hypot(fmax(fmax(lo.re, -hi.re), 0), fmax(fmax(lo.im, -hi.im), 0));
    return lo.re <= 0 && hi.re >= 0 && lo.im <= 0 && hi.im >= 0;
}

int circleArc(ZView v, double r, double *from, double *to)
{
    double nearest, farthest;
    int originInside = viewRadii(v, &nearest, &farthest);
    if (r < nearest || r > farthest)
        return 0;
    *from = -kPi;
    *to = kPi;
    if (originInside)
        return 1;
    // The view is convex and misses the origin: its corners span its angles,
    // less than half a turn about the direction of its centre.
    ZPoint corners[4];
    viewCorners(v, corners);
    double middle = atan2(v.centreIm, v.centreRe);
    *from = HUGE_VAL;
    *to = -HUGE_VAL;
    for (ZPoint c : corners) {
        double d = remainder(atan2(c.im, c.re) - middle, 2 * kPi);
        *from = fmin(*from, middle + d);
        *to = fmax(*to, middle + d);
    }
    return 1;
}

PixelPoint readoutCorner(ZView v, PixelPoint pointer, int w, int h)
{
    const double gap = 14;
    PixelPoint c = {pointer.x + gap, pointer.y + gap};
    if (c.x + w > v.x + v.w)
        c.x = pointer.x - gap - w;
    if (c.y + h > v.y + v.h)
        c.y = pointer.y - gap - h;
    if (c.x < v.x + 2)
        c.x = v.x + 2;
    return c;
}

static double roundStepAtMost(double length)
{
    double decade = pow(10, floor(log10(length)));
    const double steps[] = {5, 2, 1};
    for (double s : steps)
        if (s * decade <= length)
            return s * decade;
    return decade;
}

double scaleBarLength(double pxPerUnit, double maxPx)
{
    return roundStepAtMost(maxPx / pxPerUnit);
}

double guideStep(double pxPerUnit, double minPx)
{
    double least = minPx / pxPerUnit;
    double decade = pow(10, floor(log10(least)));
    const double steps[] = {1, 2, 5, 10};
    for (double s : steps)
        if (s * decade >= least)
            return s * decade;
    return 10 * decade;
}

int sameMark(Mark a, Mark b)
{
    return a.kind == b.kind && a.kind != MARK_NONE && a.lower == b.lower;
}
