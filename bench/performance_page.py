#!/usr/bin/python3
"""Writes the figures of one scripts/bench.sh run as docs/performance.md
shows them: the date, the machine and the command, a table for the viewer,
the goals, and a table for the panel. Reads what summary.py reads, and
panel_plot.json, zplane_draw.json, listen.json, target.json and runs.txt;
every goal is judged by goals.py, and shown under its table, met or missed.

Usage: performance_page.py RESULTS_DIR OUT.md
       performance_page.py --into PAGE.md RESULTS_DIR
The second form replaces what PAGE.md holds between its two marker lines.
"""
import math
import os
import sys

import goals
import results
from results import FRAME_RATE, ROUNDS, fig, med, ratio

BEGIN = "<!-- figures: written by bench/performance_page.py from a run of scripts/bench.sh -->"
END = "<!-- end of figures -->"


def num(v):
    """A figure as the page prints it: three significant digits or so, thousands grouped."""
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "n/a"
    a = abs(v)
    if a >= 10000:
        return "{:,.0f}".format(round(v, -2)).replace(",", " ")
    if a >= 100 or v == int(v):
        return "%.0f" % v
    if a >= 10:
        return "%.1f" % v
    if a >= 0.01:
        return "%.2f" % v
    return "%.2g" % v


def times(v):
    return "n/a" if math.isnan(v) else ("%.0f×" % v if v >= 10 else "%.1f×" % v)


def slash(*values):
    return " / ".join(num(v) for v in values)


def machine_text(out, machine):
    # "DATE HH:MM UTC COMMAND" a line, the first the whole run, the others steps run again.
    runs = [r.split(" ", 3) for r in results.read_lines(out, "runs.txt")]
    runs = [(r[0] + " " + r[1] + " " + r[2], r[3]) for r in runs if len(r) == 4]
    first, again = (runs[0], runs[1:]) if runs else ((machine.get("date", "?"), "scripts/bench.sh"), [])
    text = "Measured on %s with `%s`" % first
    if again:
        text += " (then " + ", ".join("`%s` on %s" % (c, d) for d, c in again) + ")"
    text += ": %s cores of %s (%s MHz), %s, kernel %s; Xvfb %s, %s (%s), freeglut %s, FLTK %s; %s, " \
            "matplotlib %s, numpy %s, Tk %s." % (
                machine.get("nproc"), machine.get("cpu"), machine.get("mhz"), machine.get("os"),
                machine.get("kernel"), machine.get("xvfb"), machine.get("mesa"), machine.get("renderer"),
                machine.get("freeglut"), machine.get("fltk"), machine.get("gnuplot"), machine.get("matplotlib"),
                machine.get("numpy"), machine.get("tk"))
    loads = [s[1] for s in results.steps(out)]
    stolen = [(s[3], s[0]) for s in results.steps(out)]
    steal, _ = results.steal_percent(out)
    if loads:
        worst = max(stolen)
        text += " Load average %s–%s at the start of each step; %s %% of all CPU time stolen by the " \
                "hypervisor over the run (at most %s %%, during the %s step)." % (
                    num(min(loads)), num(max(loads)), num(steal), num(worst[0]), worst[1])
    return text


