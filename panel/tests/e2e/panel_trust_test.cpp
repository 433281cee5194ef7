// The panel as a person meets it at the edges: a plot whose range follows
// the curve, designs shown with their gain, every design's line taken, the
// detent at radius 1, and, with a window manager running, Escape, Return on
// a button and a resized window.
#include "constants.h"
#include "design.h"
#include "panel_layout.h"
#include "panel_run.h"
#include "panel_state.h"
#include "panel_text.h"
#include "zplane_view.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace {

const Rect kMessage = {kMessageX, kMessageY, kMessageW, kMessageH};

PlotArea grownPlotArea(int width, int height)
{
    return plotArea(kPlotX, kPlotY, kPlotW + width - kPanelW, kPlotH + height - kPanelH);
}

// The window's pixels with the pointer away, so that neither the plot's
// cursor nor a tooltip is in them: grabbed until two grabs agree.
Image grabAway(PanelRun &run)
{
    Image image, previous;
    EXPECT_TRUE(run.xdo({"mousemove", "1910", "1070"}));
    Deadline deadline(kRedrawMs);
    while (!deadline.passed()) {
        EXPECT_TRUE(run.grabPanel(&image));
        if (!previous.pixels.empty() && previous.pixels.size() == image.pixels.size() &&
            !memcmp(previous.pixels.data(), image.pixels.data(), image.pixels.size() * sizeof(Rgb)))
            break;
        previous = image;
        run.panel.pump(50);
    }
    return image;
}

class PanelTrustTest : public testing::Test {
protected:
    void startPanel(const std::vector<std::string> &args = {})
    {
        std::string error;
        ASSERT_TRUE(run.start(args, &error)) << error;
    }
    void startWithWindowManager(const std::vector<std::string> &args = {})
    {
        std::string error;
        ASSERT_TRUE(run.startWithWindowManager(args, &error)) << error;
    }

    Image grabAway()
    {
        return ::grabAway(run);
    }

    // Picks the design of that index in the design menu: the menu opens as
    // a window of its own, Down moves through it, Return takes the item.
    void chooseDesign(int index)
    {
        size_t before = run.x.viewableTopLevels().size();
        ASSERT_TRUE(run.click(kDesignTypeX + 40, kDesignRowY + kRowH / 2));
        Deadline deadline(kRedrawMs);
        while (run.x.viewableTopLevels().size() <= before && !deadline.passed())
            run.panel.pump(20);
        ASSERT_GT(run.x.viewableTopLevels().size(), before) << "no menu";
        std::vector<std::string> keys = {"key"};
        for (int i = 0; i < index; i++)
            keys.push_back("Down");
        keys.push_back("Return");
        ASSERT_TRUE(run.xdo(keys));
        while (run.x.viewableTopLevels().size() > before && !deadline.passed())
            run.panel.pump(20);
    }

    void applyDesign()
    {
        ASSERT_TRUE(run.click(kApplyX + 20, kDesignRowY + kRowH / 2));
    }

    // Waits for the message line to hold refusal red, or not.
    bool messageRed(bool red)
    {
        Deadline deadline(kRedrawMs);
        while ((run.redPixels(kMessage) >= 20) != red && !deadline.passed())
            run.panel.pump(20);
        return (run.redPixels(kMessage) >= 20) == red;
    }

    PanelRun run;
};

struct CommandCase {
    std::vector<std::string> args;
    int status;
    std::string err;  // what stderr is, or begins with when prefix
    bool prefix;
};

