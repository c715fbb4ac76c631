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
    sed -n "s/.*\b$2=\([0-9]*\).*/\1/p" "$1"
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
# must stay still.
sleep 2
before=$(report_value "$report" frames)
sleep 2
after=$(report_value "$report" frames)
note "idle frames: $before, two seconds later $after"
[ "$before" -ge 1 ] || fail "no frame drawn"
[ "$before" = "$after" ] || fail "the idle window kept drawing ($before -> $after frames)"
[ "$(report_value "$report" dark)" = 0 ] || fail "the light default theme was not applied"

shot="$E2E_TMP/idle.png"
window_screenshot "$id" "$shot"
colours=$(colour_count "$shot")
note "screenshot: $colours colours"
[ "$colours" -gt 50 ] || fail "the window looks blank ($colours colours)"

# Three quick taps of Space: each press reaches the input hook and, one frame
# apart, Dear ImGui.
xdotool windowactivate --sync "$id"
sleep 0.5
xdotool key --delay 5 space space space
sleep 1.5
[ "$(report_value "$report" key_presses)" = 3 ] || fail "input hook saw: $(cat "$report")"
[ "$(report_value "$report" imgui_key_presses)" = 3 ] || fail "Dear ImGui saw: $(cat "$report")"

# A click on the button (the window's upper part).
xdotool mousemove --window "$id" 210 110
sleep 0.3
xdotool click 1
sleep 1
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
sleep 1
first=$(report_value "$report" frames)
sleep 3
last=$(report_value "$report" frames)
rate=$(((last - first) / 3))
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
