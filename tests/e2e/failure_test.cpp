// What Polezo does when the world around it fails: the X server goes away,
// standard output cannot be written, the reader of its output leaves.
#include "harness.h"
#include "scene.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

// Polezo as started, with its start picture on the window.
void startAndShow(PolezoRun &run)
{
    std::string error;
    ASSERT_TRUE(startShowingTheStartPicture(run, &error)) << error;
}

TEST(LostDisplayTest, EndsWithOneLineAndStatusOne)
{
    PolezoRun run;
    ASSERT_NO_FATAL_FAILURE(startAndShow(run));
    const std::string display = run.server.display();
    run.x.close();
    run.server.stop();

    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running without its display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ("Polezo: lost the connection to the display " + display + "\n", run.polezo.err());
    EXPECT_EQ("", run.polezo.out());
}

// The ways a run ends after a write failed; each ends with 1.
struct Ending {
    const char *name;
    void (*end)(PolezoRun &run);
};

void PrintTo(const Ending &e, std::ostream *os)
{
    *os << e.name;
}

const Ending kEndings[] = {
    {"ExitLine", [](PolezoRun &run) { run.polezo.write("Exit\n"); }},
    {"EscapeKey", [](PolezoRun &run) { run.x.sendKey(run.window, XK_Escape); }},
    {"CloseRequest", [](PolezoRun &run) { run.x.sendCloseRequest(run.window); }},
};

class FullDiskTest : public testing::TestWithParam<Ending> {};

// /dev/full fails every write with ENOSPC, as a full disk does.
TEST_P(FullDiskTest, SaysSoOnceKeepsGoingAndEndsWithOne)
{
    PolezoRun run;
    run.polezo.streams.stdoutFile = "/dev/full";
    ASSERT_NO_FATAL_FAILURE(startAndShow(run));
    const std::string report = "Polezo: cannot write to standard output: No space left on device\n";

    ASSERT_TRUE(run.polezo.write("/ first note\n"));
    Deadline said(kRedrawMs);
    // warnx writes the name and the message apart: wait for the line's end.
    while ((run.polezo.err().empty() || run.polezo.err().back() != '\n') && !said.passed())
        run.polezo.pump(20);
    EXPECT_EQ(report, run.polezo.err());

    // Still reading and drawing: each picture proves the note before it was handled.
    const Params steps[] = {{500, 0.9f, 3000, 0.8f}, {700, 0.95f, -1, -1}};
    for (const Params &p : steps) {
        ASSERT_TRUE(run.polezo.write("/ another note\n" + std::to_string(p.poleFreq) + " " +
                                     std::to_string(p.poleRadius) + " " + std::to_string(p.zeroFreq) + " " +
                                     std::to_string(p.zeroRadius) + "\n"));
        Image image;
        std::vector<std::string> wrong = awaitPicture(run.x, run.window, expectedScene(p), Deadline(kRedrawMs), &image);
        ASSERT_TRUE(wrong.empty()) << joinLines(wrong);
    }
    EXPECT_TRUE(run.polezo.running());

    GetParam().end(run);
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ(report, run.polezo.err()) << "said more than once";
}

INSTANTIATE_TEST_SUITE_P(Endings, FullDiskTest, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending> &info) { return info.param.name; });

// As for any Unix filter: the reader of standard output has gone, and the
// next "/" line ends Polezo by SIGPIPE, with nothing said.
TEST(ClosedPipeTest, EndsBySigpipe)
{
    PolezoRun run;
    ASSERT_NO_FATAL_FAILURE(startAndShow(run));
    run.polezo.closeStdout();
    ASSERT_TRUE(run.polezo.write("/ nobody reads this\n"));
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << describeStatus(status);
    EXPECT_EQ("", run.polezo.err());
}

// A parent that ignores SIGPIPE passes that on; then the closed pipe is a
// failed write like any other: said once, and the run ends with 1.
TEST(ClosedPipeTest, WithSigpipeIgnoredIsAFailedWrite)
{
    PolezoRun run;
    std::string error;
    ASSERT_TRUE(run.startServer(&error)) << error;
    ASSERT_TRUE(run.polezo.start({"/bin/sh", "-c", "trap '' PIPE; exec \"$0\"", gPolezoPath},
                                 {"DISPLAY=" + run.server.display(), "LIBGL_ALWAYS_SOFTWARE=1"}, &error))
        << error;
    ASSERT_TRUE(run.window = run.x.waitForWindow(Deadline(kStartMs))) << "no window";
    run.polezo.closeStdout();
    ASSERT_TRUE(run.polezo.write("/ nobody reads this\n/ nor this\n500 0.9 3000 0.8\n"));
    Image image;
    std::vector<std::string> wrong =
        awaitPicture(run.x, run.window, expectedScene({500, 0.9f, 3000, 0.8f}), Deadline(kRedrawMs), &image);
    EXPECT_TRUE(wrong.empty()) << joinLines(wrong);
    run.x.sendKey(run.window, XK_Escape);
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ("Polezo: cannot write to standard output: Broken pipe\n", run.polezo.err());
}

}  // namespace