// A scale the viewer would refuse is the panel's usage error, said before a
// viewer starts; with no display, one message names it.
TEST(PanelTrustCommandLine, ScaleAndDisplayCheckedFirst)
{
    const CommandCase cases[] = {
        {{"-s", "abc"}, 2, "polezo-panel: -s abc: the viewer takes a scale above 0", true},
        {{"-s", "0", "1000 0.9"}, 2, "polezo-panel: -s 0: the viewer takes", true},
        {{"2000 2e7"}, 2, "polezo-panel: out of range: the pole radius 20000000 lies outside 0 to 1000000\n", true},
        {{}, 1, "polezo-panel: Can't open display: :nowhere\n", false},
        {{"-s", "2"}, 1, "polezo-panel: Can't open display: :nowhere\n", false},
    };
    for (const CommandCase &c : cases) {
        Child panel;
        std::vector<std::string> argv = {gPanelPath, "--viewer", gPolezoPath};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string error;
        ASSERT_TRUE(panel.start(argv, {"DISPLAY=:nowhere"}, &error)) << error;
        panel.closeStdin();
        int status = -1;
        ASSERT_TRUE(panel.waitExit(Deadline(kExitMs), &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << describeStatus(status);
        if (c.prefix) {
            EXPECT_EQ(0u, panel.err().rfind(c.err, 0)) << panel.err();
        } else {
            EXPECT_EQ(c.err, panel.err());
        }
        EXPECT_EQ("", panel.out());
    }
}

// The dB axis follows the curve: its highest and lowest points lie clear of
// the plot's frame and within the outer fifths of its area, a little room
// and the rounding of the range apart. A peak of a few dB, a deep notch off
// the circle, a high resonance whose skirts the old fixed span put on the
// floor, a bump of a fraction of a dB, and a peak of some 60 dB typed in
// after the start.
TEST(PanelTrust, TheDbAxisFollowsTheCurve)
{
    const PlotArea a = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    const int room = a.h / 5;
    auto fits = [&](const CurveSpan &s) {
        return s.top > a.y + 1 && s.top < a.y + room && s.bottom < a.y + a.h - 2 && s.bottom > a.y + a.h - room;
    };
    auto expectFits = [&](PanelRun &one, const std::string &what) {
        CurveSpan s;
        for (Deadline deadline(kRedrawMs); !deadline.passed() && !fits(s); sleepMs(20))
            s = curveSpan(grabAway(one), a);
        ASSERT_GE(s.top, 0) << what << ": no curve";
        EXPECT_GT(s.top, a.y + 1) << what << ": the curve runs into the top of the plot";
        EXPECT_LT(s.top, a.y + room) << what << ": the curve's top sits low in the plot, whose top is row " << a.y;
        EXPECT_LT(s.bottom, a.y + a.h - 2) << what << ": the curve lies on the floor";
        EXPECT_GT(s.bottom, a.y + a.h - room) << what << ": the curve's bottom sits high in the plot, whose bottom is row "
                                              << a.y + a.h - 1;
    };
    for (const char *line : {"1000 0.5 6000 0", "1000 0.5 3000 0.99999", "1000 0.99999 0 0", "1000 0.33 1000 0.3"}) {
        PanelRun one;
        std::string error;
        ASSERT_TRUE(one.start({"--print", line}, &error)) << error;
        expectFits(one, line);
        if (strcmp(line, "1000 0.5 6000 0"))
            continue;
        ASSERT_TRUE(one.type(kFieldX + 40, rowMiddle(CONTROL_POLE_RADIUS), "0.9995"));
        expectFits(one, "1000 0.9995 6000 0, typed");
    }
}

// Dark text in the plot's top margin, where the cursor's readout goes.
int marginInk(const Image &image, const PlotArea &a)
{
    int ink = 0;
    for (int row = a.y - 18; row < a.y - 4; row++)
        for (int col = a.x + 24; col < a.x + a.w - 60; col++) {
            const Rgb &c = image.at(col, row);
            ink += c.r < 90 && c.g < 90 && c.b < 90;
        }
    return ink;
}

// The pointer over the plot reads out the response under it; the wheel
// zooms the dB axis: the curve grows and, past the edges, is marked leaving
// it; a double-click gives back the range that follows it.
TEST(PanelTrust, CursorWheelAndDoubleClick)
{
    PanelRun run;
    std::string error;
    ASSERT_TRUE(run.start({"--print"}, &error)) << error;
    PlotArea a = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    Image before = grabAway(run);
    EXPECT_EQ(0, marginInk(before, a)) << "a readout with the pointer away";
    std::string x = std::to_string(run.originX + a.x + a.w / 2), y = std::to_string(run.originY + a.y + a.h / 2);
    ASSERT_TRUE(run.xdo({"mousemove", x, y}));
    Deadline deadline(kRedrawMs);
    Image over;
    while (run.grabPanel(&over) && marginInk(over, a) < 30 && !deadline.passed())
        run.panel.pump(20);
    EXPECT_GE(marginInk(over, a), 30) << "no readout under the pointer";
    // Three notches of the wheel up, over the plot's middle.
    ASSERT_TRUE(run.xdo({"mousemove", x, y, "click", "4", "click", "4", "click", "4"}));
    Image zoomed = grabAway(run);
    CurveSpan s1 = curveSpan(zoomed, a);
    int marks = 0;
    for (int col = a.x; col < a.x + a.w; col++) {
        const Rgb &c = zoomed.at(col, a.y + 1);
        marks += c.r > 200 && c.g < 40 && c.b > 90;  // the leaving mark's magenta
    }
    EXPECT_GT(marks, 0) << "the curve left the top unmarked";
    EXPECT_LE(s1.top, a.y + 2) << "the zoomed curve does not reach the top";
    // The bottom edge alike, where the curve falls to the zero at 6 kHz.
    int below = 0;
    for (int col = a.x; col < a.x + a.w; col++) {
        const Rgb &c = zoomed.at(col, a.y + a.h - 2);
        below += c.r > 200 && c.g < 40 && c.b > 90;
    }
    EXPECT_GT(below, 0) << "the curve left the bottom unmarked";
    // The hint that the range is set by hand keeps off the axis labels: the
    // "dB" above the axis and the corner on the right are as they were.
    for (int row = a.y - 18; row < a.y - 5; row++) {
        for (int col = a.x - 30; col < a.x; col++)
            ASSERT_EQ(0, memcmp(&before.at(col, row), &zoomed.at(col, row), sizeof(Rgb)))
                << "the hint drawn over the dB label at " << col << "," << row;
        for (int col = a.x + a.w - 20; col < a.x + a.w + 40; col++)
            ASSERT_EQ(0, memcmp(&before.at(col, row), &zoomed.at(col, row), sizeof(Rgb)))
                << "the hint drawn over the right corner at " << col << "," << row;
    }
    ASSERT_TRUE(run.xdo({"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"}));
    Image back = grabAway(run);
    // The plot alone: the click moved the keyboard focus off the first slider.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int row = kPlotY; row < kPlotY + kPlotH; row++)
        for (int col = kPlotX; col < kPlotX + kPlotW; col++) {
            const Rgb &p = before.at(col, row), &q = back.at(col, row);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                x0 = std::min(x0, col), x1 = std::max(x1, col);
                y0 = std::min(y0, row), y1 = std::max(y1, row);
            }
        }
    EXPECT_EQ(-1, x1) << "a double-click did not give back the automatic range: pixels differ in " << x0 << ".."
                      << x1 << " x " << y0 << ".." << y1;
}

// A 1 kHz low-pass: the line as polezo-design makes it, and the filter the
// panel shows with the gain the section leaves out, 0 dB at DC.
TEST_F(PanelTrustTest, DesignShownWithItsGain)
{
    startPanel();
    chooseDesign(DESIGN_LOWPASS);
    applyDesign();
    DesignRequest request = defaultDesignRequest(DESIGN_LOWPASS, 1000);
    Design d = makeDesign(request);
    ASSERT_TRUE(d.ok) << d.reason;
    std::string text = run.copied();
    Params p = {};
    ASSERT_EQ(4, sscanf(text.c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius))
        << text;
    EXPECT_TRUE(sameParams(p, paramsOf(d.line))) << paramsText(p) << " is not the design's line";
    EXPECT_TRUE(viewerShows(run, p, Deadline(kRedrawMs)).empty()) << "the viewer has not the line alone";

    // b with the gain over a, at z = 1, worked out here: 1.
    long double b[3], a[3], gain;
    const char *at = strstr(text.c_str(), "b = [");
    ASSERT_NE(nullptr, at) << text;
    ASSERT_EQ(7, sscanf(at, "b = [%Lf, %Lf, %Lf]\na = [%Lf, %Lf, %Lf]\ngain = %Lf", &b[0], &b[1], &b[2], &a[0], &a[1],
                        &a[2], &gain))
        << text;
    EXPECT_NEAR(1.0L, (b[0] + b[1] + b[2]) / (a[0] + a[1] + a[2]), 1e-6L) << text;
    EXPECT_NEAR((long double)d.gain, gain, 1e-6L * d.gain);

    // On the plot the passband runs along a labelled grid line, the 0 dB
    // one, less than a label's step from the top: the curve peaks at 0 dB.
    Image image = grabAway();
    PlotArea area = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    int curveRow = -1;
    for (int row = area.y; row < area.y + area.h && curveRow < 0; row++)
        if (isCurve(image.at(area.x + 3, row)))
            curveRow = row;
    ASSERT_GE(curveRow, 0);
    std::vector<int> gridRows;
    for (int row = area.y; row < area.y + area.h; row++) {
        int grey = 0;
        for (int col = area.x; col < area.x + area.w; col++) {
            const Rgb &c = image.at(col, row);
            grey += c.r == c.g && c.g == c.b && c.r > 215 && c.r < 235;
        }
        if (grey > area.w / 3)
            gridRows.push_back(row);
    }
    ASSERT_GE(gridRows.size(), 3u);
    // The curve covers its own grid line where the two meet.
    EXPECT_TRUE(std::find_if(gridRows.begin(), gridRows.end(), [&](int r) { return abs(r - curveRow) <= 2; }) !=
                gridRows.end())
        << "the passband at row " << curveRow << " lies on no labelled line";
    int step = gridRows[1] - gridRows[0];
    EXPECT_LT(curveRow - area.y, step) << "more than a label's step below the top";
}

// The all-pass at its defaults puts its zeros at 1.106, past the slider:
// taken, sent, and the slider says "beyond".
TEST_F(PanelTrustTest, AllPassDesignApplied)
{
    startPanel();
    chooseDesign(DESIGN_ALLPASS);
    applyDesign();
    Design d = makeDesign(defaultDesignRequest(DESIGN_ALLPASS, 1000));
    ASSERT_TRUE(d.ok) << d.reason;
    ASSERT_GT(d.line.zeroRadius, 1.1f);
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_TRUE(sameParams(p, paramsOf(d.line))) << paramsText(p);
    EXPECT_TRUE(viewerShows(run, p, Deadline(kRedrawMs)).empty());
    EXPECT_TRUE(messageRed(false)) << "the design was refused";
    // The zero radius's word, empty for a radius on the slider, says "beyond".
    Image image = grabAway();
    int ink = 0;
    for (int row = controlRowY(CONTROL_ZERO_RADIUS); row < controlRowY(CONTROL_ZERO_RADIUS) + kRowH; row++)
        for (int col = kWordX; col < kWordX + kWordW; col++) {
            const Rgb &c = image.at(col, row);
            ink += c.r < 90 && c.g < 90 && c.b < 90;
        }
    EXPECT_GT(ink, 20) << "no \"beyond\" beside the zero radius";
    // At the slider's own end, 1.1, the radius is on the slider; past it, beyond.
    auto wordInk = [&]() {
        Image image = grabAway();
        int n = 0;
        for (int row = controlRowY(CONTROL_ZERO_RADIUS); row < controlRowY(CONTROL_ZERO_RADIUS) + kRowH; row++)
            for (int col = kWordX; col < kWordX + kWordW; col++) {
                const Rgb &c = image.at(col, row);
                n += c.r < 90 && c.g < 90 && c.b < 90;
            }
        return n;
    };
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_ZERO_RADIUS), "1.1"));
    EXPECT_EQ(0, wordInk()) << "\"beyond\" at the slider's end";
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_ZERO_RADIUS), "1.1001"));
    EXPECT_GT(wordInk(), 20) << "no \"beyond\" past the slider's end";

    // The same line given on the command line starts a panel.
    char line[128];
    formatSectionLine(d.line, line, sizeof line);
    line[strcspn(line, "\n")] = 0;
    PanelRun second;
    std::string error;
    ASSERT_TRUE(second.start({"--print", line}, &error)) << error;
    ASSERT_TRUE(second.copiedParams(&p));
    EXPECT_TRUE(sameParams(p, paramsOf(d.line))) << paramsText(p);
}

