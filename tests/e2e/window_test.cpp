// The window Polezo opens, the picture it starts with, and what the keyboard
// and the close button do to it.
#include "harness.h"
#include "scene.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

const Params kStartParams = {0, 0, 0, 0};

struct WindowCase {
    const char *name;
    std::vector<std::string> args;
    int width, height;
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

// 0.7 as a float is just below 0.7, and the size is truncated: 447 x 125.
const WindowCase kWindowCases[] = {
    {"NoArguments", {}, 640, 180},
    {"HalfScale", {"-s", "0.5"}, 320, 90},
    {"OneAndAHalf", {"-s", "1.5"}, 960, 270},
    {"ScaleTruncatedNotRounded", {"-s", "0.7"}, 447, 125},
};

class WindowTest : public testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(run.startServer(&error)) << error;
        ASSERT_TRUE(run.launchAndWaitForWindow(GetParam().args, &error)) << error;
    }
    PolezoRun run;
};

TEST_P(WindowTest, IsTitledPlacedAndSized)
{
    // Without a window manager the window lands exactly where it asked to be.
    Geometry g;
    ASSERT_TRUE(run.x.geometry(run.window, &g));
    EXPECT_EQ(730, g.x);
    EXPECT_EQ(70, g.y);
    EXPECT_EQ(GetParam().width, g.width);
    EXPECT_EQ(GetParam().height, g.height);
    EXPECT_EQ("OS X GL Quorin", run.x.title(run.window));
}

// The places a user would look at first, named; the whole-picture check
// below covers every other pixel. In the default window the baseline
// (y = 0.5) and the circle's sides (on y = 0) lie exactly on a boundary
// between two pixel rows, so there a probe takes either row.
std::vector<Probe> startProbes(const Viewport &v)
{
    const double step = 3.0 / 2048;
    const Point right = {kUnitCircleX + kUnitCircleRx, 0}, left = {kUnitCircleX - kUnitCircleRx, 0};
    const Point top = {kUnitCircleX, kUnitCircleRy}, bottom = {kUnitCircleX, -kUnitCircleRy};
    const Point spike = {-0.99 + step / 2, 0.55};
    return {
        {"frame, left edge", {-0.995, 0}, GREY},
        {"frame, right edge", {0.995, 0}, GREY},
        {"field", {-0.5, -0.5}, BLACK},
        {"field", {0, 0}, BLACK},
        {"field at the circle's centre", {kUnitCircleX, 0}, BLACK},
        {"field inside the circle", {kUnitCircleX, 0.5}, BLACK},
        {"unit circle, right", right, WHITE},
        {"unit circle, left", left, WHITE},
        {"unit circle, top", top, WHITE},
        {"unit circle, bottom", bottom, WHITE},
        {"outside the circle, right", offsetPx(v, right, 3, 0), BLACK},
        {"inside the circle, right", offsetPx(v, right, -3, 0), BLACK},
        {"outside the circle, top", offsetPx(v, top, 0, 3), BLACK},
        {"inside the circle, bottom", offsetPx(v, bottom, 0, 3), BLACK},
        {"trace baseline near its start", {-0.9, 0.5}, WHITE},
        {"trace baseline", {-0.5, 0.5}, WHITE},
        {"trace baseline", {0, 0.5}, WHITE},
        {"trace baseline near its end", {0.5, 0.5}, WHITE},
        {"past the end of the trace", {0.53, 0.5}, BLACK},
        {"above the flat trace", offsetPx(v, {-0.5, 0.5}, 0, 3), BLACK},
        {"below the flat trace", offsetPx(v, {-0.5, 0.5}, 0, -3), BLACK},
        {"start spike, half way up", spike, WHITE},
        backgroundProbe(v, "above the start spike", {spike.x, 0.6 + 4.0 * 2 / v.height}),
    };
}

TEST_P(WindowTest, ShowsTheStartPicture)
{
    Image image;
    Scene scene = expectedScene(kStartParams);
    std::vector<std::string> wrong = awaitPicture(run.x, run.window, scene, Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    ASSERT_EQ(GetParam().width, image.width);
    ASSERT_EQ(GetParam().height, image.height);
    Viewport v = {image.width, image.height};
    wrong = probeMismatches(image, startProbes(v));
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowTest, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<WindowCase> &info) { return info.param.name; });

// Keys that must leave Polezo running and only redraw it.
struct KeyCase {
    const char *name;
    unsigned long keysym;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Polezo with no arguments, once its start picture is on the window.
void startAndShow(PolezoRun &run)
{
    std::string error;
    ASSERT_TRUE(startShowingTheStartPicture(run, &error)) << error;
}

const KeyCase kRedrawKeys[] = {
    {"Letter", XK_a},
    {"Space", XK_space},
    {"Arrow", XK_Left},
    {"FunctionKey", XK_F1},
};

class RedrawKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(RedrawKeyTest, LeavesItRunningAndRedrawn)
{
    PolezoRun run;
    ASSERT_NO_FATAL_FAILURE(startAndShow(run));
    Scene scene = expectedScene(kStartParams);
    Image image;

    // Paint over part of the picture behind Polezo's back: only a redraw by
    // Polezo takes it away again. The first picture can go up before Polezo
    // has read the window's Expose, and the redraw for that Expose may then
    // come after the scribble; so scribble until one stays untouched.
    bool stayed = false;
    for (Deadline deadline(kRedrawMs); !stayed && !deadline.passed();) {
        run.x.scribble(run.window, 200, 100, 40, 30);
        sleepMs(300);
        ASSERT_TRUE(run.x.grab(run.window, &image));
        stayed = !isShade(image.at(220, 115), BLACK) && !pictureMismatches(image, scene).empty();
    }
    ASSERT_TRUE(stayed) << "the scribble never stayed with no key pressed";

    run.x.sendKey(run.window, GetParam().keysym);
    std::vector<std::string> wrong = awaitPicture(run.x, run.window, scene, Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << "not redrawn after the key:\n" << joinLines(wrong);
    EXPECT_TRUE(run.polezo.running());
    EXPECT_EQ(std::vector<WindowId>{run.window}, run.x.viewableTopLevels());
    EXPECT_EQ("", run.polezo.out());
}

INSTANTIATE_TEST_SUITE_P(Keys, RedrawKeyTest, testing::ValuesIn(kRedrawKeys),
                         [](const testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

// The two ways a user ends Polezo from the window.
struct EndCase {
    const char *name;
    void (*send)(XSession &x, WindowId w);
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

const EndCase kEndings[] = {
    {"EscapeKey", [](XSession &x, WindowId w) { x.sendKey(w, XK_Escape); }},
    {"CloseRequest", [](XSession &x, WindowId w) { x.sendCloseRequest(w); }},
};

class EndingTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, EndsWithStatusZeroAndTakesTheWindow)
{
    PolezoRun run;
    ASSERT_NO_FATAL_FAILURE(startAndShow(run));

    GetParam().send(run.x, run.window);
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_TRUE(run.x.waitGone(run.window, Deadline(kExitMs)));
    EXPECT_EQ("", run.polezo.out());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndCase> &info) { return info.param.name; });

}  // namespace
