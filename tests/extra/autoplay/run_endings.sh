#!/usr/bin/env bash
# How a bot run ends when something outside the bot stops it: an error line
# from the game fails the run at once (it once hung the game for ever, the
# bot logging from inside the log), and SIGTERM ends a headless run between
# frames (SDL's own handler only queued a quit nobody read). Each case must
# end by itself within its limit of wall time; otherwise it is killed.
set -uo pipefail
pelmora=$1
resources=$2
source "$(dirname "$0")/../../support/shell/checks.sh"
common=(--headless --window 682x384 --resources "$resources" --autoplay --seed 7 --draw-every 8)

# Waits up to $2 seconds for pid $1 (a child of this shell, so not in a
# subshell); sets ended to its exit status, or to "hung" after killing it.
wait_for() {
    local pid=$1 limit=$2 waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < limit * 10)); do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        ended=hung
        return
    fi
    wait "$pid"
    ended=$?
}

# name | how the run is set up and stopped | what its log must say
run_case() {
    local name=$1 stop=$2 expected=$3 dir=$scratch/$1
    mkdir -p "$dir/save"
    [[ $stop == broken-settings ]] && mkdir -p "$dir/save/settings.json"  # unreadable: an error line at start
    "$pelmora" "${common[@]}" --writable "$dir/save" --out "$dir/out" >"$dir/log.txt" 2>&1 &
    local pid=$!
    if [[ $stop == sigterm ]]; then
        # Into the trip first: the map is up.
        for _ in $(seq 300); do
            grep -q ' enter 13 ' "$dir/out/trace.txt" 2>/dev/null && break
            sleep 0.1
        done
        kill -TERM "$pid"
    fi
    wait_for "$pid" 30
    [[ $ended == 1 ]]
    check "$name: the run ends by itself with status 1 (got $ended)" $?
    [[ $(tail -n 1 "$dir/out/trace.txt" 2>/dev/null) == *' failed' ]]
    check "$name: the trace ends with failed" $?
    grep -q "$expected" "$dir/log.txt"
    check "$name: the log says \"$expected\"" $?
}

run_case error-line broken-settings 'autoplay: the game logged an error: settings:'
run_case sigterm sigterm 'the run was asked to quit'
finish_checks
