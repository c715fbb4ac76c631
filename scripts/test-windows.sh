#!/usr/bin/env bash
# Builds the Windows program (preset "windows", mingw-w64) and tests it under
# wine, in one fresh wine prefix that all the tests share:
#   1. the file: GUI subsystem, only system DLLs, version and icon resources;
#   2. the platform layers: SetupDi lists no ports, the device search shows
#      none, the registry preference (cases written through the API, then
#      read back after `wine reg add` / `wine reg delete`);
#   3. the serial port and the update worker over COM7 and COM8, which wine
#      maps to pseudo-terminals where the Linux side plays the devices and
#      checks every byte they receive;
#   4. the program under Xvfb: its window and title, its size and missing
#      maximize box, drawn dark under the system's dark app mode even with
#      APP_THEME=light, light after the mode changes while it runs, and exit
#      status 0 when the window is closed.
# Runs scripts/setup.sh --windows first (quick when everything is there:
# wine, mingw-w64 and the libraries built for it). The Linux side is built in the
# native build directory $TARVOK_NATIVE_BUILD (default build/debug, which
# scripts/test.sh has built already); the Windows build goes to
# $TARVOK_WINDOWS_BUILD (default build/windows, the preset's).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# wait_until / holds_for: waits for a condition with a deadline.
source tarvok-configurator/tests/e2e_wait.sh
jobs=$(nproc)
started=$SECONDS
step_started=$SECONDS
failures=0

step() {
    echo "== $1 (at $((SECONDS - started)) s)"
    step_started=$SECONDS
}
pass() { echo "ok      $1"; }
fail() {
    echo "FAILED  $1"
    failures=$((failures + 1))
}
step_done() { echo "   took $((SECONDS - step_started)) s"; }

step "cross-building the Windows program and its tests"
bash scripts/setup.sh --windows
win_build=${TARVOK_WINDOWS_BUILD:-$root/build/windows}
cmake --preset windows -B "$win_build" >/dev/null
# TARVOK_VERSION_TEXT, TARVOK_MAKER_NAME, TARVOK_PRODUCT_NAME, TARVOK_WINDOW_TITLE
source "$win_build/identity.env"
cmake --build "$win_build" -j "$jobs"
exe="$win_build/tarvok-configurator/src/main/tarvok-configurator.exe"
win_tests="$win_build/tarvok-configurator/tests/windows"

native_build=${TARVOK_NATIVE_BUILD:-$root/build/debug}
if [ ! -f "$native_build/build.ninja" ]; then
    cmake --preset debug -B "$native_build" >/dev/null
fi
cmake --build "$native_build" --target wine_sim_device -j "$jobs"
sim_device="$native_build/tarvok-configurator/tests/windows/wine_sim_device"
step_done

