#!/usr/bin/env bash
# Installs what is missing, builds Polezo three ways and runs every test:
#   build/test  the program, the unit tests and the end-to-end tests in a
#               real window under Xvfb
#   build/asan  the unit tests and a short fuzz run, under Address and
#               UndefinedBehavior sanitizers (clang)
#   build/tsan  the unit tests, the reader and hand-off among them, under
#               ThreadSanitizer (clang)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
jobs=$(nproc)

build() {
  local dir=$top/build/$1
  shift
  cmake -S "$top" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
}

build test -DCMAKE_BUILD_TYPE=RelWithDebInfo
build asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DPOLEZO_SANITIZE=address -DPOLEZO_FUZZ=ON
build tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DPOLEZO_SANITIZE=thread

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

ctest --test-dir "$top/build/test" --output-on-failure -j"$jobs"
ctest --test-dir "$top/build/asan" --output-on-failure -j"$jobs" -L 'unit|fuzz'
# ThreadSanitizer needs a fixed memory layout on kernels with wide address randomisation.
setarch "$(uname -m)" -R ctest --test-dir "$top/build/tsan" --output-on-failure -j"$jobs" -L unit
