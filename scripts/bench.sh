#!/usr/bin/env bash
# Builds Polezo's benchmarks and runs them all under a private Xvfb, with
# Mesa's software rasteriser, in about a quarter of an hour on a loaded host.
# The steps are the rows of the table below, in the order they run; the
# work of step NAME is the function step_NAME. Every figure is printed with
# its unit as it comes and kept in build/bench/results/figures.txt (Google
# Benchmark's in its JSON there), then bench/summary.py prints a summary
# against the goals (bench/goals.py judges them all) and the figures as
# docs/performance.md shows them go to build/bench/performance.md; to
# refresh the page: bench/performance_page.py --into docs/performance.md build/bench/results
# Usage: scripts/bench.sh [STEP...]
#   With step names, only those run again, after a run that the neighbours
#   disturbed; their figures replace the same ones of the last run.
#   scripts/bench.sh --help lists the steps.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The steps: the name, then the heading it runs under.
step_table=(
  "redraw   redraw cost: Redraw() plus the swap, and the filter arithmetic (Google Benchmark, real GL context, a counting allocator)"
  "latency  latency: a line written to its picture on the window (XDamage), isolated and in lock-step with the screen"
  "idle     idle cost: CPU of a waiting Polezo, standard input open and closed"
  "stream   streaming: 200 000 and 1 000 000 lines against a bare read loop"
  "peers    side by side, per update: matplotlib (TkAgg) three ways and gnuplot (x11) over a pipe"
  "startup  side by side, exec to the first picture"
  "panel    the panel: start-up beside Polezo's, idle cost, a drag of a slider and of the z-plane's pole at 100 events/s, one plot redraw and one z-plane redraw, the plot of a 16-section cascade, Listen through it and a 64-section file opened; matplotlib's z-plane dragged by the same motions"
  "audio    sound: Listen's callback per 256-frame buffer, late buffers during a drag with the other cores busy, a change to the first sample that reflects it; polezo-design filter beside sox's biquad"
  "target   the target's arithmetic: the quantized analysis of 16 sections as a drag frame redoes it; Q15 beside float32 and double on 8 (Google Benchmark)"
)
step_names=()
for row in "${step_table[@]}"; do
  step_names+=("${row%% *}")
done

