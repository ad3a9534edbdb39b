#!/usr/bin/env bash
# Runs the bot headless from launch twice with one seed: each run must play
# through (exit 0), its trace must show the built scenes in road order, and the
# two traces and saved progress must be the same byte for byte. A recording of
# the bot's run must replay to the same trace.
set -uo pipefail
pelmora=$1
resources=$2
source "$(dirname "$0")/../../support/shell/checks.sh"

# The two runs side by side: one seed must give one run whatever the timing.
for run in 1 2; do
    "$pelmora" --headless --autoplay --seed 7 --resources "$resources" --out "$scratch/run$run" \
        --writable "$scratch/save$run" --record "$scratch/run$run.rec" >"$scratch/run$run.log" 2>&1 &
    pids[$run]=$!
done
for run in 1 2; do
    wait "${pids[$run]}"
    status=$?
    check "run $run plays through (exit $status): $(grep -m1 'autoplay' "$scratch/run$run.log")" $status
done
echo "trace of the run:"
cat "$scratch/run1/trace.txt"

cmp -s "$scratch/run1/trace.txt" "$scratch/run2/trace.txt"
check "one seed gives one trace" $?
cmp -s "$scratch/save1/settings.json" "$scratch/save2/settings.json" 2>/dev/null ||
    diff -r "$scratch/save1" "$scratch/save2" >/dev/null
check "one seed gives the same saved progress" $?

# What is built today, in order: the home page, play, the map, the baggage game
# played to its end, back on the map a gift box and its piece, the board into
# the jigsaw, the piece placed, back to the map, and the end.
# Touches of one kind in a row count once.
order=$(awk '$2 == "tap" || $2 == "drag" || $2 == "piece" || $2 == "placed" {print $2; next}
             $2 == "enter" {print $2" "$3" "$4; next} {print $2" "$3}' "$scratch/run1/trace.txt" |
    sed 's/ $//' | uniq | tr '\n' '|')
expected='enter 14 Homepage|tap|enter 13 Main_Scene|tap|enter 1 Baggage|drag|finish 1|enter 13 Main_Scene|tap|piece'
expected+='|tap|enter 12 Jigsaw|drag|placed|tap|enter 13 Main_Scene|done|'
[[ "$order" == "$expected" ]]
check "the trace shows home, map, baggage, its piece, the jigsaw, the map, done (got: $order)" $?
won=$(grep -c ' piece ' "$scratch/run1/trace.txt")
placed=$(grep -c ' placed ' "$scratch/run1/trace.txt")
[[ $won -ge 1 && $won -eq $placed ]]
check "every won piece is placed ($won won, $placed placed)" $?
grep -q ' tap .* play$' "$scratch/run1/trace.txt"
check "the bot pressed play" $?
ls "$scratch/run1"/enter-14-Homepage-*.png "$scratch/run1"/enter-13-Main_Scene-*.png >/dev/null 2>&1
check "a picture at each scene entry" $?

# The recorded bot run replays without diverging.
"$pelmora" --headless --replay "$scratch/run1.rec" --resources "$resources" --writable "$scratch/save3" \
    >"$scratch/replay.log" 2>&1
status=$?
check "the bot's recording replays (exit $status): $(grep -m1 'diverged' "$scratch/replay.log")" $status

finish_checks