// Dragging the pole radius's knob near 1 lands on exactly 1 over a few
// pixels, not one: the detent.
TEST_F(PanelTrustTest, RadiusOneIsADetent)
{
    startPanel({"--print"});
    int middle = kSliderX + 10 + (int)lround(0.77 * (kSliderW - 20));
    int onOne = 0, first = 0, last = 0;
    std::string seen;  // offset: radius, for a failure's message
    for (int dx = -20; dx <= 12; dx++) {
        ASSERT_TRUE(run.drag(kSliderX + 60, rowMiddle(CONTROL_POLE_RADIUS), middle + dx, rowMiddle(CONTROL_POLE_RADIUS), 8, 5));
        Params p = {};
        ASSERT_TRUE(run.copiedParams(&p));
        char one[48];
        snprintf(one, sizeof one, " %d:%.9g", dx, p.poleRadius);
        seen += one;
        if (p.poleRadius == 1) {
            if (!onOne)
                first = dx;
            last = dx;
            onOne++;
        }
    }
    EXPECT_GE(onOne, 3) << "radius 1 is no detent:" << seen;
    EXPECT_LE(onOne, 8) << "the detent is more than a few pixels:" << seen;
    EXPECT_EQ(onOne, last - first + 1) << "the pixels on 1 are not together:" << seen;
}

