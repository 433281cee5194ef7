// The real panel driving the real Polezo on a private Xvfb, with a user's
// hands from xdotool: drags, typed values, designs, the fixed zeros, closing
// either window, and --print.
#include "analysis.h"
#include "design.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_run.h"
#include "response_plot.h"
#include "scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

namespace {

const Params kStart = {kStartSection.poleHz, kStartSection.poleRadius, kStartSection.zeroHz,
                       kStartSection.zeroRadius};

int sliderAt(double position)
{
    // Near enough to the knob's centre for a press to take it there.
    return kSliderX + 10 + (int)lround(position * (kSliderW - 20));
}

const Rect kMessage = {kMessageX, kMessageY, kMessageW, kMessageH};
Rect wordOf(int control)
{
    return {kWordX, controlRowY(control), kWordW, kRowH};
}

const Rect kStability = {kStabilityX, kReadoutY, kStabilityW, 22};

// Pixels of rect in the panel's window that pass the test.
template <typename Test>
int pixelsWhere(const Image &image, const Rect &r, Test test)
{
    int n = 0;
    for (int row = r.y; row < r.y + r.h && row < image.height; row++)
        for (int col = r.x; col < r.x + r.w && col < image.width; col++)
            n += test(image.at(col, row));
    return n;
}

bool stableGreen(const Rgb &c)
{
    return c.g > 80 && c.r < 60 && c.b < 90;
}

class PanelTest : public testing::Test {
protected:
    void startPanel(const std::vector<std::string> &args = {})
    {
        std::string error;
        ASSERT_TRUE(run.start(args, &error)) << error;
    }

    // The panel's line through Copy, and the viewer showing exactly it.
    Params expectInStep()
    {
        Params p;
        std::string wrong = run.inStep(&p);
        EXPECT_TRUE(wrong.empty()) << wrong;
        return p;
    }

    // Waits until rect shows the refusal red (some 20 pixels of it) or none.
    bool redComes(const Rect &rect, bool red)
    {
        for (Deadline deadline(kRedrawMs);; sleepMs(20)) {
            int n = run.redPixels(rect);
            if ((red ? n >= 20 : n == 0) || deadline.passed())
                return red ? n >= 20 : n == 0;
        }
    }

    PanelRun run;
};

struct CommandCase {
    std::vector<std::string> args;
    int status;
    const char *out;  // what stdout begins with; "" for nothing at all
    const char *err;  // what stderr begins with; "" for nothing at all
};

// Answers that need no window: they come before the display is opened.
TEST(PanelCommandLine, VersionHelpAndMisuse)
{
    const std::string version = std::string("polezo-panel ") + POLEZO_VERSION + "\n";
    const CommandCase cases[] = {
        {{"--version"}, 0, version.c_str(), ""},
        {{"-h"}, 0, "usage: polezo-panel ", ""},
        {{"--help"}, 0, "usage: polezo-panel ", ""},
        {{"--bogus"}, 2, "", "polezo-panel: unknown option --bogus\nusage: polezo-panel "},
        {{".x"}, 2, "", "polezo-panel: not a line of numbers"},
        {{"hello"}, 1, "", "polezo-panel: hello: No such file or directory\n"},
        {{"--print", "-s", "2"}, 2, "", "polezo-panel: --print starts no viewer"},
        // With no display, --print writes nothing, not even its first line;
        // a radius of 1.1 as the panel sends it is a line it starts from.
        {{"--print"}, 1, "", "polezo-panel: Can't open display: :nowhere"},
        {{"--print", "1000 1.10000002 6000 1.10000002"}, 1, "", "polezo-panel: Can't open display: :nowhere"},
    };
    for (const CommandCase &c : cases) {
        Child panel;
        std::vector<std::string> argv = {gPanelPath};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string error;
        ASSERT_TRUE(panel.start(argv, {"DISPLAY=:nowhere"}, &error)) << error;
        panel.closeStdin();
        int status = -1;
        ASSERT_TRUE(panel.waitExit(Deadline(kExitMs), &status)) << c.args[0];
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status)
            << c.args[0] << ": " << describeStatus(status);
        EXPECT_EQ(0u, panel.out().rfind(c.out, 0)) << c.args[0] << ": " << panel.out();
        EXPECT_EQ(0u, panel.err().rfind(c.err, 0)) << c.args[0] << ": " << panel.err();
        if (!*c.out) {
            EXPECT_EQ("", panel.out()) << c.args[0];
        }
        if (!*c.err) {
            EXPECT_EQ("", panel.err()) << c.args[0];
        }
    }
}

// A failed write is said, as Polezo says it, with status 1.
TEST(PanelCommandLine, VersionAndHelpToAFullDisk)
{
    for (const char *option : {"--version", "--help"}) {
        Child panel;
        panel.streams.stdoutFile = "/dev/full";
        std::string error;
        ASSERT_TRUE(panel.start({gPanelPath, option}, {"DISPLAY=:nowhere"}, &error)) << error;
        int status = -1;
        ASSERT_TRUE(panel.waitExit(Deadline(kExitMs), &status)) << option;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << ": " << describeStatus(status);
        EXPECT_EQ("polezo-panel: cannot write to standard output: No space left on device\n", panel.err()) << option;
    }
}

TEST_F(PanelTest, StartsTheViewerInItsStartingState)
{
    startPanel();
    std::vector<std::string> wrong = viewerShows(run, kStart, Deadline(kStartMs));
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    // The Copy button puts the line and b, a on the clipboard.
    std::string text = run.copied(true);
    Params p = {};
    ASSERT_EQ(4, sscanf(text.c_str(), "%f %f %f %f", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius))
        << text;
    EXPECT_TRUE(sameParams(kStart, p)) << paramsText(p);
    EXPECT_NE(std::string::npos, text.find("\nb = [1, ")) << text;
    EXPECT_NE(std::string::npos, text.find("\na = [1, ")) << text;
}

