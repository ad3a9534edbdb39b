#!/usr/bin/env bash
# The bot plays the swimming game alone (straight to it from launch) with many
# seeds: each seed places the spines and grazes differently, and every one of
# them must be played to its end. Headless, fixed steps, one frame drawn in
# eight, a few runs at a time.
set -uo pipefail
pelmora=$1
resources=$2
seeds=${3:-30}
source "$(dirname "$0")/../../support/shell/checks.sh"
common=(--headless --window 682x384 --resources "$resources" --autoplay --draw-every 8 --goto 8@0 --seconds 90)

run() {
    "$pelmora" "${common[@]}" --seed "$1" --out "$scratch/run$1" --writable "$scratch/save$1" \
        >"$scratch/run$1.log" 2>&1
}
for seed in $(seq 1 "$seeds"); do
    run "$seed" &
    if ((seed % 6 == 0)); then wait; fi
done
wait

for seed in $(seq 1 "$seeds"); do
    trace=$scratch/run$seed/trace.txt
    grep -q ' enter 8 Boy_Swimming$' "$trace" 2>/dev/null
    check "seed $seed: the swimming game is entered" $?
    grep -q ' finish 8$' "$trace" 2>/dev/null
    check "seed $seed: the swimming game is played to its end (last: $(grep ' drag \| tap ' "$trace" 2>/dev/null | tail -1))" $?
    drags=$(grep -c ' drag .* tweezers2$' "$trace" 2>/dev/null)
    [[ ${drags:-0} -eq 4 ]]
    check "seed $seed: one tweezers drag per spine (got ${drags:-0})" $?
done
finish_checks
