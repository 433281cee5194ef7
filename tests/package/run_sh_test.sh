#!/usr/bin/env bash
# scripts/run.sh as a newcomer meets it: -h, --help and --version work with no
# display; with none, or with DISPLAY naming a server that is not there (never
# was, or was killed and left its files), it says how to get one and exits 1;
# on a live display it starts Polezo.
#   run_sh_test.sh SOURCE_DIR VERSION
set -uo pipefail
top=$1 version=$2
run=$top/scripts/run.sh
failures=0
fail() {
  echo "run.sh: $*" >&2
  failures=$((failures + 1))
}

# One case: environment, arguments, then the status and the stdout wanted and
# a piece stderr must hold ("" for empty stderr).
check() {
  local name=$1 env=$2 want_status=$3 want_out=$4 want_err=$5
  shift 5
  local out err status
  err=$(mktemp)
  out=$(env $env timeout 600 "$run" "$@" </dev/null 2>"$err")
  status=$?
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status; stderr: $(cat "$err")"
  [ "$out" = "$want_out" ] || fail "$name: stdout '$out', not '$want_out'"
  if [ -z "$want_err" ]; then
    [ ! -s "$err" ] || fail "$name: stderr not empty: $(cat "$err")"
  else
    grep -qF -- "$want_err" "$err" || fail "$name: stderr lacks '$want_err': $(cat "$err")"
    grep -qF -- "xvfb-run -a" "$err" || fail "$name: stderr does not say how to get a display"
    grep -qF -- "xvfb" "$err" || fail "$name: stderr does not name the package"
  fi
  rm -f "$err"
}

# A display number no server has used: no socket, no lock.
free=
for n in $(seq 1900 1999); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then free=$n; break; fi
done

usage="useage: Polezo [-s scale]"
check version "-u DISPLAY" 0 "Polezo $version" "" --version
check help "-u DISPLAY" 0 "$usage" "" --help
check h "-u DISPLAY" 0 "$usage" "" -h
check version-on-dead-display "DISPLAY=:$free" 0 "Polezo $version" "" --version
check unset "-u DISPLAY" 1 "" "DISPLAY is not set" -s 2
check empty "DISPLAY=" 1 "" "DISPLAY is not set"
check never-there "DISPLAY=:$free" 1 "" "no X server answers on DISPLAY=:$free"
check never-there-remote "DISPLAY=127.0.0.1:$free" 1 "" "no X server answers on DISPLAY=127.0.0.1:$free"

# A real server: live, Polezo starts on it; killed with SIGKILL, its socket
# file stays behind and must not count as a server. Its number is one of
# its own, far above those other tests' servers take (the lowest free), so
# that none of them starts on it once it is killed.
own=
for n in $(seq 1800 1899); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then own=$n; break; fi
done
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb ":$own" -displayfd 3 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=$(timeout 15 head -n1 "$fifo")
rm -f "$fifo"
if [ -z "$number" ]; then
  fail "Xvfb gave no display number"
else
  out=$(printf 'Exit\n' | DISPLAY=:$number timeout 60 "$run" 2>&1)
  status=$?
  [ $status -eq 0 ] && [ "$out" = "Done ZPlaning!!" ] || fail "live display: status $status, said '$out'"
  kill -KILL $xvfb
  wait $xvfb 2>/dev/null
  if [ -S /tmp/.X11-unix/X$number ]; then
    check killed-server "DISPLAY=:$number" 1 "" "no X server answers on DISPLAY=:$number"
  else
    fail "the killed Xvfb left no socket to test with"
  fi
  # What our own server left behind.
  rm -f /tmp/.X11-unix/X$number /tmp/.X$number-lock
fi
kill -KILL $xvfb 2>/dev/null

[ $failures -eq 0 ] || exit 1
echo "run.sh: all cases behave"