usage() {
  echo "usage: $0 [STEP...], the steps in the order they run:"
  for row in "${step_table[@]}"; do
    name=${row%% *}
    printf '  %-8s %s\n' "$name" "$(echo "${row#"$name"}" | sed 's/^ *//')"
  done
}
steps=("$@")
for s in "${steps[@]}"; do
  case " ${step_names[*]} " in
    *" $s "*) ;;
    *) [ "$s" = --help ] && { usage; exit 0; }
       usage >&2; exit 2 ;;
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
selected() {
  [ ${#steps[@]} -eq 0 ] || [[ " ${steps[*]} " == *" $1 "* ]]
}

gbench=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_out_format=json)

# Every run is bounded; one that overruns or fails is said, and the run goes on.
bounded() {
  local limit=$1 what=$2
  shift 2
  timeout -k 5 "$limit" "$@" || echo "bench: $what failed or timed out" >&2
}
probe() {
  local limit=$1 mode=$2
  shift 2
  bounded "$limit" "$mode run" "$probe" "$mode" --record "$figures" "$@"
}
# A Google Benchmark program, its JSON as NAME.json in the results.
gbench_run() {
  local limit=$1 name=$2 program=$3
  shift 3
  bounded "$limit" "$name benchmark" "$program" "${gbench[@]}" --benchmark_out="$out/$name.json" "$@"
}

step_redraw() {
  gbench_run 120 redraw "$bin/polezo_redraw_bench"
  echo "-- the same with llvmpipe rasterising on the calling thread (LP_NUM_THREADS=0)"
  LP_NUM_THREADS=0 gbench_run 120 redraw_lp0 "$bin/polezo_redraw_bench" --benchmark_filter=Redraw
}

step_latency() {
  # Each line is followed by a key press, which redraws through the same event
  # loop with no reader and no hand-off: the baseline measured in place. Each
  # line comes 10 ms after the picture before it, more than Polezo's frame of
  # 1/120 s, so it is drawn at once.
  probe 180 latency --label polezo --lines 2000 --keys --gap-ms 10 --quit Exit -- "$polezo"
  # A sender in lock-step with the screen, each line as soon as the picture
  # before it is there: faster than a frame, so each waits for the rest of it.
  probe 60 latency --label polezo_lockstep --lines 300 --quit Exit -- "$polezo"
}

step_idle() {
  probe 60 idle --label polezo -- "$polezo"
}

step_stream() {
  # The machine's speed drifts from minute to minute, so every variant runs once
  # in each of five rounds, side by side, and the summary takes medians.
  local bare=$bin/polezo_bare_loop alone=$bin/polezo_reader_alone round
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
}

step_peers() {
  # After the same quiet as Polezo's isolated lines, so that all start alike.
  local peer_opts=(--quiet-ms 300 --timeout-ms 5000 --gap-ms 10)
  probe 120 latency --label mpl_replot --lines 200 "${peer_opts[@]}" -- "${python[@]}" "$peer" replot
  probe 120 latency --label mpl_setdata --lines 300 "${peer_opts[@]}" -- "${python[@]}" "$peer" setdata
  probe 120 latency --label mpl_blit --lines 1000 "${peer_opts[@]}" -- "${python[@]}" "$peer" blit
  probe 120 latency --label gnuplot --format gnuplot --lines 300 "${peer_opts[@]}" --quit exit -- gnuplot
}

step_startup() {
  local mode
  probe 60 startup --label polezo --reps 10 --quit Exit -- "$polezo"
  probe 60 startup --label gl_floor --reps 10 --quit Exit -- "$bin/polezo_gl_floor"
  probe 60 startup --label gnuplot --reps 10 --format gnuplot --quit exit -- gnuplot
  for mode in replot setdata blit; do
    probe 90 startup --label "mpl_$mode" --reps 5 -- "${python[@]}" "$peer" "$mode"
  done
}

step_panel() {
  # Other builds share the machine: the load around this step is kept with it.
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/panel_load.txt"
  # Nine repetitions of nine benchmarks: about 80 s on a quiet machine.
  gbench_run 480 panel_plot "$bin/polezo_panel_plot_bench"
  gbench_run 120 zplane_draw "$bin/polezo_zplane_draw_bench"
  gbench_run 120 cascade "$bin/polezo_cascade_bench"
  bounded 480 "panel probe" "$bin/polezo_panel_probe" --panel "$build/polezo-panel" --polezo "$polezo" \
    --relay "$bin/polezo_panel_relay" --record "$figures" --zplane-pole start --rates 48000,96000
  # The tool a scipy user would write for the z-plane, dragged the same way.
  bounded 120 "matplotlib z-plane drag" "$bin/polezo_peer_drag" --record "$figures" -- \
    "${python[@]}" "$top/bench/peer_zplane.py"
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/panel_load.txt"
}

step_audio() {
  gbench_run 120 listen "$bin/polezo_listen_bench"
  bounded 60 "listen late buffers" "$bin/polezo_listen_late" --seconds 10 --record "$figures"
  bounded 120 "listen latency" "$bin/polezo_listen_latency" --panel "$build/polezo-panel" --rounds 40 \
    --record "$figures"
  # A script of its own, whose lines are already the record's.
  bounded 300 "filter beside sox" "$top/bench/filter_vs_sox.sh" "$build/design/polezo-design" "$build/sound" |
    tee "$out/filter.txt"
  grep '^filter\.' "$out/filter.txt" >>"$figures" || true
}

step_target() {
  gbench_run 180 target "$bin/polezo_target_bench"
}

number=0
for row in "${step_table[@]}"; do
  number=$((number + 1))
  step=${row%% *}
  selected "$step" || continue
  echo
  echo "== $number. $(echo "${row#"$step"}" | sed 's/^ *//')"
  mark "$step" start
  "step_$step"
  mark "$step" end
done

head -n1 /proc/stat >"$out/cpu_end"
echo
"${python[@]}" "$top/bench/summary.py" "$out" | tee "$out/summary.txt"
"${python[@]}" "$top/bench/performance_page.py" "$out" "$build/performance.md"
echo
echo "the figures as docs/performance.md shows them: $build/performance.md"
