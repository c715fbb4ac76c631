#!/usr/bin/env bash
# Makes the wine session of the Windows tests (see wine_session.sh): a fresh
# wine prefix, Xvfb with openbox (which turns a close request into the
# WM_DELETE_WINDOW message a click on the close button sends), the COM ports
# named on the command line mapped to links in $TARVOK_WINE_SESSION/ports
# (a test points each link at a pseudo-terminal of its own), and a wine
# server that stays up until wine_session_stop.sh.
#   wine_session_start.sh <COM port>...
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"

# What an interrupted run left behind goes first.
wine_session_end
mkdir -p "$session/ports"
: >"$session/pids"

# Xvfb takes a free display number and writes it once it accepts clients.
session_daemon "$session/xvfb.log" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$session/display"
wait_until 60 test -s "$session/display" || { cat "$session/xvfb.log"; echo "Xvfb did not start"; exit 1; }
wine_session_enter
session_daemon "$session/openbox.log" openbox --sm-disable
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 60 window_manager_runs || { cat "$session/openbox.log"; echo "openbox did not start"; exit 1; }

wine_log=$session/wine.log
wineboot -i >>"$wine_log" 2>&1 || { cat "$wine_log"; echo "wineboot could not make the prefix"; exit 1; }
for port in "$@"; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$session/ports/$port" /f >>"$wine_log" 2>&1
done
# The port mappings take effect when the wine server starts again.
wineserver -k
wineserver -w
wineserver -p >>"$wine_log" 2>&1
# Wine's services start now, writing into the session's log.
wine cmd /c exit >>"$wine_log" 2>&1

for port in "$@"; do
    link=$WINEPREFIX/dosdevices/${port,,}
    [ "$(readlink "$link")" = "$session/ports/$port" ] ||
        { echo "wine did not map $port: $link -> $(readlink "$link")"; exit 1; }
done
echo "wine session on display $DISPLAY; ports: $*"
