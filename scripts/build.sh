#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> [cmake options...]
#
# Every PELMORA_* option starts from its default on each run, then takes the
# options given here: what an earlier run (or a hand-made configuration) left
# in the folder's cache never changes what this run builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja -U 'PELMORA_*' -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$PELMORA_JOBS"
