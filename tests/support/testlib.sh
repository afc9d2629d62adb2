# Shell helpers of the tests that drive the real program; sourced by them, never run.

SKIPPED=77 # the SKIP_RETURN_CODE these tests are registered with

# skip REASON...: ends the test as skipped, saying why.
skip() {
    echo "SKIPPED: $*"
    exit "$SKIPPED"
}

# The processes a test starts go into `pids`; cleanup, the EXIT trap, stops and reaps them.
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when SECONDS have passed first.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$deadline" ] || return 1
        sleep 0.05
    done
}
