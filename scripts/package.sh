#!/usr/bin/env bash
# Installs what is missing, builds Polezo and its companions for release and
# makes the Debian package, build/package/polezo_VERSION_ARCH.deb. Install it
# with: sudo apt-get install ./build/package/polezo_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" package
cmake -S "$top" -B "$top/build/package" -DCMAKE_BUILD_TYPE=Release -DPOLEZO_TESTS=OFF >/dev/null
cmake --build "$top/build/package" -j"$(nproc)" --target package >/dev/null
ls "$top"/build/package/polezo_*.deb
