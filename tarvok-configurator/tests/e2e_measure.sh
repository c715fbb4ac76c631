#!/usr/bin/env bash
# Measures, under Xvfb with Mesa's software renderer: the time from starting
# the program to its first frame on screen, side by side with a bare SDL2 +
# OpenGL 3 window (medians and their ratio), its CPU use while idle, the CPU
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
bare="$build/tarvok-configurator/tests/e2e_bare_window"
bare_title="TARvok Bare Window"
title=$(source "$build/identity.env" && echo "$TARVOK_WINDOW_TITLE")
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
# The program and a bare SDL2 + OpenGL 3 window (e2e_bare_window.c) take turns,
# run after run, so that a change of load on the machine falls on both.

# first_frame_ms PROGRAM TITLE: starts PROGRAM with the probe, prints the
# milliseconds from the start to its first frame on screen, and closes it.
first_frame_ms() {
    local program=$1 title=$2 stamp="$E2E_TMP/first-frame" start pid
    rm -f "$stamp"
    start=$(date +%s%N)
    APP_THEME=dark TARVOK_FIRST_FRAME_FILE="$stamp" LD_PRELOAD="$probe" "$program" 2>/dev/null &
    pid=$!
    E2E_PIDS+=($pid)
    wait_until 30 test -s "$stamp" || fail "no first frame from $program"
    echo $((($(cat "$stamp") - start) / 1000000))
    wait_for_window "$title" >/dev/null
    wmctrl -c "$title"
    wait_for_exit "$pid" 30
}

# median N...: the middle value (the mean of the two middle ones for an even count).
median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

times=()
bare_times=()
for run in $(seq 1 "$runs"); do
    times+=("$(first_frame_ms "$program" "$title")")
    bare_times+=("$(first_frame_ms "$bare" "$bare_title")")
done
program_median=$(median "${times[@]}")
bare_median=$(median "${bare_times[@]}")
echo "start-up to first frame (ms), $runs runs: program ${times[*]}; bare window ${bare_times[*]}"
echo "start-up medians: program $program_median ms, bare window $bare_median ms," \
    "ratio $(awk -v p="$program_median" -v b="$bare_median" 'BEGIN { printf "%.2f", p / b }')"

# --- The program while idle ---------------------------------------------------------
APP_THEME=dark "$program" 2>/dev/null &
pid=$!
E2E_PIDS+=($pid)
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
