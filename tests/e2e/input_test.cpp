// Polezo driven through standard input, as another program would drive it:
// parameter lines move the marks and reshape the trace, "/" lines come back
// on standard output, "Exit" ends it, and the end of input leaves it be.
#include "harness.h"
#include "scene.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

const char *const kGoodbye = "Done ZPlaning!!\n";

// The marks a user looks for, named: every X mark's centre is lit; every
// zero circle is lit at its four extreme points and dark inside.
std::vector<Probe> markProbes(const Viewport &v, const Scene &scene)
{
    std::vector<Probe> probes;
    for (const Point &p : scene.poleMarks)
        probes.push_back({"pole mark centre", p, WHITE});
    for (const Point &z : scene.zeroMarks) {
        probes.push_back({"zero circle, right", {z.x + kZeroMarkRx, z.y}, WHITE});
        probes.push_back({"zero circle, left", {z.x - kZeroMarkRx, z.y}, WHITE});
        probes.push_back({"zero circle, top", {z.x, z.y + kZeroMarkRy}, WHITE});
        probes.push_back({"zero circle, bottom", {z.x, z.y - kZeroMarkRy}, WHITE});
        if (!nearLine(v, scene, z))
            probes.push_back({"inside the zero circle", z, BLACK});
    }
    return probes;
}

// Where the previous picture had a mark and the new one has nothing.
std::vector<Probe> staleProbes(const Viewport &v, const Scene &before, const Scene &now)
{
    std::vector<Probe> probes;
    for (const Point &p : before.poleMarks)
        if (!nearLine(v, now, p))
            probes.push_back(backgroundProbe(v, "where a pole mark was", p));
    for (const Point &z : before.zeroMarks) {
        Point ring = {z.x + kZeroMarkRx, z.y};
        if (!nearLine(v, now, ring))
            probes.push_back(backgroundProbe(v, "where a zero circle was", ring));
    }
    return probes;
}

struct Step {
    const char *line;
    Params shows;
};

// One session, each line changing what the previous one drew.
const Step kSteps[] = {
    {"500 0.9 3000 0.8\n", {500, 0.9f, 3000, 0.8f}},
    // Both pole marks on (0.95, 0); the response 1, 2, 3, ... climbs out of
    // the top of the window after five samples.
    {"0 1 0 0\n", {0, 1, 0, 0}},
    // The fixed zeros at z = 1 and z = -1, and no poles.
    {"0 0 -1 -1\n", {0, 0, -1, -1}},
    // Two numbers set the poles only; the zeros stay where they were.
    {"700 0.95\n", {700, 0.95f, -1, -1}},
};

class InputTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(startShowingTheStartPicture(run, &error)) << error;
    }
    PolezoRun run;
};

TEST_F(InputTest, ParameterLinesRedrawWithTheirValues)
{
    Scene before = expectedScene({0, 0, 0, 0});
    for (const Step &step : kSteps) {
        SCOPED_TRACE(step.line);
        ASSERT_TRUE(run.polezo.write(step.line));
        Scene now = expectedScene(step.shows);
        Image image;
        // The whole-picture check also means nothing of the old picture is
        // left anywhere away from the new one.
        std::vector<std::string> wrong = awaitPicture(run.x, run.window, now, Deadline(kRedrawMs), &image);
        ASSERT_TRUE(wrong.empty()) << joinLines(wrong);
        Viewport v = {image.width, image.height};
        wrong = probeMismatches(image, markProbes(v, now));
        EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
        wrong = probeMismatches(image, staleProbes(v, before, now));
        EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
        before = now;
    }
    EXPECT_EQ("", run.polezo.out());
    EXPECT_TRUE(run.polezo.running());
}

// Lines that come faster than redraws may share one, but the picture must
// settle on the last of them, whole.
TEST_F(InputTest, ABurstOfLinesSettlesOnTheLast)
{
    std::string burst;
    for (int i = 0; i < 200; i++)
        burst += std::to_string(100 + 37 * i) + " 0." + std::to_string(50 + i % 49) + " " +
                 std::to_string(9000 - 41 * i) + " 0.7\n";
    burst += "500 0.9 3000 0.8\n";
    ASSERT_TRUE(run.polezo.write(burst));
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene({500, 0.9f, 3000, 0.8f}), Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
}

