// The z-plane of the real panel driving the real Polezo on a private Xvfb,
// with a user's hands from xdotool: a pole dragged across the view, a zero
// snapped onto the circle, the constrained drags, the wheel's zoom and a fine
// drag, the fixed zeros refusing, and undo and redo. Where a mark is and
// where a point of the plane falls are worked out here again from the
// layout: the origin in the middle, radius kViewReach at the edge.
#include "constants.h"
#include "panel_layout.h"
#include "panel_run.h"
#include "zplane_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>

namespace {


// The plane as the z-plane shows it, in window pixels: the whole circle
// and, after a zoom about a pixel, the same plane point under that pixel.
struct Plane {
    double centreRe = 0, centreIm = 0;
    double scale = kZPlaneH / 2.0 / kViewReach;  // pixels per unit, both axes

    void pixel(double re, double im, double *x, double *y) const
    {
        *x = kZPlaneX + kZPlaneW / 2.0 + (re - centreRe) * scale;
        *y = kZPlaneY + kZPlaneH / 2.0 - (im - centreIm) * scale;
    }
    void point(double x, double y, double *re, double *im) const
    {
        *re = centreRe + (x - kZPlaneX - kZPlaneW / 2.0) / scale;
        *im = centreIm - (y - kZPlaneY - kZPlaneH / 2.0) / scale;
    }
    void zoomAbout(int x, int y, double factor)
    {
        double re, im;
        point(x, y, &re, &im);
        scale *= factor;
        centreRe = re - (x - kZPlaneX - kZPlaneW / 2.0) / scale;
        centreIm = im + (y - kZPlaneY - kZPlaneH / 2.0) / scale;
    }
    // The pixel of the upper mark of a pair, rounded as a pointer has it.
    void markPixel(double hz, double r, int *x, int *y, int lower = 0) const
    {
        double theta = 2 * kPi * hz / 44100, px, py;
        pixel(r * cos(theta), r * sin(theta) * (lower ? -1 : 1), &px, &py);
        *x = (int)lround(px);
        *y = (int)lround(py);
    }
    double radiusAt(int x, int y) const
    {
        double re, im;
        point(x, y, &re, &im);
        return hypot(re, im);
    }
    double hzAt(int x, int y) const
    {
        double re, im;
        point(x, y, &re, &im);
        return 44100 * atan2(fabs(im), re) / (2 * kPi);
    }
    // One pixel's worth of frequency at radius r.
    double hzPerPixel(double r) const
    {
        return 44100 / (2 * kPi) / (r * scale);
    }
};

std::string num(int v)
{
    return std::to_string(v);
}

class ZPlaneTest : public testing::Test {
protected:
    void startPanel(const std::vector<std::string> &args)
    {
        std::string error;
        ASSERT_TRUE(run.start(args, &error)) << error;
        if (!run.viewerWindow)
            return;
        Params p = {};
        ASSERT_EQ(4, sscanf(args.back().c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq,
                            &p.zeroRadius));
        std::vector<std::string> wrong = viewerShows(run, p, Deadline(kStartMs));
        ASSERT_TRUE(wrong.empty()) << joinLines(wrong);
    }

    // A press at `from` of the panel's window, `steps` motions 10 ms apart
    // to `to`, and the release there, with `keys` held throughout.
    bool drag(int fromX, int fromY, int toX, int toY, int steps, const std::vector<std::string> &keys = {})
    {
        return run.drag(fromX, fromY, toX, toY, steps, 10, keys);
    }

    // The panel's line through Copy, and the viewer showing exactly it.
    Params expectInStep()
    {
        Params p;
        std::string wrong = run.inStep(&p);
        EXPECT_TRUE(wrong.empty()) << wrong;
        return p;
    }

    // Waits until the message line has some of the refusal red.
    bool messageTurnsRed()
    {
        const Rect message = {kMessageX, kMessageY, kMessageW, kRowH};
        Deadline deadline(kRedrawMs);
        while (run.redPixels(message) < 20) {
            if (deadline.passed())
                return false;
            run.panel.pump(20);
        }
        return true;
    }

