#!/usr/bin/env bash
# The test command: sets up, builds and runs every test, then builds again
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# there too. PELMORA_JOBS limits build and test jobs (default: the core count).
#
# Each build folder's configuration is set here in full (scripts/build.sh
# resets every option), and each build runs before its tests, so a changed
# test is always the one that runs. Every ctest call goes through run_tests,
# which fails when it finds no test at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# run_tests <build folder> [ctest options...]
run_tests() {
    local dir=$1
    shift
    (cd "$dir" && ctest --no-tests=error --output-on-failure -j "$PELMORA_JOBS" --timeout 600 "$@")
}

bash "$root/scripts/install-deps.sh"

echo "== build and test"
# The fuzz targets build in a nested build of their own: hold it to the same jobs.
bash "$root/scripts/build.sh" "$root/build" -DPELMORA_FUZZ_JOBS="$PELMORA_JOBS"
run_tests "$root/build"

echo "== sanitizer build and test"
# No benchmarks here: their timings mean nothing under the sanitizers.
bash "$root/scripts/build.sh" "$root/build-asan" -DPELMORA_SANITIZE=ON -DPELMORA_BUILD_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1
# Leaks are checked in the engine core. Elsewhere (every other label, and
# tests without one) the Mesa driver, the JVM and the font libraries keep a
# few allocations until the process ends. The fuzz runs (label fuzz) and the
# ThreadSanitizer stress run (label tsan) build with their own sanitizers: a
# second run here adds time, not checks. The bot's whole trip (label trip)
# runs under the sanitizers in the soak run (scripts/soak.sh); here every
# game's own play-through does.
ASAN_OPTIONS=detect_leaks=1 run_tests "$root/build-asan" -L core
ASAN_OPTIONS=detect_leaks=0 run_tests "$root/build-asan" -LE 'core|fuzz|tsan|trip'
