#!/usr/bin/env bash
# End-to-end test of the real program's start-up where the desktop around it
# is broken: no display, a broken OpenGL driver, a session bus that accepts a
# connection and never answers, and one that is not running. The program
# either reports "Error: ..." and ends with status 1, or its window appears
# within a few seconds. The programs it starts for the user (the URL opener
# and the file dialog, stand-ins that write down their environment) get the
# environment the program was started with.
#   e2e_startup_test.sh <path of tarvok-configurator> <window title>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_startup_test.sh <tarvok-configurator> <window title>}
title=${2:?usage: e2e_startup_test.sh <tarvok-configurator> <window title>}

# expect_startup_error NAME CMD...: the command ends by itself with status 1
# and the program's own "Error: " line on standard error.
expect_startup_error() {
    local name=$1
    shift
    "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    local pid=$!
    E2E_PIDS+=($pid)
    wait_until 60 process_ended "$pid" || fail "$name: the program still runs after 60 s"
    local status=0
    wait "$pid" || status=$?
    note "$name: exit status $status, $(grep -c . "$E2E_TMP/$name.err") lines on standard error"
    [ "$status" = 1 ] || fail "$name: exit status $status, not 1: $(cat "$E2E_TMP/$name.err")"
    grep -q '^Error: ' "$E2E_TMP/$name.err" ||
        fail "$name: no 'Error: ' line on standard error: $(cat "$E2E_TMP/$name.err")"
    if grep -q 'X Error of failed request' "$E2E_TMP/$name.err"; then
        fail "$name: Xlib's own error handler ended the program: $(cat "$E2E_TMP/$name.err")"
    fi
}

process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# --- No display at all ------------------------------------------------------------
expect_startup_error no-display env -u DISPLAY -u WAYLAND_DISPLAY APP_THEME=dark "$program"

start_x

# --- A broken OpenGL driver -------------------------------------------------------
# Mesa finds no driver at all: GLX refuses the context with an X error.
expect_startup_error broken-gl env LIBGL_DRIVERS_PATH=/nonexistent APP_THEME=dark "$program"
expect_startup_error broken-gl-software env LIBGL_DRIVERS_PATH=/nonexistent LIBGL_ALWAYS_SOFTWARE=1 "$program"

# --- Session buses that do not answer -----------------------------------------------
# Stand-ins for the desktop's programs: each writes its environment, one
# entry per line, to a file named after it, and the file dialog then reports
# a cancel.
mkdir -p "$E2E_TMP/bin"
for name in xdg-open zenity; do
    # Each run writes a file of its own first: two clicks may start two.
    printf '#!/bin/sh\nenv >"%s/%s.env.$$" && mv "%s/%s.env.$$" "%s/%s.env"\nexit 1\n' \
        "$E2E_TMP" "$name" "$E2E_TMP" "$name" "$E2E_TMP" "$name" >"$E2E_TMP/bin/$name"
    chmod +x "$E2E_TMP/bin/$name"
done
export PATH="$E2E_TMP/bin:$PATH"
unset LP_NUM_THREADS SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS

# A bus that accepts every connection and never says a word.
silent_socket="$E2E_TMP/silent-bus"
python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
' "$silent_socket" &
E2E_PIDS+=($!)
wait_until 30 test -S "$silent_socket" || fail "the silent bus did not start"
# A bus that is not running: its socket path refuses (nothing listens there).
stopped_socket="$E2E_TMP/stopped-bus"

# The window shows within this many seconds of the start whatever the bus
# does (the program's own bus probe gives up after about one second).
window_deadline=20

file_has_line() {
    [ -f "$1" ] && grep -qx -- "$2" "$1"
}

# The logo at the right end of the menu bar opens the home page; "Select..."
# in the firmware row opens the file dialog (once the start-up device search
# has ended and the row takes input).
click_logo() {
    xdotool mousemove --window "$1" 340 10 click 1
    [ -s "$E2E_TMP/xdg-open.env" ]
}
click_select() {
    xdotool mousemove --window "$1" 225 200 click 1
    [ -s "$E2E_TMP/zenity.env" ]
}

# check_child_environment NAME ADDRESS: the stand-in NAME saw the bus address
# the program was started with and none of the variables it set for itself.
check_child_environment() {
    local env_file="$E2E_TMP/$1.env" address=$2
    file_has_line "$env_file" "DBUS_SESSION_BUS_ADDRESS=$address" ||
        fail "$1 got the bus address '$(grep '^DBUS_SESSION_BUS_ADDRESS=' "$env_file" | cat -A || true)', not '$address'"
    local variable
    for variable in LP_NUM_THREADS SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS; do
        if grep -q "^$variable=" "$env_file"; then
            fail "$1 inherited $(grep "^$variable=" "$env_file"), which the program set for itself"
        fi
    done
    file_has_line "$env_file" "E2E_MARK=started-with-this" || fail "$1 did not get the program's environment"
}

# run_with_bus NAME ADDRESS THEME: starts the program on that bus (THEME empty:
# APP_THEME unset), waits for its window, lets it start both children, checks
# what they got, and closes the window.
run_with_bus() {
    local name=$1 address=$2 theme=$3
    rm -f "$E2E_TMP"/*.env
    local started=$SECONDS
    if [ -n "$theme" ]; then
        env DBUS_SESSION_BUS_ADDRESS="$address" APP_THEME="$theme" E2E_MARK=started-with-this \
            "$program" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    else
        env -u APP_THEME DBUS_SESSION_BUS_ADDRESS="$address" E2E_MARK=started-with-this \
            "$program" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    fi
    local pid=$!
    E2E_PIDS+=($pid)
    local id
    id=$(wait_for_window "$title" "$window_deadline")
    note "$name: window $id after about $((SECONDS - started)) s"
    wait_until 30 click_logo "$id" || fail "$name: a click on the logo started no URL opener"
    check_child_environment xdg-open "$address"
    wait_until 30 click_select "$id" || fail "$name: a click on Select... started no file dialog"
    check_child_environment zenity "$address"
    wmctrl -c "$title"
    wait_for_exit "$pid" 60
    [ "$EXIT_STATUS" = 0 ] || fail "$name: exit status $EXIT_STATUS: $(cat "$E2E_TMP/$name.err")"
}

run_with_bus silent-bus-desktop-theme "unix:path=$silent_socket" ""
run_with_bus silent-bus-app-theme "unix:path=$silent_socket" dark
run_with_bus stopped-bus-desktop-theme "unix:path=$stopped_socket" ""
run_with_bus stopped-bus-app-theme "unix:path=$stopped_socket" light
echo "PASS"
