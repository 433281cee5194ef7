// Lines faster than a screen can show: Polezo draws at most one picture a
// frame (120 a second) while they keep coming, always the newest set, and
// always the last; a line after a quiet moment is drawn at once.
#include "damage.h"
#include "harness.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>

namespace {

const double kFrameSeconds = 1.0 / 120;  // the README's rate

// Distinct stable filters, none of them the one a test ends on.
std::string burst(int lines)
{
    std::string s;
    for (int i = 0; i < lines; i++)
        s += std::to_string(100 + (i * 37) % 20000) + " 0." + std::to_string(50 + i % 45) + " " +
             std::to_string((i * 53) % 20000) + " 0." + std::to_string(30 + i % 50) + "\n";
    return s;
}

class PacingTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(startShowingTheStartPicture(run, &error)) << error;
        ASSERT_TRUE(pictures.start(run.x, run.window, &error)) << error;
    }
    PolezoRun run;
    PictureCounter pictures;
};

// Pictures of sets are taken at least a frame apart, so from the moment the
// burst is written to the moment its last picture is seen there is room for
// no more than one picture a frame, plus the first. A slow machine only makes
// the room larger: this bounds a count, it times nothing.
TEST_F(PacingTest, AFastBurstDrawsAtMostOnePictureAFrameAndEndsOnTheLastLine)
{
    const Params last = {4321, 0.93f, 9876, 0.77f};
    std::string text = burst(10000) + "4321 0.93 9876 0.77\n";
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.polezo.write(text));
    Image image;
    std::vector<std::string> wrong = awaitPicture(run.x, run.window, expectedScene(last), Deadline(kRedrawMs), &image);
    double drawn = pictures.count();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(wrong.empty()) << "not the last line's picture:\n" << joinLines(wrong);

    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 1 + seconds / kFrameSeconds + 0.5)
        << "10 001 lines in " << seconds << " s drew " << drawn << " pictures";

    // Nothing is left to come: the last picture stays.
    sleepMs(100);
    EXPECT_EQ(pictures.count(), drawn) << "pictures after the last line's";
}

// A line after a pause is drawn as it comes, so a second line close behind
// it, within the frame, gets a picture of its own after it. Were the first
// held for the frame, the second would fold into it and there would be one
// picture. The second line is written once the first is surely handed over
// (the note behind it has come back) and a millisecond more; a main thread
// kept from running that long on a loaded machine misses it too, so a few
// tries are allowed.
TEST_F(PacingTest, ALineAfterAPauseIsDrawnWithoutWaitingForTheFrame)
{
    // Each try ends on a picture other than the one before it.
    const Params sets[2][2] = {{{500, 0.9f, 3000, 0.8f}, {6000, 0.85f, 500, 0.5f}},
                               {{2000, 0.95f, 8000, 0.9f}, {1200, 0.7f, -1, -1}}};
    double drawn = 0;
    for (int attempt = 0; attempt < 5 && drawn < 2; attempt++) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        sleepMs(100);  // many frames of quiet
        pictures.reset();
        const Params *pair = sets[attempt % 2];
        char line[2][96];
        for (int i = 0; i < 2; i++)
            snprintf(line[i], sizeof line[i], "%g %g %g %g\n", pair[i].poleFreq, pair[i].poleRadius,
                     pair[i].zeroFreq, pair[i].zeroRadius);
        const std::string note = "/handed over\n";
        size_t echoed = run.polezo.out().size() + note.size();
        ASSERT_TRUE(run.polezo.write(line[0] + note));
        ASSERT_TRUE(run.polezo.waitForStdout(echoed, Deadline(kRedrawMs)));
        sleepMs(1);
        ASSERT_TRUE(run.polezo.write(line[1]));
        Image image;
        std::vector<std::string> wrong =
            awaitPicture(run.x, run.window, expectedScene(pair[1]), Deadline(kRedrawMs), &image);
        ASSERT_TRUE(wrong.empty()) << joinLines(wrong);
        drawn = pictures.count();
    }
    EXPECT_EQ(drawn, 2) << "the line after a pause waited for the frame and went unseen";
}

// "Exit" behind a burst, with sets still waiting for their frame, ends at
// once after the notes before it.
TEST_F(PacingTest, ExitEndsABurstAfterTheNotesBeforeIt)
{
    ASSERT_TRUE(run.polezo.write(burst(10000) + "/one\n/two\nExit\n"));
    int status = -1;
    ASSERT_TRUE(run.polezo.waitExit(Deadline(kExitMs), &status)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ("/one\n/two\nDone ZPlaning!!\n", run.polezo.out());
}

}  // namespace