// Under openbox, which takes Alt+drag to move a window (as xfwm4 and KDE
// do; GNOME takes Super): Ctrl keeps the frequency, and Ctrl+Shift and
// Super (FLTK's Meta) keep the radius, each reaching the panel.
TEST_F(PanelTrustTest, TheZPlanesModifiersReachItUnderAWindowManager)
{
    startWithWindowManager({"3000 0.7 12000 0.9"});
    ASSERT_TRUE(viewerShows(run, {3000, 0.7f, 12000, 0.9f}, Deadline(kStartMs)).empty());
    const double scale = kZPlaneH / 2.0 / kViewReach;
    auto markAt = [&](double hz, double r, int *x, int *y) {
        double theta = 2 * kPi * hz / 44100;
        *x = (int)lround(kZPlaneX + kZPlaneW / 2.0 + r * cos(theta) * scale);
        *y = (int)lround(kZPlaneY + kZPlaneH / 2.0 - r * sin(theta) * scale);
    };
    struct Case {
        std::vector<std::string> keys;
        bool keepsFrequency;  // else the radius
    };
    const Case cases[] = {{{"ctrl"}, true}, {{"ctrl", "shift"}, false}, {{"super"}, false}};
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p, true));
    double hz = 3000, r = 0.7;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.size() == 2 ? "ctrl+shift" : c.keys[0]);
        int x, y, toX, toY;
        markAt(hz, r, &x, &y);
        markAt(hz * 1.6, r * 1.15 > 0.95 ? r * 0.8 : r * 1.15, &toX, &toY);
        ASSERT_TRUE(run.drag(x, y, toX, toY, 30, 10, c.keys));
        Params q = {};
        ASSERT_TRUE(run.copiedParams(&q, true));
        if (c.keepsFrequency) {
            EXPECT_EQ(p.poleFreq, q.poleFreq);
            EXPECT_NE(p.poleRadius, q.poleRadius) << "the drag did not reach the panel";
        } else {
            EXPECT_EQ(p.poleRadius, q.poleRadius);
            EXPECT_NE(p.poleFreq, q.poleFreq) << "the drag did not reach the panel";
        }
        p = q;
        hz = q.poleFreq;
        r = q.poleRadius;
    }
}