TEST_F(PanelTest, StartsFromTheLineGivenWithTheScalePassedOn)
{
    startPanel({"-s", "1.5", "700 0.99 4500 0.9"});
    Geometry g;
    ASSERT_TRUE(run.x.geometry(run.viewerWindow, &g));
    EXPECT_EQ(960, g.width);
    EXPECT_EQ(270, g.height);
    std::vector<std::string> wrong = viewerShows(run, {700, 0.99f, 4500, 0.9f}, Deadline(kStartMs));
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
}

TEST_F(PanelTest, DragEndsOnThePanelsLastLine)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    // 60 motions, 10 ms apart, from near the left end to most of the way right.
    ASSERT_TRUE(run.drag(sliderAt(0.3), rowMiddle(0), sliderAt(0.8), rowMiddle(0), 60, 10));
    Params p = expectInStep();
    EXPECT_GT(p.poleFreq, freqFromPosition(0.7));
    EXPECT_LT(p.poleFreq, freqFromPosition(0.9));
    EXPECT_EQ(kStart.poleRadius, p.poleRadius);

    // And the radius, on into the fine stretch near 1.
    ASSERT_TRUE(run.drag(sliderAt(0.2), rowMiddle(1), sliderAt(0.6), rowMiddle(1), 40, 10));
    p = expectInStep();
    EXPECT_GT(p.poleRadius, 0.99f);
    EXPECT_LT(p.poleRadius, 0.9999f);
}

TEST_F(PanelTest, TypedValueIsSentExactlyAndBadOnesAreRefusedInPlace)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    EXPECT_EQ(0, run.redPixels(wordOf(1)));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(1), "0.5"));
    Params p = expectInStep();
    EXPECT_EQ(0.5f, p.poleRadius);

    // Text, NaN and a value out of range change nothing, and say so in red.
    // The value as it is, typed again, first clears the word of the refusal before.
    for (const char *bad : {"loud", "nan", "2e6", "-3"}) {
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(1), "0.5"));
        EXPECT_TRUE(redComes(wordOf(1), false)) << "a refusal still shown before " << bad;
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(1), bad));
        EXPECT_TRUE(redComes(wordOf(1), true)) << "no refusal shown for " << bad;
        Params after = expectInStep();
        EXPECT_TRUE(sameParams(p, after)) << bad << " changed the line to " << paramsText(after);
    }

    // Frequencies go down to 0 by typing.
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "0"));
    p = expectInStep();
    EXPECT_EQ(0, p.poleFreq);
    EXPECT_EQ(0, run.redPixels(wordOf(0)));
}

TEST_F(PanelTest, TabMovesTheFocusAndArrowsNudge)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    // Up in the pole frequency's field: one step, 2.5 % of the log scale's decades.
    ASSERT_TRUE(run.click(kFieldX + 40, rowMiddle(0)));
    ASSERT_TRUE(run.xdo({"key", "Up"}));
    Params p = expectInStep();
    EXPECT_GT(p.poleFreq, kStart.poleFreq * 1.02f);
    EXPECT_LT(p.poleFreq, kStart.poleFreq * 1.03f);
    // Tab on to the pole radius's slider; Right twice, Down once.
    ASSERT_TRUE(run.xdo({"key", "Tab", "Right", "Right", "Down"}));
    Params q = expectInStep();
    EXPECT_EQ(p.poleFreq, q.poleFreq);
    EXPECT_GT(q.poleRadius, kStart.poleRadius);
    EXPECT_LT(q.poleRadius, 0.99f);
}

TEST_F(PanelTest, DesignAppliedAndOneRefused)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    // The first type in the list, at 2 kHz with the Q field as it starts:
    // 1/sqrt(2), as polezo-design has it. Return in f0 applies it.
    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "2000"));
    DesignRequest request = defaultDesignRequest((DesignType)0, 2000);
    Design d = makeDesign(request);
    ASSERT_TRUE(d.ok) << d.reason;
    Params want = {d.line.poleHz, d.line.poleRadius, d.line.zeroHz, d.line.zeroRadius};
    Params p = expectInStep();
    EXPECT_TRUE(sameParams(want, p)) << paramsText(p) << " is not the design's " << paramsText(want);
    EXPECT_EQ(0, run.redPixels(kMessage));

    // Beyond 22050 Hz no design can be made: the reason shows, nothing changes.
    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "30000"));
    ASSERT_TRUE(run.click(kApplyX + 20, kDesignRowY + kRowH / 2));
    Deadline deadline(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !deadline.passed())
        sleepMs(20);
    EXPECT_GE(run.redPixels(kMessage), 20) << "no reason shown";
    Params after = expectInStep();
    EXPECT_TRUE(sameParams(p, after)) << paramsText(after);
}

