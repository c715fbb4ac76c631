#!/usr/bin/env bash
# Measures, under Xvfb with Mesa's software renderer: the time from starting
# the program to its first frame on screen, its CPU use while idle, the CPU
# use of the window shell in a repaint loop (the shell driver asking for a
# frame in every frame, as the status bar's spinner does), and the resident
# memory of the program. Not a test: run it on a release build.
#   e2e_measure.sh <build directory> [runs]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

build=${1:?usage: e2e_measure.sh <build directory> [runs]}
runs=${2:-5}
program="$build/tarvok-configurator/src/main/tarvok-configurator"
driver="$build/tarvok-configurator/tests/e2e_shell_driver"
probe="$build/tarvok-configurator/tests/libe2e_first_frame_probe.so"
title="TARvok Configurator - 0.1.0-17352"
ticks=$(getconf CLK_TCK)
start_x

# CPU time (user + system) of a process in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}
process_runs() {  # <pid>
    kill -0 "$1" 2>/dev/null
}
# CPU use of a process over SECONDS (while it keeps running), in percent of
# one core.
cpu_percent() {  # <pid> <seconds>
    local before after
    before=$(cpu_ticks "$1")
    holds_for "$2" process_runs "$1" || fail "process $1 ended while it was measured"
    after=$(cpu_ticks "$1")
    echo "$(((after - before) * 100 / ticks / $2))"
}
report_frames() {
    sed -n 's/^frames=\([0-9]*\).*/\1/p' "$report" 2>/dev/null
}
repaint_loop_runs() {
    local frames
    frames=$(report_frames)
    [ -n "$frames" ] && [ "$frames" -ge 2 ]
}

# --- Start-up to the first frame ------------------------------------------------
times=()
for run in $(seq 1 "$runs"); do
    stamp="$E2E_TMP/first-frame"
    rm -f "$stamp"
    start=$(date +%s%N)
    APP_THEME=dark TARVOK_FIRST_FRAME_FILE="$stamp" LD_PRELOAD="$probe" "$program" 2>/dev/null &
    pid=$!
    E2E_PIDS+=($pid)
    wait_until 30 test -s "$stamp" || fail "no first frame"
    times+=($((($(cat "$stamp") - start) / 1000000)))
    wait_for_window "$title" >/dev/null
    if [ "$run" = "$runs" ]; then
        # The last run stays open for the idle and memory figures.
        break
    fi
    wmctrl -c "$title"
    wait_for_exit "$pid" 30
done
echo "start-up to first frame (ms), $runs runs: ${times[*]}"

# --- The program while idle ---------------------------------------------------------
# Once its picture has settled, the start-up is over.
wait_for_still_window "$(wait_for_window "$title")" "$E2E_TMP/idle.png"
echo "program idle CPU over 10 s: $(cpu_percent "$pid" 10) % of one core"
echo "program resident memory: $(awk '/VmRSS/ {print $2 " " $3}' "/proc/$pid/status")"
wmctrl -c "$title"
wait_for_exit "$pid" 30

# --- The window shell in a repaint loop -----------------------------------------------
report="$E2E_TMP/repaint.report"
"$driver" --repaint --report "$report" >/dev/null 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for_window "TARvok Shell Driver" >/dev/null
wait_until 30 repaint_loop_runs || fail "the repaint loop drew no frames"
xvfb_pid=${E2E_PIDS[0]}
frames_before=$(report_frames)
cpu_before=$(cpu_ticks "$pid")
xvfb_before=$(cpu_ticks "$xvfb_pid")
holds_for 10 process_runs "$pid" || fail "the shell driver ended while it was measured"
cpu_after=$(cpu_ticks "$pid")
xvfb_after=$(cpu_ticks "$xvfb_pid")
frames_after=$(report_frames)
echo "repaint loop over 10 s: $(((cpu_after - cpu_before) * 10 / ticks)) % of one core" \
    "(Xvfb $(((xvfb_after - xvfb_before) * 10 / ticks)) %)," \
    "$(((frames_after - frames_before) / 10)) frames per second"
echo "shell driver resident memory: $(awk '/VmRSS/ {print $2 " " $3}' "/proc/$pid/status")"
wmctrl -c "TARvok Shell Driver"
wait_for_exit "$pid" 30