    PanelRun run;
    Plane plane;
};

TEST_F(ZPlaneTest, APoleDraggedAcrossTheViewEndsOnThePanelsLastLine)
{
    startPanel({"1000 0.98 6000 1"});
    int x, y;
    plane.markPixel(1000, 0.98, &x, &y);
    // Over the top of the circle to the left half, 60 motions.
    int toX, toY;
    plane.markPixel(14000, 0.75, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 60));
    Params p = expectInStep();
    EXPECT_NEAR(plane.hzAt(toX, toY), p.poleFreq, plane.hzPerPixel(p.poleRadius));
    EXPECT_NEAR(plane.radiusAt(toX, toY), p.poleRadius, 1 / plane.scale);
    EXPECT_EQ(6000, p.zeroFreq);
    EXPECT_EQ(1, p.zeroRadius);

    // Down across the real axis: the lower mark takes the pointer, and the
    // pair is the mirror of where it ends.
    plane.markPixel(p.poleFreq, p.poleRadius, &x, &y);
    int belowX, belowY;
    plane.markPixel(6000, 0.8, &belowX, &belowY, 1);
    ASSERT_TRUE(drag(x, y, belowX, belowY, 40));
    Params q = expectInStep();
    EXPECT_NEAR(plane.hzAt(belowX, belowY), q.poleFreq, plane.hzPerPixel(q.poleRadius));
    EXPECT_NEAR(plane.radiusAt(belowX, belowY), q.poleRadius, 1 / plane.scale);
    EXPECT_LT(q.poleFreq, 11025);
}

TEST_F(ZPlaneTest, EveryLineSentIsNewAndTheLastIsTheDragsEnd)
{
    startPanel({"--print", "1000 0.98 6000 1"});
    int x, y;
    plane.markPixel(1000, 0.98, &x, &y);
    // Motions that come back to where they were, and pause there.
    std::vector<std::string> a = {"mousemove", num(kPanelX + x), num(kPanelY + y), "mousedown", "1"};
    const int path[][2] = {{-20, -20}, {-20, -20}, {-40, -10}, {-40, -10}, {-20, -20}, {-60, -60}, {-60, -60}};
    for (const auto &d : path)
        a.insert(a.end(), {"sleep", "0.02", "mousemove", num(kPanelX + x + d[0]), num(kPanelY + y + d[1])});
    a.insert(a.end(), {"mouseup", "1"});
    ASSERT_TRUE(run.xdo(a));
    Params last = {};
    ASSERT_TRUE(run.copiedParams(&last));
    ASSERT_TRUE(run.xdo({"key", "ctrl+q"}));
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
    std::vector<std::string> lines;
    const std::string &out = run.panel.out();
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_GE(lines.size(), 4u) << out;
    EXPECT_EQ("Exit", lines.back());
    for (size_t i = 1; i + 1 < lines.size(); i++)
        EXPECT_NE(lines[i - 1], lines[i]) << "sent twice, line " << i << " of\n" << out;
    Params p = {};
    ASSERT_EQ(4, sscanf(lines[lines.size() - 2].c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq,
                        &p.zeroRadius));
    EXPECT_TRUE(sameParams(last, p)) << paramsText(p) << " sent last, the panel holds " << paramsText(last);
    EXPECT_NEAR(plane.radiusAt(x - 60, y - 60), p.poleRadius, 1 / plane.scale);
}

TEST_F(ZPlaneTest, AZeroSnapsOntoTheCircleUnlessShiftIsHeld)
{
    startPanel({"1000 0.98 6000 0.8"});
    int x, y;
    plane.markPixel(6000, 0.8, &x, &y);
    // To 3 pixels outside the circle at 9000 Hz.
    double theta = 2 * kPi * 9000 / 44100, px, py;
    plane.pixel((1 + 3 / plane.scale) * cos(theta), (1 + 3 / plane.scale) * sin(theta), &px, &py);
    int toX = (int)lround(px), toY = (int)lround(py);
    ASSERT_TRUE(drag(x, y, toX, toY, 30));
    Params p = expectInStep();
    EXPECT_EQ(1, p.zeroRadius) << paramsText(p);
    EXPECT_NEAR(plane.hzAt(toX, toY), p.zeroFreq, plane.hzPerPixel(1));
    EXPECT_EQ(1000, p.poleFreq);

    // Off again by 10 pixels, inwards, with Shift: the pointer's radius.
    plane.markPixel(p.zeroFreq, 1, &x, &y);
    plane.pixel((1 - 10 / plane.scale) * cos(theta), (1 - 10 / plane.scale) * sin(theta), &px, &py);
    toX = (int)lround(px);
    toY = (int)lround(py);
    ASSERT_TRUE(drag(x, y, toX, toY, 20, {"shift"}));
    Params q = expectInStep();
    EXPECT_NEAR(plane.radiusAt(toX, toY), q.zeroRadius, 1 / plane.scale);
    EXPECT_LT(q.zeroRadius, 0.95f);
}

