/*
 * Turns a parameter set into white line segments in window coordinates and holds a grabbed image
 * against them. expectedScene builds the unit circle, the marks and the impulse-response trace.
 * pictureMismatches maps those lines to pixels through a Viewport and checks both ways: pixels
 * must be explained by the scene, and lines must have left white pixels. awaitPicture repeats grab
 * and comparison until they agree or time runs out, and startShowingTheStartPicture does so for
 * the all-zero set. Nothing is shared between calls; the Scene carries the result from one stage
 * to the next.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The literal the program forms every angle with, a hair above 2 pi.
static const double kTwoPi = 6.283185309564;
// Frequencies are turned into angles as a fraction of this rate: 11025 is a quarter turn.
static const double kSampleRate = 44100;

// How far from a line, in pixels, a lit pixel's centre may be. A one-pixel
// line lights, in each column (or row), the pixel whose centre is within
// half a pixel of it, and up to about 0.7 px at its ends. A line one pixel
// away from where it belongs lights centres a pixel or more off, except
// where it lies near a pixel boundary, and there either side is right.
static const double kNearPx = 0.9;

// ---- the scene --------------------------------------------------------------

static void addLine(Scene *s, double x1, double y1, double x2, double y2)
{
    s->lines.push_back({{x1, y1}, {x2, y2}});
}

// The outline of 33 segments from angle 0, on tables of 34 float entries.
static void addEllipse(Scene *s, float cx, float cy, float size)
{
    // For size 0.8 this gives 0.8 * 0.28125 * 0.9 = 0.2025 across, against 0.8 * 0.9 = 0.72 up.
    float rx = (float)(size * 180.0 / 640.0 * 0.9);
    float prevX = (float)(cx + (double)rx), prevY = cy;
    // A turn is 32 steps, so segment 33 runs on past the start and covers the first one again.
    for (int i = 1; i <= 33; i++) {
        double angle = i * kTwoPi / 32;
        float x = (float)(cx + (double)rx * (float)cos(angle));
        float y = (float)(cy + (double)size * (float)sin(angle) * 0.9);
        addLine(s, prevX, prevY, x, y);
        prevX = x;
        prevY = y;
    }
}

static void addCross(Scene *s, float cx, float cy)
{
    addLine(s, cx - kPoleMarkHalfWidth, cy - kPoleMarkHalfHeight, cx + kPoleMarkHalfWidth, cy + kPoleMarkHalfHeight);
    addLine(s, cx - kPoleMarkHalfWidth, cy + kPoleMarkHalfHeight, cx + kPoleMarkHalfWidth, cy - kPoleMarkHalfHeight);
}

// Upper mark of a conjugate pair at freq and radius, and whether it is drawn.
static bool pairMark(float freq, float radius, Point *mark, double *cosTheta)
{
    // The angle and cosine are worked out even for a pair that is not drawn, because the caller
    // needs the cosine for its filter coefficients.
    double theta = freq / kSampleRate * kTwoPi;
    // Radius 1 gives 0.8, the size of the unit circle, so a mark at radius 1 and a quarter turn
    // sits at the circle's top, y = 0.72.
    float g = (float)(radius * (double)0.8f);
    float px = (float)(g * cos(theta));
    float py = (float)(g * 0.9 * sin(theta));
    *mark = {(float)(0.75 + 0.25 * px), py};
    *cosTheta = cos(theta);
    // The radius must exceed about 0.0125 for a mark; zero and negative radii get none.
    return g > 0.01;
}

Scene expectedScene(const Params &p)
{
    Scene s;
    addEllipse(&s, 0.75f, 0, 0.8f);

    Point mark;
    double c;
    if (pairMark(p.poleFreq, p.poleRadius, &mark, &c)) {
        s.poleMarks = {mark, {mark.x, -mark.y}};
        addCross(&s, (float)mark.x, (float)mark.y);
        addCross(&s, (float)mark.x, (float)-mark.y);
    }
    // The feedback terms must be taken here, before the call for the zeros overwrites c. Radius
    // 0.5 at 0 Hz gives a1 = 1 and a2 = -0.25.
    float a1 = (float)(2 * p.poleRadius * c);
    float a2 = (float)(-p.poleRadius * (double)p.poleRadius);

    if (pairMark(p.zeroFreq, p.zeroRadius, &mark, &c))
        s.zeroMarks = {mark, {mark.x, -mark.y}};
    float b1 = (float)(-2 * p.zeroRadius * c);
    float b2 = (float)(p.zeroRadius * (double)p.zeroRadius);
    // The pair -1 -1 stands for two real zeros at +1 and -1, drawn at 0.75 + 0.2 and 0.75 - 0.2.
    // The negative radius made pairMark refuse, so the list is still empty here, and the
    // coefficients it led to are replaced by those of 1 - z^-2.
    if (p.zeroFreq == -1 && p.zeroRadius == -1) {
        s.zeroMarks.push_back({0.95f, 0});
        s.zeroMarks.push_back({0.55f, 0});
        b1 = 0;
        b2 = -1;
    }
    // Circles are added after the special case so that both kinds of zeros get them.
    for (const Point &z : s.zeroMarks)
        addEllipse(&s, (float)z.x, (float)z.y, 0.03f);

    // The impulse response, 0.1 unit up per unit of output above a
    // baseline at 0.5, from x = -0.99 in steps of 3/2048.
    float in0 = 1, in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    // Exactly representable in a float. The 1024 steps span 1.5 units, so the trace ends near x =
    // 0.51.
    const float step = 0.00146484375f;
    // The trace starts on the baseline, so the first segment climbs from 0.5 to the first output:
    // 1 gives 0.6.
    float xa = -0.99f, xb = xa + step, ya = 0.5f;
    for (int n = 0; n < 1024; n++) {
        // With a1 = 1, a2 = -0.25 and no zeros the outputs run 1, 1, 0.75, drawn at 0.6, 0.6,
        // 0.575.
        float v = (float)((double)b1 * in1 + in0 + (double)b2 * in2);
        float y = (float)((double)a1 * out1 + (double)a2 * out2 + v);
        // The older value moves first, or it would be lost. Clearing in0 leaves a single 1 at the
        // input, which is the impulse.
        in2 = in1;
        in1 = in0;
        in0 = 0;
        out2 = out1;
        out1 = y;
        float yb = (float)(y * 0.1 + 0.5);
        addLine(&s, xa, ya, xb, yb);
        ya = yb;
        // Both ends take the same float step, so xa lands on the old xb and the segments join.
        xb = xb + step;
        xa = xa + step;
    }
    return s;
}

// ---- pixels -----------------------------------------------------------------

bool isShade(const Rgb &c, Shade s)
{
    // Black and white must match exactly, so a blended pixel counts as neither; grey takes 169 to
    // 171 in each channel.
    switch (s) {
    case BLACK:
        return c.r == 0 && c.g == 0 && c.b == 0;
    case WHITE:
        return c.r == 255 && c.g == 255 && c.b == 255;
    case GREY:  // 0.666 of full scale is 169.8
        return std::abs(c.r - 170) <= 1 && std::abs(c.g - 170) <= 1 && std::abs(c.b - 170) <= 1;
    }
    return false;
}

static const char *shadeName(Shade s)
{
    return s == BLACK ? "black" : s == WHITE ? "white" : "grey";
}

std::string describe(const Rgb &c)
{
    char text[32];
    snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

static std::vector<int> pixelsAlong(double w, int count)
{
    std::vector<int> out;
    double nearest = std::round(w);
    // 240.3 lies in pixel 240, while 240.004 counts as the boundary and gives both 239 and 240.
    if (std::fabs(w - nearest) < 0.01) {
        out.push_back((int)nearest - 1);
        out.push_back((int)nearest);
    } else {
        out.push_back((int)std::floor(w));
    }
    // On the window's edge one neighbour does not exist: 0 gives -1 and 0, and 0 is kept. A
    // position well outside gives an empty list.
    std::vector<int> inside;
    for (int i : out)
        if (i >= 0 && i < count)
            inside.push_back(i);
    return inside;
}

std::vector<std::pair<int, int>> pixelsAt(const Viewport &v, Point p)
{
    std::vector<std::pair<int, int>> out;
    for (int col : pixelsAlong(v.px(p.x), v.width))
        for (int glRow : pixelsAlong(v.py(p.y), v.height))
            out.push_back({col, v.row(glRow)});
    return out;
}

Shade background(const Viewport &v, int col, int row, bool *either)
{
    // Image rows count down, so the row is flipped before adding the half: in a height of 480, row
    // 0 has its centre at 479.5.
    double cx = col + 0.5, cy = (v.height - 1 - row) + 0.5;
    double left = v.px(-kFieldEdge), right = v.px(kFieldEdge);
    double bottom = v.py(-kFieldEdge), top = v.py(kFieldEdge);
    // At width 300 the left edge falls on 1.5, the very centre of column 1, where rounding may
    // decide for frame or field. At width 640 it is 3.2, so column 2 is grey and column 3 black.
    const double eps = 0.01;
    *either = std::fabs(cx - left) < eps || std::fabs(cx - right) < eps || std::fabs(cy - bottom) < eps ||
              std::fabs(cy - top) < eps;
    return cx > left && cx < right && cy > bottom && cy < top ? BLACK : GREY;
}

static double distanceToSegment(double x, double y, double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular along the segment; a segment of no length is treated as
    // its first point.
    double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
    // Past an end the distance is to that end: from (3,1) to the segment (0,0)-(2,0), t = 1.5
    // becomes 1 and the distance is the root of 2.
    t = std::max(0.0, std::min(1.0, t));
    double ex = x1 + t * dx - x, ey = y1 + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// Liang-Barsky: the part of the segment inside [0,w] x [0,h], if any.
static bool clip(double *x1, double *y1, double *x2, double *y2, double w, double h)
{
    double t0 = 0, t1 = 1, dx = *x2 - *x1, dy = *y2 - *y1;
    // Each window edge is a condition t * p <= q, in the order left, right, bottom, top.
    double p[4] = {-dx, dx, -dy, dy}, q[4] = {*x1, w - *x1, *y1, h - *y1};
    for (int i = 0; i < 4; i++) {
        // Parallel to this edge: wholly outside when q is negative, otherwise the edge sets no
        // limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // A negative p means the segment is entering, a positive one that it is leaving. From x =
        // -10 to 30 in a width of 20, t runs from 0.25 to 0.75, which is x = 0 to 20.
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    // The start is kept because *x1 and *y1 are overwritten before the far end is worked out from
    // them.
    double ox = *x1, oy = *y1;
    *x1 = ox + t0 * dx;
    *y1 = oy + t0 * dy;
    *x2 = ox + t1 * dx;
    *y2 = oy + t1 * dy;
    return true;
}

// One byte a pixel, in image row order, set where the centre lies within reach of some line.
static std::vector<char> nearMask(const Viewport &v, const Scene &scene, double reach)
{
    std::vector<char> near((size_t)v.width * v.height, 0);
    for (const Segment &s : scene.lines) {
        double x1 = v.px(s.a.x), y1 = v.py(s.a.y), x2 = v.px(s.b.x), y2 = v.py(s.b.y);
        // A pole radius above 1 can make the trace grow until it overflows; such a segment has no
        // place in the window.
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
            continue;
        // Testing just the segment's own box, cut to the window, keeps a thousand short segments
        // cheap. A box wholly outside leaves the loops empty.
        int c0 = std::max(0, (int)std::floor(std::min(x1, x2) - reach));
        int c1 = std::min(v.width - 1, (int)std::ceil(std::max(x1, x2) + reach));
        int r0 = std::max(0, (int)std::floor(std::min(y1, y2) - reach));
        int r1 = std::min(v.height - 1, (int)std::ceil(std::max(y1, y2) + reach));
        for (int c = c0; c <= c1; c++)
            for (int r = r0; r <= r1; r++)
                if (distanceToSegment(c + 0.5, r + 0.5, x1, y1, x2, y2) <= reach)
                    near[(size_t)v.row(r) * v.width + c] = 1;
    }
    return near;
}

static bool whiteAround(const Image &image, int col, int row)
{
    for (int c = col - 1; c <= col + 1; c++)
        for (int r = row - 1; r <= row + 1; r++)
            if (c >= 0 && r >= 0 && c < image.width && r < image.height && isShade(image.at(c, r), WHITE))
                return true;
    return false;
}

std::vector<std::string> pictureMismatches(const Image &image, const Scene &scene, size_t max)
{
    std::vector<std::string> out;
    Viewport v = {image.width, image.height};
    std::vector<char> near = nearMask(v, scene, kNearPx);
    char text[160];

    for (int row = 0; row < image.height && out.size() < max; row++)
        for (int col = 0; col < image.width && out.size() < max; col++) {
            bool either;
            Shade bg = background(v, col, row, &either);
            const Rgb &c = image.at(col, row);
            // A pixel near a line may still be background, as kNearPx reaches wider than the line
            // itself. A line that is missing altogether is caught by the second pass.
            bool ok = isShade(c, bg) || (either && (isShade(c, BLACK) || isShade(c, GREY))) ||
                      (near[(size_t)row * v.width + col] && isShade(c, WHITE));
            if (!ok) {
                snprintf(text, sizeof text, "pixel (%d,%d) is %s where the picture has %s%s", col, row,
                         describe(c).c_str(), near[(size_t)row * v.width + col] ? "a line or " : "",
                         shadeName(bg));
                out.push_back(text);
            }
        }

    // Along every line, in half-pixel steps, a white pixel within one pixel:
    // a line lying on a pixel boundary may light either side of it.
    for (const Segment &s : scene.lines) {
        if (out.size() >= max)
            break;
        double x1 = v.px(s.a.x), y1 = v.py(s.a.y), x2 = v.px(s.b.x), y2 = v.py(s.b.y);
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
            !clip(&x1, &y1, &x2, &y2, v.width, v.height))
            continue;
        // Ten pixels of line give 20 steps and 21 samples; a single point gives one.
        int steps = (int)std::ceil(std::hypot(x2 - x1, y2 - y1) / 0.5);
        for (int i = 0; i <= steps; i++) {
            double t = steps ? (double)i / steps : 0;
            // Clipping can leave an end exactly on the right or top edge, whose floor is one past
            // the last pixel.
            int col = std::min(v.width - 1, (int)std::floor(x1 + t * (x2 - x1)));
            int glRow = std::min(v.height - 1, (int)std::floor(y1 + t * (y2 - y1)));
            if (!whiteAround(image, col, v.row(glRow))) {
                snprintf(text, sizeof text,
                         "no white pixel around (%d,%d) on the line from (%.4f,%.4f) to (%.4f,%.4f)", col,
                         v.row(glRow), s.a.x, s.a.y, s.b.x, s.b.y);
                out.push_back(text);
                // One report a segment, so that a long gap does not use up the list.
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> probeMismatches(const Image &image, const std::vector<Probe> &probes)
{
    std::vector<std::string> out;
    Viewport v = {image.width, image.height};
    for (const Probe &p : probes) {
        std::string seen;
        bool ok = false;
        // One matching pixel is enough, since on a boundary either side may be lit. A point
        // outside the window has no pixels and fails.
        for (const auto &px : pixelsAt(v, p.at)) {
            const Rgb &c = image.at(px.first, px.second);
            ok = ok || isShade(c, p.shade);
            seen += " (" + std::to_string(px.first) + "," + std::to_string(px.second) + ")=" + describe(c);
        }
        if (!ok) {
            char text[96];
            snprintf(text, sizeof text, "%s at (%.4f,%.4f) should be %s; found", p.what.c_str(), p.at.x, p.at.y,
                     shadeName(p.shade));
            out.push_back(text + seen);
        }
    }
    return out;
}

bool nearLine(const Viewport &v, const Scene &scene, Point p)
{
    double x = v.px(p.x), y = v.py(p.y);
    for (const Segment &s : scene.lines)
        if (distanceToSegment(x, y, v.px(s.a.x), v.py(s.a.y), v.px(s.b.x), v.py(s.b.y)) < 2)
            return true;
    return false;
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += "  " + l + "\n";
    return out;
}

std::vector<std::string> awaitPicture(XSession &x, WindowId w, const Scene &scene, const Deadline &deadline,
                                      Image *image)
{
    // At least one grab is made even if the deadline has passed, and an unreadable window is
    // retried like a wrong picture.
    for (;;) {
        std::vector<std::string> mismatches;
        if (!x.grab(w, image))
            mismatches.push_back("the window could not be read");
        else
            mismatches = pictureMismatches(*image, scene);
        if (mismatches.empty() || deadline.passed())
            return mismatches;
        sleepMs(20);
    }
}

Point offsetPx(const Viewport &v, Point p, double dx, double dy)
{
    // The window is 2 units across, so at width 640 a move of 8 pixels is 0.025.
    return {p.x + dx * 2 / v.width, p.y + dy * 2 / v.height};
}

Probe backgroundProbe(const Viewport &v, const std::string &what, Point p)
{
    bool either;
    // The point must lie inside the window, as front() needs a pixel. On a boundary the
    // lower-numbered column is taken.
    std::pair<int, int> px = pixelsAt(v, p).front();
    return {what, p, background(v, px.first, px.second, &either)};
}

bool startShowingTheStartPicture(PolezoRun &run, std::string *error, const std::vector<std::string> &args)
{
    if (!run.startServer(error) || !run.launchAndWaitForWindow(args, error))
        return false;
    Image image;
    // All zeros draw no marks: just the unit circle and a trace with a single spike to 0.6 on a
    // flat baseline.
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene({0, 0, 0, 0}), Deadline(kRedrawMs), &image);
    if (!wrong.empty()) {
        *error = "start picture:\n" + joinLines(wrong);
        return false;
    }
    return true;
}
