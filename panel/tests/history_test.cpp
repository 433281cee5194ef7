// The undo history: steps, undo and redo, changes folding into the step
// before, the redo branch dropped by a new change, and the bound.
#include "history.h"

#include <gtest/gtest.h>

namespace {

const int kOwn = 0, kFolds = 1;

PanelState at(float poleHz)
{
    PanelState s = initialPanelState({poleHz, 0.98f, 6000, 1});
    return s;
}

float shown(const History &h)
{
    return historyNow(&h).section.poleHz;
}

class HistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        historyStart(&h, at(1000));
    }
    float undo()
    {
        return historyUndo(&h).section.poleHz;
    }
    float redo()
    {
        return historyRedo(&h).section.poleHz;
    }
    History h;
};

TEST_F(HistoryTest, UndoAndRedoWalkTheSteps)
{
    EXPECT_FALSE(historyCanUndo(&h));
    EXPECT_FALSE(historyCanRedo(&h));
    historyRecord(&h, at(1100), kOwn);
    historyRecord(&h, at(1200), kOwn);
    EXPECT_EQ(1100, undo());
    EXPECT_EQ(1000, undo());
    // Nothing more to undo: it stays.
    EXPECT_FALSE(historyCanUndo(&h));
    EXPECT_EQ(1000, undo());
    EXPECT_EQ(1100, redo());
    EXPECT_EQ(1200, redo());
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1200, redo());
}

TEST_F(HistoryTest, AChangeThatAltersNothingIsNoStep)
{
    historyRecord(&h, at(1000), kOwn);
    EXPECT_FALSE(historyCanUndo(&h));
    // The kept zeros and the gain count: the toggle and a design bring them back.
    PanelState kept = at(1000);
    kept.keptZeros.zeroHz = 300;
    historyRecord(&h, kept, kOwn);
    EXPECT_TRUE(historyCanUndo(&h));
    PanelState gain = kept;
    gain.gainDb = 6;
    historyRecord(&h, gain, kOwn);
    EXPECT_EQ(300, historyUndo(&h).keptZeros.zeroHz);
    EXPECT_EQ(0, historyNow(&h).gainDb);
}

TEST_F(HistoryTest, FoldedChangesAreOneStep)
{
    // A drag: its first motion a step, every later one folded in.
    historyRecord(&h, at(1001), kOwn);
    for (int i = 2; i <= 50; i++)
        historyRecord(&h, at(1000 + i), kFolds);
    historyRecord(&h, at(2000), kOwn);
    // Nudges on one pair, then on the other: two runs, two steps.
    historyRecord(&h, at(2001), kOwn);
    historyRecord(&h, at(2002), kFolds);
    historyRecord(&h, at(2003), kOwn);
    historyRecord(&h, at(2004), kFolds);
    EXPECT_EQ(2002, undo());
    EXPECT_EQ(2000, undo());
    EXPECT_EQ(1050, undo());
    EXPECT_EQ(1000, undo());
    EXPECT_FALSE(historyCanUndo(&h));
}

TEST_F(HistoryTest, AFoldBackWhereItsStepBeganLeavesNoStep)
{
    historyRecord(&h, at(1100), kOwn);
    historyRecord(&h, at(1150), kOwn);
    historyRecord(&h, at(1100), kFolds);
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1100, shown(h));
    // Moving on from there in the same drag makes its step again, without
    // folding into the step before.
    historyRecord(&h, at(1120), kFolds);
    historyRecord(&h, at(1130), kFolds);
    EXPECT_EQ(1100, undo());
    EXPECT_EQ(1000, undo());
}

TEST_F(HistoryTest, AChangeAfterUndoDropsTheRedoBranch)
{
    historyRecord(&h, at(1100), kOwn);
    historyRecord(&h, at(1200), kOwn);
    undo();
    EXPECT_TRUE(historyCanRedo(&h));
    historyRecord(&h, at(1300), kOwn);
    EXPECT_FALSE(historyCanRedo(&h));
    EXPECT_EQ(1300, redo());
    EXPECT_EQ(1100, undo());
    EXPECT_EQ(1000, undo());
}

TEST_F(HistoryTest, NothingFoldsIntoWhatAnUndoOrRedoLeft)
{
    historyRecord(&h, at(1001), kOwn);
    historyRecord(&h, at(1002), kFolds);
    historyRecord(&h, at(1100), kOwn);
    undo();
    // Told to fold, as one more nudge of the run before the undo would be.
    historyRecord(&h, at(1003), kFolds);
    EXPECT_EQ(1002, undo());
    EXPECT_EQ(1003, redo());
    historyRecord(&h, at(1004), kFolds);
    EXPECT_EQ(1003, undo());
}

// The history itself judges whether a change folds: the same drag is one
// step, another drag a step of its own, and after an undo even the same
// drag begins a new step.
TEST_F(HistoryTest, ChangesOfOneDragAreOneStepUntilAnUndo)
{
    historyRecordChange(&h, at(1001), valueChange(CONTROL_POLE_HZ, 1001, STEP_DRAG, 7));
    historyRecordChange(&h, at(1002), valueChange(CONTROL_POLE_HZ, 1002, STEP_DRAG, 7));
    historyRecordChange(&h, at(1003), valueChange(CONTROL_POLE_HZ, 1003, STEP_DRAG, 8));
    EXPECT_EQ(1002, undo());
    historyRecordChange(&h, at(1004), valueChange(CONTROL_POLE_HZ, 1004, STEP_DRAG, 7));
    EXPECT_EQ(1002, undo());
    EXPECT_EQ(1000, undo());
}

TEST_F(HistoryTest, BoundedToItsStepsOldestFirst)
{
    for (int i = 1; i <= kHistorySteps + 234; i++)
        historyRecord(&h, at(1000 + i), kOwn);
    int undone = 0;
    while (historyCanUndo(&h)) {
        undo();
        undone++;
    }
    EXPECT_EQ(kHistorySteps, undone);
    EXPECT_EQ(1000 + 234, shown(h));
    for (int i = 0; i < kHistorySteps; i++)
        redo();
    EXPECT_EQ(1000 + kHistorySteps + 234, shown(h));
    EXPECT_FALSE(historyCanRedo(&h));
}

}  // namespace