TEST_F(ZPlaneTest, ConstrainedDragsKeepTheFrequencyOrTheRadius)
{
    startPanel({"3000 0.7 12000 0.9"});
    int x, y;
    plane.markPixel(3000, 0.7, &x, &y);
    // Ctrl: out and round to 7 kHz, and the frequency stays.
    int toX, toY;
    plane.markPixel(7000, 0.95, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 30, {"ctrl"}));
    Params p = expectInStep();
    EXPECT_EQ(3000, p.poleFreq) << paramsText(p);
    EXPECT_NEAR(plane.radiusAt(toX, toY), p.poleRadius, 1 / plane.scale);

    // Alt: in and round to 6 kHz; the radius stays, the frequency follows
    // the pointer's angle.
    plane.markPixel(3000, p.poleRadius, &x, &y);
    plane.markPixel(6000, 0.6, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 30, {"alt"}));
    Params q = expectInStep();
    EXPECT_EQ(p.poleRadius, q.poleRadius) << paramsText(q);
    // A pixel of the pointer's is worth more where it is nearer the origin.
    EXPECT_NEAR(plane.hzAt(toX, toY), q.poleFreq, plane.hzPerPixel(plane.radiusAt(toX, toY)));
    EXPECT_GT(q.poleFreq, 3500);
}

TEST_F(ZPlaneTest, TheWheelZoomsFarEnoughToPlace09995ByHand)
{
    startPanel({"1000 0.999 6000 1"});
    // Eight notches in, each about the pole's mark where it is now.
    int x, y;
    for (int i = 0; i < 8; i++) {
        plane.markPixel(1000, 0.999, &x, &y);
        ASSERT_TRUE(run.xdo({"mousemove", num(kPanelX + x), num(kPanelY + y), "click", "4"}));
        plane.zoomAbout(x, y, 2);
    }
    plane.markPixel(1000, 0.999, &x, &y);
    int toX, toY;
    plane.markPixel(1000, 0.9995, &toX, &toY);
    ASSERT_GT(hypot(toX - x, toY - y), 10) << "not zoomed in";
    ASSERT_TRUE(drag(x, y, toX, toY, 10));
    Params p = expectInStep();
    EXPECT_NEAR(0.9995, p.poleRadius, 2 / plane.scale) << paramsText(p);
    EXPECT_NEAR(1000, p.poleFreq, 2 * plane.hzPerPixel(1)) << paramsText(p);

    // Home: the whole circle again, and the pole where the whole view has it.
    ASSERT_TRUE(run.xdo({"key", "Home"}));
    plane = Plane();
    plane.markPixel(p.poleFreq, p.poleRadius, &x, &y);
    // Ctrl, to a point at radius 0.9 elsewhere: the frequency stays.
    plane.markPixel(5000, 0.9, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 10, {"ctrl"}));
    Params q = expectInStep();
    EXPECT_EQ(p.poleFreq, q.poleFreq);
    EXPECT_NEAR(0.9, q.poleRadius, 1 / plane.scale);

    // In again, and a double-click away from the marks: the whole circle.
    int emptyX = kZPlaneX + 40, emptyY = kZPlaneY + kZPlaneH - 60;
    ASSERT_TRUE(run.xdo({"mousemove", num(kPanelX + emptyX), num(kPanelY + emptyY), "click", "4", "click", "4",
                         "click", "--repeat", "2", "--delay", "40", "1"}));
    plane.markPixel(q.poleFreq, q.poleRadius, &x, &y);
    plane.markPixel(8000, 0.8, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 10, {"ctrl"}));
    Params r = expectInStep();
    EXPECT_EQ(q.poleFreq, r.poleFreq);
    EXPECT_NEAR(0.8, r.poleRadius, 1 / plane.scale);
}

