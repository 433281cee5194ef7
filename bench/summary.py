#!/usr/bin/python3
"""Puts the figures of one scripts/bench.sh run side by side and against
the goals. Reads RESULTS_DIR/figures.txt ("label.name value unit" lines from
polezo_probe), RESULTS_DIR/redraw*.json (Google Benchmark) and
RESULTS_DIR/machine.txt.

Usage: summary.py RESULTS_DIR
"""
import math
import os
import sys

import goals
import results
from results import FRAME_MS, FRAME_RATE, ratio, read_figures, read_machine

out = sys.argv[1]
figures = read_figures(os.path.join(out, "figures.txt"))
machine = read_machine(out)


def steal_percent():
    return results.steal_percent(out)


def steps():
    return results.steps(out)


def gbench(path):
    return results.gbench(out, path)


def fig(key):
    return figures.get(key, math.nan)


def med(keys):
    return results.med(figures, keys)



def show(name, value, unit, note=""):
    if isinstance(value, float) and math.isnan(value):
        text = "n/a"
    elif abs(value) >= 1000 or value == int(value):
        text = "%.0f" % value
    elif abs(value) >= 10:
        text = "%.1f" % value
    elif abs(value) >= 0.1:
        text = "%.2f" % value
    else:
        text = "%.3g" % value
    print("  %-54s %12s %-10s%s" % (name, text, unit, ("  " + note) if note else ""))


redraw = gbench("redraw.json")
redraw_lp0 = gbench("redraw_lp0.json")
swap = redraw.get("BM_RedrawAndSwap", {})
sync = redraw.get("BM_RedrawSwapAndSync", {})
finish = redraw.get("BM_RedrawAndFinish", {})
math_only = redraw.get("BM_CoefficientsAndImpulseResponse", {})
swap_ms = swap.get("real_ms", math.nan)
sync_ms = sync.get("real_ms", math.nan)

print("Polezo benchmarks")
print("  machine: %s cores, %s; %s (%s); kernel %s" % (
    machine.get("nproc"), machine.get("cpu"), machine.get("mesa"), machine.get("renderer"),
    machine.get("kernel")))
print("  CPU stolen by the hypervisor during the run: %.1f%% of all cores' time, %.1f%% of the busy time"
      % steal_percent())
for name, load, busy, steal in steps():
    print("  step %-10s load average %5.2f at its start; all cores %4.1f%% busy, %4.1f%% stolen during it"
          % (name, load, busy, steal))
print("  peers: gnuplot %s; matplotlib %s, numpy %s, Tk %s (Debian /usr/bin/python3)" % (
    machine.get("gnuplot", "").replace("gnuplot ", ""), machine.get("matplotlib"), machine.get("numpy"),
    machine.get("tk")))

print("\nRedraw cost, real GL context under Xvfb (median of 9 repetitions)")
show("Redraw() + glutSwapBuffers()", swap_ms, "ms", "main-thread CPU %.2f ms" % swap.get("cpu_ms", math.nan))
show("Redraw() + swap + XSync (picture on the window)", sync_ms, "ms")
show("Redraw() + glFinish (rasterising, no copy out)", finish.get("real_ms", math.nan), "ms")
show("coefficients + 1024-sample impulse response", math_only.get("real_ms", math.nan) * 1000, "us")
lp0 = redraw_lp0.get("BM_RedrawSwapAndSync", {})
show("Redraw() + swap + XSync, llvmpipe on this thread", lp0.get("real_ms", math.nan), "ms",
     "LP_NUM_THREADS=0")
show("allocations per redraw by Polezo's own code", swap.get("allocs_polezo_per_redraw", math.nan), "allocs")
show("allocations per redraw inside Mesa (same thread)", swap.get("allocs_gl_per_redraw", math.nan), "allocs")
show("allocations per swap inside Mesa/Xlib", swap.get("allocs_gl_per_swap", math.nan), "allocs")
show("allocations per picture, whole process", swap.get("allocs_process_per_iter", math.nan), "allocs")
show("allocations in coefficients + impulse response", math_only.get("allocs_per_iter", math.nan), "allocs")

print("\nLatency: parameter line written to stdin -> new picture on the window (XDamage)")
print("  each line and each key press %.0f ms after the picture before it (Polezo's frame: %.2f ms)"
      % (fig("polezo.gap"), FRAME_MS))
