#include "window_layout.h"

// The bands above the z-plane and the plot, and the listen row under them.
static int bandsAbove(int sectionsRow)
{
    return kMenuH + kGap + (sectionsRow ? kSectionsRowH + kGap : 0) + kControlsH + kGap + kFixedUndoH + kGap +
           kDesignH + kGap + kMessageBandH + kGap + kReadoutsH + kGap;
}

static const int kBelow = kGap + kListenH + kGap;

const int kMinContentH = bandsAbove(1) + kMinZPlaneSide + kHintH + kBelow;

static Box box(int x, int y, int w, int h)
{
    Box b = {x, y, w, h};
    return b;
}

WindowLayout windowLayout(int w, int h)
{
    WindowLayout l;
    l.contentW = w < kMinWindowW ? kMinWindowW : w;
    l.sectionsBeside = l.contentW >= kWideMinW;
    int least = l.sectionsBeside ? bandsAbove(0) + kMinZPlaneSide + kHintH + kBelow : kMinContentH;
    l.contentH = h < least ? least : h;
    const int W = l.contentW, margin = 10;

    int y = 0;
    l.part[PART_MENU] = box(0, y, W, kMenuH);
    y += kMenuH + kGap;
    if (!l.sectionsBeside) {
        l.part[PART_SECTIONS] = box(0, y, W, kSectionsRowH);
        y += kSectionsRowH + kGap;
    }
    const struct {
        LayoutPart part;
        int h;
    } bands[] = {{PART_CONTROLS, kControlsH}, {PART_FIXED_UNDO, kFixedUndoH}, {PART_DESIGN, kDesignH},
                 {PART_MESSAGE, kMessageBandH},   {PART_READOUTS, kReadoutsH}};
    for (const auto &b : bands) {
        l.part[b.part] = box(0, y, W, b.h);
        y += b.h + kGap;
    }

    // The room left: the z-plane as tall as it goes, at most 40 % of the
    // width; the plot the rest, the list beside it when it is shown.
    int listenY = l.contentH - kGap - kListenH;
    int room = listenY - kGap - y;
    int side = room - kHintH;
    int widest = (W - 2 * margin) * 2 / 5;
    if (side > widest)
        side = widest;
    l.part[PART_ZPLANE] = box(margin, y, side, side);
    l.part[PART_ZPLANE_HINT] = box(margin, y + side + 2, side, kHintH - 2);
    int plotX = margin + side + 12;
    int plotRight = W - margin;
    if (l.sectionsBeside) {
        l.part[PART_SECTIONS] = box(W - margin - kSectionsListW, y, kSectionsListW, room);
        plotRight = W - margin - kSectionsListW - 12;
    }
    int plotH = room - kSwitchesH;
    l.part[PART_PLOT] = box(plotX, y, plotRight - plotX, plotH);
    l.part[PART_PLOT_SWITCHES] = box(plotX, y + plotH, plotRight - plotX, kSwitchesH);
    l.part[PART_LISTEN] = box(0, listenY, W, kListenH);
    return l;
}

Box startingWindow(Box work)
{
    Box b;
    b.x = work.x + 20;
    b.y = work.y + kTitleBarRoom;
    b.w = kMinWindowW;
    if (b.x + b.w > kViewerX && work.x + work.w >= kViewerX)
        b.x = kViewerX - 8 - b.w < work.x ? work.x : kViewerX - 8 - b.w;
    int tallest = work.h - kTitleBarRoom - 4;
    b.h = tallest < kNaturalH ? tallest : kNaturalH;
    if (b.h < 200)
        b.h = 200;
    return b;
}
