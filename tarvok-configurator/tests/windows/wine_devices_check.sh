#!/usr/bin/env bash
# Tells the simulated devices that the Windows side has finished and checks
# what they report: every byte each device received, and its script run as
# written. Exit status 0 when every device is content, 77 (a skip) when the
# devices were not started at all, as in a run of other tests only.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"

devices=$session/devices
[ -d "$devices" ] || { echo "the simulated devices were not started"; exit 77; }
touch "$devices/host-done"
wait_until 60 test -s "$devices/status" || { cat "$devices/log"; echo "the simulated devices did not end"; exit 1; }
cat "$devices/log"
exit "$(cat "$devices/status")"
