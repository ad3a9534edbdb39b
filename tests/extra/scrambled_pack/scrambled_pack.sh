#!/usr/bin/env bash
# Scrambles the pack, runs the game headless on the plain and the scrambled
# pack and compares their pictures; a wrong key must stop the game with a
# line that says so.
set -uo pipefail
pelmora=$1
scramble=$2
pack=$3
source "$(dirname "$0")/../../support/shell/checks.sh"

"$scramble" --key "test key" "$pack" "$scratch/pack" >"$scratch/scramble.log" 2>&1
status=$?
check "the pack scrambles: $(tail -1 "$scratch/scramble.log")" $status
cmp -s "$pack/fonts/DejaVuSans.ttf" "$scratch/pack/fonts/DejaVuSans.ttf"
[[ $? -ne 0 ]]
check "the scrambled files differ from the plain ones" $?

shots=1,4.5
"$pelmora" --headless --seconds 5 --shots $shots --out "$scratch/plain" --writable "$scratch/w1" \
    --resources "$pack" >"$scratch/plain.log" 2>&1
check "the plain pack runs" $?
PELMORA_RESOURCE_KEY="test key" "$pelmora" --headless --scrambled --seconds 5 --shots $shots \
    --out "$scratch/scrambled" --writable "$scratch/w2" --resources "$scratch/pack" >"$scratch/scrambled.log" 2>&1
status=$?
check "the scrambled pack runs: $(grep -m1 -E 'error|warn' "$scratch/scrambled.log")" $status
for shot in 1 4.5; do
    cmp -s "$scratch/plain/shot-$shot.png" "$scratch/scrambled/shot-$shot.png"
    check "the picture at $shot s is the same" $?
done

PELMORA_RESOURCE_KEY="another key" "$pelmora" --headless --scrambled --seconds 1 --writable "$scratch/w3" \
    --resources "$scratch/pack" >"$scratch/wrong.log" 2>&1
[[ $? -ne 0 ]]
check "a wrong key stops the game" $?
grep -q "scrambled with another one" "$scratch/wrong.log"
check "and says why" $?

finish_checks
