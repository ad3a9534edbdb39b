#!/usr/bin/env bash
# Sets up, builds and runs the game: in a window when there is a display,
# otherwise headless, writing screenshots to out/screenshots.
# It builds the same configuration as scripts/test.sh (tests, tools and
# benchmarks included), so either script can follow the other.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A sound server, or an ALSA card to play on.
has_sound_device() {
    local runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
    [[ -n "${PULSE_SERVER:-}" || -S "$runtime/pulse/native" || -S "$runtime/pipewire-0" ]] && return 0
    compgen -G '/dev/snd/pcmC*p' >/dev/null
}

bash "$root/scripts/install-deps.sh"
source "$root/scripts/jobs.sh"
bash "$root/scripts/build.sh" "$root/build" -DPELMORA_FUZZ_JOBS="$PELMORA_JOBS"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    if [[ -z "${SDL_AUDIODRIVER:-}" ]] && ! has_sound_device; then
        echo "play: no sound device; the game plays silently"
        export SDL_AUDIODRIVER=dummy
    fi
    exec "$root/build/bin/pelmora" "$@"
fi
out="$root/out/screenshots"
mkdir -p "$out"
echo "play: no display; running headless, screenshots go to $out"
exec "$root/build/bin/pelmora" --headless --seconds 8 --shots 1,4,7 --out "$out" "$@"
