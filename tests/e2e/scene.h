// The picture Polezo must show for a parameter set, worked out here from the
// drawing rules on their own (window coordinates -1..1 with y up, the field,
// the unit circle, the marks, the impulse-response trace), and the checks
// that hold a window's pixels against it.
#ifndef POLEZO_E2E_SCENE_H
#define POLEZO_E2E_SCENE_H

#include "harness.h"

#include <string>
#include <vector>

struct Params {
    float poleFreq, poleRadius, zeroFreq, zeroRadius;
};

struct Point {
    double x, y;  // window coordinates, -1..1
};

struct Segment {
    Point a, b;
};

// Where things must be.
struct Scene {
    std::vector<Segment> lines;    // everything drawn in white
    std::vector<Point> poleMarks;  // centres of the X marks
    std::vector<Point> zeroMarks;  // centres of the zero circles
};

Scene expectedScene(const Params &p);

const double kUnitCircleX = 0.75;
const double kUnitCircleRx = 0.2025;
const double kUnitCircleRy = 0.72;
const double kFieldEdge = 0.99;
const double kPoleMarkHalfWidth = 0.7 * 0.02;
const double kPoleMarkHalfHeight = 1.5 * 0.02;
const double kZeroMarkRx = 0.03 * 180 / 640 * 0.9;
const double kZeroMarkRy = 0.03 * 0.9;

// A window size and the pixel arithmetic for it. WindowId pixel coordinates
// have y up like GL; image rows count down from the top like X.
struct Viewport {
    int width, height;
    double px(double x) const { return (x + 1) * width / 2; }
    double py(double y) const { return (y + 1) * height / 2; }
    int row(int glRow) const { return height - 1 - glRow; }
};

enum Shade { BLACK, GREY, WHITE };
bool isShade(const Rgb &c, Shade s);
std::string describe(const Rgb &c);

// The pixels a thin line through the point (x, y) may light: the one the
// point falls in, and its neighbour too on each axis where the point lies
// on a pixel boundary, since either side is then a correct rasterisation.
// As image (col, row) pairs.
std::vector<std::pair<int, int>> pixelsAt(const Viewport &v, Point p);

// The shade of the background under pixel (col, image row): the grey frame
// or the black field. Sets *either when its centre lies on the field's edge.
Shade background(const Viewport &v, int col, int row, bool *either);

// Every way the image differs from the scene, at most max of them:
// - a pixel further than a pixel's width from every line must be background;
// - a pixel near a line must be white or background, nothing else;
// - every stretch of line inside the window must have white pixels along it.
std::vector<std::string> pictureMismatches(const Image &image, const Scene &scene, size_t max = 8);

// Probes that name a place: "white at the upper pole mark's centre".
struct Probe {
    std::string what;
    Point at;
    Shade shade;
};
std::vector<std::string> probeMismatches(const Image &image, const std::vector<Probe> &probes);

// True when a line of the scene passes within two pixels of the point, so a
// probe for background there would not mean much.
bool nearLine(const Viewport &v, const Scene &scene, Point p);

std::string joinLines(const std::vector<std::string> &lines);

// Grabs the window until it shows the scene or the deadline passes, and
// returns the mismatches of the last grab (empty once it matched); *image
// is that grab.
std::vector<std::string> awaitPicture(XSession &x, WindowId w, const Scene &scene, const Deadline &deadline,
                                      Image *image);

// Polezo with args, started on a server of its own, once its start picture
// is on the window; false with the reason (the mismatches too) otherwise.
bool startShowingTheStartPicture(PolezoRun &run, std::string *error,
                                 const std::vector<std::string> &args = {});

// The point dx, dy pixels away from p (y up).
Point offsetPx(const Viewport &v, Point p, double dx, double dy);

// A probe for the background (frame or field) at p.
Probe backgroundProbe(const Viewport &v, const std::string &what, Point p);

#endif
