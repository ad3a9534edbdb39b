#!/usr/bin/env bash
# The soak run: soak.sh MINUTES [STRAY_TAPS_A_MINUTE]
#
# Builds the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer,
# as the test command makes it, in build-asan) and lets the autoplay bot play
# the trip from launch again and again until MINUTES of wall time have
# passed, each trip with a new seed and a child's stray taps between the
# bot's own (default 12 a minute). It fails on the first trip that
#   - reports anything from a sanitizer,
#   - logs an error line or ends with a failing status (the bot fails a run
#     that makes no progress for 60 s of game time),
#   - stalls: no new trace line for STALL_SECONDS of wall time (default 300),
#   - grows: its resident memory in the last third of the trip is more than
#     GROWTH_PERCENT (default 30) above its most in the middle third.
# Leaks are not checked at exit: the Mesa driver and the font libraries keep
# a few allocations until the process ends (see scripts/test.sh).
# Each trip's output stays in build-asan/soak/<n>/ (trace, pictures, log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
minutes=${1:-}
stray=${2:-12}
if ! [[ "$minutes" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "usage: soak.sh MINUTES [STRAY_TAPS_A_MINUTE]" >&2
    exit 2
fi
stall=${STALL_SECONDS:-300}
growth=${GROWTH_PERCENT:-30}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

build="$root/build-asan"
if [[ -z "${SOAK_NO_BUILD:-}" ]]; then
    bash "$root/scripts/build.sh" "$build" -DPELMORA_SANITIZE=ON -DPELMORA_BUILD_BENCH=OFF
fi
game="$build/bin/pelmora"
[[ -x "$game" ]] || { echo "soak: no game at $game" >&2; exit 2; }

out="$build/soak"
rm -rf "$out"
mkdir -p "$out"
deadline=$(( $(date +%s) + $(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }') ))
trip=0
fail() {
    echo "soak: trip $trip (seed $seed): $1" >&2
    echo "soak: its output is in $dir" >&2
    exit 1
}

# Resident memory of a process in KB, 0 once it is gone.
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

while (( $(date +%s) < deadline )); do
    trip=$((trip + 1))
    seed=$((1000 + trip))
    dir="$out/$trip"
    mkdir -p "$dir/save"
    "$game" --headless --window 682x384 --draw-every 8 --autoplay --seed "$seed" --stray-touches "$stray" \
        --writable "$dir/save" --out "$dir" >"$dir/log.txt" 2>&1 &
    pid=$!
    : >"$dir/rss.txt"
    last_lines=0
    last_change=$(date +%s)
    while kill -0 "$pid" 2>/dev/null; do
        sleep 2
        rss=$(rss_of "$pid")
        [[ "$rss" != 0 ]] && echo "$rss" >>"$dir/rss.txt"
        lines=$(wc -l <"$dir/trace.txt" 2>/dev/null || echo 0)
        if (( lines != last_lines )); then
            last_lines=$lines
            last_change=$(date +%s)
        elif (( $(date +%s) - last_change > stall )); then
            # SIGTERM lets the game save and say where it was; a game stuck
            # inside a frame never gets there, so it is killed after 10 s.
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            fail "stalled: no trace line for ${stall} s"
        fi
    done
    status=0
    wait "$pid" || status=$?
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer' "$dir/log.txt"; then
        fail "a sanitizer reported: $(grep -m1 -E 'ERROR:|runtime error:' "$dir/log.txt")"
    fi
    if grep -q '^\[error\]' "$dir/log.txt"; then
        fail "an error line: $(grep -m1 '^\[error\]' "$dir/log.txt")"
    fi
    (( status == 0 )) || fail "exit status $status"
    tail -n 1 "$dir/trace.txt" | grep -q ' done$' || fail "the trace does not end with done"
    verdict=$(awk -v growth="$growth" '
        { rss[NR] = $1 }
        END {
            if (NR < 9) { print "ok"; exit }
            a = int(NR / 3); b = int(2 * NR / 3)
            for (i = a + 1; i <= b; i++) if (rss[i] > middle) middle = rss[i]
            for (i = b + 1; i <= NR; i++) if (rss[i] > late) late = rss[i]
            if (late > middle * (1 + growth / 100)) printf "grew from %d KB to %d KB\n", middle, late
            else print "ok"
        }' "$dir/rss.txt")
    [[ "$verdict" == ok ]] || fail "memory $verdict"
    echo "soak: trip $trip (seed $seed) played through: $(grep -c . "$dir/trace.txt") trace lines," \
         "$(grep -c ' finish ' "$dir/trace.txt") finished, $(grep -c ' stray ' "$dir/trace.txt") stray taps," \
         "most memory $(sort -n "$dir/rss.txt" | tail -n 1) KB"
done
echo "soak: $trip trips in $minutes minutes, no sanitizer report, error line, stall or growth"
