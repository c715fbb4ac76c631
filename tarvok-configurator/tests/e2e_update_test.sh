#!/usr/bin/env bash
# End-to-end firmware updates from the window: the real program under Xvfb and
# umockdev, with a USB serial adapter whose node leads to a simulated TARvok
# bootloader (e2e_update_rig.cpp) and a stand-in zenity that answers with a
# real update file. xdotool chooses the device, the file and presses
# "Update", each step once the window shows what the step before did, read
# from the screen by text recognition (tesseract).
#
# Two runs, each with a program and a device of its own:
# - a device that accepts every frame: it must receive the announce command
#   and every frame byte for byte, and the window must end with "Updated
#   successfully!" in the log, "Updated!" in the status bar and no error line;
# - a device that answers the first frame with a CRC error (0x22): it must
#   receive the announce command and that frame, and the window must end with
#   the error report in the log, in the error colour, and "Update failed!".
#   e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot file]
# The failed run's screenshot lands beside the given one, "-failed" added.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot]}
rig=${2:?usage: e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot]}
screenshot=${3:-$E2E_TMP/updated.png}
failed_screenshot="${screenshot%.png}-failed.png"

preload=$(ls /usr/lib/*/libumockdev-preload.so.0 2>/dev/null | head -n1)
[ -n "$preload" ] || fail "libumockdev-preload.so.0 not found"
command -v tesseract >/dev/null || fail "tesseract not found (Debian package tesseract-ocr)"

# Where the widgets lie, from a headless frame at the window's inner size.
layout=$("$rig" --layout) || fail "layout: $layout"
point() { echo "$layout" | awk -v n="$1" '$1 == n {print $2, $3}'; }
note "layout: $(echo $layout)"

start_x

# --- What the user sees -------------------------------------------------------

# screen_text: the words on the window, as tesseract reads them from a
# screenshot scaled up three times, on one line with single blanks.
screen_text() {
    window_screenshot "$id" "$E2E_TMP/screen.png"
    /usr/bin/convert "$E2E_TMP/screen.png" -resize 300% -colorspace Gray "$E2E_TMP/screen-3x.png"
    # One thread: on a busy machine the parallel recognition is many times slower.
    OMP_THREAD_LIMIT=1 tesseract "$E2E_TMP/screen-3x.png" - 2>/dev/null | tr -s ' \n\t' '   '
}

# shows TEXT...: every TEXT is on the window now. The pointer moves a little
# first, as a user's would, so an idle window draws a fresh frame.
pointer_step=0
shows() {
    pointer_step=$((1 - pointer_step))
    xdotool mousemove --window "$id" $((300 + pointer_step)) 300
    local text
    text=$(screen_text)
    echo "$text" >"$E2E_TMP/screen.txt"
    local wanted
    for wanted in "$@"; do
        [[ "$text" == *"$wanted"* ]] || return 1
    done
}

# lacks TEXT: TEXT is not on the window now.
lacks() {
    ! shows "$1"
}

# What the window showed at the last look, for failure messages.
last_seen() {
    cat "$E2E_TMP/screen.txt" 2>/dev/null || echo "(nothing read)"
}

# Pixels of the error colour of both styles, RGB (255, 100, 0), in an image.
orange_pixels() {
    /usr/bin/convert "$1" -fill black +opaque 'rgb(255,100,0)' -fill white -opaque 'rgb(255,100,0)' \
        -format '%[fx:int(mean*w*h)]' info:
}

# --- What the user does -------------------------------------------------------

click() {  # <name of a layout point>
    local xy
    xy=$(point "$1")
    [ -n "$xy" ] || fail "no layout point $1"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$id" $xy
    # Press and release a frame apart, as a hand does.
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
}

rig_ended() {
    ! kill -0 "$rig_pid" 2>/dev/null
}

program_ended() {
    ! kill -0 "$pid" 2>/dev/null
}

# run_update RIG_MODE NAME: one update from the window against a device of
# its own; leaves the program running with its window in $id and $pid, the
# device's verdict in $verdict.
run_update() {
    local mode=$1 name=$2
    local device_dir="$E2E_TMP/$name"
    "$rig" "$mode" "$device_dir" >"$E2E_TMP/$name-rig.out" 2>"$E2E_TMP/$name-rig.err" &
    rig_pid=$!
    E2E_PIDS+=($rig_pid)
    wait_until 30 test -s "$device_dir/env" || fail "the device rig did not start: $(cat "$E2E_TMP/$name-rig.err")"
    local umockdev_dir
    umockdev_dir=$(sed -n 's/^UMOCKDEV_DIR=//p' "$device_dir/env")

    # The stand-in file dialog answers with the update file.
    mkdir -p "$E2E_TMP/$name-bin"
    cat >"$E2E_TMP/$name-bin/zenity" <<EOF
#!/bin/sh
printf '%s\n' '$device_dir/update.enc'
EOF
    chmod +x "$E2E_TMP/$name-bin/zenity"

    env -u XDG_CURRENT_DESKTOP \
        PATH="$E2E_TMP/$name-bin:$PATH" \
        UMOCKDEV_DIR="$umockdev_dir" \
        LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" \
        APP_THEME=light \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$program" >"$E2E_TMP/$name-program.out" 2>"$E2E_TMP/$name-program.err" &
    pid=$!
    E2E_PIDS+=($pid)
    id=$(wait_for_window "TARvok Configurator - .*")
    note "$name: window $id"

    # The start-up search has listed the adapter.
    wait_until 60 shows "Found 1 applicable serial device (1 total)" ||
        fail "$name: no device found; the window reads: $(last_seen)"
    click combo
    wait_until 30 shows "ttyUSB" || fail "$name: the device list did not open; the window reads: $(last_seen)"
    click entry
    wait_until 30 lacks "Select a device" || fail "$name: the device was not chosen; the window reads: $(last_seen)"
    click select
    wait_until 30 shows "update.enc" || fail "$name: the update file was not chosen; the window reads: $(last_seen)"
    click update

    # The device ends once it has taken what it expects, or at its own deadline.
    wait_until 150 rig_ended || { touch "$device_dir/stop"; wait_until 30 rig_ended || true; }
    verdict=$(cat "$device_dir/result" 2>/dev/null || echo "no result")
    note "$name: device: $verdict"
    [ "$verdict" = ok ] || fail "$name: device: $verdict; program: $(tail -n 20 "$E2E_TMP/$name-program.err")"
    program_ended && fail "$name: the program ended: $(tail -n 20 "$E2E_TMP/$name-program.err")"
    return 0
}

# close_program NAME: closes the window as a user does; the program must end
# with status 0.
close_program() {
    local name=$1
    wmctrl -c "TARvok Configurator" || true
    # Waited for here, in the shell that started it (a command substitution's
    # subshell cannot collect its status).
    wait_until 60 program_ended || fail "$name: the program still runs 60 s after its window was closed"
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "$name: exit status $status after closing: $(tail -n 20 "$E2E_TMP/$name-program.err")"
}

# --- A successful update ------------------------------------------------------------

run_update --device updated
wait_until 60 shows "Updated successfully!" "Updated!" ||
    fail "updated: the window does not report the update; it reads: $(last_seen)"
cp "$E2E_TMP/screen.png" "$screenshot"
note "screenshot: $screenshot"
orange=$(orange_pixels "$screenshot")
[ "$orange" -lt 5 ] || fail "updated: the log shows a warning or an error ($orange orange pixels)"
close_program updated

# --- An update that the device refuses --------------------------------------------

run_update --crc-error-device failed
wait_until 60 shows "Error: Target device responded with CRC Error!" "Update failed!" ||
    fail "failed: the window does not report the failure; it reads: $(last_seen)"
cp "$E2E_TMP/screen.png" "$failed_screenshot"
note "screenshot: $failed_screenshot"
orange=$(orange_pixels "$failed_screenshot")
[ "$orange" -ge 50 ] || fail "failed: the report is not in the error colour ($orange orange pixels)"
if shows "Updated successfully!"; then
    fail "failed: the window reports a success: $(last_seen)"
fi
close_program failed
note "passed"
