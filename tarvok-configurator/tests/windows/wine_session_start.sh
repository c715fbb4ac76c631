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
# fail, window_manager_runs
source "$here/../e2e_xvfb.sh"

# What an interrupted run left behind goes first.
wine_session_end
mkdir -p "$session/ports"
: >"$session/pids"

# Xvfb takes a free display number and writes it once it listens; -noreset
# as in start_x, so that the polls of window_manager_runs cannot drop
# openbox's connection while it is being made.
session_daemon "$session/xvfb.log" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$session/display"
wait_until 60 test -s "$session/display" || fail "Xvfb did not start: $(cat "$session/xvfb.log")"
wine_session_enter
session_daemon "$session/openbox.log" openbox --sm-disable
wait_until 60 window_manager_runs || fail "openbox did not start: $(cat "$session/openbox.log")"

wine_log=$session/wine.log
wineboot -i >>"$wine_log" 2>&1 || fail "wineboot could not make the prefix: $(cat "$wine_log")"
for port in "$@"; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$session/ports/$port" /f >>"$wine_log" 2>&1
done
# The port mappings take effect when the wine server starts again.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p >>"$wine_log" 2>&1
# Wine's services start now, writing into the session's log.
wine cmd /c exit >>"$wine_log" 2>&1

for port in "$@"; do
    link=$WINEPREFIX/dosdevices/${port,,}
    [ "$(readlink "$link")" = "$session/ports/$port" ] || fail "wine did not map $port: $link -> $(readlink "$link")"
done
echo "wine session on display $DISPLAY; ports: $*"
