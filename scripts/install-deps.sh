#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of Polezo's jobs needs
# and that are missing. Usage: scripts/install-deps.sh run|test|bench|package
set -euo pipefail

run_pkgs=(cmake make g++ pkg-config freeglut3-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev)
# The panel: FLTK 1.3, and a font for its Xft text.
run_pkgs+=(libfltk1.3-dev fonts-dejavu-core)
# Listen in the panel: SDL2's audio; polezo-design filter: libsndfile.
run_pkgs+=(libsdl2-dev libsndfile1-dev)
test_pkgs=("${run_pkgs[@]}" xvfb xauth libgtest-dev clang libclang-rt-14-dev imagemagick libxdamage-dev)
# The panel's end-to-end tests drive it with xdotool, and run openbox where
# closing, focus and resizing are a window manager's; the viewer's count the
# X server's clients through X-Resource; groff checks the manual pages.
test_pkgs+=(xdotool openbox libxres-dev groff-base)
# Sound piped in and out of polezo-design filter, and the filter to race it.
test_pkgs+=(sox)
bench_pkgs=("${test_pkgs[@]}" libbenchmark-dev libxdamage-dev libxfixes-dev libxext-dev mesa-utils
            python3 python3-numpy python3-matplotlib python3-tk gnuplot-x11 heaptrack)
# The panel's benchmark moves the pointer itself, through XTest.
bench_pkgs+=(libxtst-dev)
# The Debian package (dpkg-shlibdeps, and file, which CPack's DEB generator
# runs on every program) and its checks: groff on the manual pages, the
# Python example.
package_pkgs=("${run_pkgs[@]}" dpkg-dev file)
test_pkgs+=(dpkg-dev file groff-base python3)

case "${1:-}" in
  run) want=("${run_pkgs[@]}") ;;
  test) want=("${test_pkgs[@]}") ;;
  bench) want=("${bench_pkgs[@]}") ;;
  package) want=("${package_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|bench|package" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
