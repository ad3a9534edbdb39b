#!/usr/bin/env bash
# Runs the game in a window for a while and prints the CPU time it used over
# the wall time it ran: how hard a resting (or paused) screen works the machine.
#
#   DISPLAY=:1 scripts/idle-cpu.sh [SECONDS] [-- pelmora options]
#   e.g. scripts/idle-cpu.sh 20 -- --background-at 2     (paused after 2 s)
#
# PELMORA_BIN picks the binary (default build/bin/pelmora). Scene building at
# start counts too, so longer runs show the resting cost better.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
[[ $# -gt 0 ]] && shift
[[ ${1:-} == -- ]] && shift
bin=${PELMORA_BIN:-$root/build/bin/pelmora}
if [[ -z ${DISPLAY:-} ]]; then
    echo "idle-cpu: DISPLAY names no display (start Xvfb and set it)" >&2
    exit 1
fi
log=$(mktemp)
timing=$(mktemp)
trap 'rm -f "$log" "$timing"' EXIT
TIMEFORMAT='%R %U %S'
status=0
{ time "$bin" --seconds "$seconds" "$@" >"$log" 2>&1; } 2>"$timing" || status=$?
read -r wall user sys <"$timing"
if [[ $status -ne 0 ]]; then
    echo "idle-cpu: the game exited with $status; its log:" >&2
    cat "$log" >&2
    exit 1
fi
grep -h "window:" "$log" || true  # frames looped and drawn
awk -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "cpu %.2f s (user %.2f, system %.2f) over wall %.2f s: %.1f %% of one core\n", u + s, u, s, w, 100 * (u + s) / w }'