# --- The wine prefix and the X display --------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvok-windows-test.XXXXXX")
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
xvfb_pid= openbox_pid= app_pid= device_pid=
cleanup() {
    for pid in $app_pid $device_pid $openbox_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The wine server keeps its own output out of the test log.
start_wineserver() { wineserver -p >>"$work/wineserver.log" 2>&1; }

step "making the wine prefix"
wineboot -i >>"$work/wineboot.log" 2>&1
wineserver -w
start_wineserver
step_done

# --- 1. The file ------------------------------------------------------------------
step "resources of tarvok-configurator.exe"
if /usr/bin/python3 tarvok-configurator/tests/windows/check_resources.py "$exe" x86_64-w64-mingw32-objdump \
        wrestool "$TARVOK_VERSION_TEXT" "$TARVOK_MAKER_NAME" "$TARVOK_PRODUCT_NAME"; then
    pass "resources"
else
    fail "resources"
fi
step_done

# --- 2. Platform layers -------------------------------------------------------------
step "port listing and registry preference under wine"
if wine "$win_tests/windows_platform_wine_test.exe"; then
    pass "platform tests"
else
    fail "platform tests"
fi

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
set_app_mode() {  # 0 dark, 1 light
    wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
expect_preference() {  # <expected> <what>
    local got
    got=$(wine "$win_tests/wine_probe.exe" preference | tr -d '\r')
    if [ "$got" = "$1" ]; then pass "$2: $got"; else fail "$2: expected $1, got '$got'"; fi
}
set_app_mode 0
expect_preference dark "preference after wine reg add ... /d 0"
set_app_mode 1
expect_preference light "preference after wine reg add ... /d 1"
wine reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1
expect_preference light "preference after wine reg delete"
step_done

# --- 3. Serial port and update worker ---------------------------------------------
step "updates over COM7 and COM8 against the simulated devices"
"$sim_device" "$work/ports" "$work/host-done" >"$work/device.log" 2>&1 &
device_pid=$!
if ! wait_until 30 test -f "$work/ports"; then
    cat "$work/device.log"
    fail "the simulated devices did not start"
else
    while read -r com pty; do
        echo "   $com -> $pty"
        wine reg add 'HKLM\Software\Wine\Ports' /v "$com" /t REG_SZ /d "$pty" /f >/dev/null 2>&1
    done <"$work/ports"
    # The port mappings take effect when the wine server starts again.
    wineserver -k
    wineserver -w
    start_wineserver
    if wine "$win_tests/windows_update_over_com_test.exe"; then
        pass "the Windows side of the updates"
    else
        fail "the Windows side of the updates"
    fi
    touch "$work/host-done"
    if wait "$device_pid"; then
        pass "every byte the devices received"
    else
        fail "the bytes the devices received"
    fi
    device_pid=
    cat "$work/device.log"
fi
step_done

# --- 4. The program under Xvfb ------------------------------------------------------
step "tarvok-configurator.exe under Xvfb"
# Xvfb takes a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 60 test -s "$work/display" || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
# A window manager, for closing the window the way a user does; it announces
# itself on the root window once it manages windows.
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 60 window_manager_runs || { cat "$work/openbox.log"; echo "openbox did not start"; exit 1; }

title=$TARVOK_WINDOW_TITLE
# The mean brightness (0 to 1) and its spread over the window's pixels.
window_brightness() {  # <window id>
    import -window "$1" "$work/shot.png" 2>/dev/null &&
        /usr/bin/convert "$work/shot.png" -colorspace gray -format "%[fx:mean] %[fx:standard_deviation]\n" info:
}
# Waits until the window is drawn (not blank) and its brightness is on the
# side asked for: "dark" (below 0.4) or "light" (above 0.6).
look_is() {  # <window id> <dark|light>; sets mean and spread
    read -r mean spread < <(window_brightness "$1" || echo "0 0")
    awk -v m="$mean" -v s="$spread" -v want="$2" \
        'BEGIN { exit !(s > 0.05 && ((want == "dark" && m < 0.4) || (want == "light" && m > 0.6))) }'
}
wait_for_look() {  # <window id> <dark|light> <what>
    mean=0 spread=0
    if wait_until 60 look_is "$1" "$2"; then
        pass "$3 (mean brightness $mean, spread $spread)"
        return 0
    fi
    fail "$3: mean brightness $mean, spread $spread"
    return 1
}

# The system's app mode is dark: the window follows it whatever APP_THEME says.
set_app_mode 0
APP_THEME=light wine "$exe" >"$work/app.log" 2>&1 &
app_pid=$!
app_started=$SECONDS
window=
# The window is there, or the program has ended without one.
window_or_exit() {
    window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1) || window=
    [ -n "$window" ] || ! kill -0 "$app_pid" 2>/dev/null
}
wait_until 120 window_or_exit || true
if [ -z "$window" ]; then
    fail "no window titled \"$title\""
    cat "$work/app.log"
else
    pass "window titled \"$(xdotool getwindowname "$window")\" after $((SECONDS - app_started)) s"
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    if [ "$size" = "420x480" ]; then pass "inner size $size"; else fail "inner size $size, not 420x480"; fi
    maximize=$(wine "$win_tests/wine_probe.exe" maximize-box "$title" | tr -d '\r')
    if [ "$maximize" = "no" ]; then pass "no maximize box"; else fail "maximize box: '$maximize'"; fi
    wait_for_look "$window" dark "drawn dark under the dark app mode with APP_THEME=light" || true

    # The mode changes while the program runs: Windows tells every window.
    set_app_mode 1
    if wine "$win_tests/wine_probe.exe" announce-theme-change; then
        wait_for_look "$window" light "drawn light after the app mode changed to light" || true
    else
        fail "announcing the change of the app mode"
    fi

    # Made smaller than its minimum, the window keeps 320 x 320.
    inner_size_is() {  # <size>; sets size
        size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [ "$size" = "$1" ]
    }
    if wine "$win_tests/wine_probe.exe" resize "$title" 100 100; then
        size=
        wait_until 30 inner_size_is 320x320 || true
        if [ "$size" = "320x320" ]; then pass "minimum inner size $size"; else fail "shrunk to $size, not 320x320"; fi
    else
        fail "resizing the window"
    fi

    wmctrl -c "$title"
    status=
    app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    if wait_until 60 app_ended; then
        status=0
        wait "$app_pid" || status=$?
    fi
    app_pid=
    if [ "$status" = "0" ]; then
        pass "closing the window ends the program with status 0"
    else
        fail "closing the window: status '${status:-still running}'"
    fi
fi
step_done

echo "== Windows tests: $failures failed, $((SECONDS - started)) s in all"
[ "$failures" -eq 0 ]
