#!/usr/bin/env bash
# Starts the simulated devices on the Linux side of the wine session's COM
# ports (the CTest fixture "wine_devices"): wine_sim_device plays one device
# per port on a pseudo-terminal, and each port's link in the session points
# at its pseudo-terminal. wine_devices_check.sh ends the devices and checks
# the bytes they received.
#   wine_devices_start.sh <wine_sim_device of the Linux build>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"

sim_device=${1:?usage: wine_devices_start.sh <wine_sim_device>}
[ -x "$sim_device" ] || {
    echo "no simulated device at $sim_device: build the Linux side first" \
        "(cmake --preset debug && cmake --build --preset debug --target wine_sim_device)," \
        "or configure this build with -DTARVOK_WINE_SIM_DEVICE=<its path>"
    exit 1
}
devices=$session/devices
rm -rf "$devices"
mkdir -p "$devices"
# The exit status goes to a file: the devices outlive this script, and
# wine_devices_check.sh reads it.
session_daemon "$devices/log" bash -c '"$1" "$2" "$3"; echo $? >"$4"' wine_sim_device \
    "$sim_device" "$devices/ports" "$devices/host-done" "$devices/status"
wait_until 30 test -f "$devices/ports" || { cat "$devices/log"; echo "the simulated devices did not start"; exit 1; }
wine_session_enter
while read -r port pty; do
    [ "$(readlink "$WINEPREFIX/dosdevices/${port,,}")" = "$session/ports/$port" ] ||
        { echo "$port is not a port of the wine session"; exit 1; }
    ln -sfn "$pty" "$session/ports/$port"
    echo "$port -> $pty"
done <"$devices/ports"