def viewer_rows(out, f):
    redraw = results.gbench(out, "redraw.json")
    swap = redraw.get("BM_RedrawAndSwap", {})
    sync = redraw.get("BM_RedrawSwapAndSync", {})
    maths = redraw.get("BM_CoefficientsAndImpulseResponse", {})
    g = lambda k: fig(f, k)  # noqa: E731
    lat = [g("polezo.latency_" + k) for k in ("median", "p90", "p99", "max")]
    key = g("polezo.key_latency_median")
    streams = ["polezo_200k_r%d" % r for r in ROUNDS]
    rounds_med = lambda name: med(f, [s + "." + name for s in streams])  # noqa: E731
    per_core = lambda label, name: g(label + "." + name) / g(label + ".wall")  # noqa: E731
    last_after = [g(s + ".last_picture_after_end") for s in streams + ["polezo_1m"]]
    polezo_update = lat[0]
    peer = lambda label: g(label + ".latency_median")  # noqa: E731
    rows = [
        ("`Redraw()` + `glutSwapBuffers()` (Google Benchmark, real GL context)", num(swap.get("real_ms", math.nan)) + " ms"),
        ("`Redraw()` + swap + `XSync` (the picture on the window)", num(sync.get("real_ms", math.nan)) + " ms"),
        ("coefficients + 1024-sample impulse response", num(maths.get("real_ms", math.nan) * 1000) + " µs"),
        ("allocations per redraw by Polezo's own code (counting allocator)", num(swap.get("allocs_polezo_per_redraw", math.nan))),
        ("latency of isolated lines (each %s ms after the picture before it), line on stdin → its picture, %s lines: "
         "median / p90 / p99 / max" % (num(g("polezo.gap")), num(g("polezo.updates"))), slash(*lat) + " ms"),
        ("the same for a key press after the same quiet (same redraw, no reader, no hand-off), median", num(key) + " ms"),
        ("added by the reader, the hand-off and the frame", num(lat[0] - key) + " ms"),
        ("lines without their picture", "%s of %s" % (num(g("polezo.missed_pictures")), num(g("polezo.updates")))),
        ("lines in lock-step with the screen (each as soon as the picture before it shows), %s lines: median / p90"
         % num(g("polezo_lockstep.updates")), slash(g("polezo_lockstep.latency_median"), g("polezo_lockstep.latency_p90")) + " ms"),
        ("idle, 10 s with stdin open and silent / after end of input",
         "%s %% / %s %% of a core, %s / %s wake-ups/s" % (
             num(max(g("polezo.idle_open_cpu_stat"), g("polezo.idle_open_cpu_schedstat"))),
             num(max(g("polezo.idle_closed_cpu_stat"), g("polezo.idle_closed_cpu_schedstat"))),
             num(g("polezo.idle_open_wakeups")), num(g("polezo.idle_closed_wakeups")))),
        ("streaming 200 000 lines, then `Exit` (median of %d rounds)" % len(ROUNDS),
         "%s lines/s, %s %% of a bare read-and-parse loop (%s lines/s)" % (
             num(results.rate(f, "polezo")), num(results.rate_ratio(f, "polezo") * 100), num(results.rate(f, "bare")))),
        ("streaming 1 000 000 lines", "%s lines/s, %s %% of the bare loop (%s lines/s)" % (
            num(g("polezo_1m.lines_per_s")), num(ratio(g("polezo_1m.lines_per_s"), g("bare_1m.lines_per_s")) * 100),
            num(g("bare_1m.lines_per_s")))),
        ("pictures per second while streaming 200 000 / 1 000 000 lines",
         "%s (at most %s)" % (slash(rounds_med("pictures_per_s"), g("polezo_1m.pictures_per_s")), num(FRAME_RATE))),
        ("CPU of the whole process while streaming 200 000 / 1 000 000 lines",
         "%s cores: the reader %s, drawing %s (main thread and llvmpipe)" % (
             slash(rounds_med("cpu_per_wall") / 100, g("polezo_1m.cpu_per_wall") / 100),
             num(per_core("polezo_1m", "cpu_others_Polezo")),
             num(per_core("polezo_1m", "cpu_main") + per_core("polezo_1m", "cpu_others_llvmpipe")))),
        ("the last line's picture on screen after the stream's end: median / latest of %d runs" % len(last_after),
         slash(results.median_of(last_after), max(last_after)) + " ms"),
        ("peak resident memory, 200 000 → 1 000 000 lines",
         "%s → %s MiB" % (num(g("polezo_200k_r1.vm_hwm")), num(g("polezo_1m.vm_hwm")))),
        ("picture on screen when the stream stops", "the last line's, both lengths"
         if g("polezo_200k_r1.last_line_shown") == 1 and g("polezo_1m.last_line_shown") == 1 else "NOT the last line's"),
        ("per update, median (each %s ms after the picture before it): Polezo" % num(g("mpl_blit.gap")), num(polezo_update) + " ms"),
        ("matplotlib full re-plot / `set_data` + draw / blitting", "%s ms (%s / %s / %s Polezo)" % (
            slash(peer("mpl_replot"), peer("mpl_setdata"), peer("mpl_blit")),
            times(ratio(peer("mpl_replot"), polezo_update)), times(ratio(peer("mpl_setdata"), polezo_update)),
            times(ratio(peer("mpl_blit"), polezo_update)))),
        ("gnuplot, text data blocks over a pipe", "%s ms (%s Polezo)" % (
            num(peer("gnuplot")), times(ratio(peer("gnuplot"), polezo_update)))),
        ("start-up, exec → first picture: Polezo", num(g("polezo.startup_first_damage_median")) + " ms"),
        ("a GLUT window that is only cleared once (the GLUT + Mesa floor)",
         num(g("gl_floor.startup_first_damage_median")) + " ms"),
        ("gnuplot / matplotlib (re-plot, `set_data`, blitting scripts)", "%s ms / %s ms" % (
            num(g("gnuplot.startup_picture_median")),
            slash(*(g("mpl_%s.startup_picture_median" % m) for m in ("replot", "setdata", "blit"))))),
    ]
    return rows