// A busy panel reads a quick drag's press, motions and release in one go,
// and FLTK then drops the motions: stopped while xdotool sends them, the
// panel still ends the drag where the button came up, and a click read so
// moves nothing.
TEST_F(ZPlaneTest, AGestureReadInOneGoEndsWhereTheButtonCameUp)
{
    startPanel({"1000 0.98 6000 1"});
    int x, y, toX, toY;
    plane.markPixel(1000, 0.98, &x, &y);
    plane.markPixel(3000, 0.8, &toX, &toY);
    ASSERT_EQ(0, kill(run.panel.pid(), SIGSTOP));
    bool sent = drag(x, y, toX, toY, 10);
    ASSERT_EQ(0, kill(run.panel.pid(), SIGCONT));
    ASSERT_TRUE(sent);
    Params p = expectInStep();
    EXPECT_NEAR(plane.hzAt(toX, toY), p.poleFreq, plane.hzPerPixel(p.poleRadius)) << paramsText(p);
    EXPECT_NEAR(plane.radiusAt(toX, toY), p.poleRadius, 1 / plane.scale) << paramsText(p);

    plane.markPixel(p.poleFreq, p.poleRadius, &x, &y);
    ASSERT_EQ(0, kill(run.panel.pid(), SIGSTOP));
    sent = run.click(x, y);
    ASSERT_EQ(0, kill(run.panel.pid(), SIGCONT));
    ASSERT_TRUE(sent);
    Params q = expectInStep();
    EXPECT_TRUE(sameParams(p, q)) << paramsText(q) << " after a click on " << paramsText(p);
}

// Pixels of the panel's window near (x, y) that are the pole's red or the
// zero's green.
void countMarks(const Image &image, int x, int y, int *red, int *green)
{
    *red = *green = 0;
    for (int row = y - 9; row <= y + 9; row++)
        for (int col = x - 9; col <= x + 9; col++) {
            const Rgb &c = image.at(col, row);
            *red += c.r > 150 && c.g < 90 && c.b < 90;
            *green += c.g > 90 && c.r < 80 && c.b < 120 && c.g > c.b;
        }
}

// Grabs the panel until `done` holds of it, or the deadline passes.
template <typename Done> bool awaitPanel(PanelRun &run, Image *image, Done done)
{
    Deadline deadline(kRedrawMs);
    while (!(run.grabPanel(image) && done(*image))) {
        if (deadline.passed())
            return false;
        run.panel.pump(20);
    }
    return true;
}

TEST_F(ZPlaneTest, AZeroOnAPoleLeavesBothMarksInSight)
{
    startPanel({"3000 0.9 3000 0.9"});
    int x[2], y[2], red, green;
    for (int lower = 0; lower < 2; lower++)
        plane.markPixel(3000, 0.9, &x[lower], &y[lower], lower);
    // Once the z-plane is drawn, both marks show at both places.
    Image image;
    EXPECT_TRUE(awaitPanel(run, &image, [&](const Image &im) {
        for (int lower = 0; lower < 2; lower++) {
            countMarks(im, x[lower], y[lower], &red, &green);
            if (red < 12 || green < 20)
                return false;
        }
        return true;
    })) << "X " << red << " and O " << green << " pixels";
    // Apart again, nothing of the zero is left where the pole is.
    ASSERT_TRUE(run.type(kFieldX + 40, controlRowY(3) + kRowH / 2, "0.5"));
    expectInStep();
    EXPECT_TRUE(awaitPanel(run, &image, [&](const Image &im) {
        countMarks(im, x[0], y[0], &red, &green);
        return red >= 12 && green == 0;
    })) << "X " << red << " and O " << green << " pixels";
}

// A gain set by hand (as a design leaves one) stays through a drag of a
// pole, a drag of a zero and an arrow's nudge: the copy carries it.
TEST_F(ZPlaneTest, ADragAndANudgeKeepTheGain)
{
    startPanel({"1000 0.98 6000 0.8"});
    ASSERT_TRUE(run.type(kGainX + 45, kGainY + kRowH / 2, "-31.7"));
    char want[64];
    snprintf(want, sizeof want, "gain = %.9g  #", pow(10, -31.7 / 20));
    int x, y, toX, toY;
    plane.markPixel(1000, 0.98, &x, &y);
    plane.markPixel(2000, 0.9, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 20));
    std::string text = run.copied();
    EXPECT_NE(std::string::npos, text.find(want)) << "after a pole's drag:\n" << text;
    plane.markPixel(6000, 0.8, &x, &y);
    plane.markPixel(7000, 0.6, &toX, &toY);
    ASSERT_TRUE(drag(x, y, toX, toY, 20));
    text = run.copied();
    EXPECT_NE(std::string::npos, text.find(want)) << "after a zero's drag:\n" << text;
    Params p = {};
    sscanf(text.c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius);
    plane.markPixel(p.poleFreq, p.poleRadius, &x, &y);
    ASSERT_TRUE(run.click(x, y));
    ASSERT_TRUE(run.xdo({"key", "Up"}));
    std::string nudged = run.copied();
    EXPECT_NE(text.substr(0, text.find('\n')), nudged.substr(0, nudged.find('\n'))) << "the nudge changed nothing";
    EXPECT_NE(std::string::npos, nudged.find(want)) << "after a nudge:\n" << nudged;
}

