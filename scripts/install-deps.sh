#!/usr/bin/env bash
# Installs the Debian packages that building, testing and generating the
# resource pack need, then the pinned emoji set (fetch-emoji.sh). Idempotent
# and quiet: it installs only what is missing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    # engine
    libsdl2-dev libsdl2-mixer-dev libasound2-dev libegl-dev libgles-dev libegl1-mesa-dev libgl1-mesa-dri
    libpng-dev libjpeg62-turbo-dev libfreetype-dev zlib1g-dev rapidjson-dev libpugixml-dev libbox2d-dev
    # device bridge (jni.h and a JVM for its test)
    openjdk-17-jdk-headless
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick
    # resource pack generation
    libcairo2-dev librsvg2-dev lame espeak-ng sox libsox-fmt-mp3 fonts-dejavu-core openssl
)
# npm fetches the emoji set; a machine with Node.js from elsewhere has it already.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    bash "$(dirname "$0")/fetch-emoji.sh" >/dev/null
    exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then sudo_cmd=(sudo); else
        echo "install-deps: run as root or install sudo; missing: ${missing[*]}" >&2
        exit 1
    fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
bash "$(dirname "$0")/fetch-emoji.sh" >/dev/null