// The rate: a design made at 48000 Hz is made again at 96000 Hz when the
// menu changes the rate, its f0 kept in Hz, and Copy as names the rate; one
// Undo brings back both.
TEST_F(PanelTest, RateChangeMakesTheDesignAgainInOneStep)
{
    startPanel({"--fs", "48000"});
    ASSERT_TRUE(run.type(kDesignF0X + 30, kDesignRowY + kRowH / 2, "1000"));
    Design at[2];
    for (int i = 0; i < 2; i++) {
        DesignRequest r = defaultDesignRequest((DesignType)0, 1000);
        r.fs = i ? 96000 : 48000;
        at[i] = makeDesign(r);
        ASSERT_TRUE(at[i].ok) << at[i].reason;
    }
    auto waitFor = [&](const Design &d) {
        Params want = {d.line.poleHz, d.line.poleRadius, d.line.zeroHz, d.line.zeroRadius}, p = {};
        for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20))
            if (run.inStep(&p).empty() && sameParams(want, p))
                return true;
        ADD_FAILURE() << paramsText(p) << " is not the design's " << paramsText(want);
        return false;
    };
    ASSERT_TRUE(waitFor(at[0]));
    EXPECT_NE(std::string::npos, run.copiedAs(2).find("\"fs\": 48000,"));
    // 48000 is the sixth rate of the menu, 96000 two below it.
    ASSERT_TRUE(run.click(kRateX + 20, kDesignRowY + kRowH / 2));
    ASSERT_TRUE(run.xdo({"key", "Down", "Down", "Return"}));
    ASSERT_TRUE(waitFor(at[1]));
    EXPECT_NE(std::string::npos, run.copiedAs(2).find("\"fs\": 96000,"));
    ASSERT_TRUE(run.click(kUndoX + 20, kFixedZerosY + kRowH / 2));
    ASSERT_TRUE(waitFor(at[0]));
    EXPECT_NE(std::string::npos, run.copiedAs(2).find("\"fs\": 48000,"));
}

// Copy as writes the section the panel holds with the gain the design left
// out of it: the sos row of a resonator is the line's own a, exactly, and
// b the line's numerator times the design's gain, to the panel's rounding
// of the design onto its controls; the JSON names the line the viewer shows.
TEST_F(PanelTest, CopyAsWritesTheDesignWithItsGain)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    ASSERT_TRUE(run.click(kApplyX + 20, kDesignRowY + kRowH / 2));
    DesignRequest request = defaultDesignRequest((DesignType)0, 1000);
    request.widthValue = 0.7071;
    Design d = makeDesign(request);
    ASSERT_TRUE(d.ok) << d.reason;
    Params p = expectInStep();
    TransferFunction t = transferFunction(sectionCoefficients({p.poleFreq, p.poleRadius, p.zeroFreq, p.zeroRadius}));

    std::string sos = run.copiedAs(3);
    double v[6];
    ASSERT_EQ(6, sscanf(sos.c_str(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) << sos;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(t.a[i], v[3 + i]) << sos;
        EXPECT_NEAR(d.gain * t.b[i], v[i], 1e-4 * fabs(d.gain)) << sos;
    }
    std::string json = run.copiedAs(2);
    EXPECT_EQ(0u, json.find("{\"line\": \"" + paramsText(p) + "\", \"fs\": 44100, \"b\": [")) << json;
    std::string c = run.copiedAs(1);
    EXPECT_NE(std::string::npos, c.find("static const double b[3] = {")) << c;
}

// Pixels of the plot in the phase's orange and in the group delay's purple.
struct OverlayPixels {
    int phase, delay;
};

OverlayPixels overlayPixels(PanelRun &run)
{
    Image image;
    OverlayPixels n = {-1, -1};
    if (!run.grabPanel(&image))
        return n;
    n = {0, 0};
    for (int row = kPlotY; row < kPlotY + kPlotH && row < image.height; row++)
        for (int col = kPlotX; col < kPlotX + kPlotW && col < image.width; col++) {
            const Rgb &c = image.at(col, row);
            n.phase += c.r > 190 && c.g > 80 && c.g < 140 && c.b < 50;
            n.delay += c.r > 110 && c.r < 170 && c.g < 70 && c.b > 130;
        }
    return n;
}

// Until the plot shows the phase and the delay as asked (1: more than a few
// pixels, 0: none), or the deadline.
OverlayPixels awaitOverlay(PanelRun &run, int phase, int delay)
{
    Deadline deadline(kRedrawMs);
    OverlayPixels n = overlayPixels(run);
    while (((n.phase > 50) != phase || (n.delay > 50) != delay || (!phase && n.phase) || (!delay && n.delay)) &&
           !deadline.passed()) {
        sleepMs(20);
        n = overlayPixels(run);
    }
    return n;
}

// The plot shows the magnitude alone, with the group delay, or with the
// phase: one of the two at a time, as their buttons say.
TEST_F(PanelTest, PlotShowsThePhaseOrTheGroupDelay)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    OverlayPixels n = awaitOverlay(run, 0, 0);
    EXPECT_EQ(0, n.phase);
    EXPECT_EQ(0, n.delay);
    ASSERT_TRUE(run.click(kDelayX + 10, kSecondRowY + kRowH / 2));
    n = awaitOverlay(run, 0, 1);
    EXPECT_EQ(0, n.phase);
    EXPECT_GT(n.delay, 50);
    ASSERT_TRUE(run.click(kPhaseX + 10, kBottomRowY + kRowH / 2));
    n = awaitOverlay(run, 1, 0);
    EXPECT_GT(n.phase, 50);
    EXPECT_EQ(0, n.delay);
    ASSERT_TRUE(run.click(kPhaseX + 10, kBottomRowY + kRowH / 2));
    n = awaitOverlay(run, 0, 0);
    EXPECT_EQ(0, n.phase);
    EXPECT_EQ(0, n.delay);
}

TEST_F(PanelTest, FixedZerosToggleAndRestore)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    Params p = expectInStep();
    EXPECT_EQ(-1, p.zeroFreq);
    EXPECT_EQ(-1, p.zeroRadius);
    EXPECT_EQ(kStart.poleFreq, p.poleFreq);
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    p = expectInStep();
    EXPECT_TRUE(sameParams(kStart, p)) << paramsText(p);

    // Zeros of the user's own come back as they were, not the starting ones.
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(2), "5000"));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(3), "0.7"));
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    p = expectInStep();
    EXPECT_EQ(-1, p.zeroFreq);
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    p = expectInStep();
    const Params own = {kStart.poleFreq, kStart.poleRadius, 5000, 0.7f};
    EXPECT_TRUE(sameParams(own, p)) << paramsText(p) << " is not " << paramsText(own);
}

