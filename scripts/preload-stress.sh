#!/usr/bin/env bash
# Builds the layout preloader's stress test under ThreadSanitizer (only the
# sources it needs) and runs it with many requests. Any race or lost wake-up
# fails the run. Usage: scripts/preload-stress.sh [requests] [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
requests=${1:-20000}
build=${2:-$root/build-tsan}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_TSAN_STRESS=ON \
    -DPELMORA_BUILD_ASSETS=OFF -DPELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target preload_stress_tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" PRELOAD_STRESS_REQUESTS=$requests \
    "$build/bin/preload_stress_tsan"
