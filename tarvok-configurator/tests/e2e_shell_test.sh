#!/usr/bin/env bash
# End-to-end test of the window shell under Xvfb, with its own small driver
# program (e2e_shell_driver.cpp): window identity, frames only from input, the
# frame cap under a repaint loop, keys and clicks reaching Dear ImGui, closing
# the window, and the start-up failure without a display.
#   e2e_shell_test.sh <path of e2e_shell_driver>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

driver=${1:?usage: e2e_shell_test.sh <e2e_shell_driver>}
title="TARvok Shell Driver"
start_x

report_value() {  # <report file> <key>
    sed -n "s/.*\b$2=\([0-9]*\).*/\1/p" "$1" 2>/dev/null
}

# Whether the report's KEY has reached at least COUNT (the driver rewrites
# the report after every frame, so it appears with the first one).
report_reaches() {  # <report file> <key> <count>
    local value
    value=$(report_value "$1" "$2")
    [ -n "$value" ] && [ "$value" -ge "$3" ]
}

report_holds() {  # <report file> <key> <value>
    [ "$(report_value "$1" "$2")" = "$3" ]
}

# Whether the frame count has stayed the same for two seconds.
frames_settled() {  # <report file>
    local frames
    frames=$(report_value "$1" frames)
    [ -n "$frames" ] && holds_for 2 report_holds "$1" frames "$frames"
}

window_drawn() {  # <id> <file>
    window_screenshot "$1" "$2" && [ "$(colour_count "$2")" -gt 50 ]
}

# --- Idle window: identity, no frames without input, input, close -----------------
report="$E2E_TMP/idle.report"
"$driver" --report "$report" >"$E2E_TMP/idle.out" 2>"$E2E_TMP/idle.err" &
pid=$!
E2E_PIDS+=($pid)
id=$(wait_for_window "$title")
note "window $id"
check_window_identity "$id" tarvok-shell-driver
[ "$(xdotool getwindowname "$id")" = "$title" ] || fail "title is '$(xdotool getwindowname "$id")'"
size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "420x480" ] || fail "inner size is $size, not 420x480"

# The events of mapping and focusing the window earn a few frames; then it
# must stay still. The focus is waited for first: on a busy machine the window
# manager may hand it over seconds after the window appears.
wait_until 60 report_reaches "$report" frames 1 || fail "no frame drawn"
focus_window "$id"
wait_until 60 frames_settled "$report" || fail "the idle window kept drawing: $(cat "$report")"
before=$(report_value "$report" frames)
holds_for 2 report_holds "$report" frames "$before" || true
after=$(report_value "$report" frames)
note "idle frames: $before, two seconds later $after"
[ "$before" = "$after" ] || fail "the idle window kept drawing ($before -> $after frames)"
[ "$(report_value "$report" dark)" = 0 ] || fail "the light default theme was not applied"

shot="$E2E_TMP/idle.png"
wait_until 30 window_drawn "$id" "$shot" || true  # the check below tells
colours=$(colour_count "$shot")
note "screenshot: $colours colours"
[ "$colours" -gt 50 ] || fail "the window looks blank ($colours colours)"

# Three quick taps of Space: each press reaches the input hook and, one frame
# apart, Dear ImGui.
focus_window "$id"
xdotool key --delay 5 space space space
wait_until 30 report_reaches "$report" imgui_key_presses 3 || true  # the checks below tell
[ "$(report_value "$report" key_presses)" = 3 ] || fail "input hook saw: $(cat "$report")"
[ "$(report_value "$report" imgui_key_presses)" = 3 ] || fail "Dear ImGui saw: $(cat "$report")"

# A click on the button (the window's upper part), once a frame has been
# drawn with the pointer over it.
frames=$(report_value "$report" frames)
xdotool mousemove --sync --window "$id" 210 110
wait_until 30 report_reaches "$report" frames $((frames + 1)) || fail "no frame after the pointer moved"
xdotool click 1
wait_until 30 report_reaches "$report" clicks 1 || true  # the check below tells
[ "$(report_value "$report" clicks)" = 1 ] || fail "click not seen: $(cat "$report")"

wmctrl -c "$title"
wait_for_exit "$pid" 60
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing: $(cat "$E2E_TMP/idle.err")"
grep -q '^frames=' "$E2E_TMP/idle.out" || fail "driver did not end its run normally"

# --- Repaint loop: frames keep coming, at most about 60 per second ----------------
report="$E2E_TMP/repaint.report"
"$driver" --repaint --dark --report "$report" >"$E2E_TMP/repaint.out" 2>"$E2E_TMP/repaint.err" &
pid=$!
E2E_PIDS+=($pid)
id=$(wait_for_window "$title")
wait_until 60 report_reaches "$report" frames 2 || fail "the repaint loop drew no frames"
# The rate over the time that 90 frames take (1.5 s at 60 per second), or
# over 30 s when the frames come slower than 3 per second.
first=$(report_value "$report" frames)
started=$(e2e_now_ms)
wait_until 30 report_reaches "$report" frames $((first + 90)) || true
last=$(report_value "$report" frames)
elapsed=$(($(e2e_now_ms) - started))
rate=$(((last - first) * 1000 / elapsed))
note "repaint loop: $rate frames per second"
[ "$rate" -ge 5 ] || fail "repaint requests do not keep frames coming ($rate per second)"
[ "$rate" -le 75 ] || fail "repaint loop not capped ($rate frames per second)"
[ "$(report_value "$report" dark)" = 1 ] || fail "the dark default theme was not applied"

wmctrl -c "$title"
wait_for_exit "$pid" 60
[ "$EXIT_STATUS" = 0 ] ||
    fail "exit status $EXIT_STATUS after closing the repainting window: $(cat "$E2E_TMP/repaint.err")"

# --- No display: the shell fails to start, "Error: " and exit status 1 ------------
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$driver" >"$E2E_TMP/nodisplay.out" 2>"$E2E_TMP/nodisplay.err" || status=$?
[ "$status" = 1 ] || fail "without a display the driver ended with status $status"
grep -q '^Error: ShellError' "$E2E_TMP/nodisplay.err" ||
    fail "no error report: $(cat "$E2E_TMP/nodisplay.err")"

echo "PASS"
