"""What the matplotlib peers share: Polezo's arithmetic as a numpy user
writes it, the TkAgg figure with no toolbar, and the in-process timings
printed as "figure NAME VALUE UNIT" lines at the end."""
import math
import os
import sys

import matplotlib

matplotlib.use("TkAgg")
matplotlib.rcParams["toolbar"] = "None"

RATE = 44100.0
TWO_PI = 6.283185309564  # Polezo's own, so both draw the same angles


def coefficients(f, r, fz, rz):
    """a1, a2, b1, b2 of y = a1 y1 + a2 y2 + x0 + b1 x1 + b2 x2; zeros of
    -1 Hz at radius -1 are the fixed pair at z = 1 and z = -1."""
    th = f / RATE * TWO_PI
    a1, a2 = 2 * r * math.cos(th), -r * r
    if fz == -1 and rz == -1:
        b1, b2 = 0.0, -1.0
    else:
        thz = fz / RATE * TWO_PI
        b1, b2 = -2 * rz * math.cos(thz), rz * rz
    return a1, a2, b1, b2


def pair(f, r):
    th = f / RATE * TWO_PI
    x, y = r * math.cos(th), r * math.sin(th)
    return [x, x], [y, -y]


def zero_pair(params):
    if params[2] == -1 and params[3] == -1:
        return [1.0, -1.0], [0.0, 0.0]
    return pair(params[2], params[3])


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if v else float("nan")


def finish(timings, updates):
    """timings: (name, list of ms); then the process ends at once, as
    Tk's teardown would only cost time."""
    for name, values in timings:
        print("figure %s_median %.6g ms" % (name, median(values)))
    print("figure inproc_updates %d updates" % updates)
    sys.stdout.flush()
    os._exit(0)
