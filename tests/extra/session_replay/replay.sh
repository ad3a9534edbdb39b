#!/usr/bin/env bash
# Replays hand-written sessions headless: a replay recorded again gives the same
# file; a touch that goes to another node than recorded fails naming its frame;
# a damaged recording fails naming its line.
set -uo pipefail
pelmora=$1
resources=$2
source "$(dirname "$0")/../../support/shell/checks.sh"
run() {  # run <recording> [more options]: exit status, log in $scratch/log
    local recording=$1
    shift
    "$pelmora" --headless --resources "$resources" --writable "$scratch/save-$RANDOM" --replay "$recording" "$@" \
        >"$scratch/log" 2>&1
}

cat >"$scratch/session.rec" <<'REC'
pelmora-recording 1
seed 42
window 1363 768
100 begin 0 681.5 384.0
102 move 0 690.0 390.0
104 end 0 690.0 390.0
120 key back down
121 key back up
step 130 0.033000
end 240
REC
run "$scratch/session.rec" --record "$scratch/again.rec"
check "a replay runs (exit $?)" $?
cmp -s "$scratch/session.rec" "$scratch/again.rec"
check "a replay recorded again is the same file" $?

awk '{print} /^100 begin/ {print "100 claim nobody"}' "$scratch/session.rec" >"$scratch/diverged.rec"
run "$scratch/diverged.rec"
status=$?
[[ $status -ne 0 ]]
check "a diverging replay fails" $?
grep -q "diverged at frame 100: the touch went to nothing, recorded nobody" "$scratch/log"
check "the divergence names the frame and both nodes" $?

printf 'pelmora-recording 1\nseed 1\n5 begin 0 1.0\nend 9\n' >"$scratch/broken.rec"
run "$scratch/broken.rec"
[[ $? -ne 0 ]]
check "a damaged recording fails" $?
grep -q "broken.rec: line 3" "$scratch/log"
check "the damage is named by its line" $?

finish_checks