TEST_F(ZPlaneTest, TabSelectsTheOtherPairAndTheArrowsNudgeIt)
{
    startPanel({"1000 0.98 6000 0.95"});
    int x, y;
    plane.markPixel(1000, 0.98, &x, &y);
    ASSERT_TRUE(run.click(x, y));
    // A slider step of the radius scale is a 400th of the slider, one decade
    // of 1 - r every 0.15 of it near 0.95; of the frequency a 400th of the
    // log scale's decades, and Shift gives a tenth.
    ASSERT_TRUE(run.xdo({"key", "Tab", "Up"}));
    Params p = expectInStep();
    double decades = 1.0 / 400 / 0.15;
    EXPECT_NEAR(1 - 0.05 * pow(10, -decades), p.zeroRadius, 0.0006) << paramsText(p);
    EXPECT_EQ(6000, p.zeroFreq);
    EXPECT_EQ(0.98f, p.poleRadius);
    ASSERT_TRUE(run.xdo({"key", "shift+Left"}));
    Params q = expectInStep();
    EXPECT_NEAR(6000 * pow(22050, -0.1 / 400), q.zeroFreq, 1) << paramsText(q);
    EXPECT_EQ(p.zeroRadius, q.zeroRadius);
    // Tab again: the poles.
    ASSERT_TRUE(run.xdo({"key", "Tab", "Right"}));
    Params r = expectInStep();
    EXPECT_NEAR(1000 * pow(22050, 1.0 / 400), r.poleFreq, 1) << paramsText(r);
    EXPECT_EQ(q.zeroFreq, r.zeroFreq);
}

TEST_F(ZPlaneTest, ADragOutOfTheWindowStopsAtTheEdgeAndEndsAtTheRelease)
{
    startPanel({"--print", "1000 0.98 6000 1"});
    int x, y;
    plane.markPixel(1000, 0.98, &x, &y);
    // Up past the top of the panel's window, and the button up there.
    int outX = kZPlaneX + kZPlaneW - 20, outY = -60;
    ASSERT_TRUE(drag(x, y, outX, outY, 30));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    // Where the pointer left the top edge: the angle there, and the radius
    // at its end, 1.1, the edge being farther out.
    EXPECT_NEAR(plane.hzAt(outX, kZPlaneY), p.poleFreq, 2 * plane.hzPerPixel(1)) << paramsText(p);
    EXPECT_EQ(1.1f, p.poleRadius) << paramsText(p);
    // The drag is over: the pointer back over the z-plane moves nothing.
    ASSERT_TRUE(run.xdo({"mousemove", num(kPanelX + kZPlaneX + 60), num(kPanelY + kZPlaneY + 60), "mousemove",
                         num(kPanelX + kZPlaneX + 70), num(kPanelY + kZPlaneY + 90)}));
    Params q = {};
    ASSERT_TRUE(run.copiedParams(&q));
    EXPECT_TRUE(sameParams(p, q)) << paramsText(q);
}

// How many pixels of a rectangle of the panel's window pass `is`.
template <typename Test> int pixelsOf(PanelRun &run, const Rect &r, Test is)
{
    Image image;
    if (!run.grabPanel(&image))
        return -1;
    int n = 0;
    for (int row = r.y; row < r.y + r.h && row < image.height; row++)
        for (int col = r.x; col < r.x + r.w && col < image.width; col++)
            n += is(image.at(col, row));
    return n;
}

