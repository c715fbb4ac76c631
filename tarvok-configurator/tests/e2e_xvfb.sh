# Helpers of the end-to-end tests under Xvfb, sourced by e2e_*_test.sh.
#
# start_x          starts a private Xvfb on a free display and openbox on it
#                  (openbox turns the close request of wmctrl into the
#                  WM_DELETE_WINDOW message a user's click on the close button
#                  sends); exports DISPLAY. Everything stops when the script exits.
# wait_for_window  NAME [SECONDS]: prints the id of the window titled NAME
# fail MESSAGE     reports and exits 1
#
# Tools: Xvfb (xvfb), openbox, xdotool, xprop and xwininfo (x11-utils), wmctrl,
# ImageMagick's import and convert.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_wait.sh"

# Leaks that the X, OpenGL and D-Bus client libraries leave at exit are not
# the program's; the unit tests check its own.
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
    # Xvfb picks a free display itself and writes its number to the pipe.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$E2E_TMP/display" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 1 300); do
        [ -s "$E2E_TMP/display" ] && break
        sleep 0.1
    done
    [ -s "$E2E_TMP/display" ] || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    # openbox announces itself on the root window once it manages windows.
    for i in $(seq 1 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

wait_for_window() {
    local name=$1 seconds=${2:-60} i id
    for i in $(seq 1 $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null || true)
        id=${id%%$'\n'*}
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window titled '$name' after $seconds s"
}

# wait_for_exit PID SECONDS: waits for the process (a child of this shell;
# not to be called in a subshell) and sets EXIT_STATUS to its exit status.
wait_for_exit() {
    local pid=$1 seconds=$2 i
    for i in $(seq 1 $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            EXIT_STATUS=0
            wait "$pid" || EXIT_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid still runs $seconds s after the window was closed"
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
