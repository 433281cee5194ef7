#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of Polezo's jobs needs
# and that are missing. Usage: scripts/install-deps.sh run|test|bench
set -euo pipefail

run_pkgs=(cmake make g++ pkg-config freeglut3-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev)
test_pkgs=("${run_pkgs[@]}" xvfb xauth libgtest-dev clang libclang-rt-14-dev imagemagick libxdamage-dev)
bench_pkgs=("${test_pkgs[@]}" libbenchmark-dev libxdamage-dev libxfixes-dev libxext-dev mesa-utils
            python3 python3-numpy python3-matplotlib python3-tk gnuplot-x11 heaptrack)

case "${1:-}" in
  run) want=("${run_pkgs[@]}") ;;
  test) want=("${test_pkgs[@]}") ;;
  bench) want=("${bench_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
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