def panel_rows(out, p):
    plot = results.gbench(out, "panel_plot.json")
    start = plot.get("BM_PlotRedrawLog/0/44100", plot.get("BM_PlotRedrawLog/0", {}))
    at = {fs: plot.get("BM_PlotRedrawLog/0/%d" % fs, {}) for fs in (48000, 96000)}
    phase = plot.get("BM_PlotRedrawWithPhase/0", {})
    curve = plot.get("BM_MagnitudeCurve640/0", {})
    g = lambda k: fig(p, "panel." + k)  # noqa: E731
    runs = g("drag.final_state_shown")
    return [
        ("start-up, exec → the starting picture: Polezo alone / panel and its viewer, both windows "
         "(medians of alternating runs)", "%s ms (%s)" % (
             slash(g("startup.polezo_median"), g("startup.panel_and_viewer_median")),
             times(g("startup.ratio")))),
        ("drag, %s motion events at %s/s: motion → the viewer's picture of it, median / p90 / max" % (
            num(g("drag.motion_events")), num(round(g("drag.motion_rate")))),
         "%s ms" % slash(g("drag.latency_median"), g("drag.latency_p90"), g("drag.latency_max"))),
        ("the same, motion → the line reaching the viewer's pipe, median", num(g("drag.motion_to_line_median")) + " ms"),
        ("pictures during the drag", "%s per second; %s seen, %s matched to a line" % (
            num(g("drag.viewer_frame_rate")), num(g("drag.frames_seen")), num(g("drag.frames_matched")))),
        ("last motion → the final line's picture, max / median over the runs",
         "%s ms, shown in %s runs" % (
             slash(g("drag.final_state_max"), g("drag.final_state_median")), num(runs))),
        ("idle, 10 s: panel / its viewer", "%s %% / %s %% of a core, %s / %s wake-ups per second" % (
            num(g("idle.panel_cpu")), num(g("idle.viewer_cpu")), num(g("idle.panel_wakeups")),
            num(g("idle.viewer_wakeups")))),
        ("one redraw of the response plot, 640 pixels wide (draw, copy to the window, XSync), median",
         "%s ms wall, %s ms CPU; with the phase %s ms" % (
             num(start.get("real_ms", math.nan)), num(start.get("cpu_ms", math.nan)), num(phase.get("real_ms", math.nan)))),
        ("its numbers alone: 640 columns of the response and the peak", num(curve.get("real_ms", math.nan)) + " ms"),
    ] + [row for fs in (48000, 96000) for row in rate_rows(g, fs, at[fs])]


