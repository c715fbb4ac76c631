#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb: the window's title, class,
# icon and minimum size, a screenshot that shows something, the dark and the
# light style, and exit status 0 when the window is closed.
#   e2e_window_test.sh <path of tarvok-configurator>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_window_test.sh <tarvok-configurator>}
title="TARvok Configurator - 0.1.0-17352"
start_x

# run_and_close THEME: starts the program with APP_THEME=THEME, checks its
# window, leaves a screenshot in $E2E_TMP/THEME.png and closes the window.
run_and_close() {
    local theme=$1
    APP_THEME=$theme "$program" >"$E2E_TMP/$theme.out" 2>"$E2E_TMP/$theme.err" &
    local pid=$!
    E2E_PIDS+=($pid)
    local id
    id=$(wait_for_window "$title")
    note "$theme: window $id"
    [ "$(xdotool getwindowname "$id")" = "$title" ] || fail "title is '$(xdotool getwindowname "$id")'"
    check_window_identity "$id" tarvok-configurator
    local size
    size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = "420x480" ] || fail "inner size is $size, not 420x480"

    # Give the first frames (fonts, the device picture, the logo) time to show.
    sleep 2
    window_screenshot "$id" "$E2E_TMP/$theme.png"
    local colours
    colours=$(colour_count "$E2E_TMP/$theme.png")
    note "$theme: screenshot $colours colours, brightness $(mean_brightness "$E2E_TMP/$theme.png")"
    [ "$colours" -gt 50 ] || fail "the $theme window looks blank ($colours colours)"

    wmctrl -c "$title"
    wait_for_exit "$pid" 60
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing the window: $(cat "$E2E_TMP/$theme.err")"
    # The program writes nothing on a normal run.
    [ ! -s "$E2E_TMP/$theme.err" ] || fail "unexpected output on standard error: $(cat "$E2E_TMP/$theme.err")"
}

run_and_close dark
run_and_close light
dark=$(mean_brightness "$E2E_TMP/dark.png")
light=$(mean_brightness "$E2E_TMP/light.png")
[ "$dark" -lt "$light" ] || fail "the dark style (brightness $dark) is not darker than the light one ($light)"

if [ -n "${E2E_KEEP_SCREENSHOTS:-}" ]; then
    cp "$E2E_TMP/dark.png" "$E2E_TMP/light.png" "$E2E_KEEP_SCREENSHOTS/"
fi
echo "PASS"
