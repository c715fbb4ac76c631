#!/usr/bin/env bash
# End-to-end test of the real program on Wayland: weston, nested in a private
# Xvfb through its X11 back end, and the program with SDL's Wayland driver and
# its protocol log (WAYLAND_DEBUG). Checks the app id and the title in the
# protocol, the minimum size (in the protocol, and by resizing the window below
# it with the compositor's resize binding), the title bar with the title and
# the close button that libdecor draws, a frame that shows something, the dark
# and the light style, and exit status 0 after a click on the close button.
#   e2e_wayland_test.sh <path of tarvok-configurator> <window title> [screenshot to keep]
#
# Tools: weston, tesseract (tesseract-ocr) besides those of e2e_xvfb.sh.
# Exit status 77 (skipped) when weston is not installed.
set -euo pipefail
if ! command -v weston >/dev/null 2>&1; then
    echo "SKIP: weston is not installed"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_wayland_test.sh <tarvok-configurator> <window title> [screenshot]}
title=${2:?usage: e2e_wayland_test.sh <tarvok-configurator> <window title> [screenshot]}
keep_screenshot=${3:-}
command -v tesseract >/dev/null 2>&1 || fail "tesseract (tesseract-ocr) is not installed"

# weston's output, its background colour and the place the window is moved
# to (its frame's top left corner) before the checks.
output_width=800
output_height=700
background=336699
target_x=60
target_y=50
socket=tarvok-e2e
# The pointer's sprite, which weston draws itself over the output, is at most
# this many pixels square.
cursor_size=32
# libdecor's cairo plugin: title bar colours (focused, unfocused) and the
# close button's colour under the pointer; its buttons are 32 wide.
title_colours=("#080706" "#303030")
close_hover=FB6542
button_width=32