TEST_F(ZPlaneTest, WhileDraggingAReadoutInTheStabilityColourFollowsThePointer)
{
    startPanel({"--print", "1000 0.9 6000 1"});
    int x, y;
    plane.markPixel(1000, 0.9, &x, &y);
    auto green = [](const Rgb &c) { return c.g > 80 && c.r < 60 && c.b < 90; };
    auto red = [](const Rgb &c) { return c.r > 150 && c.g < 40 && c.b < 40; };
    // To the middle of the left half, inside the circle, the button held.
    int toX = kZPlaneX + 60, toY = kZPlaneY + 120;
    ASSERT_TRUE(run.xdo({"mousemove", num(kPanelX + x), num(kPanelY + y), "mousedown", "1", "mousemove",
                         num(kPanelX + toX), num(kPanelY + toY)}));
    // Below and to the right of the pointer: the words, green for stable.
    const Rect beside = {toX + 14, toY + 14, 150, 16};
    Deadline deadline(kRedrawMs);
    while (pixelsOf(run, beside, green) < 30 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(pixelsOf(run, beside, green), 30) << "no readout beside the pointer";
    EXPECT_EQ(0, pixelsOf(run, beside, red));
    // Out past the circle: the same place turns red.
    int outX = kZPlaneX + 20, outY = kZPlaneY + 60;
    ASSERT_TRUE(run.xdo({"mousemove", num(kPanelX + outX), num(kPanelY + outY)}));
    const Rect out = {outX + 14, outY + 14, 150, 16};
    deadline = Deadline(kRedrawMs);
    while (pixelsOf(run, out, red) < 300 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(pixelsOf(run, out, red), 300) << "the readout is not red for unstable poles";
    ASSERT_TRUE(run.xdo({"mouseup", "1"}));
    // Released: the readout goes.
    deadline = Deadline(kRedrawMs);
    while (pixelsOf(run, out, red) > 0 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_EQ(0, pixelsOf(run, out, red));
}

TEST_F(ZPlaneTest, FixedZerosStayAndSayWhy)
{
    startPanel({"1000 0.98 -1 -1"});
    int x, y;
    plane.markPixel(0, 1, &x, &y);
    ASSERT_TRUE(drag(x, y, x - 50, y - 50, 10));
    EXPECT_TRUE(messageTurnsRed()) << "nothing said in the message line";
    Params p = expectInStep();
    EXPECT_TRUE(sameParams({1000, 0.98f, -1, -1}, p)) << paramsText(p);
}

TEST_F(ZPlaneTest, UndoTwiceRedoOnceAndTheViewerFollows)
{
    startPanel({"1000 0.98 6000 1"});
    Params start = {1000, 0.98f, 6000, 1};
    int x, y;
    // Three steps: a drag, a typed value, and a run of nudges on the poles.
    plane.markPixel(1000, 0.98, &x, &y);
    ASSERT_TRUE(drag(x, y, x - 40, y - 60, 30));
    Params dragged = expectInStep();
    ASSERT_FALSE(sameParams(start, dragged));
    ASSERT_TRUE(run.type(kFieldX + 40, controlRowY(3) + kRowH / 2, "0.5"));
    Params typed = expectInStep();
    ASSERT_EQ(0.5f, typed.zeroRadius);
    plane.markPixel(typed.poleFreq, typed.poleRadius, &x, &y);
    ASSERT_TRUE(run.click(x, y));
    ASSERT_TRUE(run.xdo({"key", "Right", "Right", "Up", "shift+Right"}));
    Params nudged = expectInStep();
    ASSERT_GT(nudged.poleFreq, typed.poleFreq);
    ASSERT_GT(nudged.poleRadius, typed.poleRadius);

    // Ctrl+Z takes the whole run of nudges back, the Undo button the typed value.
    ASSERT_TRUE(run.xdo({"key", "ctrl+z"}));
    Params p = expectInStep();
    EXPECT_TRUE(sameParams(typed, p)) << paramsText(p) << " after one undo";
    ASSERT_TRUE(run.click(kUndoX + kUndoW / 2, kFixedZerosY + kRowH / 2));
    p = expectInStep();
    EXPECT_TRUE(sameParams(dragged, p)) << paramsText(p) << " after two";
    // Redo once, by its other key.
    ASSERT_TRUE(run.xdo({"key", "ctrl+y"}));
    p = expectInStep();
    EXPECT_TRUE(sameParams(typed, p)) << paramsText(p) << " after the redo";
    // A new change drops what could be redone: Ctrl+Shift+Z changes nothing.
    ASSERT_TRUE(run.type(kFieldX + 40, controlRowY(0) + kRowH / 2, "2000"));
    ASSERT_TRUE(run.xdo({"key", "ctrl+shift+z"}));
    p = expectInStep();
    EXPECT_EQ(2000, p.poleFreq);
    EXPECT_EQ(0.5f, p.zeroRadius);
}

}  // namespace
