// The z-plane's picture, from values alone: what zplane.cpp's widget holds
// at the moment it draws. FLTK thread only.
#ifndef POLEZO_PANEL_ZPLANE_DRAW_H
#define POLEZO_PANEL_ZPLANE_DRAW_H

#include "panel_file.h"
#include "section.h"
#include "target_view.h"
#include "zplane_view.h"

struct ZPlaneScene {
    Section shown;         // the line the panel gave
    ZView view;            // the part of the plane on the screen, and the widget's area
    Mark hover, held;      // under the pointer, being dragged
    int selectedPole;      // the pair the arrows nudge: 1 poles, 0 zeros
    int selectionShown;    // mark the selected pair
    PixelPoint pointer;    // where a drag's readout goes
    int focused;           // the widget has the keyboard focus
    double fs;             // the rate the guides and the readout are in Hz at
    const TargetShown *target;  // the target's roots, when one is chosen; null or .on 0: none
    const PanelChain *chain;    // every section, the others' roots drawn faint; null: the line alone
    int selected;               // which of them the line is
};

// The section of chain other than `selected` with a root within reach
// pixels of p, the nearest; -1 when none is.
int sectionNear(const ZView &view, const PanelChain &chain, int selected, PixelPoint p, double reach);

// Draws the whole widget's area, clipped to it.
void drawZPlane(const ZPlaneScene &scene);

#endif
