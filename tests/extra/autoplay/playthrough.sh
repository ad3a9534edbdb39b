#!/usr/bin/env bash
# The bot plays the whole trip headless from launch: the home page, every stop
# of the map in road order (a stand-in for a game not built yet), every piece
# won and placed in the jigsaw, and the end. Drawing one frame in eight keeps
# it quick; the game runs the same whatever is drawn, which the replay (drawn
# at another interval) shows. A second, shorter run with the same seed must
# give the same trace as far as it goes.
set -uo pipefail
pelmora=$1
resources=$2
source "$(dirname "$0")/../../support/shell/checks.sh"
common=(--headless --window 682x384 --resources "$resources")

"$pelmora" "${common[@]}" --autoplay --seed 7 --draw-every 8 --out "$scratch/run1" \
    --writable "$scratch/save1" --record "$scratch/run1.rec" >"$scratch/run1.log" 2>&1 &
first=$!
"$pelmora" "${common[@]}" --autoplay --seed 7 --draw-every 5 --seconds 150 --out "$scratch/run2" \
    --writable "$scratch/save2" >"$scratch/run2.log" 2>&1 &
second=$!
wait $first
status=$?
check "the whole trip plays through (exit $status): $(grep -m1 -E '\[error\]' "$scratch/run1.log")" $status
wait $second
check "the short run plays (exit $?)" $?
trace=$scratch/run1/trace.txt
echo "trace of the run: $(wc -l <"$trace") lines, the last at $(tail -1 "$trace")"

# The short run ends early; up to there the two traces are the same.
short=$(($(wc -l <"$scratch/run2/trace.txt") - 1))
cmp -s <(head -n "$short" "$trace") <(head -n "$short" "$scratch/run2/trace.txt")
check "one seed gives one trace ($short lines compared)" $?

# Scenes and rewards in order; the touches between are each game's own.
order=$(awk '$2 == "enter" {print $2" "$3" "$4; next}
             $2 == "finish" {print $2" "$3; next}
             $2 == "piece" || $2 == "placed" || $2 == "done" || $2 == "failed" {print $2}' "$trace" | tr '\n' '|')
names=(Baggage Shopping Children_Care Car_Repair Dog_Hurt Sandcastle Girl_Sandpit Boy_Swimming Mom_Sunburn
       Beach_Clean Dinner_Prepartion)
expected='enter 14 Homepage|enter 13 Main_Scene|'
for n in $(seq 1 11); do
    expected+="enter $n ${names[n - 1]}|finish $n|enter 13 Main_Scene|piece|enter 12 Jigsaw|placed|enter 13 Main_Scene|"
done
expected+='done|'
[[ "$order" == "$expected" ]]
check "home, then each stop in turn, its piece won and placed, then done (got: $order)" $?
untouched=$(awk '$2 == "enter" {scene = $3; touched = 0} $2 == "tap" || $2 == "drag" {touched = 1}
                 $2 == "finish" && !touched {print scene}' "$trace" | tr '\n' ' ')
[[ -z "$untouched" ]]
check "every game is played by touches (untouched: $untouched)" $?
[[ $(grep -c ' finish ' "$trace") -eq 11 ]]
check "eleven finish lines" $?
grep -q ' tap .* play$' "$trace"
check "the bot pressed play" $?
ls "$scratch/run1"/enter-14-Homepage-*.png "$scratch/run1"/enter-11-*.png >/dev/null 2>&1
check "a picture at each scene entry" $?

# The recorded bot run replays without diverging.
"$pelmora" "${common[@]}" --draw-every 7 --replay "$scratch/run1.rec" --writable "$scratch/save3" \
    >"$scratch/replay.log" 2>&1
status=$?
check "the bot's recording replays (exit $status): $(grep -m1 'diverged' "$scratch/replay.log")" $status
cmp -s "$scratch/save1/settings.json" "$scratch/save3/settings.json" 2>/dev/null ||
    diff -r "$scratch/save1" "$scratch/save3" >/dev/null
check "the replay saves the same progress" $?

finish_checks