def rate_rows(g, fs, redraw):
    """The drags and the plot's redraw with the panel at another rate, when
    that run had them."""
    rows = []
    if not math.isnan(g("drag_%d.latency_median" % fs)):
        rows.append(("at %d Hz: the slider's drag, motion → the viewer's picture, median / p90 / max; "
                     "last motion → the final picture, max" % fs,
                     "%s ms; %s ms" % (slash(g("drag_%d.latency_median" % fs), g("drag_%d.latency_p90" % fs),
                                             g("drag_%d.latency_max" % fs)), num(g("drag_%d.final_state_max" % fs)))))
    if not math.isnan(g("zdrag_%d.latency_median" % fs)):
        rows.append(("at %d Hz: the z-plane's drag, the same" % fs,
                     "%s ms; %s ms" % (slash(g("zdrag_%d.latency_median" % fs), g("zdrag_%d.latency_p90" % fs),
                                             g("zdrag_%d.latency_max" % fs)), num(g("zdrag_%d.final_state_max" % fs)))))
    if redraw:
        rows.append(("at %d Hz: one redraw of the response plot, median" % fs,
                     "%s ms wall, %s ms CPU" % (num(redraw.get("real_ms", math.nan)), num(redraw.get("cpu_ms", math.nan)))))
    return rows


def cascade_rows(out):
    """The panel on a cascade, when the panel step ran its cascade benchmark."""
    c = results.gbench(out, "cascade.json")
    if not c:
        return []
    plot = c.get("BM_PlotRedraw16Sections", {})
    cb = c.get("BM_Callback16SectionsMoving", {})
    opened = c.get("BM_OpenPanelFile64", {})
    buffer_ms = 256 * 1000.0 / 44100
    return [
        ("one redraw of the plot at the panel's size with 16 sections: the sum and each section's own curve "
         "(draw, copy to the window, XSync), median",
         "%s ms wall, %s ms CPU" % (num(plot.get("real_ms", math.nan)), num(plot.get("cpu_ms", math.nan)))),
        ("Listen's callback for one 256-frame buffer through 16 sections, one of them given a new target every buffer",
         "%s µs, %s %% of a core" % (
             num(cb.get("cpu_ms", math.nan) * 1000), num(100 * cb.get("cpu_ms", math.nan) / buffer_ms))),
        ("a panel file of 64 sections and a B of 64 (%s kB) read, checked and made the panel state" % num(
            opened.get("file_bytes", math.nan) / 1000), "%s ms" % num(opened.get("real_ms", math.nan))),
    ]


def zplane_rows(out, z):
    """The z-plane drag beside matplotlib's, when that step ran, and one
    redraw of the z-plane."""
    g = lambda k: fig(z, k)  # noqa: E731
    rows = []
    redraw = results.gbench(out, "zplane_draw.json")
    if redraw:
        whole = redraw.get("BM_ZPlaneRedraw/0", {})
        zoomed = redraw.get("BM_ZPlaneRedrawZoomed", {})
        dragging = redraw.get("BM_ZPlaneRedrawDragging", {})
        rows.append(("one redraw of the z-plane at the panel's size (draw, copy to the window, XSync), median: "
                     "whole circle / zoomed ×256 / with the drag's readout",
                     "%s ms wall, %s ms CPU" % (
                         slash(whole.get("real_ms", math.nan), zoomed.get("real_ms", math.nan),
                               dragging.get("real_ms", math.nan)), num(whole.get("cpu_ms", math.nan)))))
    if not math.isnan(g("mpl_zplane.drag.latency_median")):
        rows.append(("matplotlib z-plane (pick, motion, `set_data`, freqz curve): motion → its canvas updated, "
                     "median / p90 / max", "%s ms; %s motions, %s draws" % (
                         slash(g("mpl_zplane.drag.latency_median"), g("mpl_zplane.drag.latency_p90"),
                               g("mpl_zplane.drag.latency_max")),
                         num(g("mpl_zplane.drag.motion_events")), num(g("mpl_zplane.drag.draws")))))
        rows.append(("the same, last motion → its canvas updated, max over the runs",
                     "%s ms, shown in %s runs" % (num(g("mpl_zplane.drag.final_state_max")),
                                                  num(g("mpl_zplane.drag.final_state_shown")))))
        rows.append(("the same, in the process: the motion handler alone (new places, the curve, `set_data`), "
                     "median", num(g("mpl_zplane.inproc_motion_median")) + " ms"))
    if not math.isnan(g("panel.zdrag.latency_median")):
        rows.append(("the panel's z-plane: motion → the viewer's picture of it, median / p90 / max",
                     "%s ms" % slash(g("panel.zdrag.latency_median"),
                                                            g("panel.zdrag.latency_p90"), g("panel.zdrag.latency_max"))))
        rows.append(("last motion → the final picture, max over the runs",
                     "%s ms, shown in %s runs" % (
                         num(g("panel.zdrag.final_state_max")), num(g("panel.zdrag.final_state_shown")))))
        rows.append(("panel per motion against matplotlib's", "%s faster" % times(
            ratio(g("mpl_zplane.drag.latency_median"), g("panel.zdrag.latency_median")))))
    return rows