// The stability word: green on the panel's grey while the poles are inside
// the unit circle, white on red on it and beyond.
TEST_F(PanelTest, StabilityInTheAlarmColourOnlyWhenNotStable)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    struct Step {
        const char *radius;
        bool alarm;
    };
    for (const Step &step : {Step{"1", true}, Step{"0.5", false}, Step{"1.05", true}, Step{"0.999", false}}) {
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(1), step.radius));
        Params p = {};
        ASSERT_TRUE(run.copiedParams(&p)) << "nothing copied";
        ASSERT_EQ(strtof(step.radius, nullptr), p.poleRadius);
        // Looked at until it shows the state asked for, or the deadline.
        int red = 0, green = 0;
        for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20)) {
            Image image;
            ASSERT_TRUE(run.grabPanel(&image));
            red = pixelsWhere(image, kStability, [](const Rgb &c) { return c.r > 140 && c.g < 70 && c.b < 70; });
            green = pixelsWhere(image, kStability, stableGreen);
            if (step.alarm ? red > kStability.w * kStability.h / 2 && green == 0 : red == 0 && green > 20)
                break;
        }
        if (step.alarm) {
            EXPECT_GT(red, kStability.w * kStability.h / 2) << "radius " << step.radius << ": not in red";
            EXPECT_EQ(0, green) << "radius " << step.radius;
        } else {
            EXPECT_EQ(0, red) << "radius " << step.radius << ": red for a stable filter";
            EXPECT_GT(green, 20) << "radius " << step.radius << ": the word is not green";
        }
    }
}

// A value typed again as it is, however written, sends nothing: the viewer
// hears only of changes.
TEST_F(PanelTest, AValueTypedAgainSendsNothing)
{
    startPanel({"--print"});
    for (const char *text : {"1500", "1500", " 1.5e3 ", "1500.0"})
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), text));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(3), "1"));  // the starting zero radius
    ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+q"}));
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    const Params changed = {1500, kStart.poleRadius, kStart.zeroFreq, kStart.zeroRadius};
    // Compared as numbers: the lines' own spelling is the line format's business.
    std::vector<Params> lines;
    const std::string &out = run.panel.out();
    size_t at = 0;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        Params q = {};
        if (sscanf(out.c_str() + at, "%f %f %f %f", &q.poleFreq, &q.poleRadius, &q.zeroFreq, &q.zeroRadius) == 4)
            lines.push_back(q);
    }
    ASSERT_EQ(2u, lines.size()) << out;
    EXPECT_TRUE(sameParams(kStart, lines[0])) << out;
    EXPECT_TRUE(sameParams(changed, lines[1])) << out;
    EXPECT_EQ("Exit\n", out.substr(at - 5)) << out;
}

enum CloseWay { CLOSE_BUTTON, CTRL_Q, SIGINT_SENT, SIGTERM_SENT, SIGHUP_SENT };

class PanelCloseTest : public PanelTest, public testing::WithParamInterface<CloseWay> {};

TEST_P(PanelCloseTest, EndsTheViewerCleanlyAndLeavesNothing)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    pid_t viewer = run.viewerPid();
    ASSERT_GT(viewer, 0);
    switch (GetParam()) {
    case CLOSE_BUTTON:
        run.x.sendCloseRequest(run.panelWindow);
        break;
    case CTRL_Q:
        ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+q"}));
        break;
    case SIGINT_SENT:
        kill(run.panel.pid(), SIGINT);
        break;
    case SIGTERM_SENT:
        kill(run.panel.pid(), SIGTERM);
        break;
    case SIGHUP_SENT:  // its terminal closed
        kill(run.panel.pid(), SIGHUP);
        break;
    }
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status)) << "the panel is still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    // The viewer's goodbye on the panel's stdout is what Polezo says on "Exit".
    EXPECT_EQ("Done ZPlaning!!\n", run.panel.out());
    EXPECT_TRUE(processGone(viewer)) << "the viewer " << viewer << " is still there";
    EXPECT_TRUE(run.x.waitGone(run.viewerWindow, Deadline(kExitMs)));
    EXPECT_FALSE(run.x.exists(run.panelWindow) && !run.x.viewableTopLevels().empty());
}

TEST_F(PanelTest, ClosingEndsTheViewerWithStatusZero)
{
    // The real Polezo under a shell that notes how it ended; the shell is
    // what the panel starts and waits for.
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    std::string script = dir.file("noting_viewer"), status = dir.file("viewer_status");
    {
        std::ofstream f(script);
        f << "#!/bin/sh\n\"" << gPolezoPath << "\" \"$@\"\necho $? > \"" << status << "\"\n";
    }
    chmod(script.c_str(), 0755);
    startPanel({"--viewer", script});
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    run.x.sendCloseRequest(run.panelWindow);
    int panelStatus = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &panelStatus));
    EXPECT_TRUE(WIFEXITED(panelStatus) && WEXITSTATUS(panelStatus) == 0) << describeStatus(panelStatus);
    EXPECT_EQ("0\n", readFile(status)) << "the viewer's exit status";
    EXPECT_TRUE(run.x.waitGone(run.viewerWindow, Deadline(kExitMs)));
}

const char *const kCloseWayNames[] = {"CloseButton", "CtrlQ", "Sigint", "Sigterm", "Sighup"};

INSTANTIATE_TEST_SUITE_P(Ways, PanelCloseTest,
                         testing::Values(CLOSE_BUTTON, CTRL_Q, SIGINT_SENT, SIGTERM_SENT, SIGHUP_SENT),
                         [](const testing::TestParamInfo<CloseWay> &i) {
                             return std::string(kCloseWayNames[i.param]);
                         });

