// The panel's colours that mean something, one each wherever they are
// shown: the pole and zero marks, the same in the z-plane and on the
// response plot, so that an X and its dashed line read as one thing; and
// the word for a stable filter against the alarm red of an unstable one, a
// refused value or a muted Listen, the same in the readouts and beside the
// pointer in the z-plane.
#ifndef POLEZO_PANEL_COLORS_H
#define POLEZO_PANEL_COLORS_H

#include <FL/Enumerations.H>

static const Fl_Color kPoleColor = fl_rgb_color(200, 30, 30);
static const Fl_Color kZeroColor = fl_rgb_color(0, 130, 70);

// The target's arithmetic: its quantized marks and its curve, beside the
// ideal ones.
static const Fl_Color kTargetColor = fl_rgb_color(140, 50, 200);

static const Fl_Color kStableColor = fl_rgb_color(0, 110, 40);
static const Fl_Color kAlarmColor = fl_rgb_color(190, 0, 0);

#endif
