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

# --- Buses that do not answer, or are not there ------------------------------------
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

# Without a bus address libdbus looks for the user's bus in XDG_RUNTIME_DIR,
# then starts one through dbus-launch. Here there is no user bus.
runtime_dir="$E2E_TMP/runtime"
mkdir -m 0700 "$runtime_dir"

# Two stand-ins for dbus-launch, each in a folder of its own that a case puts
# first on PATH; each notes that it ran. One never answers. The other starts a
# real bus daemon and hands its address back as dbus-launch does, and notes
# the daemon's process id, so that a daemon left behind can be found.
hanging_launch="$E2E_TMP/launch-hangs"
daemon_launch="$E2E_TMP/launch-starts-daemon"
mkdir -p "$hanging_launch" "$daemon_launch"
cat >"$hanging_launch/dbus-launch" <<SCRIPT
#!/bin/sh
echo \$\$ >>"$E2E_TMP/dbus-launch.ran"
exec sleep 100000
SCRIPT
cat >"$daemon_launch/dbus-launch" <<SCRIPT
#!/bin/sh
echo \$\$ >>"$E2E_TMP/dbus-launch.ran"
dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null 2>/dev/null >"$E2E_TMP/launched.\$\$"
sed -n 2p "$E2E_TMP/launched.\$\$" >>"$E2E_TMP/launched-daemons"
printf '%s\0' "\$(sed -n 1p "$E2E_TMP/launched.\$\$")"
SCRIPT
chmod +x "$hanging_launch/dbus-launch" "$daemon_launch/dbus-launch"