lat = {k: fig("polezo.latency_" + k) for k in ("median", "p90", "p99", "max", "min")}
for k in ("median", "p90", "p99", "max", "min"):
    show(k, lat[k], "ms")
show("lines sent, one at a time", fig("polezo.updates"), "lines")
show("lines without their picture", fig("polezo.missed_pictures"), "lines")
key = {k: fig("polezo.key_latency_" + k) for k in ("median", "p90", "p99", "max")}
print("  beside each line, a key press that only redraws (same event loop, no reader, no hand-off):")
for k in ("median", "p90", "p99", "max"):
    show("  key press -> picture, " + k, key[k], "ms")
added_key = lat["median"] - key["median"]
added_sync = lat["median"] - sync_ms
added_swap = lat["median"] - swap_ms
show("line median minus key-press median", added_key, "ms", "reader + hand-off, measured in place")
show("line median minus redraw + swap + XSync", added_sync, "ms", "the same plus wake-ups and event loop")
show("line median minus redraw + swap", added_swap, "ms", "and the X server's copy too")

print("  lines sent in lock-step, each as soon as the picture before it shows (faster than a frame):")
for k in ("median", "p90", "max"):
    show("  line -> picture, " + k, fig("polezo_lockstep.latency_" + k), "ms")
show("  lines without their picture", fig("polezo_lockstep.missed_pictures"), "lines",
     "of %.0f" % fig("polezo_lockstep.updates"))

print("\nIdle cost over 10 s, window open (% of one core)")
for phase, text in (("open", "stdin open and silent"), ("closed", "after end of input")):
    show(text + ", /proc/PID/stat", fig("polezo.idle_%s_cpu_stat" % phase), "%core")
    show(text + ", schedstat (ns resolution)", fig("polezo.idle_%s_cpu_schedstat" % phase), "%core")
    show(text + ", context switches", fig("polezo.idle_%s_wakeups" % phase), "/s")
    show(text + ", pictures drawn", fig("polezo.idle_%s_pictures" % phase), "pictures")

print("\nStreaming: lines piped as fast as the pipe takes them, then \"Exit\"")
rounds = results.ROUNDS


def rate(variant):
    return results.rate(figures, variant)


def rate_ratio(variant):
    return results.rate_ratio(figures, variant)


b200 = rate("bare")
p200 = rate("polezo")
p_ratio = rate_ratio("polezo")
print("  200 000 lines, median of 5 rounds; % = median of the rounds' ratios to the bare loop")
show("bare loop: same one-byte reads and sscanf, no window", b200, "lines/s")
for variant, text in (("polezo", "Polezo"),
                      ("bare_thread", "bare loop with one idle second thread"),
                      ("bare_unshare", "the same, reading thread with its own fd table"),
                      ("alone_slow", "Polezo's reader + hand-off, taken every 50 ms"),
                      ("alone", "Polezo's reader + hand-off, each set taken at once"),
                      ("polezo_lp0", "Polezo, llvmpipe on the main thread (LP_NUM_THREADS=0)")):
    show(text, rate(variant), "lines/s", "%.0f%% of the bare loop" % (rate_ratio(variant) * 100))
show("bare loop, read(2) of up to 1024 bytes, not one byte", fig("bare_chunked_200k.lines_per_s"), "lines/s")
print("  Polezo, 200 000 lines, median of 5 rounds:")
show("  pictures per second", med(["polezo_200k_r%d.pictures_per_s" % r for r in rounds]), "pictures/s",
     "at most %.0f" % FRAME_RATE)
show("  CPU, whole process", med(["polezo_200k_r%d.cpu_per_wall" % r for r in rounds]), "%core")
show("  last picture after the end of the stream",
     med(["polezo_200k_r%d.last_picture_after_end" % r for r in rounds]), "ms",
     "max %.2f ms" % max(fig("polezo_200k_r%d.last_picture_after_end" % r) for r in rounds))