def sound_rows(out, f):
    """Listen's callback and polezo-design filter, when the audio step ran."""
    cb = results.gbench(out, "listen.json")
    late = f if "listen.buffers" in f else {}
    lat = f if "listen.changes" in f else {}
    flt = f if "filter.samples" in f else {}
    if not (cb or late or lat or flt):
        return []
    buffer_ms = 256 * 1000.0 / 44100
    rows = []
    for name, what in (("BM_CallbackNoise", "noise, nothing changing"),
                       ("BM_CallbackNoiseMoving", "noise, a new target every buffer (the ramp always running)"),
                       ("BM_CallbackPinkMoving", "pink noise, a new target every buffer"),
                       ("BM_CallbackSawMoving", "the saw, a new target every buffer"),
                       ("BM_CallbackFileMoving", "a sound file, a new target every buffer")):
        b = cb.get(name)
        if b:
            rows.append(("Listen's callback for one 256-frame buffer (%.2f ms), %s" % (buffer_ms, what),
                         "%s µs, %s %% of a core" % (
                             num(b["cpu_ms"] * 1000), num(100 * b["cpu_ms"] / buffer_ms))))
    g = lambda d, k: fig(d, k)  # noqa: E731
    if late:
        rows.append(("the callback every buffer for 10 s, 100 new targets a second, %s other threads spinning: "
                     "late buffers (longer than the buffer lasts)" % num(g(late, "listen.busy_threads")),
                     "%s of %s; callback median / p99 / max %s µs" % (
                         num(g(late, "listen.late_buffers")), num(g(late, "listen.buffers")),
                         slash(g(late, "listen.callback_p50"), g(late, "listen.callback_p99"),
                               g(late, "listen.callback_max")))))
    if lat:
        rows.append(("a typed change in the panel → the first sample played that reflects it "
                     "(SDL's disk driver), %s changes: median / max" % num(g(lat, "listen.changes")),
                     "%s ms (a buffer is %s ms)" % (
                         slash(g(lat, "listen.change_to_sample_median"), g(lat, "listen.change_to_sample_max")),
                         num(buffer_ms))))
    if flt:
        rows.append(("`polezo-design filter` on a 10-minute mono float WAV, against sox's `biquad` on the same "
                     "file in the same run (medians of 5 rounds)",
                     "%s / %s million samples/s (%s); outputs within %s" % (
                         num(g(flt, "filter.polezo_design_rate") / 1e6), num(g(flt, "filter.sox_biquad_rate") / 1e6),
                         times(ratio(g(flt, "filter.polezo_design_rate"), g(flt, "filter.sox_biquad_rate"))),
                         num(g(flt, "filter.largest_difference")))))
    if flt and g(flt, "filter.cascade_polezo_design_rate"):
        rows.append(("`polezo-design filter --cascade` through %s sections (an elliptic band-pass of order 16) on "
                     "the same file, against sox's `biquad` chained %s times (medians of 5 rounds)" % (
                         num(g(flt, "filter.cascade_sections")), num(g(flt, "filter.cascade_sections"))),
                     "%s / %s million samples/s (%s); from scipy's `sosfilt` in double: ours within %s (%s of a "
                     "float's step at the peak), sox's within %s" % (
                         num(g(flt, "filter.cascade_polezo_design_rate") / 1e6),
                         num(g(flt, "filter.cascade_sox_rate") / 1e6),
                         times(ratio(g(flt, "filter.cascade_polezo_design_rate"), g(flt, "filter.cascade_sox_rate"))),
                         num(g(flt, "filter.cascade_largest_difference_from_sosfilt")),
                         num(g(flt, "filter.cascade_largest_difference_in_peak_ulps")),
                         num(g(flt, "filter.cascade_sox_largest_difference_from_sosfilt")))))
    return rows


