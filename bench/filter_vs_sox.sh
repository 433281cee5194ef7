#!/usr/bin/env bash
# polezo-design filter against sox's biquad effect on the same 10-minute
# file, in the same run: samples a second for each, five rounds side by side
# and the median; then an 8-section cascade against eight chained biquads. Both read and write 32-bit float WAV, mono, 44100 Hz, and
# run the same section at the same level.
#   filter_vs_sox.sh POLEZO_DESIGN WORKDIR
set -euo pipefail
design=$1 work=$2
mkdir -p "$work"
in=$work/noise-10min.wav
line="700 0.99 4500 0.9"
samples=$((600 * 44100))
[ -s "$in" ] || sox -n -r 44100 -c 1 -e floating-point -b 32 "$in" synth 600 whitenoise vol 0.5

# sox's biquad takes b0 b1 b2 a0 a1 a2; the level's gain goes into b, as
# the filter puts it on the input.
read -r b0 b1 b2 a0 a1 a2 < <("$design" info "$line" | awk '
  $1 == "b" { b1 = $3; b2 = $4 } $1 == "a" { a1 = $3; a2 = $4 }
  $1 == "peak" { db = $2 }
  END { g = 10 ^ ((-12 - db) / 20); printf "%.12g %.12g %.12g 1 %.12g %.12g\n", g, g * b1, g * b2, a1, a2 }')

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

ours=() theirs=()
for round in 1 2 3 4 5; do
  ours+=("$(seconds "$design" filter "$line" "$in" "$work/ours.wav")")
  theirs+=("$(seconds sox "$in" -e floating-point -b 32 "$work/sox.wav" biquad "$b0" "$b1" "$b2" "$a0" "$a1" "$a2")")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
mo=$(median "${ours[@]}") ms=$(median "${theirs[@]}")
rate() { awk -v n="$samples" -v s="$1" 'BEGIN { printf "%.0f", n / s }'; }
echo "filter.polezo_design_seconds $mo s"
echo "filter.polezo_design_rate $(rate "$mo") samples/s"
echo "filter.sox_biquad_seconds $ms s"
echo "filter.sox_biquad_rate $(rate "$ms") samples/s"
echo "filter.samples $samples samples"
# The two outputs agree, to the peak's two decimals that set sox's gain:
# the same filter, not two different jobs.
sox -m -v 1 "$work/ours.wav" -v -1 "$work/sox.wav" -n stat 2>&1 |
  sed -n 's/^Maximum amplitude: *\(.*\)/filter.largest_difference \1 full-scale/p'

# The same file through an 8-section cascade (an elliptic band-pass of order
# 16): --cascade against sox's eight biquad effects chained, the gain in the
# first as the sos rows carry it, and both against scipy's sosfilt in double
# where a python3 with scipy is at hand.
cascade=$work/cascade8.txt
"$design" ellip 8 1000 2000 --type bandpass --ripple 0.5 --stop 60 > "$cascade"
chain=()
while read -r c0 c1 c2 c3 c4 c5; do
  chain+=(biquad "$c0" "$c1" "$c2" "$c3" "$c4" "$c5")
done < <("$design" export --format sos < "$cascade")
ours=() theirs=()
for round in 1 2 3 4 5; do
  ours+=("$(seconds "$design" filter --cascade "$cascade" "$in" "$work/ours.wav")")
  theirs+=("$(seconds sox "$in" -e floating-point -b 32 "$work/sox.wav" "${chain[@]}")")
done
mo=$(median "${ours[@]}") ms=$(median "${theirs[@]}")
echo "filter.cascade_sections $((${#chain[@]} / 7)) sections"
echo "filter.cascade_polezo_design_rate $(rate "$mo") samples/s"
echo "filter.cascade_sox_rate $(rate "$ms") samples/s"
for py in python3 /usr/bin/python3; do
  if "$py" -c 'import scipy.signal, scipy.io.wavfile' 2>/dev/null; then
    "$py" - "$in" "$work/ours.wav" "$work/sox.wav" "$design" "$cascade" <<'PY'
import subprocess, sys, warnings
import numpy as np
from scipy import signal
from scipy.io import wavfile
warnings.simplefilter("ignore")
_, x = wavfile.read(sys.argv[1])
_, ours = wavfile.read(sys.argv[2])
_, theirs = wavfile.read(sys.argv[3])
rows = subprocess.run([sys.argv[4], "export", "--format", "sos"], stdin=open(sys.argv[5]),
                      capture_output=True, text=True, check=True).stdout
sos = np.array([[float(v) for v in r.split()] for r in rows.splitlines()])
y = signal.sosfilt(sos, x.astype(np.float64))
# Float rounding of the output: the spacing of floats at its peak.
ulp = float(np.spacing(np.float32(np.max(np.abs(y)))))
print("filter.cascade_largest_difference_from_sosfilt %.3g full-scale" % np.max(np.abs(ours - y)))
print("filter.cascade_largest_difference_in_peak_ulps %.3g ulps" % (np.max(np.abs(ours - y)) / ulp))
print("filter.cascade_sox_largest_difference_from_sosfilt %.3g full-scale" % np.max(np.abs(theirs - y)))
PY
    break
  fi
done
rm -f "$work/ours.wav" "$work/sox.wav" "$cascade"
