#!/usr/bin/env bash
# Runs every fuzz target for MINUTES minutes: scripts/fuzz.sh MINUTES [build folder]
# The targets run side by side, FUZZ_JOBS at a time (default: every core).
# Each keeps and grows its corpus in <build>/fuzz/work/<target>/corpus-long,
# logs to .../long.log and leaves any crashing input in .../findings/.
# Exits non-zero when any target found a problem.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-}
build=${2:-$root/build}
if [[ ! "$minutes" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: fuzz.sh MINUTES [build folder]   (MINUTES a whole number above 0, given: '${minutes}')" >&2
    exit 2
fi
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The normal build makes the pack (the seeds) and the fuzz build.
if [ ! -f "$build/CMakeCache.txt" ]; then
    bash "$root/scripts/build.sh" "$build"
else
    cmake --build "$build" -j "$jobs"
fi
shopt -s nullglob
targets=("$build"/fuzz-targets/*.cmake)
if [ ${#targets[@]} -eq 0 ] || [ ! -d "$build/fuzz/bin" ]; then
    echo "fuzz.sh: no fuzz targets in $build (is clang with libFuzzer installed?)" >&2
    exit 1
fi

seconds=$((minutes * 60))
echo "== ${#targets[@]} fuzz targets, $minutes min each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} \
    sh -c 'if cmake -DTARGET="$1" -DSECONDS="$2" -DLONG=ON -P "$3" >/dev/null 2>&1; then
               echo "ok     $(basename "$1" .cmake)"; else echo "FAILED $(basename "$1" .cmake)"; fi' \
    _ {} "$seconds" "$root/cmake/RunFuzzer.cmake" || true

# One line a target from its log: executions, edges covered, features, corpus.
status=0
printf '%-20s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for description in "${targets[@]}"; do
    name=$(basename "$description" .cmake)
    work="$build/fuzz/work/$name"
    log="$work/long.log"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' || true)
    last=$(grep -E '^#[0-9]+' "$log" 2>/dev/null | tail -1 || true)
    cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*$' || true)
    ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*$' || true)
    corpus=$(find "$work/corpus-long" -type f 2>/dev/null | wc -l)
    findings=$(find "$work/findings" -type f 2>/dev/null | wc -l)
    result=clean
    if [ -z "$runs" ] || [ "$findings" -gt 0 ]; then
        result="PROBLEM: see $log"
        status=1
    fi
    printf '%-20s %12s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result"
done
exit $status