// The z-plane has its tooltip, as every control has: the pointer resting on
// it brings up a window of FLTK's, which goes when the pointer leaves.
TEST_F(PanelTrustTest, TheZPlaneHasATooltip)
{
    startPanel();
    ASSERT_TRUE(run.xdo({"mousemove", "1910", "1070"}));
    run.panel.pump(200);
    size_t before = run.x.viewableTopLevels().size();
    // The inside of the circle, away from the marks.
    ASSERT_TRUE(run.xdo({"mousemove", std::to_string(run.originX + kZPlaneX + kZPlaneW / 2 - 30),
                         std::to_string(run.originY + kZPlaneY + kZPlaneH / 2 + 40)}));
    Deadline deadline(5000);
    while (run.x.viewableTopLevels().size() <= before && !deadline.passed())
        run.panel.pump(50);
    EXPECT_GT(run.x.viewableTopLevels().size(), before) << "no tooltip over the z-plane";
}

// A number longer than its field shows its sign and leading digits: the
// field's left part reads the same as that of a short number with the same
// start. The gain's field, the controls' alike.
TEST_F(PanelTrustTest, ALongNumberShowsItsSignAndLeadingDigits)
{
    startPanel();
    auto leftOf = [&](int x, int y, int w) {
        Image image = grabAway();
        std::vector<Rgb> part;
        for (int row = y + 4; row < y + kRowH - 4; row++)
            for (int col = x + 3; col < x + w / 2; col++)
                part.push_back(image.at(col, row));
        return part;
    };
    auto same = [](const std::vector<Rgb> &a, const std::vector<Rgb> &b) {
        return a.size() == b.size() && !memcmp(a.data(), b.data(), a.size() * sizeof(Rgb));
    };
    ASSERT_TRUE(run.type(kGainX + 45, kGainY + kRowH / 2, "-0.0616"));
    std::vector<Rgb> shortOne = leftOf(kGainX, kGainY, kGainW);
    ASSERT_TRUE(run.type(kGainX + 45, kGainY + kRowH / 2, "-0.061658163"));
    EXPECT_TRUE(same(shortOne, leftOf(kGainX, kGainY, kGainW))) << "the gain's sign or first digits scrolled away";
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_HZ), "1234.5"));
    shortOne = leftOf(kFieldX, controlRowY(CONTROL_POLE_HZ), kFieldW);
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_HZ), "1234.56787"));
    EXPECT_TRUE(same(shortOne, leftOf(kFieldX, controlRowY(CONTROL_POLE_HZ), kFieldW)))
        << "the frequency's first digits scrolled away";
}

