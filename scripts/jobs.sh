# Sourced by the scripts: PELMORA_JOBS limits build and test jobs (default: the core count).
PELMORA_JOBS=${PELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! [[ "$PELMORA_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "PELMORA_JOBS must be a whole number of jobs, got \"$PELMORA_JOBS\"" >&2
    exit 2
fi
export PELMORA_JOBS
