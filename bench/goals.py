"""Every goal of the benchmarks, judged in one place from one run's figures:
the viewer's, the panel's, the z-plane drag's, Listen's and the target's.
summary.py prints the verdicts and performance_page.py puts them under
each table, so a goal is written here once and nowhere else.

judge(out) gives (part, met, goal, detail) for every goal whose figures the
run has; a part none of whose steps ran gives none. met is False for a
figure that is missing (NaN) in a step that ran.
"""
import math
import os

import results
from results import FRAME_MS, FRAME_RATE, ROUNDS, ratio

# The parts, in the order the page shows them.
VIEWER, PANEL, ZPLANE, CASCADE, SOUND, TARGET = "viewer", "panel", "zplane", "cascade", "sound", "target"

# Listen's buffer: 256 frames at 44.1 kHz.
BUFFER_MS = 256 * 1000.0 / 44100
# The ramp a change of Listen's filter takes.
RAMP_MS = 5.0


def _viewer(out, f, add):
    g = lambda k: results.fig(f, k)  # noqa: E731
    ran = {name for name, _, _, _ in results.steps(out)}
    if not ran & {"redraw", "latency", "idle", "stream", "peers", "startup"}:
        return
    redraw = results.gbench(out, "redraw.json")
    sync_ms = redraw.get("BM_RedrawSwapAndSync", {}).get("real_ms", math.nan)
    lat = {k: g("polezo.latency_" + k) for k in ("median", "p99", "max")}
    key = g("polezo.key_latency_median")
    added_key, added_sync = lat["median"] - key, lat["median"] - sync_ms
    if "latency" in ran:
        _latency(add, lat, key, added_key, added_sync, g)
    if "idle" in ran:
        idle_worst = max(g("polezo.idle_open_cpu_stat"), g("polezo.idle_closed_cpu_stat"),
                         g("polezo.idle_open_cpu_schedstat"), g("polezo.idle_closed_cpu_schedstat"))
        add(VIEWER, "idle < 0.5% of one core", idle_worst < 0.5, "worst of the four figures %.3f%%" % idle_worst)
    if "stream" in ran:
        _stream(add, f, g, sync_ms)
    if "peers" in ran:
        _peers(add, g, lat["median"])
    if "startup" in ran:
        start, gnuplot_start = g("polezo.startup_first_damage_median"), g("gnuplot.startup_picture_median")
        add(VIEWER, "start-up >= 2x faster than gnuplot", ratio(gnuplot_start, start) >= 2,
            "%.0f ms vs %.0f ms: %.2fx" % (gnuplot_start, start, ratio(gnuplot_start, start)))


def _latency(add, lat, key, added_key, added_sync, g):
    add(VIEWER, "latency median adds < 0.3 ms to the redraw cost", added_key < 0.3 and added_sync < 0.3,
        "%.3f ms over a key-press redraw, %.3f ms over redraw+swap+XSync" % (added_key, added_sync))
    add(VIEWER, "isolated lines: median within 0.1 ms of a key press", abs(added_key) <= 0.1,
        "%.2f ms vs %.2f ms: %+.3f ms" % (lat["median"], key, added_key))
    add(VIEWER, "latency p99 < 4 ms", lat["p99"] < 4, "p99 %.2f ms, max %.2f ms" % (lat["p99"], lat["max"]))
    add(VIEWER, "no line without its picture", g("polezo.missed_pictures") == 0,
        "%.0f of %.0f missed" % (g("polezo.missed_pictures"), g("polezo.updates")))