// Poles outside the circle, then on it: no curve in the plot, neither the
// magnitude nor the phase, as if there were a response; a stable radius
// typed, and the curve is back.
TEST_F(PanelTrustTest, NoCurveForASectionWithNoResponse)
{
    startPanel({"1000 1.01 6000 1"});
    const PlotArea area = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    auto phasePixels = [&](const Image &image) {
        int n = 0;
        for (int row = area.y; row < area.y + area.h; row++)
            for (int col = area.x; col < area.x + area.w; col++) {
                Rgb c = image.at(col, row);
                n += c.r > 180 && c.g > 80 && c.g < 140 && c.b < 40;  // the phase's orange
            }
        return n;
    };
    Image image = grabAway();
    EXPECT_EQ(-1, curveSpan(image, area).top) << "a curve for poles outside the circle";
    ASSERT_TRUE(run.click(kPhaseX + 10, kBottomRowY + kRowH / 2));
    image = grabAway();
    EXPECT_EQ(0, phasePixels(image)) << "a phase curve for poles outside the circle";
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_RADIUS), "1"));
    image = grabAway();
    EXPECT_EQ(-1, curveSpan(image, area).top) << "a curve for poles on the circle";
    EXPECT_EQ(0, phasePixels(image));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_RADIUS), "0.98"));
    image = grabAway();
    EXPECT_GE(curveSpan(image, area).top, 0) << "no curve for a stable section";
    EXPECT_GT(phasePixels(image), 50) << "no phase for a stable section";
}

