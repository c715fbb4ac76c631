# Helpers of the end-to-end tests under Xvfb, sourced by e2e_*_test.sh.
#
# start_x          starts a private Xvfb on a free display and openbox on it
#                  (openbox turns the close request of wmctrl into the
#                  WM_DELETE_WINDOW message a user's click on the close button
#                  sends); exports DISPLAY. Everything stops when the script exits.
# wait_for_window  NAME [SECONDS]: prints the id of the window titled NAME
# wait_for_exit    PID SECONDS: waits for the process, sets EXIT_STATUS
# focus_window     ID: activates the window and waits for its focus
# wait_for_still_window ID FILE: waits until its picture stops changing
# fail MESSAGE     reports and exits 1
#
# Tools: Xvfb (xvfb), openbox, xdotool, xprop and xwininfo (x11-utils), wmctrl,
# ImageMagick's import and convert.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_wait.sh"

# Run by hand, without leak detection: the OpenGL driver's blocks are
# reported once it is unloaded. ctest turns it on with the driver kept loaded
# (tests/CMakeLists.txt).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

E2E_TMP=$(mktemp -d)
E2E_PIDS=()

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*"
}

start_x() {
    # Xvfb picks a free display itself and writes its number to the file once
    # it listens; a client that connects then waits in the listen queue until
    # the server takes it. Without -noreset the server resets when its last
    # client leaves and drops every connection that has not finished its
    # handshake: an xprop below that ends while openbox is still connecting
    # would take openbox's connection with it.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$E2E_TMP/display" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 60 test -s "$E2E_TMP/display" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    # openbox announces itself on the root window once it manages windows.
    wait_until 60 window_manager_runs || fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

window_manager_runs() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Sets E2E_FOUND to the id of the first visible window titled NAME.
e2e_find_window() {  # <name>
    E2E_FOUND=$(xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null || true)
    E2E_FOUND=${E2E_FOUND%%$'\n'*}
    [ -n "$E2E_FOUND" ]
}

wait_for_window() {
    local name=$1 seconds=${2:-60}
    wait_until "$seconds" e2e_find_window "$name" || fail "no window titled '$name' after $seconds s"
    echo "$E2E_FOUND"
}

process_ended() {  # <pid>
    ! kill -0 "$1" 2>/dev/null
}

# wait_for_exit PID SECONDS: waits for the process (a child of this shell;
# not to be called in a subshell) and sets EXIT_STATUS to its exit status.
wait_for_exit() {
    local pid=$1 seconds=$2
    wait_until "$seconds" process_ended "$pid" ||
        fail "process $pid still runs $seconds s after the window was closed"
    EXIT_STATUS=0
    wait "$pid" || EXIT_STATUS=$?
}

# Whether the window ID has the keyboard focus.
window_focused() {  # <id>
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# focus_window ID: activates the window and waits until it has the focus, so
# that the keys typed next reach it.
focus_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    wait_until 30 window_focused "$1" || fail "window $1 did not get the focus"
}

# Checks the window's X11 properties: WM_CLASS, the icon size and the minimum size.
check_window_identity() {
    local id=$1 class=$2
    local wm_class
    wm_class=$(xprop -id "$id" WM_CLASS)
    echo "$wm_class" | grep -q "\"$class\"" || fail "WM_CLASS is not $class: $wm_class"
    local icon
    icon=$(xprop -id "$id" -notype 32c _NET_WM_ICON)
    icon=${icon:0:200}
    [[ "$icon" == "_NET_WM_ICON = 256, 256, "* ]] || fail "_NET_WM_ICON is not 256 x 256: $icon"
    local hints
    hints=$(xprop -id "$id" WM_NORMAL_HINTS)
    echo "$hints" | grep -q 'minimum size: 320 by 320' || fail "minimum size is not 320 x 320: $hints"
    # Maximize is taken away through the Motif hints (flags 3, functions 0x2e,
    # decorations 0x3e); whether the window manager honours them is its affair.
    local motif
    motif=$(xprop -id "$id" _MOTIF_WM_HINTS)
    echo "$motif" | grep -q '0x3, 0x2e, 0x3e' || fail "no Motif hints without maximize: $motif"
}

# window_screenshot ID FILE: the window's area of the screen as PNG.
window_screenshot() {
    local id=$1 file=$2 geometry
    geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {printf "%dx%d+%d+%d", w, h, x, y}')
    /usr/bin/import -window root -crop "$geometry" +repage "$file"
}

# Number of distinct colours in an image.
colour_count() {
    /usr/bin/convert "$1" -format '%k' info:
}

# Mean brightness of an image, 0 to 100.
mean_brightness() {
    /usr/bin/convert "$1" -colorspace Gray -format '%[fx:int(100*mean)]' info:
}

# Whether two images have the same pixels.
same_image() {  # <file> <file>
    [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]
}

# window_still ID FILE: takes a screenshot into FILE and succeeds when it is
# the same as the one taken before it (the window has stopped changing).
window_still() {
    local previous="$2.previous.png"
    [ -f "$2" ] && mv "$2" "$previous"
    window_screenshot "$1" "$2"
    [ -f "$previous" ] && same_image "$previous" "$2"
}

# wait_for_still_window ID FILE [SECONDS]: waits until two screenshots of
# the window in a row are the same and leaves the last in FILE.
wait_for_still_window() {
    local id=$1 file=$2 seconds=${3:-60}
    rm -f "$file" "$file.previous.png"
    wait_until "$seconds" window_still "$id" "$file" || fail "window $id kept changing for $seconds s"
}
