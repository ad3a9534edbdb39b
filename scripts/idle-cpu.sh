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
trap 'rm -f "$log"' EXIT
TIMEFORMAT='%R %U %S'
measured=$( { time "$bin" --seconds "$seconds" "$@" >"$log" 2>&1 || true; } 2>&1 )
read -r wall user sys <<<"$measured"
grep -h "window:" "$log" || { echo "idle-cpu: the game did not run; its log:" >&2; cat "$log" >&2; exit 1; }
awk -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "cpu %.2f s (user %.2f, system %.2f) over wall %.2f s: %.1f %% of one core\n", u + s, u, s, w, 100 * (u + s) / w }'
