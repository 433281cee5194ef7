// The window's parts at every size a person might give it: inside the
// window or its scrolled content, never over one another, the fixed bands
// at their heights, and the z-plane and the plot taking the room.
#include "panel_layout.h"
#include "window_layout.h"

#include <gtest/gtest.h>

namespace {

bool overlap(Box a, Box b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void checkWhole(const WindowLayout &l, int w, int h)
{
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_GE(l.contentW, w);
    EXPECT_GE(l.contentH, h);
    for (int i = 0; i < LAYOUT_PART_COUNT; i++) {
        Box b = l.part[i];
        EXPECT_GT(b.w, 0) << i;
        EXPECT_GT(b.h, 0) << i;
        EXPECT_GE(b.x, 0) << i;
        EXPECT_GE(b.y, 0) << i;
        EXPECT_LE(b.x + b.w, l.contentW) << i;
        EXPECT_LE(b.y + b.h, l.contentH) << i;
        for (int j = i + 1; j < LAYOUT_PART_COUNT; j++)
            EXPECT_FALSE(overlap(b, l.part[j])) << i << " and " << j;
    }
    const struct {
        LayoutPart part;
        int h;
    } fixed[] = {{PART_MENU, kMenuH},       {PART_CONTROLS, kControlsH}, {PART_FIXED_UNDO, kFixedUndoH},
                 {PART_DESIGN, kDesignH},   {PART_MESSAGE, kMessageBandH},   {PART_READOUTS, kReadoutsH},
                 {PART_LISTEN, kListenH},   {PART_PLOT_SWITCHES, kSwitchesH}};
    for (const auto &f : fixed)
        EXPECT_EQ(f.h, l.part[f.part].h) << f.part;
    if (!l.sectionsBeside) {
        EXPECT_EQ(kSectionsRowH, l.part[PART_SECTIONS].h);
    }
    EXPECT_EQ(l.part[PART_ZPLANE].w, l.part[PART_ZPLANE].h) << "square";
    EXPECT_GE(l.part[PART_ZPLANE].w, kMinZPlaneSide);
    EXPECT_GE(l.part[PART_PLOT].h, kMinPlotH);
    // The listen row is the last, at the bottom of what is shown or scrolled.
    EXPECT_EQ(l.contentH - kGap, l.part[PART_LISTEN].y + kListenH);
}

TEST(WindowLayout, EverySizeHoldsEveryPart)
{
    for (int w : {0, 500, kMinWindowW, 800, kWideMinW - 1, kWideMinW, 1366, 1920, 3000})
        for (int h : {0, 300, kMinContentH - 1, kMinContentH, kNaturalH, 768, 900, 1400}) {
            WindowLayout l = windowLayout(w, h);
            checkWhole(l, w, h);
            EXPECT_EQ(w >= kWideMinW, l.sectionsBeside);
        }
}

TEST(WindowLayout, ShorterThanTheBandsItScrolls)
{
    WindowLayout l = windowLayout(kMinWindowW, 500);
    EXPECT_EQ(kMinContentH, l.contentH);
    EXPECT_EQ(kMinWindowW, windowLayout(400, 700).contentW);
    // At the least height nothing scrolls.
    EXPECT_EQ(kMinContentH, windowLayout(kMinWindowW, kMinContentH).contentH);
    EXPECT_EQ(900, windowLayout(kMinWindowW, 900).contentH);
}

TEST(WindowLayout, TheZPlaneAndThePlotTakeTheRoom)
{
    WindowLayout small = windowLayout(kMinWindowW, kMinContentH);
    WindowLayout taller = windowLayout(kMinWindowW, 900);
    WindowLayout wider = windowLayout(900, kMinContentH);
    EXPECT_GT(taller.part[PART_ZPLANE].w, small.part[PART_ZPLANE].w);
    EXPECT_EQ(900 - kMinContentH, taller.part[PART_PLOT].h - small.part[PART_PLOT].h);
    EXPECT_EQ(900 - kMinWindowW, wider.part[PART_PLOT].w - small.part[PART_PLOT].w);
    // What lies above them does not move.
    for (LayoutPart p : {PART_CONTROLS, PART_DESIGN, PART_READOUTS})
        EXPECT_EQ(small.part[p].y, taller.part[p].y);
    // Beside the plot, the list takes its own width and the height of the room.
    WindowLayout wide = windowLayout(1400, 900);
    EXPECT_EQ(kSectionsListW, wide.part[PART_SECTIONS].w);
    EXPECT_EQ(wide.part[PART_ZPLANE].y, wide.part[PART_SECTIONS].y);
    EXPECT_EQ(wide.part[PART_PLOT].y + wide.part[PART_PLOT].h + kSwitchesH,
              wide.part[PART_SECTIONS].y + wide.part[PART_SECTIONS].h);
}

TEST(WindowLayout, StartsOnTheScreenLeftOfTheViewer)
{
    const struct {
        Box work;
        bool scrolls;
    } screens[] = {
        {{0, 0, 1366, 728}, false},   // 1366 x 768 with a taskbar of 40 below
        {{0, 27, 1366, 741}, false},  // with a top bar of 27
        {{0, 0, 1366, 720}, false},   // a taskbar of 48
        {{0, 0, 1920, 1040}, false},
        {{0, 0, 1024, 600}, true},    // a netbook's: the bands scroll
        {{1920, 0, 1280, 1024}, false},  // the second of two screens
    };
    for (const auto &s : screens) {
        Box b = startingWindow(s.work);
        SCOPED_TRACE(testing::Message() << s.work.w << " x " << s.work.h);
        EXPECT_GE(b.x, s.work.x);
        EXPECT_GE(b.y - kTitleBarRoom, s.work.y);
        EXPECT_LE(b.y + b.h, s.work.y + s.work.h);
        EXPECT_LE(b.x + b.w, s.work.x + s.work.w);
        if (s.work.x == 0) {
            EXPECT_LE(b.x + b.w, kViewerX) << "the viewer beside it stays in view";
        }
        WindowLayout l = windowLayout(b.w, b.h);
        EXPECT_EQ(s.scrolls, l.contentH > b.h);
        EXPECT_FALSE(l.sectionsBeside);
    }
    // Where there is room, the z-plane is as big as it was.
    EXPECT_EQ(240, windowLayout(startingWindow({0, 0, 1920, 1040}).w, startingWindow({0, 0, 1920, 1040}).h)
                       .part[PART_ZPLANE].w);
}

}  // namespace

namespace {

// The window the panel builds is the layout at its starting size: each
// band where window_layout.h puts it, so the two cannot drift apart.
TEST(WindowLayout, ThePanelsWindowIsTheLayoutAtItsSize)
{
    WindowLayout l = windowLayout(kPanelW, kPanelH);
    EXPECT_EQ(kPanelH, l.contentH) << "the starting window does not scroll";
    EXPECT_FALSE(l.sectionsBeside);
    EXPECT_EQ(kMenuBarH, l.part[PART_MENU].h);
    EXPECT_EQ(kSectionsRowY, l.part[PART_SECTIONS].y);
    EXPECT_EQ(controlRowY(0), l.part[PART_CONTROLS].y);
    EXPECT_EQ(kFixedZerosY, l.part[PART_FIXED_UNDO].y);
    EXPECT_EQ(kDesignFrameY, l.part[PART_DESIGN].y);
    EXPECT_EQ(kMessageY, l.part[PART_MESSAGE].y);
    EXPECT_EQ(kReadoutY, l.part[PART_READOUTS].y);
    EXPECT_EQ(kReadoutsH, 6 * kReadoutLineH);
    const Box z = l.part[PART_ZPLANE], p = l.part[PART_PLOT];
    EXPECT_EQ(kZPlaneX, z.x);
    EXPECT_EQ(kZPlaneY, z.y);
    EXPECT_EQ(kZPlaneW, z.w);
    EXPECT_EQ(kZPlaneH, z.h);
    EXPECT_EQ(kPlotX, p.x);
    EXPECT_EQ(kPlotY, p.y);
    EXPECT_EQ(kPlotW, p.w);
    EXPECT_EQ(kPlotH, p.h);
    EXPECT_GE(kBottomRowY, l.part[PART_PLOT_SWITCHES].y);
    EXPECT_LE(kSecondRowY + kRowH, l.part[PART_PLOT_SWITCHES].y + l.part[PART_PLOT_SWITCHES].h);
    EXPECT_EQ(kListenRowY, l.part[PART_LISTEN].y);
    // On 1366 x 768 with a taskbar of 40 the window, title bar and all, fits.
    Box start = startingWindow({0, 0, 1366, 728});
    EXPECT_EQ(kPanelY, start.y);
    EXPECT_EQ(kPanelH, start.h);
    EXPECT_LE(kPanelX + kPanelW, kViewerX);
}

}  // namespace