start_weston() {
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # No panel, no screen lock, no on-screen keyboard: only the background.
    cat >"$E2E_TMP/weston.ini" <<EOF
[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff$background
locking=false
cursor-size=$cursor_size

[input-method]
path=
EOF
    weston --config="$E2E_TMP/weston.ini" --backend=x11-backend.so --socket="$socket" \
        --width="$output_width" --height="$output_height" >"$E2E_TMP/weston.log" 2>&1 &
    E2E_PIDS+=($!)
    weston_seen="no socket, window or picture of the output"
    wait_until 60 weston_ready ||
        fail "weston did not start ($weston_seen): $(tail -n 20 "$E2E_TMP/weston.log")"
    note "weston runs, output window $weston_window"
}

# True once the Wayland socket exists, the shell's background covers all of
# weston's output but the pointer's sprite, and the sprite is where the X
# pointer is; sets weston_window, and weston_seen to what the last look found.
# Until the shell's client has drawn, the output is red; then the background
# fades in. weston moves its pointer by the X pointer's motion and takes the X
# pointer's place only when that enters its window; Xvfb starts the X pointer
# where the window opens, so it goes out of the window and in at the centre.
weston_ready() {
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
    weston_window=$(xdotool search --class 'Weston Compositor' 2>/dev/null | head -n 1 || true)
    [ -n "$weston_window" ] || return 1
    local x=$((output_width / 2)) y=$((output_height / 2))
    pointer_to "$output_width" "$output_height" && pointer_to "$x" "$y" || return 1
    output_shot "$E2E_TMP/output.png" 2>/dev/null || return 1
    background_mask "$E2E_TMP/output.png" 0 "$E2E_TMP/mask.png" || return 1
    local others near
    others=$(white_pixels "$E2E_TMP/mask.png") || return 1
    near=$(white_pixels "$E2E_TMP/mask.png" \
        -crop "$((2 * cursor_size))x$((2 * cursor_size))+$((x - cursor_size))+$((y - cursor_size))") || return 1
    weston_seen="$others pixels of the output not the background, $near of them next to the pointer at $x,$y"
    [ "$near" -gt 0 ] && [ "$others" = "$near" ]
}

# white_pixels MASK [CONVERT OPTION...]: how many pixels of the black and
# white MASK are white (after the options, such as a crop).
white_pixels() {
    local mask=$1
    shift
    /usr/bin/convert "$mask" "$@" +repage -format '%[fx:round(mean * w * h)]' info:
}

# output_shot FILE: weston's output window as PNG.
output_shot() {
    /usr/bin/import -window "$weston_window" "$1"
}

# background_mask FILE FUZZ MASK: MASK is FILE with the background black and
# everything else white; FUZZ is the percentage by which a colour may differ
# from the background and still count as it.
background_mask() {
    /usr/bin/convert "$1" -fuzz "$2%" -fill white +opaque "#$background" -fill black -opaque "#$background" \
        "$3"
}

# pixel FILE X Y: the colour there as six hex digits.
pixel() {
    /usr/bin/convert "$1" -format "%[hex:p{$2,$3}]" info:
}

# The pointer, over weston's output (xdotool acts on its X11 window; weston
# turns that into Wayland pointer events).
pointer_to() {
    xdotool mousemove --window "$weston_window" "$1" "$2"
}

# super_drag BUTTON X1 Y1 X2 Y2: the compositor's bindings: Super with the
# left button moves a window, with the right button resizes it.
super_drag() {
    pointer_to "$2" "$3"
    xdotool keydown super mousedown "$1"
    pointer_to $((($2 + $4) / 2)) $((($3 + $5) / 2))
    pointer_to "$4" "$5"
    xdotool mouseup "$1" keyup super
}

# --- The protocol log -------------------------------------------------------------

# Last request of a kind, e.g. last_request LOG set_min_size: its arguments.
last_request() {
    grep -o "xdg_[a-z]*@[0-9]*\.$2(.*)" "$1" | tail -n 1 | sed 's/^[^(]*(\(.*\))$/\1/'
}

# Sets frame_w, frame_h and bar_h from the last window geometry: libdecor
# makes the frame the window geometry, the title bar above the content.
read_geometry() {
    local geometry
    geometry=$(last_request "$1" set_window_geometry)
    [ -n "$geometry" ] || return 1
    local _ y
    IFS=', ' read -r _ y frame_w frame_h <<<"$geometry"
    bar_h=$((-y))
}

geometry_is() {
    read_geometry "$1" && [ "$frame_w" = "$2" ] && [ "$frame_h" = "$3" ]
}

# --- Finding the window on weston's output ----------------------------------------

# frame_extent FILE: "RIGHT BOTTOM" of the window on the output: the last
# column and row that are mostly not background (the shadow is close to it,
# the pointer too small to count). weston places a new window at random, its
# title bar sometimes above the top; right and bottom edges are always shown.
frame_extent() {
    local mask="$E2E_TMP/mask.png"
    background_mask "$1" 20 "$mask"
    local right bottom
    right=$(/usr/bin/convert "$mask" -scale "${output_width}x1!" -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 && $4 >= 40 {last = $1} END {print last}')
    bottom=$(/usr/bin/convert "$mask" -scale "1x${output_height}!" -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 && $4 >= 40 {last = $2} END {print last}')
    [ -n "$right" ] && [ -n "$bottom" ] && echo "$right $bottom"
}

# title_bar FILE: "WxH+X+Y" of the title bar: runs of libdecor's title bar
# colours at least 41 pixels long; nothing when there are none.
title_bar() {
    local opaque=() colour box
    for colour in "${title_colours[@]}"; do
        opaque+=(-opaque "$colour")
    done
    box=$(/usr/bin/convert "$1" -fill black -fuzz 0 -opaque white -fill white "${opaque[@]}" \
        -fill black +opaque white -morphology Open Rectangle:41x1 -format '%@' info: 2>/dev/null)
    [[ "$box" == 0x* ]] || echo "$box"
}

# close_lit X Y: the close button's colour under the pointer shows at X Y.
close_lit() {
    output_shot "$E2E_TMP/output.png" && [ "$(pixel "$E2E_TMP/output.png" "$1" "$2")" = "$close_hover" ]
}

title_bar_is() {
    output_shot "$E2E_TMP/output.png" && [ "$(title_bar "$E2E_TMP/output.png")" = "$1" ]
}

# Waits for the window's first frame, anywhere on the output; sets extent.
shown_extent() {
    read_geometry "$log" || return 1
    output_shot "$E2E_TMP/output.png" || return 1
    extent=$(frame_extent "$E2E_TMP/output.png") || return 1
    local right=${extent% *} bottom=${extent#* }
    # At least the content's width and height on screen.
    [ "$right" -ge $((frame_w - 1)) ] && [ "$bottom" -ge $((frame_h - bar_h - 1)) ]
}

# --- One run ------------------------------------------------------------------------

# run_and_close THEME: starts the program with APP_THEME=THEME, checks it and
# closes it with the title bar's close button; leaves the window's content in
# $E2E_TMP/THEME.png and the whole output in $E2E_TMP/THEME-output.png.
run_and_close() {
    local theme=$1
    log="$E2E_TMP/$theme.wayland.log"
    pointer_to $((output_width - 1)) $((output_height - 1))
    # No X display for the program: it draws through Wayland or not at all.
    env -u DISPLAY SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=1 APP_THEME="$theme" \
        "$program" >"$E2E_TMP/$theme.out" 2>"$log" &
    local pid=$!
    E2E_PIDS+=("$pid")
    wait_until 90 shown_extent || fail "$theme: no window on weston's output" \
        "(geometry ${frame_w:-?}x${frame_h:-?}): $(grep -v '^\[' "$log" | head -n 20)"

    # The identity in the protocol.
    local app_id window_title min_size
    app_id=$(last_request "$log" set_app_id)
    window_title=$(last_request "$log" set_title)
    note "$theme: set_app_id($app_id), set_title($window_title)"
    [ "$app_id" = '"tarvok-configurator"' ] || fail "app id is $app_id"
    [ "$window_title" = "\"$title\"" ] || fail "title is $window_title"

    # Decorations: libdecor's frame is the window geometry, its title bar
    # above the content.
    note "$theme: window geometry ${frame_w}x${frame_h}, title bar $bar_h high"
    [ "$bar_h" -ge 16 ] || fail "no title bar drawn by the program (window geometry offset $bar_h)"
    [ "$frame_w" = 420 ] && [ "$frame_h" = $((480 + bar_h)) ] ||
        fail "inner size is ${frame_w}x$((frame_h - bar_h)), not 420x480"
    # The minimum inner size, as the compositor is told it (the frame's).
    min_size=$(last_request "$log" set_min_size)
    note "$theme: set_min_size($min_size)"
    [ "$min_size" = "320, $((320 + bar_h))" ] ||
        fail "minimum size told to the compositor is ($min_size), not 320 x 320 inside the frame"

    # Move the window to a known place: the frame's right and bottom edges
    # are on screen, its top may not be.
    local right=${extent% *} bottom=${extent#* }
    local left=$((right - frame_w + 1)) top=$((bottom - frame_h + 1))
    super_drag 1 $((right - frame_w / 2)) $((bottom - 100)) \
        $((right - frame_w / 2 + target_x - left)) $((bottom - 100 + target_y - top))
    pointer_to $((output_width - 1)) $((output_height - 1))
    local bar="${frame_w}x${bar_h}+${target_x}+${target_y}"
    wait_until 30 title_bar_is "$bar" ||
        fail "$theme: the title bar is at $(title_bar "$E2E_TMP/output.png"), not $bar after the move"
    cp "$E2E_TMP/output.png" "$E2E_TMP/$theme-output.png"

    # The title in the title bar, read from the picture (buttons left out).
    local text_area="$((frame_w - 3 * button_width))x${bar_h}+${target_x}+${target_y}"
    /usr/bin/convert "$E2E_TMP/output.png" -crop "$text_area" +repage -resize 400% -colorspace Gray -negate \
        "$E2E_TMP/title.png"
    local read_title
    read_title=$(tesseract "$E2E_TMP/title.png" - --psm 7 2>/dev/null | head -n 1)
    note "$theme: title bar reads '$read_title'"
    [[ "$read_title" == "TARvok Configurator"* ]] || fail "the title bar reads '$read_title'"

    # The content: not blank.
    /usr/bin/convert "$E2E_TMP/output.png" -crop "420x480+${target_x}+$((target_y + bar_h))" +repage \
        "$E2E_TMP/$theme.png"
    local colours
    colours=$(colour_count "$E2E_TMP/$theme.png")
    note "$theme: content $colours colours, brightness $(mean_brightness "$E2E_TMP/$theme.png")"
    [ "$colours" -gt 50 ] || fail "the $theme window looks blank ($colours colours)"

    # Resizing below the minimum stops at it: drag the bottom right corner
    # far up and left.
    super_drag 3 $((target_x + frame_w - 30)) $((target_y + frame_h - 30)) \
        $((target_x + 30)) $((target_y + 30))
    if ! wait_until 30 geometry_is "$log" 320 $((320 + bar_h)); then
        fail "$theme: resized below the minimum to ${frame_w}x$((frame_h - bar_h)) inside the frame"
    fi
    bar="320x${bar_h}+${target_x}+${target_y}"
    wait_until 30 title_bar_is "$bar" ||
        fail "$theme: title bar at $(title_bar "$E2E_TMP/output.png") after the resize"
    note "$theme: resized down to 320x320 inside the frame, no further"

    # Close as a user does: the pointer on the close button, which lights up,
    # and a click.
    local button_x=$((target_x + frame_w - button_width))
    pointer_to $((button_x + button_width / 2)) $((target_y + bar_h / 2))
    wait_until 30 close_lit $((button_x + 3)) $((target_y + 2)) ||
        fail "$theme: the close button does not light up under the pointer"
    xdotool mousedown 1 mouseup 1
    wait_for_exit "$pid" 60
    [ "$EXIT_STATUS" = 0 ] ||
        fail "exit status $EXIT_STATUS after the close button: $(grep -v '^\[' "$log" | head -n 40)"
    # Nothing but the protocol log on standard error: no sanitizer report, no
    # libdecor complaint (such as a missing plugin).
    local other
    other=$(grep -v -E '^\[ *[0-9]+\.[0-9]+\] ' "$log" | grep -v '^$' || true)
    [ -z "$other" ] || fail "$theme: unexpected output on standard error: $(echo "$other" | head -n 40)"
    [ ! -s "$E2E_TMP/$theme.out" ] || fail "$theme: unexpected output: $(head -n 20 "$E2E_TMP/$theme.out")"
}

start_x
start_weston
run_and_close dark
run_and_close light
dark=$(mean_brightness "$E2E_TMP/dark.png")
light=$(mean_brightness "$E2E_TMP/light.png")
note "brightness: dark $dark, light $light"
[ "$((dark + 30))" -lt "$light" ] ||
    fail "the dark style (brightness $dark) is not clearly darker than the light one ($light)"
if [ -n "$keep_screenshot" ]; then
    cp "$E2E_TMP/dark-output.png" "$keep_screenshot"
fi
echo "PASS"
