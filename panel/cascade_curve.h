// The points of a cascade's curves on the plot, as response_curve.h has
// them for one section: the whole chain's magnitude in dB a column each,
// with the highest points near its highest column and near each pole's
// frequency, and every zero on the unit circle, put in where the columns
// step over them; and one section's own, the columns and its notches,
// drawn faint. Plain functions of values, cheap enough for every motion of
// a drag.
#ifndef POLEZO_PANEL_CASCADE_CURVE_H
#define POLEZO_PANEL_CASCADE_CURVE_H

#include "cascade.h"
#include "response_curve.h"

// The chain's magnitude with its gain, in dB, at `columns` points across
// the axis, and its peak and notches; the count of points.
int cascadeMagnitudeDb(const Cascade &c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints]);
// Section i's own, with the b0 it carries and without the chain's gain.
int sectionMagnitudeDb(const Cascade &c, int i, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints]);

// The chain's phase in degrees with its gain's sign, as phaseCurve has a
// section's: -180 at the bottom, 180 at the top, a wrap breaking the line.
int cascadePhaseCurve(const Cascade &c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints]);
// The chain's group delay, the sum of its sections': its axis in ms at the
// chain's rate, and its curve in samples against `delay` (in samples), a
// column where it has no value left out and breaking the line.
DelayAxis cascadeGroupDelayAxisMs(const Cascade &c, FreqAxis axis, int columns);
int cascadeGroupDelayCurve(const Cascade &c, FreqAxis axis, DelayAxis delay, int columns,
                           CurvePoint out[kMaxCurvePoints]);

#endif