# What the stand-ins left running is ended when the script ends; the frozen
# buses below are let go on first, or they would not see the signal.
FROZEN_PIDS=()
startup_cleanup() {
    local pid
    for pid in "${FROZEN_PIDS[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
    done
    for pid in $(cat "$E2E_TMP/dbus-launch.ran" "$E2E_TMP/launched-daemons" 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    e2e_cleanup
}
trap startup_cleanup EXIT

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

# start_bus_daemon SOCKET: a real session bus daemon listening at SOCKET.
start_bus_daemon() {
    # Running as root it complains that it cannot raise its file limit.
    dbus-daemon --session --nofork --address="unix:path=$1" 2>/dev/null &
    BUS_PID=$!
    E2E_PIDS+=($BUS_PID)
    wait_until 30 test -S "$1" || fail "the bus daemon at $1 did not start"
}

# A working bus, with no desktop portal on it.
working_socket="$E2E_TMP/working-bus"
start_bus_daemon "$working_socket"

# A frozen bus: a real daemon, stopped, whose queue of connections waiting
# to be accepted is full, so that a plain connect() to it never returns.
frozen_socket="$E2E_TMP/frozen-bus"
start_bus_daemon "$frozen_socket"
kill -STOP "$BUS_PID"
FROZEN_PIDS+=($BUS_PID)
python3 -c '
import errno, os, resource, socket, sys, time
_, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held = []
while True:
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.setblocking(False)
    try:
        connection.connect(sys.argv[1])
    except BlockingIOError:
        break
    held.append(connection)
open(sys.argv[2], "w").write("%d\n" % len(held))
while True:
    time.sleep(3600)
' "$frozen_socket" "$E2E_TMP/frozen-queue" &
E2E_PIDS+=($!)
wait_until 60 test -s "$E2E_TMP/frozen-queue" || fail "the frozen bus's queue was not filled"
note "frozen bus: $(cat "$E2E_TMP/frozen-queue") connections wait in its queue"

# A TCP bus whose host never answers: the program runs in a network
# namespace of its own where packets to 10.9.9.0/24 go nowhere (the X
# display is still reached through its socket file).
no_answer_tcp="tcp:host=10.9.9.2,port=5555"
unanswered_net=(unshare -n sh -c 'ip link set lo up && ip route add 10.9.9.0/24 dev lo && exec "$@"' sh)

# The window shows within this many seconds of the start whatever the buses
# do (the program's own bus probe gives up after about one second).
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

# check_child_variable NAME VARIABLE VALUE: the stand-in NAME saw VARIABLE as
# the program was started with it ("-": not set).
check_child_variable() {
    local env_file="$E2E_TMP/$1.env" variable=$2 value=$3
    if [ "$value" = - ]; then
        if grep -q "^$variable=" "$env_file"; then
            fail "$1 got $(grep "^$variable=" "$env_file"), which was not set when the program started"
        fi
    else
        file_has_line "$env_file" "$variable=$value" ||
            fail "$1 got $variable='$(grep "^$variable=" "$env_file" | cat -A || true)', not '$value'"
    fi
}

# check_child_environment NAME SESSION SYSTEM: the stand-in NAME saw the bus
# addresses the program was started with and none of the variables it set
# for itself.
check_child_environment() {
    check_child_variable "$1" DBUS_SESSION_BUS_ADDRESS "$2"
    check_child_variable "$1" DBUS_SYSTEM_BUS_ADDRESS "$3"
    local variable
    for variable in LP_NUM_THREADS SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS; do
        check_child_variable "$1" "$variable" -
    done
    file_has_line "$E2E_TMP/$1.env" "E2E_MARK=started-with-this" || fail "$1 did not get the program's environment"
}

# No stand-in dbus-launch ran, and no bus daemon one started is running.
check_no_bus_started() {
    local name=$1
    [ ! -s "$E2E_TMP/dbus-launch.ran" ] || fail "$name: the program ran dbus-launch"
    local pid
    for pid in $(cat "$E2E_TMP/launched-daemons" 2>/dev/null); do
        kill -0 "$pid" 2>/dev/null && fail "$name: the bus daemon $pid that dbus-launch started still runs"
    done
    return 0
}

# Help > "Quit", once the start-up search has ended (it is disabled while a
# search runs). The item is clicked a moment after the menu opens, and both
# again while the program runs: a click in the frame that opens the menu is
# not the item's.
quit_from_menu() {  # <window id> <pid>
    xdotool mousemove --window "$1" 75 10 click 1 sleep 0.3 mousemove --window "$1" 93 94 click 1
    wait_until 3 process_ended "$2"
}

# run_case NAME THEME SESSION SYSTEM LAUNCH_DIR CLOSE [WRAPPER...]: starts the
# program with APP_THEME=THEME (empty: unset), the session and system bus
# addresses SESSION and SYSTEM ("-": unset), LAUNCH_DIR ("-": none) first on
# PATH, under the command WRAPPER. Waits for its window, lets it start both
# children, checks what they got, ends it (CLOSE: "window" closes the window,
# "quit" chooses Help > Quit) and checks that it ended with status 0 and
# started no bus.
run_case() {
    local name=$1 theme=$2 session=$3 system=$4 launch_dir=$5 close=$6
    shift 6
    local settings=(-u APP_THEME -u DBUS_SESSION_BUS_ADDRESS -u DBUS_SYSTEM_BUS_ADDRESS
        XDG_RUNTIME_DIR="$runtime_dir" E2E_MARK=started-with-this)
    [ -n "$theme" ] && settings+=(APP_THEME="$theme")
    [ "$session" = - ] || settings+=(DBUS_SESSION_BUS_ADDRESS="$session")
    [ "$system" = - ] || settings+=(DBUS_SYSTEM_BUS_ADDRESS="$system")
    [ "$launch_dir" = - ] || settings+=(PATH="$launch_dir:$PATH")
    rm -f "$E2E_TMP"/*.env "$E2E_TMP/dbus-launch.ran"
    local started
    started=$(e2e_now_ms)
    env "${settings[@]}" "$@" "$program" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    local pid=$!
    E2E_PIDS+=($pid)
    local id
    id=$(wait_for_window "$title" "$window_deadline")
    note "$name: window $id after $(($(e2e_now_ms) - started)) ms"
    wait_until 30 click_logo "$id" || fail "$name: a click on the logo started no URL opener"
    check_child_environment xdg-open "$session" "$system"
    wait_until 30 click_select "$id" || fail "$name: a click on Select... started no file dialog"
    check_child_environment zenity "$session" "$system"
    if [ "$close" = quit ]; then
        wait_until 60 quit_from_menu "$id" "$pid" || fail "$name: Help > Quit did not end the program"
    else
        wmctrl -c "$title"
    fi
    wait_for_exit "$pid" 60
    [ "$EXIT_STATUS" = 0 ] || fail "$name: exit status $EXIT_STATUS: $(cat "$E2E_TMP/$name.err")"
    check_no_bus_started "$name"
}

#        name                       theme  session                     system                     dbus-launch       close
run_case silent-bus-desktop-theme   ""     "unix:path=$silent_socket"  -                          -                 window
run_case silent-bus-app-theme       dark   "unix:path=$silent_socket"  -                          -                 window
run_case stopped-bus-desktop-theme  ""     "unix:path=$stopped_socket" -                          -                 window
run_case stopped-bus-app-theme      light  "unix:path=$stopped_socket" -                          -                 quit
run_case frozen-bus                 ""     "unix:path=$frozen_socket"  -                          -                 window
run_case tcp-bus-no-answer          ""     "$no_answer_tcp"            -                          -                 window \
    "${unanswered_net[@]}"
run_case no-bus-launch-hangs        ""     -                           -                          "$hanging_launch" window
run_case no-bus-launch-starts-bus   ""     -                           -                          "$daemon_launch"  quit
run_case frozen-system-bus          ""     "unix:path=$working_socket" "unix:path=$frozen_socket" -                 window
run_case working-buses              dark   "unix:path=$working_socket" "unix:path=$working_socket" "$daemon_launch" quit
echo "PASS"