TEST_F(PanelTest, ViewerClosedFirstThenStartedAgain)
{
    startPanel();
    ASSERT_TRUE(viewerShows(run, kStart, Deadline(kStartMs)).empty());
    pid_t first = run.viewerPid();
    WindowId firstWindow = run.viewerWindow;
    // The viewer's own Escape.
    run.x.sendKey(firstWindow, 0xff1b);
    ASSERT_TRUE(run.x.waitGone(firstWindow, Deadline(kExitMs)));
    Deadline deadline(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !deadline.passed())
        sleepMs(20);
    EXPECT_GE(run.redPixels(kMessage), 20) << "the panel does not say the viewer has ended";
    EXPECT_TRUE(processGone(first));

    // Still answering: a typed value lands in the panel's state.
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "1500"));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(1500, p.poleFreq);
    ASSERT_TRUE(run.panel.running());

    // "Start it again" brings a viewer up in the current state, says so in
    // place of the red message (looked at before a copy would replace it)
    // and goes from the screen.
    Image before;
    ASSERT_TRUE(run.grabPanel(&before));
    ASSERT_TRUE(run.click(kRestartX + 60, kMessageY + kMessageH / 2));
    WindowId second = run.waitForViewerWindow(Deadline(kStartMs));
    ASSERT_NE(0u, second);
    EXPECT_NE(first, run.viewerPid());
    Deadline cleared(kRedrawMs);
    while (run.redPixels(kMessage) > 0 && !cleared.passed())
        run.panel.pump(20);
    EXPECT_EQ(0, run.redPixels(kMessage)) << "the viewer's end is still said once it runs again";
    const Rect button = {kRestartX, kMessageY, kRestartW, kMessageH};
    auto buttonShown = [&](const Image &image) {
        // The button's frame is dark against the window's grey.
        int dark = 0;
        for (int row = button.y; row < button.y + button.h; row++)
            for (int col = button.x; col < button.x + button.w; col++) {
                const Rgb &c = image.at(col, row);
                dark += c.r < 120 && c.g < 120 && c.b < 120;
            }
        return dark > 40;
    };
    EXPECT_TRUE(buttonShown(before)) << "no \"Start it again\" after the end";
    Image after;
    ASSERT_TRUE(run.grabPanel(&after));
    EXPECT_FALSE(buttonShown(after)) << "\"Start it again\" stayed with the viewer running";
    expectInStep();

    // The restarted viewer's end is told as the first one's was.
    pid_t again = run.viewerPid();
    run.x.sendKey(second, 0xff1b);
    ASSERT_TRUE(run.x.waitGone(second, Deadline(kExitMs)));
    Deadline told(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !told.passed())
        run.panel.pump(20);
    EXPECT_GE(run.redPixels(kMessage), 20) << "the restarted viewer's end is not said";
    EXPECT_TRUE(processGone(again));
}

// Whatever ends the panel, the viewer ends with it: a signal it cannot
// catch, one that crashes it, one whose default ends it unheard.
TEST(PanelEndings, TheViewerEndsWithThePanelWhateverEndsIt)
{
    for (int sig : {SIGKILL, SIGSEGV, SIGABRT, SIGUSR1}) {
        PanelRun run;
        std::string error;
        ASSERT_TRUE(run.start({}, &error)) << error;
        pid_t viewer = run.viewerPid();
        ASSERT_GT(viewer, 0);
        kill(run.panel.pid(), sig);
        int status = -1;
        ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status)) << strsignal(sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << describeStatus(status);
        Deadline deadline(kExitMs);
        while (!processGone(viewer) && !deadline.passed())
            sleepMs(10);
        EXPECT_TRUE(processGone(viewer)) << "the viewer outlived a panel ended by " << strsignal(sig);
        EXPECT_TRUE(run.x.waitGone(run.viewerWindow, Deadline(kExitMs))) << strsignal(sig);
    }
}

// A signal ignored by whoever started the panel stays ignored: SIGINT
// from a shell that ignores it does not close the panel, which goes on
// answering.
TEST_F(PanelTest, AnIgnoredSigintStaysIgnored)
{
    struct sigaction ignore = {}, old;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old);
    std::string error;
    bool started = run.start({"--print"}, &error);
    sigaction(SIGINT, &old, nullptr);
    ASSERT_TRUE(started) << error;
    kill(run.panel.pid(), SIGINT);
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "1500"));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(1500, p.poleFreq);
    EXPECT_TRUE(run.panel.running());
}

// --print to a terminal whose output is stopped (Ctrl+S): the window keeps
// answering, and closing ends the panel within its deadline, the lines it
// could not write given up.
TEST_F(PanelTest, PrintToAStoppedTerminalNeverBlocks)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    run.panel.streams.stdoutFile = ptsname(master);
    ASSERT_EQ(write(master, "\x13", 1), 1);  // XOFF, as Ctrl+S
    startPanel({"--print"});
    for (const char *value : {"1500", "1600", "1700"})
        ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), value));
    Params p = {};
    ASSERT_TRUE(run.copiedParams(&p));
    EXPECT_EQ(1700, p.poleFreq);
    ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+q"}));
    int status = -1;
    EXPECT_TRUE(run.panel.waitExit(Deadline(kExitMs + 3000), &status)) << "blocked on the stopped terminal";
    ASSERT_EQ(write(master, "\x11", 1), 1);  // XON
    close(master);
}

