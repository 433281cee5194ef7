// Where the panel's widgets sit in its window, in pixels, at the window's
// starting size: the bands of window_layout.h, each widget at its place in
// its band. The panel builds its window from these, and its end-to-end
// tests aim their clicks with them.
#ifndef POLEZO_PANEL_LAYOUT_H
#define POLEZO_PANEL_LAYOUT_H

const int kPanelX = 20, kPanelY = 30;      // left of the viewer's (730, 70), under a title bar
const int kPanelW = 702, kPanelH = 694;   // 30 + 694: above a taskbar of 40 on a 768-pixel screen

// The menu bar, and the sections list folded into a row: the section
// chosen, and the buttons that change the list.
const int kMenuBarH = 24;
const int kSectionsRowY = 28;
const int kSectionChoiceX = 66, kSectionChoiceW = 270;
const int kAddX = 342, kAddW = 48;
const int kDuplicateX = 394, kDuplicateW = 78;
const int kDeleteX = 476, kDeleteW = 58;
const int kUpX = 538, kDownX = 570, kMoveW = 30;
const int kBypassX = 604, kBypassW = 88;

// The four controls, one row each: slider, field, and the unit or the word
// that refuses a typed value.
inline int controlRowY(int control)
{
    return 56 + 28 * control;
}
const int kRowH = 24;
const int kSliderX = 130, kSliderW = 358;
const int kFieldX = 496, kFieldW = 84;
const int kWordX = 586, kWordW = 110;

const int kFixedZerosX = 126, kFixedZerosY = 172;
const int kUndoX = 496, kRedoX = 596, kUndoW = 96;

const int kDesignFrameY = 200, kDesignFrameH = 50, kDesignRowY = 222;
const int kDesignTypeX = 20, kDesignTypeW = 96;
const int kDesignF0X = 124, kDesignF0W = 64;
const int kDesignWidthKindX = 196, kDesignWidthKindW = 62;
const int kDesignWidthX = 262, kDesignWidthW = 60;
const int kDesignGainX = 330, kDesignGainW = 56;
const int kDesignSlopeX = 394, kDesignSlopeW = 48;
const int kDesignPutX = 450, kDesignPutW = 92;  // where Apply puts the design in the cascade
const int kRateX = 548, kRateW = 82;           // the panel's sample rate
const int kApplyX = 636, kApplyW = 46;
// Matched, in the labels' line above Rate and Apply, right of the rate's label.
const int kMatchedX = 606, kMatchedY = 201, kMatchedW = 80, kMatchedH = 20;

// Two lines, so that the longest reason a design is refused fits.
const int kMessageX = 10, kMessageY = 252, kMessageW = 540, kMessageH = 36;
const int kRestartX = 556, kRestartW = 136;

const int kReadoutY = 292;                       // six lines, 18 apart
const int kReadoutLineH = 18;
const int kStabilityX = 512, kStabilityW = 180;  // red while the poles are on or outside the circle
// The gain and "Section alone" at the end of the last readout line.
const int kGainY = kReadoutY + 3 * kReadoutLineH - 1, kGainH = 20;
const int kGainX = 474, kGainW = 90;             // its label on the left
const int kSectionAloneX = 572, kSectionAloneW = 120;

// The z-plane, square, with the line under it that names its modifiers;
// the plot to its right, its switches and Copy under it.
const int kZPlaneX = 10, kZPlaneY = 404, kZPlaneW = 240, kZPlaneH = 240;
const int kZPlaneHintY = 646;
const int kPlotX = 262, kPlotY = 404, kPlotW = 430, kPlotH = 200;

// The plot's inner area, inside the labels, for a plot widget at x, y of
// w by h: the window's plot grows with the window.
struct PlotArea {
    int x, y, w, h;
};
inline PlotArea plotArea(int x, int y, int w, int h)
{
    const int left = 46, right = 44, top = 20, bottom = 34;  // room for the labels
    PlotArea a = {x + left, y + top, w - left - right, h - top - bottom};
    return a;
}

const int kBottomRowY = 606;
const int kLogAxisX = 262, kLogAxisW = 150;
const int kPhaseX = 426, kPhaseW = 64;
const int kCopyX = 592, kCopyW = 100;
// Under them, the group delay beside where the phase is, and Copy as.
const int kSecondRowY = 634;
const int kDelayX = kPhaseX, kDelayW = 104;
const int kAnalogX = kDelayX + kDelayW, kAnalogW = 62;  // the design's analog prototype
const int kCopyAsX = 592, kCopyAsW = 100;
// Keep as B and Swap A/B, left of the group delay.
const int kKeepBX = 262, kKeepBW = 76;
const int kSwapX = 342, kSwapW = 76;
// Between the phase and Copy, the target's arithmetic with its rounding.
const int kTargetX = kPhaseX + kPhaseW, kTargetW = kCopyX - 4 - kTargetX;

// Listen: the toggle, the source, its pitch, the level, the file button and
// what Listen has to say (muted, no device, the file playing).
const int kListenRowY = 664;
const int kListenX = 10, kListenW = 76;
const int kSourceX = 90, kSourceW = 100;
const int kPitchX = 238, kPitchW = 56;
const int kLevelX = 346, kLevelW = 50;
const int kSoundFileX = 402, kSoundFileW = 64;
const int kDryX = 470, kDryW = 46;
const int kPlayBX = 520, kPlayBW = 34;
const int kListenNewsX = 558, kListenNewsW = 134, kListenNewsH = 30;

#endif
