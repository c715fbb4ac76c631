# Waits of the end-to-end scripts, sourced by e2e_xvfb.sh and by
# scripts/test-windows.sh. A script waits for the thing itself (the window is
# mapped, a report holds a key, the process has ended), with a deadline that
# is generous for a loaded two-core machine, and never sleeps a fixed time
# before it asserts.
#
# wait_until SECONDS CMD [ARG...]
#     Runs CMD every 0.1 s until it succeeds (status 0) or SECONDS have passed
#     (status 1). CMD runs in this shell, so it may be a function.
# holds_for SECONDS CMD [ARG...]
#     Observes: status 0 when CMD succeeds at every check for SECONDS, 1 at
#     the first check where it fails. For proving that something stays still.
# E2E_DEADLINE_SCALE multiplies every deadline (default 1), for very slow machines.

wait_until() {
    local seconds=$1
    shift
    local limit
    limit=$(awk -v s="$seconds" -v k="${E2E_DEADLINE_SCALE:-1}" 'BEGIN { printf "%d", s * k * 10 }')
    local tries=0
    local started=$SECONDS
    while :; do
        if "$@"; then
            return 0
        fi
        tries=$((tries + 1))
        # Both bounds: the number of tries for short waits, the clock for
        # tries that themselves take long.
        if [ "$tries" -ge "$limit" ] || [ $((SECONDS - started)) -gt $((limit / 10)) ]; then
            return 1
        fi
        sleep 0.1
    done
}

holds_for() {
    local seconds=$1
    shift
    local started=$SECONDS
    while [ $((SECONDS - started)) -lt "$seconds" ]; do
        "$@" || return 1
        sleep 0.1
    done
    "$@"
}