def _stream(add, f, g, sync_ms):
    b200, p200, p_ratio = results.rate(f, "bare"), results.rate(f, "polezo"), results.rate_ratio(f, "polezo")
    add(VIEWER, "stream lines/s within 10% of the bare loop", p_ratio >= 0.9,
        "%.0f vs %.0f lines/s: %.0f%%" % (p200, b200, p_ratio * 100))
    p1m_ratio = ratio(g("polezo_1m.lines_per_s"), g("bare_1m.lines_per_s"))
    add(VIEWER, "stream of 1 000 000: lines/s within 10% of the bare loop", p1m_ratio >= 0.9,
        "%.0f vs %.0f lines/s: %.0f%%" % (g("polezo_1m.lines_per_s"), g("bare_1m.lines_per_s"), p1m_ratio * 100))
    streams = ["polezo_200k_r%d" % r for r in ROUNDS] + ["polezo_1m"]
    fastest = max(g(k + ".pictures_per_s") for k in streams)
    add(VIEWER, "stream: at most %.0f pictures/s" % FRAME_RATE, fastest <= FRAME_RATE,
        "most of the %d runs: %.1f pictures/s" % (len(streams), fastest))
    hungriest = max(g(k + ".cpu_per_wall") for k in streams)
    add(VIEWER, "stream: whole process at most 1.5 cores", hungriest <= 150,
        "most of the %d runs: %.0f%% of a core" % (len(streams), hungriest))
    # A frame, plus the whole millisecond poll may add to it, plus the redraw.
    latest = max(g(k + ".last_picture_after_end") for k in streams)
    add(VIEWER, "stream: last set on screen within a frame", latest <= FRAME_MS + 1 + sync_ms,
        "latest %.2f ms after the end; a frame %.2f ms + 1 ms timer + redraw %.2f ms" % (latest, FRAME_MS, sync_ms))
    hwm_200k, hwm_1m = g("polezo_200k_r1.vm_hwm"), g("polezo_1m.vm_hwm")
    add(VIEWER, "memory flat between 200 000 and 1 000 000 lines",
        abs(hwm_1m - hwm_200k) <= max(1.0, 0.02 * hwm_200k), "VmHWM %.1f MiB vs %.1f MiB" % (hwm_200k, hwm_1m))
    add(VIEWER, "picture at the end of a stream is the last line's",
        g("polezo_200k_r1.last_line_shown") == 1 and g("polezo_1m.last_line_shown") == 1,
        "checked against a run showing only the last line")


def _peers(add, g, update):
    blit, gnuplot = g("mpl_blit.latency_median"), g("gnuplot.latency_median")
    add(VIEWER, "per update >= 3x less time than matplotlib blitting", ratio(blit, update) >= 3,
        "%.2f ms vs %.2f ms: %.2fx" % (blit, update, ratio(blit, update)))
    add(VIEWER, "per update >= 10x less time than gnuplot", ratio(gnuplot, update) >= 10,
        "%.2f ms vs %.2f ms: %.1fx" % (gnuplot, update, ratio(gnuplot, update)))


def _every_run(f, prefix, limit_ms):
    """Whether the drag's last motion showed within limit_ms in every run."""
    shown, runs, worst = (results.fig(f, prefix + k) for k in (".final_state_shown", ".runs", ".final_state_max"))
    if math.isnan(runs):  # a run before the drags said how many runs they had
        runs = results.fig(f, prefix + ".motion_events") / 200
    return shown == runs and worst <= limit_ms, "%.2f ms at most, shown in %.0f of %.0f runs" % (worst, shown, runs)


def _panel(out, f, add):
    g = lambda k: results.fig(f, "panel." + k)  # noqa: E731
    plot = results.gbench(out, "panel_plot.json")
    if math.isnan(g("startup.ratio")) and math.isnan(g("drag.latency_median")) and not plot:
        return
    add(PANEL, "start-up of the panel and its viewer <= 1.5x Polezo's alone", g("startup.ratio") <= 1.5,
        "%.0f ms vs %.0f ms: %.2fx" % (g("startup.panel_and_viewer_median"), g("startup.polezo_median"),
                                       g("startup.ratio")))
    add(PANEL, "drag: motion -> the viewer's picture, median <= 33 ms", g("drag.latency_median") <= 33,
        "median %.2f ms, p90 %.2f ms, max %.2f ms" % (g("drag.latency_median"), g("drag.latency_p90"),
                                                     g("drag.latency_max")))
    met, detail = _every_run(f, "panel.drag", 50)
    add(PANEL, "drag: last motion -> the final line's picture <= 50 ms every time", met, detail)
    redraw = plot.get("BM_PlotRedrawLog/0", {}).get("real_ms", math.nan)
    add(PANEL, "one redraw of the response plot < 2 ms", redraw < 2, "%.2f ms wall" % redraw)


