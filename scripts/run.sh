#!/usr/bin/env bash
# Installs what is missing, builds Polezo and starts it on your display.
# Arguments go to Polezo: scripts/run.sh -s 1.5
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DPOLEZO_TESTS=OFF >/dev/null
cmake --build "$top/build/release" -j"$(nproc)" >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  echo "Polezo: no display (DISPLAY is not set); on a machine without one run: xvfb-run -a $0" >&2
  exit 1
fi
exec "$top/build/release/Polezo" "$@"
