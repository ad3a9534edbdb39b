# Sourced by the scripted checks: a scratch folder removed at exit, `check
# <name> <status>` to count one result, and `finish_checks` to print the
# closing line and set the script's exit status.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
checks=0
check() {
    checks=$((checks + 1))
    if [[ $2 -ne 0 ]]; then
        echo "FAIL: $1"
        failures=$((failures + 1))
    fi
}
finish_checks() {
    echo "$((checks - failures)) passed, $failures failed"
    [[ $failures -eq 0 ]]
}
