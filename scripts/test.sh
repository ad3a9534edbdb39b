#!/usr/bin/env bash
# Sets up, builds and runs every test: the full suite, then every suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer. Leaks are checked in
# the engine core; the suites that open a GL context skip leak checking,
# because the Mesa driver keeps a few allocations until the process ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

bash "$root/scripts/install-deps.sh"

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DPELMORA_SANITIZE=ON \
    -DPELMORA_BUILD_ASSETS=OFF -DPELMORA_BUILD_BENCH=OFF
cd "$root/build-asan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" --timeout 600 -L core
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" --timeout 600 -L gl
