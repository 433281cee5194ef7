#!/usr/bin/env bash
# Builds Polezo's benchmarks and runs them all under a private Xvfb, with
# Mesa's software rasteriser, in about a quarter of an hour on a loaded host:
#   1. redraw cost: Redraw() plus the swap, and the filter arithmetic
#      (Google Benchmark, with a counting allocator)
#   2. latency: parameter line written to picture on the window (XDamage),
#      isolated lines, and lines sent as soon as the last picture shows
#   3. idle cost: CPU of a waiting Polezo, standard input open and closed
#   4. streaming: 200 000 and 1 000 000 lines against a bare read loop
#   5. side by side: matplotlib (TkAgg) three ways and gnuplot (x11) over
#      a pipe, per update and from exec to the first picture
#   6. the panel: start-up, idle, a drag of a slider and of the z-plane's
#      pole, one plot redraw and one z-plane redraw; matplotlib's z-plane
#      dragged by the same motions
#   7. sound: Listen's audio callback per 256-frame buffer, late buffers
#      during a drag with the other cores busy, a change in the panel to
#      the first sample played that reflects it, and
#      polezo-design filter on a 10-minute file beside sox's biquad
#   8. the target's arithmetic: the quantized analysis of a 16-section
#      cascade as a drag frame redoes it, and a Q15 render of 8 sections
#      beside float32 and double (Google Benchmark)
# Every figure is printed with its unit as it comes, then a summary against
# the goals. All of it is kept in build/bench/results/, and the figures as
# docs/performance.md shows them in build/bench/performance.md; to refresh
# the page: bench/performance_page.py --into docs/performance.md build/bench/results
# Usage: scripts/bench.sh [STEP...]
#   With step names (redraw latency idle stream peers startup panel audio target), only those
#   run again, after a run that the neighbours disturbed; their figures
#   replace the same ones of the last run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
steps=("$@")
for s in "${steps[@]}"; do
  case $s in
    redraw | latency | idle | stream | peers | startup | panel | audio | target) ;;
    *) echo "usage: $0 [redraw|latency|idle|stream|peers|startup|panel|audio|target ...]" >&2; exit 2 ;;
  esac
done
"$top/scripts/install-deps.sh" bench

build=$top/build/bench
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPOLEZO_TESTS=OFF -DPOLEZO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

