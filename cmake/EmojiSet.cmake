# The emoji set the object pictures come from lives in a cache outside the
# tree; scripts/fetch-emoji.sh puts the pinned version there.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/fetch-emoji.sh emoji_version_line REGEX "^version=")
string(REPLACE "version=" "" emoji_version "${emoji_version_line}")
if(DEFINED ENV{PELMORA_CACHE})
    set(emoji_cache $ENV{PELMORA_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(emoji_cache $ENV{XDG_CACHE_HOME}/pelmora)
else()
    set(emoji_cache $ENV{HOME}/.cache/pelmora)
endif()
set(PELMORA_EMOJI_SET ${emoji_cache}/noto-emoji-${emoji_version}/icons.json CACHE FILEPATH
    "The emoji set's icons.json (scripts/fetch-emoji.sh installs it)")
