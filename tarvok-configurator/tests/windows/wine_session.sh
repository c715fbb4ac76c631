# The wine session that the Windows tests share under CTest, in the folder
# $TARVOK_WINE_SESSION: one wine prefix, an X display with a window manager,
# and a wine server that stays up between the tests, so that each program
# starts in a second rather than booting a prefix of its own.
# wine_session_start.sh makes it (the CTest fixture "wine_session"),
# wine_session_stop.sh ends it; sourced by the session's scripts.
#
# wine_session_enter   exports the session's WINEPREFIX, WINEARCH, WINEDEBUG
#                      and DISPLAY
# wine_session_end     stops the session's wine server and processes and
#                      removes its folder
# wine_printing ARG...
#                      runs wine ARG... and prints its output once it has
#                      ended, with wine's status: wine's services, started by
#                      the first program that needs them, live on with the
#                      session and would hold a pipe open for as long
# set_app_mode 0|1     writes the user's light or dark app mode (0 dark,
#                      1 light) with wine's reg, as the system's settings do
# session_daemon LOG CMD [ARG...]
#                      starts CMD in a session of its own, detached from the
#                      test's output (CTest waits until every holder of a
#                      test's output has closed it); wine_session_end ends
#                      its process group

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_wait.sh"

session=${TARVOK_WINE_SESSION:?TARVOK_WINE_SESSION names the folder of the wine session}

wine_session_enter() {
    export WINEPREFIX="$session/prefix" WINEARCH=win64 WINEDEBUG=-all
    unset WAYLAND_DISPLAY
    if [ -s "$session/display" ]; then
        export DISPLAY=":$(head -n 1 "$session/display")"
    else
        unset DISPLAY
    fi
}

wine_printing() {  # <program> [argument...]
    local output status=0
    output=$(mktemp "$session/output.XXXXXX")
    wine "$@" >"$output" 2>&1 || status=$?
    cat "$output"
    rm -f "$output"
    return "$status"
}

PERSONALIZE_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
set_app_mode() {  # <0 dark | 1 light>
    wine reg add "$PERSONALIZE_KEY" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

session_daemon() {  # <log> <command> [argument...]
    local log=$1
    shift
    setsid "$@" </dev/null >>"$log" 2>&1 &
    echo $! >>"$session/pids"
}

wine_session_end() {
    [ -d "$session" ] || return 0
    wine_session_enter
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    if [ -f "$session/pids" ]; then
        local pid
        while read -r pid; do
            kill -- "-$pid" 2>/dev/null || true
        done <"$session/pids"
    fi
    rm -rf "$session"
}