def target_rows(out):
    """The target's arithmetic, when its step ran."""
    t = results.gbench(out, "target.json")
    if not t:
        return []
    rows = []
    for arith, what in (("q15", "Q15"), ("q31", "Q31"), ("f32", "float32")):
        b = t.get("analysis/" + arith)
        if b:
            rows.append(("the quantized analysis of a 16-section equaliser in %s: quantization, roots, a 512-point "
                         "response, headroom of every node, limit cycles (512 samples a start), noise floor" % what,
                         "%s ms" % num(b["cpu_ms"])))
    for arith, what in (("q15", "Q15 (arm_biquad_cascade_df1_q15)"), ("q31", "Q31"),
                        ("f32", "float32 direct form I"), ("f32_df2t", "float32 transposed direct form II"),
                        ("f64", "double transposed direct form II")):
        b = t.get("render/" + arith)
        if b:
            rows.append(("8 sections over 4096 samples, emulated in %s" % what,
                         "%s µs, %s million samples/s" % (num(b["cpu_ms"] * 1000),
                                                         num(4096 / b["cpu_ms"] / 1000))))
    return rows


def table(rows):
    lines = ["| Measure | Figure |", "|---|---|"]
    lines += ["| %s | %s |" % r for r in rows]
    return "\n".join(lines)


def goal_lines(verdicts, part):
    """The goals of one part, met or missed, as goals.py judged them."""
    lines = ["- %s: %s (%s)" % ("met" if met else "**missed**", text, detail)
             for p, met, text, detail in verdicts if p == part]
    return ["", "Goals:", ""] + lines if lines else []


def page(out):
    machine = results.read_machine(out)
    f = results.read_figures(os.path.join(out, "figures.txt"))
    verdicts = goals.judge(out)
    parts = [machine_text(out, machine)]
    for part, title, rows in ((goals.VIEWER, "The viewer", viewer_rows(out, f)),
                              (goals.PANEL, "polezo-panel", panel_rows(out, f)),
                              (goals.ZPLANE, "Dragging in the z-plane", zplane_rows(out, f)),
                              (goals.CASCADE, "The panel on a cascade", cascade_rows(out)),
                              (goals.SOUND, "Listen and `polezo-design filter`", sound_rows(out, f)),
                              (goals.TARGET, "The target's arithmetic", target_rows(out))):
        if rows or part in (goals.VIEWER, goals.PANEL):
            parts += ["", "### " + title, "", table(rows)] + goal_lines(verdicts, part)
    failed = sorted(k.split(".")[0] for k in f if k.endswith(".failed"))
    if failed:
        parts += ["", "Runs that failed: " + ", ".join(failed) + "."]
    return "\n".join(parts) + "\n"


def main(argv):
    if len(argv) == 4 and argv[1] == "--into":
        with open(argv[2]) as f:
            text = f.read()
        if BEGIN not in text or END not in text:
            sys.exit("performance_page.py: %s has no marker lines" % argv[2])
        head, rest = text.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        with open(argv[2], "w") as f:
            f.write(head + BEGIN + "\n\n" + page(argv[3]) + "\n" + END + tail)
    elif len(argv) == 3:
        with open(argv[2], "w") as f:
            f.write(page(argv[1]))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


main(sys.argv)
