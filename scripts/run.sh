#!/usr/bin/env bash
# Installs what is missing, builds Polezo and starts it on your display.
# Arguments go to Polezo: scripts/run.sh -s 1.5
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DPOLEZO_TESTS=OFF >/dev/null
cmake --build "$top/build/release" -j"$(nproc)" >/dev/null
polezo=$top/build/release/Polezo

# Whether an X server answers on $DISPLAY: a bare connect to its socket (the
# file, then the abstract name) or, for a remote one, its TCP port. Perl is
# part of every Debian system. A DISPLAY of a form not known here counts as
# an answer, and Polezo tries it.
display_answers() {
  timeout 10 perl -MIO::Socket::UNIX -MIO::Socket::INET -e '
    my ($host, $n) = $ARGV[0] =~ /^([^:]*):(\d+)(\.\d+)?$/ or exit 0;
    exit 0 if $host =~ m{/};
    if ($host eq "" || $host eq "unix") {
      for my $peer ("/tmp/.X11-unix/X$n", "\0/tmp/.X11-unix/X$n") {
        exit 0 if IO::Socket::UNIX->new(Peer => $peer);
      }
      exit 1;
    }
    exit(IO::Socket::INET->new(PeerAddr => $host, PeerPort => 6000 + $n, Timeout => 5) ? 0 : 1);
  ' "$DISPLAY"
}

no_display() {
  echo "Polezo: $1." >&2
  echo "  On a machine without a display, run it on a virtual one: install the Debian packages" >&2
  echo "  xvfb and xauth (apt-get install xvfb xauth), then run: xvfb-run -a $0${2:+ $2}" >&2
  exit 1
}

case "${1:-}" in
  -h | --help | --version) exec "$polezo" "$@" ;;
esac
[ -n "${DISPLAY:-}" ] || no_display "no display (DISPLAY is not set)" "$*"
display_answers || no_display "no X server answers on DISPLAY=$DISPLAY" "$*"
exec "$polezo" "$@"