TEST_F(InputTest, EndOfInputKeepsTheLastPictureUntilEscape)
{
    // The line and the end of input arrive together.
    ASSERT_TRUE(run.polezo.write("500 0.9 3000 0.8\n"));
    run.polezo.closeStdin();
    Scene last = expectedScene({500, 0.9f, 3000, 0.8f});
    Image image;
    std::vector<std::string> wrong = awaitPicture(run.x, run.window, last, Deadline(kRedrawMs), &image);
    ASSERT_TRUE(wrong.empty()) << joinLines(wrong);

    sleepMs(300);
    EXPECT_TRUE(run.polezo.running()) << "ended at the end of input";
    ASSERT_TRUE(run.x.grab(run.window, &image)) << "the window went at the end of input";
    wrong = pictureMismatches(image, last);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);

    run.x.sendKey(run.window, XK_Escape);
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "Escape did not end it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ("", run.polezo.out());
}

// A wait that never sleeps, or a reader that keeps calling read at the end
// of input, burns about 100 ticks a second; an idle Polezo next to none.
TEST_F(InputTest, IdleCostsNoCpuWithInputOpenAndAfterItsEnd)
{
    const long kFewTicks = 5;
    for (const char *phase : {"standard input open and silent", "after the end of input"}) {
        SCOPED_TRACE(phase);
        long before = cpuTicks(run.polezo.pid());
        sleepMs(1000);
        long after = cpuTicks(run.polezo.pid());
        ASSERT_GE(before, 0) << "no /proc entry for Polezo";
        ASSERT_TRUE(run.polezo.running());
        EXPECT_LE(after - before, kFewTicks) << "CPU ticks in about a second";
        run.polezo.closeStdin();
    }
}

class ExitLineTest : public InputTest, public testing::WithParamInterface<const char *> {};

TEST_P(ExitLineTest, NotesComeBackInOrderAndGoodbyeComesLast)
{
    // A note that reads like parameters is still only a note.
    const std::string notes = "/ first note\n/second\twith  tabs \n/ 0 1 0 0\n";
    ASSERT_TRUE(run.polezo.write("/ first note\n"));
    ASSERT_TRUE(run.polezo.write("500 0.9 3000 0.8\n"));
    ASSERT_TRUE(run.polezo.write("/second\twith  tabs \n"));
    ASSERT_TRUE(run.polezo.write("/ 0 1 0 0\n"));

    // Each note is out as soon as it is read, with standard input still open.
    run.polezo.waitForStdout(notes.size(), Deadline(kRedrawMs));
    EXPECT_EQ(notes, run.polezo.out());
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene({500, 0.9f, 3000, 0.8f}), Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);

    ASSERT_TRUE(run.polezo.write(GetParam()));
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ(notes + kGoodbye, run.polezo.out());
    EXPECT_TRUE(run.x.waitGone(run.window, Deadline(kExitMs)));
}

// Only the first four characters count.
INSTANTIATE_TEST_SUITE_P(ExitLines, ExitLineTest, testing::Values("Exit\n", "Exit now\n"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return info.index == 0 ? std::string("Exit") : std::string("ExitNow");
                         });

// printf 'Exit\n' | Polezo: the line is there before the event loop runs.
TEST(ExitBeforeTheLoopTest, SaysGoodbyeAndEndsWithZero)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    const std::string input = "Exit\n";
    ASSERT_TRUE(run.launch({}, &error, &input)) << error;
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kStartMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ(kGoodbye, run.polezo.out());
    Deadline deadline(kExitMs);
    while (!run.x.viewableTopLevels().empty() && !deadline.passed())
        sleepMs(20);
    EXPECT_TRUE(run.x.viewableTopLevels().empty());
}

}  // namespace
