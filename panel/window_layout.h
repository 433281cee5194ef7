// Where the parts of the panel's window go for a window of a given size, as
// a plain function of it. The parts are bands of fixed height, top to
// bottom; the z-plane and the plot share what is left, the z-plane square,
// and every button keeps its size. Below kMinContentH the bands keep their
// heights and the window scrolls; no control is ever cut or covered.
//
//   menu                       File
//   sections                   the folded list: a choice and its buttons
//   controls                   four sliders and fields
//   fixed zeros, undo
//   design row
//   message
//   readouts                   the selected section, the whole, A against B
//   z-plane | plot             the room that is left
//   hint    | plot's switches
//   listen
//
// From kWideMinW across, the sections list stands beside the plot in full
// and the folded row goes.
#ifndef POLEZO_PANEL_WINDOW_LAYOUT_H
#define POLEZO_PANEL_WINDOW_LAYOUT_H

struct Box {
    int x, y, w, h;
};

enum LayoutPart {
    PART_MENU,
    PART_SECTIONS,      // the folded row, or the list beside the plot
    PART_CONTROLS,
    PART_FIXED_UNDO,
    PART_DESIGN,
    PART_MESSAGE,
    PART_READOUTS,
    PART_ZPLANE,
    PART_ZPLANE_HINT,
    PART_PLOT,
    PART_PLOT_SWITCHES,
    PART_LISTEN,
    LAYOUT_PART_COUNT
};

// Heights of the fixed bands, and what the rest needs at least.
const int kMenuH = 24;
const int kSectionsRowH = 24;
const int kControlsH = 4 * 28;
const int kFixedUndoH = 24;
const int kDesignH = 48;         // the frame's label and the row
const int kMessageBandH = 36;        // two lines, for the longest refusal
const int kReadoutsH = 6 * 18;
const int kHintH = 16;
const int kSwitchesH = 2 * 28;
const int kListenH = 26;
const int kGap = 4;
const int kMinZPlaneSide = 180;
const int kMinPlotH = 120;
const int kSectionsListW = 260;  // the list beside the plot, with its buttons under it

const int kMinWindowW = 702;     // the widest fixed band, the design row
const int kWideMinW = 1000;      // from here, the list beside the plot
// The lowest the parts fit at without scrolling, folded.
extern const int kMinContentH;

struct WindowLayout {
    int contentW, contentH;  // the parts are laid in this; taller than the window: it scrolls
    int sectionsBeside;      // 1: the list beside the plot; 0: folded into its row
    Box part[LAYOUT_PART_COUNT];
};

WindowLayout windowLayout(int w, int h);

// The window a screen's work area (the part its taskbars leave, as FLTK's
// Fl::screen_work_area gives it) is given at the start: left of the
// viewer's window at x = 730, below a title bar, as tall as the work area
// takes up to kNaturalH, at most, never shorter than it lets through.
const int kNaturalH = 694;       // a z-plane of 240 pixels, as the panel had
const int kTitleBarRoom = 30;
const int kViewerX = 730;
Box startingWindow(Box workArea);

#endif
