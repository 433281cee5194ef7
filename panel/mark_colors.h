// The colours of the pole and zero marks, the same in the z-plane and on
// the response plot, so that an X and its dashed line read as one thing.
#ifndef POLEZO_PANEL_MARK_COLORS_H
#define POLEZO_PANEL_MARK_COLORS_H

#include <FL/Enumerations.H>

static const Fl_Color kPoleColor = fl_rgb_color(200, 30, 30);
static const Fl_Color kZeroColor = fl_rgb_color(0, 130, 70);

#endif
