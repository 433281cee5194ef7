#!/usr/bin/python3
"""Polezo's picture drawn the way a matplotlib user would, for comparison.

A 640 x 180 TkAgg window: the impulse response (1024 samples) on the left,
the z-plane with the unit circle, the pole pair (x) and the zero pair (o) on
the right. Standard input carries Polezo's parameter lines; the newest line
read wins and is drawn at once. The mode says how each update is drawn:

  replot   clear both axes and plot everything again, then draw the canvas
  setdata  set_data on the three changing artists, then draw the canvas
  blit     the three artists animated over a cached background, blitted

Input is watched by a Tk file handler, so Tk's own loop stays in charge and
shows the picture as soon as the handler returns. At end of input the
in-process timings are printed as "figure NAME VALUE UNIT" lines.

Run with Debian's /usr/bin/python3 (python3-matplotlib, python3-tk).
"""
import math
import os
import sys
import time

MODE = sys.argv[1] if len(sys.argv) > 1 else "blit"
if MODE not in ("replot", "setdata", "blit"):
    sys.exit("usage: peer_matplotlib.py replot|setdata|blit")

from peer_common import coefficients, finish as finish_with, pair, zero_pair  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import tkinter  # noqa: E402

SAMPLES = 1024
STEPS = np.arange(SAMPLES)
TURN = np.linspace(0.0, 2 * math.pi, 129)


def response(params):
    # A recursive filter does not vectorise in numpy alone; a plain loop is
    # what a user without scipy writes.
    a1, a2, b1, b2 = coefficients(*params)
    out = np.empty(SAMPLES)
    x0, x1, x2, y1, y2 = 1.0, 0.0, 0.0, 0.0, 0.0
    for n in range(SAMPLES):
        y = a1 * y1 + a2 * y2 + x0 + b1 * x1 + b2 * x2
        x2, x1, x0 = x1, x0, 0.0
        y2, y1 = y1, y
        out[n] = y
    return out


fig = plt.figure(figsize=(6.4, 1.8), dpi=100)
ax_ir = fig.add_axes([0.06, 0.14, 0.64, 0.8])
ax_z = fig.add_axes([0.76, 0.14, 0.22, 0.8])
canvas = fig.canvas
params = [0.0, 0.0, 0.0, 0.0]


def style_axes():
    ax_ir.set_xlim(0, SAMPLES - 1)
    ax_ir.set_ylim(-6, 6)
    ax_z.set_xlim(-1.3, 1.3)
    ax_z.set_ylim(-1.3, 1.3)
    ax_z.set_aspect("equal")
    for ax in (ax_ir, ax_z):
        ax.tick_params(labelsize=6)


def plot_all(h, animated=False):
    trace, = ax_ir.plot(STEPS, h, lw=0.8, animated=animated)
    ax_z.plot(np.cos(TURN), np.sin(TURN), lw=0.8, color="0.3")
    poles, = ax_z.plot(*pair(params[0], params[1]), "x", color="C3", animated=animated)
    zeros, = ax_z.plot(*zero_pair(params), "o", mfc="none", color="C2", animated=animated)
    return trace, poles, zeros


style_axes()
artists = plot_all(response(params), animated=(MODE == "blit"))
background = None


def on_draw(event):
    # A full draw (first show, resize) renders the figure without the
    # animated artists: keep that as the background and put them back on.
    global background
    if MODE != "blit":
        return
    background = canvas.copy_from_bbox(fig.bbox)
    for a in artists:
        a.axes.draw_artist(a)


canvas.mpl_connect("draw_event", on_draw)


def show(h):
    global artists
    trace, poles, zeros = artists
    if MODE == "replot":
        ax_ir.cla()
        ax_z.cla()
        style_axes()
        artists = plot_all(h)
        canvas.draw()
    elif MODE == "setdata":
        trace.set_ydata(h)
        poles.set_data(*pair(params[0], params[1]))
        zeros.set_data(*zero_pair(params))
        canvas.draw()
    else:
        trace.set_ydata(h)
        poles.set_data(*pair(params[0], params[1]))
        zeros.set_data(*zero_pair(params))
        if background is None:
            canvas.draw()
            return
        canvas.restore_region(background)
        for a in artists:
            a.axes.draw_artist(a)
        canvas.blit(fig.bbox)


def parse(line):
    # sscanf "%f %f %f %f" semantics: leading fields that convert are taken.
    for i, word in enumerate(line.split()[:4]):
        try:
            params[i] = float(word)
        except ValueError:
            break


pending = b""
compute_ms, draw_ms = [], []


def finish():
    finish_with((("inproc_compute", compute_ms), ("inproc_draw", draw_ms),
                 ("inproc_update", [c + d for c, d in zip(compute_ms, draw_ms)])), len(draw_ms))


def on_input(fd, mask):
    global pending
    data = os.read(fd, 65536)
    if not data:
        finish()
    *lines, pending = (pending + data).split(b"\n")
    if not lines:
        return
    for line in lines:
        parse(line.decode("ascii", "replace"))
    t0 = time.perf_counter()
    h = response(params)
    t1 = time.perf_counter()
    show(h)
    t2 = time.perf_counter()
    compute_ms.append((t1 - t0) * 1000)
    draw_ms.append((t2 - t1) * 1000)


canvas.get_tk_widget().tk.createfilehandler(sys.stdin.fileno(), tkinter.READABLE, on_input)
plt.show()
