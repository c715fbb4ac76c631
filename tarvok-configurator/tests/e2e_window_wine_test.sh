#!/usr/bin/env bash
# End-to-end test of the Windows program under wine, in the wine session of
# the Windows tests (its X display and window manager): the window's title,
# its inner size and missing maximize box, drawn dark under the system's dark
# app mode even with APP_THEME=light, light once the mode changes while it
# runs, its minimum size, and exit status 0 when the window is closed.
#   e2e_window_wine_test.sh <tarvok-configurator.exe> <wine_probe.exe> <window title>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"
source "$here/windows/wine_session.sh"
wine_session_enter

usage="usage: e2e_window_wine_test.sh <tarvok-configurator.exe> <wine_probe.exe> <window title>"
program=${1:?$usage}
probe_exe=${2:?$usage}
title=${3:?$usage}

probe() {  # <argument>...: the probe's answer
    wine_printing "$probe_exe" "$@" | tr -d '\r'
}

inner_size() {  # <id>
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# looks THEME ID: a fresh screenshot of the window shows something (not one
# flat colour) and is on the theme's side: dark below 40 % brightness, light
# above 60 %.
looks() {
    local theme=$1 id=$2 brightness
    window_screenshot "$id" "$E2E_TMP/shot.png"
    [ "$(colour_count "$E2E_TMP/shot.png")" -gt 50 ] || return 1
    brightness=$(mean_brightness "$E2E_TMP/shot.png")
    if [ "$theme" = dark ]; then [ "$brightness" -lt 40 ]; else [ "$brightness" -gt 60 ]; fi
}
wait_for_look() {  # <theme> <id> <what>
    wait_until 60 looks "$1" "$2" ||
        fail "$3: $(colour_count "$E2E_TMP/shot.png") colours, brightness $(mean_brightness "$E2E_TMP/shot.png")"
    note "$3: brightness $(mean_brightness "$E2E_TMP/shot.png")"
}

# The window is there, or the program has ended without one.
window_or_exit() {
    e2e_find_window "$title" || process_ended "$pid"
}

# The system's app mode is dark: the window follows it whatever APP_THEME says.
set_app_mode 0
APP_THEME=light wine "$program" >"$E2E_TMP/app.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
wait_until 120 window_or_exit || true
e2e_find_window "$title" || fail "no window titled '$title': $(cat "$E2E_TMP/app.log")"
id=$E2E_FOUND
note "window $id titled '$(xdotool getwindowname "$id")'"
[ "$(inner_size "$id")" = 420x480 ] || fail "inner size $(inner_size "$id"), not 420x480"
[ "$(probe maximize-box "$title")" = no ] || fail "the window has a maximize box"
wait_for_look dark "$id" "drawn dark under the dark app mode with APP_THEME=light"

# The mode changes while the program runs: Windows tells every window.
set_app_mode 1
probe announce-theme-change >/dev/null || fail "announcing the change of the app mode"
wait_for_look light "$id" "drawn light after the app mode changed to light"

# Made smaller than its minimum, the window keeps 320 x 320.
probe resize "$title" 100 100 >/dev/null || fail "resizing the window"
inner_size_is() { [ "$(inner_size "$id")" = "$1" ]; }
wait_until 30 inner_size_is 320x320 || fail "shrunk to $(inner_size "$id"), not 320x320"

wmctrl -c "$title"
wait_for_exit "$pid" 60
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing the window: $(cat "$E2E_TMP/app.log")"
echo "PASS"
