#!/usr/bin/env bash
# Checks that every layer includes only itself and the layers below it:
#   engine/     engine/
#   framework/  engine/, framework/
#   Classes/    engine/, framework/, Classes/
#   app/, tools/, tests/, bench/  anything
# System and library headers (<...>) are not checked. Inside the framework,
# no units (a header and its source count as one) may include each other in
# a circle. Prints one line per violation (file:line: include, or the units of
# a circle) and exits 1 if there is any.
# Usage: check-layers.sh [repository root]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

allowed() {  # allowed <including layer> <included layer>
    case "$1" in
        engine) [[ "$2" == engine ]] ;;
        framework) [[ "$2" == engine || "$2" == framework ]] ;;
        Classes) [[ "$2" == engine || "$2" == framework || "$2" == Classes ]] ;;
        *) return 0 ;;
    esac
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
violations=0
checked=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
    layer=${file%%/*}
    [[ "$layer" == engine || "$layer" == framework || "$layer" == Classes ]] || continue
    while IFS=: read -r line text; do
        [[ "$text" =~ $include_re ]] || continue
        target=${BASH_REMATCH[1]}
        checked=$((checked + 1))
        # A quoted include is looked up beside the file first, then from the root.
        beside="${file%/*}/$target"
        if [[ -e "$beside" ]]; then
            resolved=$(realpath -m --relative-to="$root" "$beside")
        else
            resolved=$target
        fi
        included=${resolved%%/*}
        if [[ "$layer" == framework && "$included" == framework && "${file%.*}" != "${resolved%.*}" ]]; then
            echo "${file%.*} ${resolved%.*}" >>"$edges"
        fi
        if ! allowed "$layer" "$included"; then
            echo "$file:$line: $layer/ must not include \"$target\" ($included/ is above it)"
            violations=$((violations + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find engine framework Classes -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort)

# tsort names the units of each circle it meets on its error output.
circle=$({ tsort "$edges" 2>&1 >/dev/null || true; } | sed -n 's/^tsort: \(framework\/.*\)$/\1/p' | tr '\n' ' ')
if [[ -n "$circle" ]]; then
    echo "framework units include each other in a circle: $circle"
    violations=$((violations + 1))
fi

if [[ $violations -gt 0 ]]; then
    echo "check-layers: $violations include(s) break the layering" >&2
    exit 1
fi
echo "check-layers: $checked includes keep the layering"