def _zplane(out, f, add):
    g = lambda k: results.fig(f, k)  # noqa: E731
    redraw = results.gbench(out, "zplane_draw.json")
    if redraw:
        whole = redraw.get("BM_ZPlaneRedraw/0", {}).get("real_ms", math.nan)
        add(ZPLANE, "one redraw of the z-plane < 0.5 ms", whole < 0.5, "%.2f ms wall, the whole circle" % whole)
    if not math.isnan(g("panel.zdrag.latency_median")):
        add(ZPLANE, "z-plane drag: motion -> the viewer's picture, median <= 16 ms",
            g("panel.zdrag.latency_median") <= 16, "median %.2f ms, max %.2f ms" % (
                g("panel.zdrag.latency_median"), g("panel.zdrag.latency_max")))
        met, detail = _every_run(f, "panel.zdrag", 30)
        add(ZPLANE, "z-plane drag: last motion -> the final picture <= 30 ms every time", met, detail)
        if not math.isnan(g("mpl_zplane.drag.latency_median")):
            times = ratio(g("mpl_zplane.drag.latency_median"), g("panel.zdrag.latency_median"))
            add(ZPLANE, "z-plane drag >= 5x faster a motion than matplotlib's", times >= 5,
                "%.2f ms vs %.2f ms: %.1fx" % (g("mpl_zplane.drag.latency_median"),
                                              g("panel.zdrag.latency_median"), times))


def _cascade(out, f, add):
    c = results.gbench(out, "cascade.json")
    if not c:
        return
    plot = c.get("BM_PlotRedraw16Sections", {}).get("real_ms", math.nan)
    add(CASCADE, "one redraw of the plot of 16 sections and their sum <= 2 ms", plot <= 2, "%.2f ms wall" % plot)
    cb = 100 * c.get("BM_Callback16SectionsMoving", {}).get("cpu_ms", math.nan) / BUFFER_MS
    add(CASCADE, "Listen's callback through 16 sections < 2% of a core", cb < 2, "%.2f%%" % cb)
    opened = c.get("BM_OpenPanelFile64", {}).get("real_ms", math.nan)
    add(CASCADE, "a panel file of 64 sections opened < 50 ms", opened < 50, "%.2f ms" % opened)


def _sound(out, f, add):
    callbacks = results.gbench(out, "listen.json")
    if callbacks:
        share = max(100 * b["cpu_ms"] / BUFFER_MS for name, b in callbacks.items() if "/" not in name)
        add(SOUND, "Listen's callback < 2% of a core for each source", share < 2,
            "at most %.2f%% of a core a 256-frame buffer" % share)
    median = results.fig(f, "listen.change_to_sample_median")
    if not math.isnan(median):
        add(SOUND, "a change heard within a buffer and the ramp (median)", 0 <= median <= BUFFER_MS + RAMP_MS,
            "median %.2f ms, max %.2f ms; a buffer %.2f ms + the ramp %.0f ms" % (
                median, results.fig(f, "listen.change_to_sample_max"), BUFFER_MS, RAMP_MS))


def _target(out, f, add):
    target = results.gbench(out, "target.json")
    if not target:
        return
    worst = max(target.get("analysis/" + a, {}).get("cpu_ms", math.nan) for a in ("q15", "q31", "f32"))
    add(TARGET, "quantized analysis of 16 sections within a drag frame (< 4 ms)", worst < 4,
        "slowest %.2f ms" % worst)
    q15 = target.get("render/q15", {}).get("cpu_ms", math.nan)
    f32 = target.get("render/f32", {}).get("cpu_ms", math.nan)
    add(TARGET, "Q15 render of 8 sections at least as fast as float32", q15 <= f32,
        "%.0f us vs %.0f us for 4096 samples" % (q15 * 1000, f32 * 1000))


def judge(out):
    f = results.read_figures(os.path.join(out, "figures.txt"))
    verdicts = []

    def add(part, goal, met, detail):
        verdicts.append((part, bool(met), goal, detail))

    for part in (_viewer, _panel, _zplane, _cascade, _sound, _target):
        part(out, f, add)
    return verdicts