for label, text in (("polezo_200k_r1", "200 000"), ("polezo_1m", "1 000 000")):
    print("  Polezo, %s lines:" % text)
    show("  lines per second", fig(label + ".lines_per_s"), "lines/s")
    show("  pictures drawn", fig(label + ".pictures_drawn"), "pictures",
         "%.0f per s" % fig(label + ".pictures_per_s"))
    show("  CPU, whole process", fig(label + ".cpu"), "s", "%.0f%% of a core over %.2f s" % (
        fig(label + ".cpu_per_wall"), fig(label + ".wall")))
    show("  CPU, main thread (drawing)", fig(label + ".cpu_main"), "s")
    show("  CPU, reader (other threads named Polezo)", fig(label + ".cpu_others_Polezo"), "s")
    show("  CPU, llvmpipe threads", fig(label + ".cpu_others_llvmpipe"), "s",
         "%.0f threads" % fig(label + ".threads_others_llvmpipe"))
    show("  peak resident memory (VmHWM)", fig(label + ".vm_hwm"), "MiB")
    show("  picture at the end is the last line's", fig(label + ".last_line_shown"), "1=yes")
    show("  last picture after the end of the stream", fig(label + ".last_picture_after_end"), "ms")
show("bare loop, 1 000 000 lines", fig("bare_1m.lines_per_s"), "lines/s")
show("bare loop, peak resident memory 200 000 / 1 000 000", fig("bare_200k_r1.vm_hwm"), "MiB",
     "%.2f MiB" % fig("bare_1m.vm_hwm"))

print("\nSide by side, same Xvfb: one update, line (or data block) written -> picture on the window")
print("  each update %.0f ms after the picture before it" % fig("mpl_blit.gap"))
peers = (("polezo", "Polezo"), ("mpl_replot", "matplotlib, full re-plot"), ("mpl_setdata", "matplotlib, set_data + draw"),
         ("mpl_blit", "matplotlib, blitting"), ("gnuplot", "gnuplot x11, data blocks over a pipe"))
polezo_update = fig("polezo.latency_median")
for label, text in peers:
    value = fig(label + ".latency_median")
    note = "" if label == "polezo" else "%.1fx Polezo" % ratio(value, polezo_update)
    if label.startswith("mpl_"):
        note += "; in-process %.2f ms (response %.2f ms)" % (
            fig(label + ".inproc_update_median"), fig(label + ".inproc_compute_median"))
    show(text + ", median", value, "ms", note)
    show(text + ", p99", fig(label + ".latency_p99"), "ms",
         "%.0f of %.0f missed" % (fig(label + ".missed_pictures"), fig(label + ".updates")))

print("\nSide by side: exec -> first picture (median of 10, matplotlib 5, after a warm-up run)")
polezo_start = fig("polezo.startup_first_damage_median")
show("Polezo, exec to first XDamage (its start picture)", polezo_start, "ms")
show("Polezo, exec to the picture of a line already waiting", fig("polezo.startup_picture_median"), "ms")
show("GLUT + Mesa floor: a window cleared once", fig("gl_floor.startup_first_damage_median"), "ms")
for label, text in (("gnuplot", "gnuplot x11"), ("mpl_replot", "matplotlib (re-plot script)"),
                    ("mpl_setdata", "matplotlib (set_data script)"), ("mpl_blit", "matplotlib (blitting script)")):
    value = fig(label + ".startup_picture_median")
    show(text, value, "ms", "%.2fx Polezo; first damage %.0f ms" % (
        ratio(value, polezo_start), fig(label + ".startup_first_damage_median")))

target = gbench("target.json")
if target:
    print("\nThe target's arithmetic (median of 9 repetitions)")
    for arith in ("q15", "q31", "f32"):
        show("quantized analysis of 16 sections, " + arith, target.get("analysis/" + arith, {}).get("cpu_ms", math.nan),
             "ms")
    for arith in ("q15", "q31", "f32", "f32_df2t", "f64"):
        show("8 sections over 4096 samples, " + arith, target.get("render/" + arith, {}).get("cpu_ms", math.nan) * 1000,
             "us")

verdicts = goals.judge(out)
results.write_goals(out, [("met" if met else "MISSED", text, detail) for _, met, text, detail in verdicts])
failed = sorted(k.split(".")[0] for k in figures if k.endswith(".failed"))
print("\nGoals")
for part, met, text, detail in verdicts:
    print("  [%-6s] %-8s %-58s %s" % ("met" if met else "MISSED", part, text, detail))
if failed:
    print("\nRuns that failed: " + ", ".join(failed))
