#!/usr/bin/env bash
# Puts the pinned Noto Emoji vector set (npm package @iconify-json/noto) into
# a cache folder outside the tree; the pack build reads it from there and
# never downloads anything. Prints the folder. Idempotent: a cached copy
# whose recorded checksum matches is kept.
set -euo pipefail

version=1.2.9
integrity='sha512-DQiuXENbun41ch+XPSV55H9FaWKpHTyz46YIKtSaKYD4fIDDzL1tR6H4np/T38jfrTAeI3rcKF0mqHYeZVAuaw=='
cache=${PELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmora}
dest="$cache/noto-emoji-$version"

if [[ -f "$dest/icons.json" && "$(cat "$dest/.integrity" 2>/dev/null)" == "$integrity" ]]; then
    echo "$dest"
    exit 0
fi
command -v npm >/dev/null || { echo "fetch-emoji: npm is needed to fetch the emoji set" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@iconify-json/noto@$version" >/dev/null)
tarball="$work/iconify-json-noto-$version.tgz"
got="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [[ "$got" != "$integrity" ]]; then
    echo "fetch-emoji: $tarball does not match the pinned checksum ($got)" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work"
mkdir -p "$cache"
rm -rf "$dest.part"
mkdir "$dest.part"
cp "$work/package/icons.json" "$work/package/info.json" "$work/package/package.json" "$dest.part/"
echo "$integrity" >"$dest.part/.integrity"
rm -rf "$dest"
mv "$dest.part" "$dest"
echo "$dest"