// A viewer that stops reading and ignores SIGTERM: started again, the old
// one is ended without the window waiting for it; closing keeps to the
// one deadline, SIGKILL at three and a half seconds, not eight.
TEST_F(PanelTest, AStubbornViewerIsEndedWithinTheDeadline)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    std::string script = dir.file("stubborn_viewer");
    {
        std::ofstream f(script);
        f << "#!/bin/sh\ntrap '' TERM\nexec 0<&-\nexec sleep 30\n";
    }
    chmod(script.c_str(), 0755);
    std::string error;
    ASSERT_TRUE(run.server.start(&error) && run.x.open(run.server.display(), &error)) << error;
    ASSERT_TRUE(run.panel.start({gPanelPath, "--viewer", script},
                                {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1"}, &error))
        << error;
    Deadline deadline(kStartMs);
    while (!(run.panelWindow = [&] {
               for (WindowId w : run.x.viewableTopLevels())
                   if (run.x.title(w) == kPanelTitle)
                       return w;
               return (WindowId)0;
           }()) &&
           !deadline.passed())
        sleepMs(20);
    ASSERT_NE(0u, run.panelWindow);
    pid_t first = -1;
    while ((first = run.viewerPid()) < 0 && !deadline.passed())
        sleepMs(20);
    ASSERT_GT(first, 0);
    std::string input = "/proc/" + std::to_string(first) + "/fd/0";
    while (access(input.c_str(), F_OK) == 0 && !deadline.passed())
        sleepMs(20);
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "1234"));
    deadline = Deadline(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !deadline.passed())
        sleepMs(20);
    ASSERT_GE(run.redPixels(kMessage), 20) << "the panel does not say the viewer has gone";

    // Started again: the old one is sent SIGTERM, which it ignores, and
    // SIGKILL a second later; the old wait was four seconds and more.
    ASSERT_TRUE(run.click(kRestartX + 60, kMessageY + kMessageH / 2));
    deadline = Deadline(2500);
    while (!processGone(first) && !deadline.passed())
        sleepMs(20);
    EXPECT_TRUE(processGone(first)) << "the old viewer is still there";
    pid_t second = -1;
    deadline = Deadline(kStartMs);
    while (((second = run.viewerPid()) < 0 || second == first) && !deadline.passed())
        sleepMs(20);
    ASSERT_GT(second, 0);

    run.x.sendCloseRequest(run.panelWindow);
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(5000), &status)) << "closing took past its deadline";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(processGone(second));
}

