#!/usr/bin/env bash
# Unpacks the Debian package into a throwaway root, as dpkg would lay it
# out, and runs what it installed from there: every program's --version, and
# Polezo on a virtual display until "Exit".
#   run_installed.sh DEB VERSION
set -uo pipefail
deb=$1 version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root" || exit 1
problems=0
problem() {
  echo "installed: $*" >&2
  problems=$((problems + 1))
}

[ -x "$root/usr/bin/Polezo" ] || { echo "installed: no /usr/bin/Polezo in $deb" >&2; exit 1; }
for bin in "$root"/usr/bin/*; do
  name=$(basename "$bin")
  said=$(timeout 10 "$bin" --version 2>&1)
  status=$?
  [ $status -eq 0 ] || problem "$name --version ended with $status: $said"
  [ "$said" = "$name $version" ] || problem "$name --version said '$said', not '$name $version'"
done

# xvfb-run starts its own server and stops it by its PID; timeout bounds it all.
out=$(printf '500 0.9 3000 0.8\n/ drawn\nExit\n' |
      timeout 60 xvfb-run -a -s '-nolisten tcp' "$root/usr/bin/Polezo" 2>&1)
status=$?
[ $status -eq 0 ] || problem "Polezo under xvfb-run ended with $status: $out"
[ "$out" = $'/ drawn\nDone ZPlaning!!' ] || problem "Polezo under xvfb-run said '$out'"

[ $problems -eq 0 ] || exit 1
echo "installed: $(ls "$root/usr/bin" | tr '\n' ' ')ran from $root"
