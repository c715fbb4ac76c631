#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb: the window's title, class,
# icon and minimum size, a screenshot that shows something, the dark and the
# light style, a link opened through the desktop's URL opener, the hidden key
# sequence typed on the keyboard, and exit status 0 when the window is closed.
#   e2e_window_test.sh <path of tarvok-configurator>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_window_test.sh <tarvok-configurator>}
title="TARvok Configurator - 0.1.0-17352"
start_x

# The desktop's URL opener is a stand-in that notes the address it is given.
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\necho "$1" >>"%s/opened-urls"\n' "$E2E_TMP" >"$E2E_TMP/bin/xdg-open"
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"

# A click on the maker's logo at the right end of the menu bar opens the
# home page through the URL opener.
check_logo_link() {
    local id=$1
    xdotool mousemove --sync --window "$id" 340 10
    xdotool click 1
    wait_until 30 test -s "$E2E_TMP/opened-urls" || true  # the check below tells
    [ -s "$E2E_TMP/opened-urls" ] || fail "a click on the logo opened no URL"
    note "logo click opened: $(cat "$E2E_TMP/opened-urls")"
    grep -q '^https\?://' "$E2E_TMP/opened-urls" || fail "the logo opened '$(cat "$E2E_TMP/opened-urls")'"
    # Move the pointer away so that no hover look stays in later screenshots
    # (they wait for the picture to settle).
    xdotool mousemove --sync --window "$id" 200 300
}

# The hidden key sequence, typed on the keyboard, opens the Debugging window:
# the window's picture changes.
check_debugging_keys() {
    local id=$1
    wait_for_still_window "$id" "$E2E_TMP/before-keys.png"
    focus_window "$id"
    xdotool key --delay 40 t g b y h n u j m k
    # The window opens in the frame after the last key.
    wait_until 30 keys_changed_window "$id" || true  # the check below tells
    cp "$E2E_TMP/keys.png" "$E2E_TMP/after-keys.png"
    local changed
    changed=$(changed_pixels "$E2E_TMP/before-keys.png" "$E2E_TMP/after-keys.png")
    note "key sequence changed $changed pixels"
    [ "${changed%%.*}" -gt 2000 ] || fail "the key sequence did not open a window ($changed pixels changed)"
}

changed_pixels() {  # <file> <file>
    /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true
}

keys_changed_window() {  # <id>
    window_screenshot "$1" "$E2E_TMP/keys.png"
    local changed
    changed=$(changed_pixels "$E2E_TMP/before-keys.png" "$E2E_TMP/keys.png")
    [ "${changed%%.*}" -gt 2000 ]
}

window_drawn() {  # <id> <file>
    window_screenshot "$1" "$2" && [ "$(colour_count "$2")" -gt 50 ]
}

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

    # The first frames (fonts, the device picture, the logo) show, then the
    # picture settles.
    wait_until 60 window_drawn "$id" "$E2E_TMP/$theme.png" || true  # the check below tells
    wait_for_still_window "$id" "$E2E_TMP/$theme.png"
    local colours
    colours=$(colour_count "$E2E_TMP/$theme.png")
    note "$theme: screenshot $colours colours, brightness $(mean_brightness "$E2E_TMP/$theme.png")"
    [ "$colours" -gt 50 ] || fail "the $theme window looks blank ($colours colours)"

    if [ "$theme" = dark ]; then
        check_logo_link "$id"
        check_debugging_keys "$id"
    fi

    wmctrl -c "$title"
    wait_for_exit "$pid" 60
    [ "$EXIT_STATUS" = 0 ] ||
        fail "exit status $EXIT_STATUS after closing the window: $(cat "$E2E_TMP/$theme.err")"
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