out=$build/results
figures=$out/figures.txt
if [ ${#steps[@]} -eq 0 ] || [ ! -s "$figures" ]; then
  steps=()
  rm -rf "$out"
  mkdir -p "$out"
  : >"$figures"
fi
bin=$build/bench
polezo=$build/Polezo
probe=$bin/polezo_probe

# The X server is ours alone: started here, ended by its PID.
xvfb_pid=
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$xvfb_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$xvfb_pid" 2>/dev/null || true
}
trap stop_xvfb EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  sleep 0.1
done
[ -s "$out/display" ] || { echo "bench: Xvfb did not start (see $out/xvfb.log)" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$out/display")

# The same rasteriser the tests pin. At 96 dpi Tk keeps matplotlib's figure
# at exactly 640 x 180 pixels.
export GALLIUM_DRIVER=llvmpipe
export MPLCONFIGDIR=$build/mplconfig
python=(env -u PYTHONPATH -u PYTHONHOME PYTHONNOUSERSITE=1 /usr/bin/python3)
peer=$top/bench/peer_matplotlib.py

machine() {
  echo "date $(date -u +%Y-%m-%d)"
  echo "os $(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "nproc $(nproc)"
  echo "cpu $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "mhz $(grep -m1 'cpu MHz' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//; s/\..*//')"
  echo "mesa $(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL version string: //p')"
  echo "renderer $(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')"
  echo "kernel $(uname -r)"
  echo "xvfb $(dpkg-query -W -f='${Version}' xvfb)"
  echo "freeglut $(dpkg-query -W -f='${Version}' freeglut3-dev)"
  echo "fltk $(dpkg-query -W -f='${Version}' libfltk1.3-dev)"
  echo "gnuplot $(gnuplot --version)"
  echo "matplotlib $("${python[@]}" -c 'import matplotlib; print(matplotlib.__version__)')"
  echo "numpy $("${python[@]}" -c 'import numpy; print(numpy.__version__)')"
  echo "tk $("${python[@]}" -c 'import tkinter; print(tkinter.TkVersion)')"
}
machine | tee "$out/machine.txt"
echo "$(date -u '+%Y-%m-%d %H:%M UTC') scripts/bench.sh${*:+ $*}" >>"$out/runs.txt"
# On a shared host the figures move with the neighbours' load: the share of
# CPU time stolen by the hypervisor during the run is kept beside them.
[ ${#steps[@]} -gt 0 ] || head -n1 /proc/stat >"$out/cpu_start"

# The load and the CPU counters at the start and the end of each step: a
# step that the neighbours disturbed shows in the summary, to be run again.
mark() {
  echo "$1 $2 $(cut -d' ' -f1-3 /proc/loadavg) $(head -n1 /proc/stat | cut -d' ' -f2-)" >>"$out/steps.txt"
}
# Whether the step runs this time.
begin() {
  step=$1
  [ ${#steps[@]} -eq 0 ] || [[ " ${steps[*]} " == *" $step "* ]] || return 1
  mark "$step" start
}
end_step() {
  mark "$step" end
}

gbench=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_out_format=json)

# Every run is bounded; a probe that overruns is ended and the run goes on.
probe() {
  local limit=$1 mode=$2
  shift 2
  timeout -k 5 "$limit" "$probe" "$mode" --record "$figures" "$@" || echo "bench: $mode run failed or timed out" >&2
}

echo
if begin redraw; then
echo "== 1. redraw cost (Google Benchmark, real GL context under Xvfb)"
timeout -k 5 120 "$bin/polezo_redraw_bench" "${gbench[@]}" --benchmark_out="$out/redraw.json" ||
  echo "bench: redraw benchmark failed" >&2
echo "-- the same with llvmpipe rasterising on the calling thread (LP_NUM_THREADS=0)"
LP_NUM_THREADS=0 timeout -k 5 120 "$bin/polezo_redraw_bench" "${gbench[@]}" --benchmark_filter=Redraw \
  --benchmark_out="$out/redraw_lp0.json" || echo "bench: redraw benchmark failed" >&2
end_step
fi

echo
if begin latency; then
echo "== 2. latency: line to picture"
# Each line is followed by a key press, which redraws through the same event
# loop with no reader and no hand-off: the baseline measured in place. Each
# line comes 10 ms after the picture before it, more than Polezo's frame of
# 1/120 s, so it is drawn at once.
probe 180 latency --label polezo --lines 2000 --keys --gap-ms 10 --quit Exit -- "$polezo"
# A sender in lock-step with the screen, each line as soon as the picture
# before it is there: faster than a frame, so each waits for the rest of it.
probe 60 latency --label polezo_lockstep --lines 300 --quit Exit -- "$polezo"
end_step
fi

echo
if begin idle; then
echo "== 3. idle cost"
probe 60 idle --label polezo -- "$polezo"
end_step
fi

echo
if begin stream; then
echo "== 4. streaming"
# The machine's speed drifts from minute to minute, so every variant runs once
# in each of five rounds, side by side, and the summary takes medians.
bare=$bin/polezo_bare_loop
alone=$bin/polezo_reader_alone
for round in 1 2 3 4 5; do
  probe 120 stream --label "polezo_200k_r$round" --lines 200000 -- "$polezo"
  probe 120 stream --label "bare_200k_r$round" --lines 200000 --no-window -- "$bare"
  probe 120 stream --label "bare_thread_200k_r$round" --lines 200000 --no-window -- "$bare" --idle-thread
  probe 120 stream --label "bare_unshare_200k_r$round" --lines 200000 --no-window -- "$bare" --idle-thread --unshare
  probe 120 stream --label "alone_200k_r$round" --lines 200000 --no-window -- "$alone"
  probe 120 stream --label "alone_slow_200k_r$round" --lines 200000 --no-window -- "$alone" --slow-take
  LP_NUM_THREADS=0 probe 120 stream --label "polezo_lp0_200k_r$round" --lines 200000 -- "$polezo"
done
probe 60 stream --label bare_chunked_200k --lines 200000 --no-window -- "$bare" --chunked
probe 240 stream --label polezo_1m --lines 1000000 -- "$polezo"
probe 240 stream --label bare_1m --lines 1000000 --no-window -- "$bare"
end_step
fi

echo
if begin peers; then
echo "== 5. side by side: per update"
# After the same quiet as Polezo's isolated lines, so that all start alike.
peer_opts=(--quiet-ms 300 --timeout-ms 5000 --gap-ms 10)
probe 120 latency --label mpl_replot --lines 200 "${peer_opts[@]}" -- "${python[@]}" "$peer" replot
probe 120 latency --label mpl_setdata --lines 300 "${peer_opts[@]}" -- "${python[@]}" "$peer" setdata
probe 120 latency --label mpl_blit --lines 1000 "${peer_opts[@]}" -- "${python[@]}" "$peer" blit
probe 120 latency --label gnuplot --format gnuplot --lines 300 "${peer_opts[@]}" --quit exit -- gnuplot
end_step
fi

echo
if begin startup; then
echo "== 5. side by side: exec to first picture"
probe 60 startup --label polezo --reps 10 --quit Exit -- "$polezo"
probe 60 startup --label gl_floor --reps 10 --quit Exit -- "$bin/polezo_gl_floor"
probe 60 startup --label gnuplot --reps 10 --format gnuplot --quit exit -- gnuplot
for mode in replot setdata blit; do
  probe 90 startup --label "mpl_$mode" --reps 5 -- "${python[@]}" "$peer" "$mode"
done
end_step
fi

echo
if begin panel; then
echo "== 6. the panel: start-up beside Polezo's, idle cost, a drag at 100 events/s, one plot redraw; the z-plane and matplotlib's"
# Other builds share the machine: the load around this step is kept with it.
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/panel_load.txt"
# Nine repetitions of nine benchmarks: about 80 s on a quiet machine.
timeout -k 5 240 "$bin/polezo_panel_plot_bench" "${gbench[@]}" --benchmark_out="$out/panel_plot.json" ||
  echo "bench: panel plot benchmark failed" >&2
timeout -k 5 120 "$bin/polezo_zplane_draw_bench" "${gbench[@]}" --benchmark_out="$out/zplane_draw.json" ||
  echo "bench: z-plane redraw benchmark failed" >&2
timeout -k 5 300 "$bin/polezo_panel_probe" --panel "$build/polezo-panel" --polezo "$polezo" \
  --relay "$bin/polezo_panel_relay" --record "$out/panel_figures.txt" --zplane-pole start ||
  echo "bench: panel probe failed" >&2
# The tool a scipy user would write for the z-plane, dragged the same way.
timeout -k 5 120 "$bin/polezo_peer_drag" --record "$out/panel_figures.txt" -- "${python[@]}" "$top/bench/peer_zplane.py" ||
  echo "bench: matplotlib z-plane drag failed" >&2
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/panel_load.txt"
end_step
fi

echo
if begin audio; then
echo "== 7. sound: the audio callback per 256-frame buffer; change to sample; polezo-design filter beside sox"
timeout -k 5 120 "$bin/polezo_listen_bench" "${gbench[@]}" --benchmark_out="$out/listen.json" ||
  echo "bench: listen benchmark failed" >&2
timeout -k 5 60 "$bin/polezo_listen_late" --seconds 10 | tee "$out/listen_late.txt" ||
  echo "bench: listen late buffers failed" >&2
timeout -k 5 120 "$bin/polezo_listen_latency" --panel "$build/polezo-panel" --rounds 40 | tee "$out/listen_latency.txt" ||
  echo "bench: listen latency failed" >&2
timeout -k 5 300 "$top/bench/filter_vs_sox.sh" "$build/design/polezo-design" "$build/sound" | tee "$out/filter.txt" ||
  echo "bench: filter beside sox failed" >&2
end_step
fi

echo
if begin target; then
echo "== 8. the target's arithmetic: the quantized analysis of 16 sections; Q15 beside float32 on 8"
timeout -k 5 180 "$bin/polezo_target_bench" "${gbench[@]}" --benchmark_out="$out/target.json" ||
  echo "bench: target benchmark failed" >&2
end_step
fi

head -n1 /proc/stat >"$out/cpu_end"
echo
"${python[@]}" "$top/bench/summary.py" "$out" | tee "$out/summary.txt"
"${python[@]}" "$top/bench/performance_page.py" "$out" "$build/performance.md"
echo
echo "the figures as docs/performance.md shows them: $build/performance.md"