// Under a window manager, which gives the focus: Escape in a field puts its
// value back, the one in use, whether the edit was unsent or refused, and
// never closes the panel, not even with nothing to put back; Ctrl+Q does.
struct EscapeField {
    const char *name;
    int x, y;          // the field's middle
    bool refuses;      // a refusal is shown in the message line (else in Listen's row)
};

const EscapeField kEscapeFields[] = {
    {"PoleHz", kFieldX + 40, controlRowY(0) + kRowH / 2, true},
    {"PoleRadius", kFieldX + 40, controlRowY(1) + kRowH / 2, true},
    {"ZeroHz", kFieldX + 40, controlRowY(2) + kRowH / 2, true},
    {"ZeroRadius", kFieldX + 40, controlRowY(3) + kRowH / 2, true},
    {"DesignF0", kDesignF0X + 40, kDesignRowY + kRowH / 2, false},
    {"DesignWidth", kDesignWidthX + 38, kDesignRowY + kRowH / 2, false},
    {"Gain", kGainX + 45, kGainY + kRowH / 2, true},
    {"Pitch", kPitchX + 28, kListenRowY + kRowH / 2, false},
    {"Dbfs", kLevelX + 25, kListenRowY + kRowH / 2, false},
};

TEST_F(PanelTrustTest, EscapePutsBackEveryFieldAndNeverCloses)
{
    // The saw takes a pitch; with no sound device the row still answers.
    startWithWindowManager({"--listen", "saw"});
    ASSERT_TRUE(viewerShows(run, {1000, 0.98f, 6000, 1}, Deadline(kStartMs)).empty());
    // What a field holds, read through its own Ctrl+A and Ctrl+C.
    auto fieldText = [&](const EscapeField &f) {
        return run.click(f.x, f.y) && run.xdo({"key", "ctrl+a", "ctrl+c"}) ? run.clipboard() : std::string("?");
    };
    for (const EscapeField &f : kEscapeFields) {
        SCOPED_TRACE(f.name);
        std::string before = fieldText(f);
        ASSERT_NE("", before);
        // An unsent edit.
        ASSERT_TRUE(run.click(f.x, f.y));
        ASSERT_TRUE(run.xdo({"key", "ctrl+a", "type", "--delay", "5", "--", "123"}));
        ASSERT_TRUE(run.xdo({"key", "Escape"}));
        EXPECT_EQ(before, fieldText(f)) << "Escape did not put back the edit";
        ASSERT_TRUE(run.panel.running()) << "Escape closed the panel over an edit";
        // A refused one: Return on a value that is none.
        ASSERT_TRUE(run.type(f.x, f.y, "loud"));
        if (f.refuses) {
            ASSERT_TRUE(messageRed(true)) << "no refusal";
        }
        ASSERT_TRUE(run.xdo({"key", "Escape"}));
        EXPECT_EQ(before, fieldText(f)) << "Escape did not put back the refused value";
        if (f.refuses) {
            EXPECT_TRUE(messageRed(false)) << "the refusal stayed";
        }
        ASSERT_TRUE(run.panel.running()) << "Escape closed the panel over a refused value";
    }
    // Nothing pending: Escape twice, and the panel is still there, its
    // history too.
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_HZ), "1500"));
    ASSERT_TRUE(run.xdo({"key", "Escape", "Escape"}));
    ASSERT_TRUE(run.xdo({"mousemove", std::to_string(run.originX + kPlotX + 100), std::to_string(run.originY + kPlotY + 100),
                         "key", "Escape"}));
    ASSERT_TRUE(run.xdo({"key", "ctrl+z"}));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(1000, p.poleFreq) << "the undo history did not outlive Escape";
    ASSERT_TRUE(run.panel.running()) << "Escape with nothing to put back closed the panel";

    pid_t viewer = run.viewerPid();
    ASSERT_TRUE(run.xdo({"key", "ctrl+q"}));
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status)) << "Ctrl+Q did not close the panel";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(processGone(viewer));
}

