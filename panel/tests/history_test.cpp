// The undo history: steps, undo and redo, gestures folding into one step,
// the redo branch dropped by a new change, and the bound.
#include "history.h"

#include <gtest/gtest.h>

namespace {

PanelSnapshot snap(float poleHz)
{
    PanelSnapshot s = {{poleHz, 0.98f, 6000, 1}, 6000, 1};
    return s;
}

float shown(const History &h)
{
    return historyNow(&h).line.poleHz;
}

class HistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        historyStart(&h, snap(1000));
    }
    History h;
};

TEST_F(HistoryTest, UndoAndRedoWalkTheSteps)
{
    EXPECT_FALSE(historyCanUndo(&h));
    EXPECT_FALSE(historyCanRedo(&h));
    historyRecord(&h, snap(1100), 0);
    historyRecord(&h, snap(1200), 0);
    EXPECT_EQ(1100, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1000, historyUndo(&h).line.poleHz);
    // Nothing more to undo: it stays.
    EXPECT_FALSE(historyCanUndo(&h));
    EXPECT_EQ(1000, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1100, historyRedo(&h).line.poleHz);
    EXPECT_EQ(1200, historyRedo(&h).line.poleHz);
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1200, historyRedo(&h).line.poleHz);
}

TEST_F(HistoryTest, AChangeThatAltersNothingIsNoStep)
{
    historyRecord(&h, snap(1000), 0);
    EXPECT_FALSE(historyCanUndo(&h));
    // The kept zeros count as a change: the fixed-zero toggle brings them back.
    PanelSnapshot kept = snap(1000);
    kept.keptZeroHz = 300;
    historyRecord(&h, kept, 0);
    EXPECT_TRUE(historyCanUndo(&h));
}

TEST_F(HistoryTest, AGestureIsOneStep)
{
    // A drag: every motion recorded with the drag's number.
    for (int i = 1; i <= 50; i++)
        historyRecord(&h, snap(1000 + i), 7);
    historyRecord(&h, snap(2000), 0);
    // Nudges on one pair, then on the other: two runs, two steps.
    historyRecord(&h, snap(2001), 8);
    historyRecord(&h, snap(2002), 8);
    historyRecord(&h, snap(2003), 9);
    historyRecord(&h, snap(2004), 9);
    EXPECT_EQ(2002, historyUndo(&h).line.poleHz);
    EXPECT_EQ(2000, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1050, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1000, historyUndo(&h).line.poleHz);
    EXPECT_FALSE(historyCanUndo(&h));
}

TEST_F(HistoryTest, AGestureInterruptedByAnotherStartsAgain)
{
    historyRecord(&h, snap(1001), 8);
    historyRecord(&h, snap(1500), 0);  // a typed value between two nudges
    historyRecord(&h, snap(1501), 8);
    EXPECT_EQ(1500, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1001, historyUndo(&h).line.poleHz);
}

TEST_F(HistoryTest, AGestureBackWhereItBeganLeavesNoStep)
{
    historyRecord(&h, snap(1100), 0);
    historyRecord(&h, snap(1150), 4);
    historyRecord(&h, snap(1100), 4);
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1100, shown(h));
    EXPECT_EQ(1000, historyUndo(&h).line.poleHz);
    historyRedo(&h);
    // And moving on from there in the same drag makes its step again,
    // without folding into the step before.
    historyRecord(&h, snap(1120), 4);
    historyRecord(&h, snap(1130), 4);
    EXPECT_EQ(1100, historyUndo(&h).line.poleHz);
}

TEST_F(HistoryTest, AChangeAfterUndoDropsTheRedoBranch)
{
    historyRecord(&h, snap(1100), 0);
    historyRecord(&h, snap(1200), 0);
    historyUndo(&h);
    EXPECT_TRUE(historyCanRedo(&h));
    historyRecord(&h, snap(1300), 0);
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1300, historyRedo(&h).line.poleHz);
    EXPECT_EQ(1100, historyUndo(&h).line.poleHz);
    EXPECT_EQ(1000, historyUndo(&h).line.poleHz);
}

TEST_F(HistoryTest, AnUndoEndsAGesture)
{
    // Nudges, undo, nudges again with the same number: the second run is a
    // step of its own, not folded into what the undo left.
    historyRecord(&h, snap(1001), 8);
    historyRecord(&h, snap(1002), 8);
    historyRecord(&h, snap(1100), 0);
    historyUndo(&h);
    historyRecord(&h, snap(1003), 8);
    EXPECT_EQ(1002, historyUndo(&h).line.poleHz);
}

TEST_F(HistoryTest, BoundedToItsStepsOldestFirst)
{
    for (int i = 1; i <= kHistorySteps + 234; i++)
        historyRecord(&h, snap(1000 + i), 0);
    int undone = 0;
    while (historyCanUndo(&h)) {
        historyUndo(&h);
        undone++;
    }
    EXPECT_EQ(kHistorySteps, undone);
    EXPECT_EQ(1000 + 234, shown(h));
    for (int i = 0; i < kHistorySteps; i++)
        historyRedo(&h);
    EXPECT_EQ(1000 + kHistorySteps + 234, shown(h));
}

}  // namespace
