#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb: the window's title, class,
# icon and minimum size, a screenshot that shows something, the dark and the
# light style, a link opened through the desktop's URL opener, the hidden key
# sequence typed on the keyboard, and exit status 0 when the window is closed.
#   e2e_window_test.sh <path of tarvok-configurator> <window title>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_window_test.sh <tarvok-configurator> <window title>}
title=${2:?usage: e2e_window_test.sh <tarvok-configurator> <window title>}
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

# rgb_at FILE X Y: the pixel's colour as "R,G,B".
rgb_at() {
    /usr/bin/convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:
}

# Expected colours of the two styles: panel fill, the non-interactive stroke
# of the separators, and the fill of a button at rest.
panel_fill() { [ "$1" = dark ] && echo 27,27,27 || echo 248,248,248; }
separator_stroke() { [ "$1" = dark ] && echo 60,60,60 || echo 190,190,190; }
button_fill() { [ "$1" = dark ] && echo 60,60,60 || echo 230,230,230; }

# looks_right THEME FILE: a fresh screenshot of the window shows the panel
# fill, one crisp separator row under the 18-point menu bar (row 17) and one
# above the status bar (row 458) across the whole width, and "Select..." at
# rest with its fill (taking input once the start-up search has ended).
looks_right() {
    local theme=$1 id=$2 file=$3 x row
    window_screenshot "$id" "$file"
    [ "$(rgb_at "$file" 300 400)" = "$(panel_fill "$theme")" ] || return 1
    for row in 17 458; do
        for x in 0 1 100 210 330 418 419; do
            [ "$(rgb_at "$file" "$x" "$row")" = "$(separator_stroke "$theme")" ] || return 1
        done
    done
    # One row only: the rows beside each line are something else.
    [ "$(rgb_at "$file" 100 459)" = "$(panel_fill "$theme")" ] || return 1
    [ "$(rgb_at "$file" 100 457)" = "$(panel_fill "$theme")" ] || return 1
    [ "$(rgb_at "$file" 300 18)" = "$(panel_fill "$theme")" ] || return 1
    [ "$(rgb_at "$file" 300 16)" != "$(separator_stroke "$theme")" ] || return 1
    [ "$(rgb_at "$file" 196 200)" = "$(button_fill "$theme")" ] || return 1
}

# The window system places the window: no position marked as chosen.
check_position_left_to_window_system() {
    local hints
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    if echo "$hints" | grep -Eq 'user specified location|program specified location'; then
        fail "the window's position is fixed by the program: $hints"
    fi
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
    check_position_left_to_window_system "$id"

    # The window shows the style's own colours once its first frames are
    # drawn and the start-up search has ended.
    wait_until 60 looks_right "$theme" "$id" "$E2E_TMP/$theme.png" ||
        fail "the $theme window's colours are not the style's: panel $(rgb_at "$E2E_TMP/$theme.png" 300 400), separators $(rgb_at "$E2E_TMP/$theme.png" 210 17) / $(rgb_at "$E2E_TMP/$theme.png" 210 458), button $(rgb_at "$E2E_TMP/$theme.png" 196 200)"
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
