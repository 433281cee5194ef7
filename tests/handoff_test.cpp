// The reader and the drawing side together, through the real hand-off: a
// stream of lines read on one thread while the other takes and redraws.
// Built under ThreadSanitizer as well, where any race fails it.
#include "gl_recorder.h"
#include "handoff.h"
#include "pipe_reader.h"
#include "plot.h"
#include "viewer_state.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const int kLines = 20000;

bool wakeFdReadable(int timeoutMs)
{
    struct pollfd fd = {handoffWakeFd(), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) == 1;
}

struct Drawn {
    int redraws = 0;
    float last = -1;  // pole frequency of the newest set taken
};

// The main thread's part: take and redraw until the reader has ended. A
// failed check returns here early; the caller still ends both threads.
void drawUntilExit(Drawn *drawn)
{
    for (;;) {
        // A lost wake-up would leave the drawing side asleep with a set pending.
        ASSERT_TRUE(wakeFdReadable(5000)) << "no wake-up after " << drawn->last;
        float taken[PARAM_COUNT];
        int what = handoffTake(taken);
        if (what & HANDOFF_REDRAW) {
            ASSERT_EQ(taken[POLE_FREQ], taken[ZERO_FREQ]);
            ASSERT_EQ(taken[POLE_RADIUS], 0.5f);
            ASSERT_EQ(taken[ZERO_RADIUS], 0.25f);
            ASSERT_GT(taken[POLE_FREQ], drawn->last);
            drawn->last = taken[POLE_FREQ];
            memcpy(params, taken, sizeof params);
            clearGlEvents();
            Redraw();
            drawn->redraws++;
        }
        if (what & HANDOFF_EXIT)
            return;
    }
}

}  // namespace

TEST(Handoff, StreamedLinesReachTheDrawingSideWholeAndInOrder)
{
    ASSERT_EQ(handoffOpen(), 0);
    fillTrigTables();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *in = fdopen(fds[0], "r");
    setbuf(in, NULL);
    FILE *out = tmpfile();

    // Each line sets the pole and zero frequency to the same number, so a
    // set torn between two lines would show them apart.
    std::atomic<bool> stop(false);
    std::thread writer([&] {
        for (int i = 0; i < kLines && !stop; i++) {
            std::string line = std::to_string(i) + " 0.5 " + std::to_string(i) + " 0.25\n";
            if (write(fds[1], line.data(), line.size()) < 0)
                break;
        }
        if (!stop && write(fds[1], "Exit\n", 5) < 0) {
        }
        close(fds[1]);
    });
    std::thread reader([&] { readLines(in, out); });

    Drawn drawn;
    drawUntilExit(&drawn);
    // Whatever happened above: the writer stops, and the end of its input ends the reader.
    stop = true;
    writer.join();
    reader.join();
    if (HasFatalFailure()) {
        fclose(in);
        fclose(out);
        return;
    }

    EXPECT_EQ(drawn.last, (float)(kLines - 1));  // the picture ends on the last line
    EXPECT_GT(drawn.redraws, 0);
    EXPECT_FALSE(wakeFdReadable(0)) << "nothing pending, yet the drawing side would wake";

    rewind(out);
    char farewell[64] = {0};
    EXPECT_EQ(fread(farewell, 1, sizeof farewell - 1, out), 16u);
    EXPECT_STREQ(farewell, "Done ZPlaning!!\n");
    fclose(in);
    fclose(out);
}

// What the main thread sees while it leaves a set waiting for its frame:
// the sets after it fold in without a wake-up each, "Exit" still wakes it,
// and the take then gives the newest set.
TEST(Handoff, ASetLeftWaitingFoldsInTheNextAndOnlyExitWakes)
{
    ASSERT_EQ(handoffOpen(), 0);
    float taken[PARAM_COUNT];
    handoffTake(taken);
    const float first[PARAM_COUNT] = {100, 0.5f, 200, 0.25f};
    const float newest[PARAM_COUNT] = {300, 0.75f, 400, 0.125f};

    handoffParams(first);
    ASSERT_TRUE(wakeFdReadable(0));
    EXPECT_EQ(handoffPeek(), HANDOFF_REDRAW);
    EXPECT_FALSE(wakeFdReadable(0)) << "a look alone must end the wake-up, or the wait spins";

    handoffParams(newest);
    EXPECT_FALSE(wakeFdReadable(0)) << "a set folding into a waiting one woke the main thread";
    EXPECT_EQ(handoffPeek(), HANDOFF_REDRAW);

    handoffExit();
    EXPECT_TRUE(wakeFdReadable(0)) << "\"Exit\" behind a waiting set did not wake the main thread";
    EXPECT_EQ(handoffPeek(), HANDOFF_REDRAW | HANDOFF_EXIT);

    EXPECT_EQ(handoffTake(taken), HANDOFF_REDRAW | HANDOFF_EXIT);
    EXPECT_EQ(0, memcmp(taken, newest, sizeof taken));
    EXPECT_EQ(handoffPeek(), 0);
    EXPECT_FALSE(wakeFdReadable(0));
}
