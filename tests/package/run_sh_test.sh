#!/usr/bin/env bash
# scripts/run.sh as a newcomer meets it: -h, --help and --version work with no
# display; with none, or with DISPLAY naming a server that is not there (never
# was, or was killed and left its socket file), it says how to get one and
# exits 1; on a live display it starts Polezo.
#   run_sh_test.sh SOURCE_DIR VERSION
set -uo pipefail
top=$1 version=$2
run=$top/scripts/run.sh
failures=0
fail() {
  echo "run.sh: $*" >&2
  failures=$((failures + 1))
}

# run.sh builds build/release on its first run. What the compiler says there
# is not the script's to answer for: the build is done first, and only its
# status counts; the cases below then find it built.
build_err=$(mktemp)
if ! env -u DISPLAY timeout 900 "$run" --version </dev/null >/dev/null 2>"$build_err"; then
  echo "run.sh: the first run, which builds, failed: $(cat "$build_err")" >&2
  exit 1
fi
rm -f "$build_err"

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

# A display number with no server, held for as long as the test points
# run.sh at it. A server started with -displayfd (every test's, and those of
# other machines' chroots sharing the network namespace) takes the first
# number whose abstract socket it can bind; this binds that name and does not
# listen, so no server takes the number, and a connection there is refused as
# where nothing ever was. With "stale" the socket file that a server killed
# with SIGKILL leaves is made too, nothing listening on it. Sets held and
# holder (the PID that keeps it).
holders=()
hold_display() {
  local fd
  exec {fd}< <(timeout 900 perl -MIO::Socket::UNIX -MSocket -e '
    my $stale = $ARGV[0] eq "stale";
    for my $n (1900 .. 1999) {
      next if -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock";
      my $held = IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => "\0/tmp/.X11-unix/X$n") or next;
      next if $stale && !IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => "/tmp/.X11-unix/X$n");
      $| = 1;
      print "$n\n";
      sleep;
    }
    exit 1;' "$1")
  holder=$!
  holders+=("$holder")
  held=
  read -r -t 60 -u "$fd" held
  exec {fd}<&-
  [ -n "$held" ]
}
stop_holders() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
}
trap stop_holders EXIT

usage="useage: Polezo [-s scale]"
check version "-u DISPLAY" 0 "Polezo $version" "" --version
check help "-u DISPLAY" 0 "$usage" "" --help
check h "-u DISPLAY" 0 "$usage" "" -h
check unset "-u DISPLAY" 1 "" "DISPLAY is not set" -s 2
check empty "DISPLAY=" 1 "" "DISPLAY is not set"
if hold_display none; then
  check version-on-dead-display "DISPLAY=:$held" 0 "Polezo $version" "" --version
  check never-there "DISPLAY=:$held" 1 "" "no X server answers on DISPLAY=:$held"
  check never-there-remote "DISPLAY=127.0.0.1:$held" 1 "" "no X server answers on DISPLAY=127.0.0.1:$held"
else
  fail "no display number could be held"
fi

# A real server: live, Polezo starts on it. It is ours until it has gone.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=$(timeout 15 head -n1 "$fifo")
rm -f "$fifo"
if [ -z "$number" ]; then
  fail "Xvfb gave no display number"
else
  out=$(printf 'Exit\n' | DISPLAY=:$number timeout 60 "$run" 2>&1)
  status=$?
  [ $status -eq 0 ] && [ "$out" = "Done ZPlaning!!" ] || fail "live display: status $status, said '$out'"
fi
kill -TERM $xvfb 2>/dev/null
wait $xvfb 2>/dev/null

# What a server killed with SIGKILL leaves: its socket file, and nobody there.
if hold_display stale; then
  check killed-server "DISPLAY=:$held" 1 "" "no X server answers on DISPLAY=:$held"
  # Removed while the number is still held, so it can only be the one made here.
  rm -f "/tmp/.X11-unix/X$held"
else
  fail "no display number could be held with a stale socket file"
fi

[ $failures -eq 0 ] || exit 1
echo "run.sh: all cases behave"
