#!/usr/bin/env bash
# Runs the layering check on small fixture trees: clean ones must pass, and
# each breaking include must fail naming its file and line.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

make_tree() {  # make_tree <dir> <file> <include line>
    mkdir -p "$1/engine/base" "$1/framework/nodes" "$1/Classes/game"
    echo '#pragma once' >"$1/engine/base/Ref.h"
    echo '#pragma once' >"$1/framework/nodes/YRSprite.h"
    printf '#pragma once\n#include "framework/nodes/YRSprite.h"\n' >"$1/framework/nodes/A.h"
    echo '#pragma once' >"$1/Classes/game/Scene.h"
    printf '#include <vector>\n%s\n' "$3" >"$1/$2"
}

# name | file | include | expected exit | text the report must name
cases=(
    "engine includes engine|engine/base/Node.cpp|#include \"engine/base/Ref.h\"|0|"
    "sibling include|engine/base/Node.cpp|#include \"Ref.h\"|0|"
    "framework includes engine|framework/nodes/A.cpp|#include \"engine/base/Ref.h\"|0|"
    "scene includes all|Classes/game/B.cpp|#include \"framework/nodes/YRSprite.h\"|0|"
    "engine includes framework|engine/base/Node.cpp|#include \"framework/nodes/YRSprite.h\"|1|engine/base/Node.cpp:2:"
    "engine climbs out|engine/base/Node.cpp|#include \"../../framework/nodes/YRSprite.h\"|1|engine/base/Node.cpp:2:"
    "framework units in a line|framework/nodes/B.cpp|#include \"framework/nodes/A.h\"|0|"
    "framework units in a circle|framework/nodes/YRSprite.cpp|#include \"A.h\"|1|framework/nodes/A"
    "framework includes a scene|framework/nodes/A.cpp|#include \"Classes/game/Scene.h\"|1|framework/nodes/A.cpp:2:"
)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name file include expected mention <<<"$row"
    tree="$scratch/$(echo "$name" | tr ' ' '_')"
    make_tree "$tree" "$file" "$include"
    set +e
    output=$(bash "$check" "$tree" 2>&1)
    status=$?
    set -e
    if [[ $status -ne $expected ]] || [[ -n "$mention" && "$output" != *"$mention"* ]]; then
        echo "FAIL: $name: exit $status (expected $expected): $output"
        failures=$((failures + 1))
    fi
done
echo "$(( ${#cases[@]} - failures )) passed, $failures failed"
[[ $failures -eq 0 ]]
