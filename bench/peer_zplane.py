#!/usr/bin/python3
"""The z-plane a scipy user would write to drag a pole, beside the panel's.

A 700 x 300 TkAgg window titled "matplotlib z-plane": on the left the
z-plane with the unit circle, the pole pair (x) and the zero pair (o), on
the right the magnitude of the frequency response in dB over 0-22050 Hz
(freqz written out in numpy: the same sum scipy.signal.freqz evaluates).
Pressing on a mark picks it (pick_event); every motion while it is held
moves the pair, the mirror mark following, puts the new places and the new
curve in with set_data and asks for a draw (draw_idle), as matplotlib's
own event-handling examples do. It starts at the panel's section.

Standard output, for bench/peer_drag.cpp:
  pole X Y   once drawn: the upper pole's place in the window's pixels
  drawn T X  after every draw: the monotonic clock, and the window column
             of the last motion it shows (-1 before any)
At end of input the in-process timings follow as "figure" lines.

Run with Debian's /usr/bin/python3 (python3-matplotlib, python3-tk).
"""
import math
import os
import sys
import time

from peer_common import RATE, TWO_PI, coefficients, finish, pair, zero_pair
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import tkinter  # noqa: E402

W, H = 700, 300
COLUMNS = 640
FREQS = np.linspace(0.0, RATE / 2, COLUMNS)
Z1 = np.exp(-1j * FREQS / RATE * TWO_PI)  # z^-1 along the upper unit circle
TURN = np.linspace(0.0, 2 * math.pi, 257)

params = [1000.0, 0.98, 6000.0, 1.0]  # the panel's start: pole Hz, radius, zero Hz, radius


def magnitude_db():
    a1, a2, b1, b2 = coefficients(*params)
    h = (1 + b1 * Z1 + b2 * Z1 * Z1) / (1 - a1 * Z1 - a2 * Z1 * Z1)
    return 20 * np.log10(np.maximum(np.abs(h), 1e-12))


fig = plt.figure(figsize=(W / 100, H / 100), dpi=100)
fig.canvas.manager.set_window_title("matplotlib z-plane")
ax_z = fig.add_axes([0.06, 0.08, 0.36, 0.88])
ax_h = fig.add_axes([0.48, 0.12, 0.5, 0.84])
canvas = fig.canvas
ax_z.set_xlim(-1.15, 1.15)
ax_z.set_ylim(-1.15, 1.15)
ax_z.set_aspect("equal")
ax_z.plot(np.cos(TURN), np.sin(TURN), lw=0.8, color="0.3")
ax_z.axhline(0, lw=0.5, color="0.6")
ax_z.axvline(0, lw=0.5, color="0.6")
poles, = ax_z.plot(*pair(params[0], params[1]), "x", ms=9, mew=2, color="C3", picker=True, pickradius=6)
zeros, = ax_z.plot(*zero_pair(params), "o", ms=9, mfc="none", color="C2", picker=True, pickradius=6)
curve, = ax_h.plot(FREQS, magnitude_db(), lw=1)
ax_h.set_xlim(0, RATE / 2)
ax_h.set_ylim(-60, 60)
for ax in (ax_z, ax_h):
    ax.tick_params(labelsize=7)

held = None         # the artist being dragged, or None
last_column = -1    # window column of the last motion handled
handler_ms = []     # per motion: new places, the curve and set_data
told_pole = False


def on_pick(event):
    global held
    if event.mouseevent.button == 1 and event.artist in (poles, zeros):
        held = event.artist


def on_motion(event):
    global last_column
    if held is None or event.inaxes is not ax_z or event.xdata is None:
        return
    t0 = time.perf_counter()
    # The pair as (Hz, radius), so the mirror mark follows by construction.
    hz = abs(math.atan2(event.ydata, event.xdata)) / TWO_PI * RATE
    radius = math.hypot(event.xdata, event.ydata)
    k = 0 if held is poles else 2
    params[k], params[k + 1] = hz, radius
    held.set_data(*pair(hz, radius))
    curve.set_ydata(magnitude_db())
    last_column = int(round(event.x))
    canvas.draw_idle()
    handler_ms.append((time.perf_counter() - t0) * 1000)


def on_release(event):
    global held
    held = None


def on_draw(event):
    global told_pole
    if not told_pole:
        x, y = ax_z.transData.transform((poles.get_xdata()[0], poles.get_ydata()[0]))
        sys.stdout.write("pole %d %d\n" % (round(x), round(H - y)))
        told_pole = True
    sys.stdout.write("drawn %.9f %d\n" % (time.monotonic(), last_column))
    sys.stdout.flush()


def on_input(fd, mask):
    # Only the end of input matters: it ends the run.
    if not os.read(fd, 4096):
        finish((("inproc_motion", handler_ms),), len(handler_ms))


canvas.mpl_connect("pick_event", on_pick)
canvas.mpl_connect("motion_notify_event", on_motion)
canvas.mpl_connect("button_release_event", on_release)
canvas.mpl_connect("draw_event", on_draw)
canvas.get_tk_widget().tk.createfilehandler(sys.stdin.fileno(), tkinter.READABLE, on_input)
plt.show()
