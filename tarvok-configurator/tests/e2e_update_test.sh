#!/usr/bin/env bash
# End-to-end firmware update from the window: the real program under Xvfb and
# umockdev, with a USB serial adapter whose node leads to a simulated TARvok
# bootloader (e2e_update_rig.cpp) and a stand-in zenity that answers with a
# real update file. xdotool chooses the device, the file and presses
# "Update"; the device must receive the announce command and every frame byte
# for byte, and the window must end without an error line.
#   e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot file]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_xvfb.sh"

program=${1:?usage: e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot]}
rig=${2:?usage: e2e_update_test.sh <tarvok-configurator> <e2e_update_rig> [screenshot]}
screenshot=${3:-$E2E_TMP/updated.png}

preload=$(ls /usr/lib/*/libumockdev-preload.so.0 2>/dev/null | head -n1)
[ -n "$preload" ] || fail "libumockdev-preload.so.0 not found"

# Where the widgets lie, from a headless frame at the window's inner size.
layout=$("$rig" --layout) || fail "layout: $layout"
point() { echo "$layout" | awk -v n="$1" '$1 == n {print $2, $3}'; }
note "layout: $(echo $layout)"

start_x

# The device and its testbed.
device_dir="$E2E_TMP/device"
"$rig" --device "$device_dir" >"$E2E_TMP/rig.out" 2>"$E2E_TMP/rig.err" &
rig_pid=$!
E2E_PIDS+=($rig_pid)
for i in $(seq 1 300); do
    [ -s "$device_dir/env" ] && break
    sleep 0.1
done
[ -s "$device_dir/env" ] || fail "the device rig did not start: $(cat "$E2E_TMP/rig.err")"
umockdev_dir=$(sed -n 's/^UMOCKDEV_DIR=//p' "$device_dir/env")

# The stand-in file dialog answers with the update file.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/zenity" <<EOF
#!/bin/sh
printf '%s\n' '$device_dir/update.enc'
EOF
chmod +x "$E2E_TMP/bin/zenity"

env -u XDG_CURRENT_DESKTOP \
    PATH="$E2E_TMP/bin:$PATH" \
    UMOCKDEV_DIR="$umockdev_dir" \
    LD_PRELOAD="$preload" \
    APP_THEME=light \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0" \
    "$program" >"$E2E_TMP/program.out" 2>"$E2E_TMP/program.err" &
pid=$!
E2E_PIDS+=($pid)
id=$(wait_for_window "TARvok Configurator - .*")
note "window $id"
# The start-up search lists the adapter.
sleep 2

click() {  # <name of a layout point>
    local xy
    xy=$(point "$1")
    [ -n "$xy" ] || fail "no layout point $1"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$id" $xy
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

click combo
sleep 0.5
click entry
click select
sleep 1
click update

# The device takes every frame; then the window shows the end of the run.
for i in $(seq 1 1200); do
    kill -0 "$rig_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$rig_pid" 2>/dev/null && { touch "$device_dir/stop"; sleep 1; }
verdict=$(cat "$device_dir/result" 2>/dev/null || echo "no result")
note "device: $verdict"

# A move of the pointer brings a frame that applies the worker's last messages.
xdotool mousemove --window "$id" 300 300
sleep 0.5
xdotool mousemove --window "$id" 310 310
sleep 1
window_screenshot "$id" "$screenshot"
note "screenshot: $screenshot"

[ "$verdict" = ok ] || fail "device: $verdict; program: $(tail -n 20 "$E2E_TMP/program.err")"

# The error colour of both styles, RGB (255, 100, 0), marks a warning or an
# error report in the log; a successful run shows none.
orange=$(/usr/bin/convert "$screenshot" -fill black +opaque 'rgb(255,100,0)' -fill white -opaque 'rgb(255,100,0)' \
    -format '%[fx:int(mean*w*h)]' info:)
[ "$orange" -lt 5 ] || fail "the log shows a warning or an error ($orange orange pixels)"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(tail -n 20 "$E2E_TMP/program.err")"

wmctrl -c "TARvok Configurator" || true
# Waited for here, in the shell that started it (a command substitution's
# subshell cannot collect its status).
for i in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs 60 s after its window was closed"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status after closing: $(tail -n 20 "$E2E_TMP/program.err")"
note "passed"