TEST_F(PanelTest, ViewerThatStopsReadingIsABrokenPipeNotACrash)
{
    // A "viewer" that closes its standard input and stays: the next write
    // fails with EPIPE.
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    std::string script = dir.file("deaf_viewer");
    {
        std::ofstream f(script);
        f << "#!/bin/sh\nexec 0<&-\nexec sleep 30\n";
    }
    chmod(script.c_str(), 0755);
    std::string error;
    Child &panel = run.panel;
    ASSERT_TRUE(run.server.start(&error) && run.x.open(run.server.display(), &error)) << error;
    ASSERT_TRUE(panel.start({gPanelPath, "--viewer", script},
                            {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1"}, &error))
        << error;
    Deadline deadline(kStartMs);
    while (!(run.panelWindow = [&] {
               for (WindowId w : run.x.viewableTopLevels())
                   if (run.x.title(w) == kPanelTitle)
                       return w;
               return (WindowId)0;
           }()) &&
           !deadline.passed())
        sleepMs(20);
    ASSERT_NE(0u, run.panelWindow);
    pid_t deaf = -1;
    while ((deaf = run.viewerPid()) < 0 && !deadline.passed())
        sleepMs(20);
    ASSERT_GT(deaf, 0);
    // Deaf once the shell has closed its standard input: no descriptor 0.
    std::string input = "/proc/" + std::to_string(deaf) + "/fd/0";
    while (access(input.c_str(), F_OK) == 0 && !deadline.passed())
        sleepMs(20);
    ASSERT_NE(0, access(input.c_str(), F_OK)) << "the viewer still reads";
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "1234"));
    deadline = Deadline(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !deadline.passed())
        sleepMs(20);
    EXPECT_GE(run.redPixels(kMessage), 20) << "the panel does not say the viewer has gone";
    EXPECT_TRUE(panel.running()) << describeStatus(0) << panel.err();

    // Closing still leaves nothing behind: the stubborn child is ended too.
    run.x.sendCloseRequest(run.panelWindow);
    int status = -1;
    ASSERT_TRUE(panel.waitExit(Deadline(kStartMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(processGone(deaf));
}

// How many dark pixels (a label's text) a part of the panel's window holds.
int darkPixels(PanelRun &run, const Rect &r)
{
    Image image;
    if (!run.grabPanel(&image))
        return -1;
    int n = 0;
    for (int row = r.y; row < r.y + r.h && row < image.height; row++)
        for (int col = r.x; col < r.x + r.w && col < image.width; col++) {
            const Rgb &c = image.at(col, row);
            n += c.r < 60 && c.g < 60 && c.b < 60;
        }
    return n;
}

// A viewer that ends at once, whether before the panel's first line reaches
// it or after: each "Start it again" runs it once more, and the button and
// the message follow what it did, so it can always be pressed again. A
// script counts its runs; /bin/true ends sooner, often before the line.
TEST_F(PanelTest, ViewerThatEndsAtOnceCanBeStartedAgainAndAgain)
{
    ScratchDir scratch("quitter");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    std::string script = dir + "/viewer", runs = dir + "/runs";
    {
        std::ofstream f(script);
        f << "#!/bin/sh\necho ran >> '" << runs << "'\nexit 3\n";
    }
    chmod(script.c_str(), 0755);
    auto runCount = [&] {
        std::string text = readFile(runs);
        return (int)std::count(text.begin(), text.end(), '\n');
    };
    const Rect button = {kRestartX + 8, kMessageY + 4, kRestartW - 16, kRowH - 8};

    std::string error;
    ASSERT_TRUE(run.server.start(&error) && run.x.open(run.server.display(), &error)) << error;
    for (const std::string &viewer : {script, std::string("/bin/true")}) {
        int counted = viewer == script;
        ASSERT_TRUE(run.panel.start({gPanelPath, "--viewer", viewer},
                                    {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1"}, &error))
            << error;
        run.panelWindow = 0;
        Deadline deadline(kStartMs);
        while (!run.panelWindow && !deadline.passed()) {
            for (WindowId w : run.x.viewableTopLevels())
                if (run.x.title(w) == kPanelTitle)
                    run.panelWindow = w;
            sleepMs(20);
        }
        ASSERT_NE(0u, run.panelWindow);
        const int starts = counted ? 4 : 12;
        for (int started = 1; started <= starts; started++) {
            Deadline shown(kRedrawMs);
            while (((counted && runCount() < started) || darkPixels(run, button) < 20 ||
                    run.redPixels(kMessage) < 20) &&
                   !shown.passed())
                sleepMs(20);
            if (counted) {
                ASSERT_EQ(started, runCount());
            }
            ASSERT_GE(darkPixels(run, button), 20) << viewer << ": no \"Start it again\" after run " << started;
            EXPECT_GE(run.redPixels(kMessage), 20) << viewer << ": the end of run " << started << " is not said";
            if (started < starts) {
                ASSERT_TRUE(run.click(kRestartX + 60, kMessageY + kRowH / 2));
            }
        }
        EXPECT_TRUE(run.panel.running());
        run.x.sendCloseRequest(run.panelWindow);
        int status = -1;
        ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
    }
}

// --print to a full disk: said in the window and on standard error, once,
// and the panel, still answering, ends with 1 when closed.
TEST_F(PanelTest, PrintToAFullDiskSaysSoAndEndsWithOne)
{
    run.panel.streams.stdoutFile = "/dev/full";
    startPanel({"--print"});
    Deadline deadline(kRedrawMs);
    while (run.redPixels(kMessage) < 20 && !deadline.passed())
        sleepMs(20);
    EXPECT_GE(run.redPixels(kMessage), 20) << "the window does not say the write failed";
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(0), "1500"));
    run.x.sendCloseRequest(run.panelWindow);
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ("polezo-panel: cannot write to standard output: No space left on device\n", run.panel.err());
}

TEST_F(PanelTest, PrintWritesOnlyWellFormedLines)
{
    startPanel({"--print"});
    EXPECT_EQ(1u, run.x.viewableTopLevels().size()) << "--print starts no viewer";
    ASSERT_TRUE(run.drag(sliderAt(0.2), rowMiddle(0), sliderAt(0.7), rowMiddle(0), 30, 10));
    ASSERT_TRUE(run.drag(sliderAt(0.9), rowMiddle(3), sliderAt(0.1), rowMiddle(3), 30, 10));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(2), "zzz"));
    ASSERT_TRUE(run.type(kFieldX + 40, rowMiddle(2), "11025"));
    ASSERT_TRUE(run.click(kFixedZerosX + 12, kFixedZerosY + kRowH / 2));
    Params last = {};
    ASSERT_TRUE(run.copiedParams(&last));
    ASSERT_TRUE(run.xdo({"mousemove", "300", "300", "key", "ctrl+q"}));
    int status = -1;
    ASSERT_TRUE(run.panel.waitExit(Deadline(kExitMs), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);

    const std::string &out = run.panel.out();
    ASSERT_FALSE(out.empty());
    ASSERT_EQ('\n', out.back());
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_GE(lines.size(), 5u) << out;
    EXPECT_EQ("Exit", lines.back());
    Params p = {};
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        char rest = 0;
        int n = sscanf(lines[i].c_str(), "%f %f %f %f %c", &p.poleFreq, &p.poleRadius, &p.zeroFreq, &p.zeroRadius,
                       &rest);
        ASSERT_EQ(4, n) << "line " << i << ": \"" << lines[i] << '"';
        Section s = {p.poleFreq, p.poleRadius, p.zeroFreq, p.zeroRadius};
        EXPECT_TRUE(sectionInRange(s)) << lines[i] << " in\n" << out;
    }
    // The first is the starting state, the last before Exit the final one;
    // the refused "zzz" sent nothing, so 11025 follows a dragged radius.
    Params first = {};
    sscanf(lines[0].c_str(), "%f %f %f %f", &first.poleFreq, &first.poleRadius, &first.zeroFreq, &first.zeroRadius);
    EXPECT_TRUE(sameParams(kStart, first)) << lines[0];
    EXPECT_TRUE(sameParams(last, p)) << lines[lines.size() - 2];
    EXPECT_EQ(-1, p.zeroFreq);
    EXPECT_NE(std::string::npos, out.find(" 11025 ")) << out;
}

}  // namespace

namespace {

bool targetPurple(const Rgb &c)
{
    return c.r > 100 && c.r < 180 && c.g < 90 && c.b > 160;
}

// The target's arithmetic beside the ideal: Ctrl+T walks the Target menu;
// at q15 Copy carries the integers CMSIS takes (worked out here from the
// viewer's coefficients), the plot draws the quantized curve and the
// z-plane the quantized marks in the target's colour; round to the ideal
// alone, none of it is left.
TEST_F(PanelTest, TheTargetsArithmeticBesideTheIdeal)
{
    startPanel({"60 0.999 60 1"});
    ASSERT_TRUE(viewerShows(run, {60, 0.999f, 60, 1}, Deadline(kStartMs)).empty());
    EXPECT_EQ(std::string::npos, run.copied().find("target"));
    std::vector<std::string> keys = {"mousemove", std::to_string(run.originX + kPlotX + 100),
                                     std::to_string(run.originY + kPlotY + 100), "key"};
    for (int i = 0; i < kTargetChoices - 2; i++)   // the menu's one but last: q15
        keys.push_back("ctrl+t");
    ASSERT_TRUE(run.xdo(keys));
    // Polezo's own float arithmetic, then Q15 at postShift 1.
    const double twoPi = 6.283185309564, w = 60 / 44100.0 * twoPi;
    float a1 = (float)(2 * 0.999f * cos(w)), a2 = (float)(-0.999f * (double)0.999f);
    float b1 = (float)(-2 * cos(w));
    char want[160];
    snprintf(want, sizeof want, "pCoeffs {16384, 0, %ld, 16384, %ld, %ld} postShift 1\n", lround(b1 * 16384.0),
             lround(a1 * 16384.0), lround(a2 * 16384.0));
    std::string text;
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20))
        if ((text = run.copied()).find("target q15") != std::string::npos)
            break;
    EXPECT_NE(std::string::npos, text.find("target q15 (arm_biquad_cascade_df1_q15), rounding floor\n")) << text;
    EXPECT_NE(std::string::npos, text.find(want)) << text << "\nnot " << want;
    EXPECT_NE(std::string::npos, text.find("q15 postShift 1 \xc2\xb7 DF1 ")) << text;
    const PlotArea a = plotArea(kPlotX, kPlotY, kPlotW, kPlotH);
    const Rect plotRect = {a.x, a.y, a.w, a.h}, zplaneRect = {kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH};
    int inPlot = 0, inZPlane = 0;
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20)) {
        Image image;
        ASSERT_TRUE(run.grabPanel(&image));
        inPlot = pixelsWhere(image, plotRect, targetPurple);
        inZPlane = pixelsWhere(image, zplaneRect, targetPurple);
        if (inPlot > 20 && inZPlane > 4)
            break;
    }
    EXPECT_GT(inPlot, 20) << "no quantized curve in the plot";
    EXPECT_GT(inZPlane, 4) << "no quantized marks in the z-plane";

    ASSERT_TRUE(run.xdo({"key", "ctrl+t", "ctrl+t"}));   // q15 nearest, then round to the ideal alone
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20))
        if ((text = run.copied()).find("target") == std::string::npos)
            break;
    EXPECT_EQ(std::string::npos, text.find("target")) << text;
    Image image;
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20)) {
        ASSERT_TRUE(run.grabPanel(&image));
        if (pixelsWhere(image, plotRect, targetPurple) == 0)
            break;
    }
    EXPECT_EQ(0, pixelsWhere(image, plotRect, targetPurple));
    EXPECT_EQ(0, pixelsWhere(image, zplaneRect, targetPurple));
}

