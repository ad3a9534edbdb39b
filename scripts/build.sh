#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> [cmake options...]
#
# Every PELMORA_* option starts from its default on each run, then takes the
# options given here: what an earlier run (or a hand-made configuration) left
# in the folder's cache never changes what this run builds. Paths such as
# PELMORA_EMOJI_SET are not options and stay as they were set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
dir=$1
shift
forget=()
if [[ -f "$dir/CMakeCache.txt" ]]; then
    while IFS= read -r name; do
        forget+=(-U "$name")
    done < <(sed -n 's/^\(PELMORA_[A-Za-z0-9_]*\):BOOL=.*/\1/p' "$dir/CMakeCache.txt")
fi
cmake -S "$root" -B "$dir" -G Ninja "${forget[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$PELMORA_JOBS"
