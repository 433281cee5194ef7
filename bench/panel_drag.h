// The panel dragged with polezo_panel_relay as its viewer, which runs the
// real Polezo and notes every line it passes on: XDamage says when the
// viewer's window changed, each change is read back at once, and afterwards
// each picture is matched to the line it shows and so to the motion that
// caused it.
#ifndef POLEZO_BENCH_PANEL_DRAG_H
#define POLEZO_BENCH_PANEL_DRAG_H

#include "harness.h"
#include "pointer_drag.h"

#include <string>
#include <vector>

// Drags along path (root coordinates) and reports prefix.latency_median and
// the rest; 1 if the panel did not come up, else 0. extraArgs go on the
// panel's command line (a rate, with the starting line given as a line, so
// that the viewer starts on the same picture).
int measurePanelDrag(XSession &x, const DragPath &path, const std::string &prefix,
                     const std::vector<std::string> &extraArgs = {});

#endif