bool fainterPurple(const Rgb &c)
{
    return c.r > 185 && c.r < 220 && c.g > 145 && c.g < 180 && c.b > 215;
}

// The target of a cascade: every section rounded at the one postShift,
// a pCoeffs line each in Copy (the integers worked out here), the readout
// the selected section's and then the whole's, and the other section's
// quantized marks drawn fainter in the z-plane.
TEST_F(PanelTest, TheTargetCoversTheWholeCascade)
{
    ScratchDir dir("polezo-target");
    ASSERT_TRUE(dir.made());
    const std::string path = dir.path() + "/two.panel";
    const double w1 = 2 * M_PI * 1000 / 44100, w2 = 2 * M_PI * 8000 / 44100;
    const double a1[2] = {-2 * 0.9 * cos(w1), -2 * 0.8 * cos(w2)}, a2[2] = {0.81, 0.64};
    char text[400];
    snprintf(text, sizeof text,
             "polezo-panel 1\nselected 2\ncascade a\npolezo-cascade 1\nrate 44100\n1 0 0 1 %.17g 0.81\n"
             "1 0 0 1 %.17g 0.64\nend\n",
             a1[0], a1[1]);
    std::ofstream(path) << text;
    startPanel({path});
    std::vector<std::string> keys = {"mousemove", std::to_string(run.originX + kPlotX + 100),
                                     std::to_string(run.originY + kPlotY + 100), "key"};
    for (int i = 0; i < kTargetChoices - 2; i++)   // q15
        keys.push_back("ctrl+t");
    ASSERT_TRUE(run.xdo(keys));
    std::string copied;
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20))
        if ((copied = run.copied()).find("target q15") != std::string::npos)
            break;
    // a1 near 1.79: postShift 1, each coefficient over 2^14, the
    // feedback negated; the gain of 1 shared out is 1.
    for (int k = 0; k < 2; k++) {
        char want[160];
        snprintf(want, sizeof want, "pCoeffs {16384, 0, 0, 0, %ld, %ld} postShift 1\n", lround(-a1[k] * 16384),
                 lround(-a2[k] * 16384));
        EXPECT_NE(std::string::npos, copied.find(want)) << copied << "\nnot " << want;
    }
    EXPECT_NE(std::string::npos, copied.find("q15 postShift 1 \xc2\xb7 \xc2\xa7" "2: DF1 ")) << copied;
    EXPECT_NE(std::string::npos, copied.find(" \xc2\xb7 all 2: ")) << copied;
    const Rect zplaneRect = {kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH};
    int faint = 0, full = 0;
    for (Deadline deadline(kRedrawMs); !deadline.passed(); sleepMs(20)) {
        Image image;
        ASSERT_TRUE(run.grabPanel(&image));
        faint = pixelsWhere(image, zplaneRect, fainterPurple);
        full = pixelsWhere(image, zplaneRect, targetPurple);
        if (faint > 4 && full > 4)
            break;
    }
    EXPECT_GT(faint, 4) << "no fainter marks for the other section";
    EXPECT_GT(full, 4) << "no marks for the selected section";
}

}  // namespace