// Return on a focused button presses it, as Space does; Return in a design
// field applies the design.
TEST_F(PanelTrustTest, ReturnPressesAButtonAndAppliesADesign)
{
    startWithWindowManager();
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(-1, p.zeroRadius);
    ASSERT_TRUE(run.xdo({"key", "Return"}));
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(6000, p.zeroFreq) << "Return did not press the focused check button";

    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "3000"));
    Design d = makeDesign(defaultDesignRequest(DESIGN_RESONATOR, 3000));
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_TRUE(sameParams(p, paramsOf(d.line))) << paramsText(p) << ": Return in f0 did not apply";
    EXPECT_TRUE(viewerShows(run, p, Deadline(kRedrawMs)).empty());

    // Ctrl+C with a field's text selected copies that text, not the line.
    ASSERT_TRUE(run.click(kFieldX + 40, rowMiddle(CONTROL_POLE_RADIUS)));
    ASSERT_TRUE(run.xdo({"key", "ctrl+a", "ctrl+c"}));
    // The field's text: the shortest that reads back to the radius.
    char radius[32];
    formatField(d.line.poleRadius, radius, sizeof radius);
    ASSERT_EQ(d.line.poleRadius, strtof(radius, nullptr));
    Deadline deadline(kRedrawMs);
    std::string text;
    while ((text = run.clipboard()) != radius && !deadline.passed())
        run.panel.pump(20);
    EXPECT_EQ(radius, text) << "Ctrl+C in a field with a selection";
}

// A window manager takes the resize: the plot grows with the window, the
// controls move with it, and a long refusal stays inside.
TEST_F(PanelTrustTest, ResizeKeepsEveryControlAndMessageVisible)
{
    startWithWindowManager();
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(CONTROL_POLE_HZ), "a far too long and not at all numeric text"));
    ASSERT_TRUE(messageRed(true));
    const int width = 1100, height = 900;
    ASSERT_TRUE(run.xdo({"windowsize", std::to_string(run.panelWindow), std::to_string(width),
                         std::to_string(height)}));
    Geometry g = {};
    Deadline deadline(kRedrawMs);
    while (run.x.geometry(run.panelWindow, &g) && (g.width != width || g.height != height) && !deadline.passed())
        run.panel.pump(20);
    ASSERT_EQ(width, g.width) << "the window manager kept the size";
    ASSERT_EQ(height, g.height);

    Image image = grabAway();
    CurveSpan s = curveSpan(image, grownPlotArea(width, height));
    PlotArea grown = grownPlotArea(width, height);
    EXPECT_GE(s.right, grown.x + grown.w - 4) << "the plot did not grow to the right";
    EXPECT_GT(s.bottom - s.top, (kPlotH - 54) * 8 / 10) << "the plot did not keep its curve";
    // The message's red lies inside the window, on two lines at most.
    int redRight = -1, redBottom = -1;
    for (int row = 0; row < image.height; row++)
        for (int col = 0; col < image.width; col++) {
            const Rgb &c = image.at(col, row);
            if (c.r > 140 && c.g < 70 && c.b < 70 && row < grown.y - 100) {
                redRight = std::max(redRight, col);
                redBottom = std::max(redBottom, row);
            }
        }
    ASSERT_GE(redRight, 0) << "the message has gone";
    EXPECT_LT(redRight, width - 4);
    EXPECT_LT(redBottom, kMessageY + kMessageH + 2);

    // Copy, moved along the bottom with the plot, still copies: a new line
    // reaches the clipboard the panel already holds.
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    double sx = (double)(kPlotW + width - kPanelW) / kPlotW;
    auto scaled = [&](int x) { return kPlotX + (int)lround((x - kPlotX) * sx); };
    ASSERT_TRUE(run.type(scaled(kFieldX) + 30, rowMiddle(CONTROL_POLE_HZ), "1500"));
    ASSERT_TRUE(run.click(scaled(kCopyX) + 20, kBottomRowY + height - kPanelH + kRowH / 2));
    Deadline copyDeadline(kRedrawMs);
    std::string text;
    while ((text = run.clipboard()).rfind("1500 ", 0) != 0 && !copyDeadline.passed())
        run.panel.pump(20);
    EXPECT_EQ(0u, text.rfind("1500 ", 0)) << "Copy after the resize: " << text;
}

}  // namespace
