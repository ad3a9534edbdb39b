#!/usr/bin/env bash
# Sets up, builds and runs the game: in a window when there is a display,
# otherwise headless, writing screenshots to out/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCH=OFF
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$root/build/bin/pelmora" "$@"
fi
out="$root/out/screenshots"
mkdir -p "$out"
echo "play: no display; running headless, screenshots go to $out"
exec "$root/build/bin/pelmora" --headless --seconds 8 --shots 1,4,7 --out "$out" "$@"
