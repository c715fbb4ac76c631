# Waits of the end-to-end scripts, sourced by e2e_xvfb.sh and by
# windows/wine_session.sh. A script waits for the thing itself (the window is
# mapped, a report holds a key, the process has ended), with a deadline that
# is generous for a loaded two-core machine, and never sleeps a fixed time
# before it asserts.
#
# wait_until SECONDS CMD [ARG...]
#     Runs CMD every 0.1 s until it succeeds (status 0) or SECONDS have passed
#     (status 1). CMD runs in this shell, so it may be a function; it runs at
#     least once, however long it takes.
# holds_for SECONDS CMD [ARG...]
#     Observes: status 0 when CMD succeeds at every check for SECONDS, 1 at
#     the first check where it fails. For proving that something stays still.
# SECONDS may have a fraction (0.5). E2E_DEADLINE_SCALE multiplies the
# deadlines of wait_until (default 1), for very slow machines; the
# observation windows of holds_for stay as they are.

# Milliseconds since the epoch, without starting a process.
e2e_now_ms() {
    local now=${EPOCHREALTIME/[.,]/}
    echo $((now / 1000))
}

# Milliseconds of SECONDS (which may have a fraction) times FACTOR.
e2e_ms() {  # <seconds> [factor]
    awk -v s="$1" -v k="${2:-1}" 'BEGIN { printf "%d", s * k * 1000 }'
}

wait_until() {
    local seconds=$1
    shift
    local limit started
    limit=$(e2e_ms "$seconds" "${E2E_DEADLINE_SCALE:-1}")
    started=$(e2e_now_ms)
    while :; do
        if "$@"; then
            return 0
        fi
        if [ $(($(e2e_now_ms) - started)) -ge "$limit" ]; then
            return 1
        fi
        sleep 0.1
    done
}

holds_for() {
    local seconds=$1
    shift
    local limit started
    limit=$(e2e_ms "$seconds")
    started=$(e2e_now_ms)
    while [ $(($(e2e_now_ms) - started)) -lt "$limit" ]; do
        "$@" || return 1
        sleep 0.1
    done
    "$@"
}
