#!/usr/bin/env bash
# The desktop preference the Windows program reads, after the light or dark
# app mode has been written or removed by another tool (wine's reg), as a
# user's settings would: dark for 0, light for 1, light when the value is gone.
#   wine_preference_test.sh <wine_probe.exe>
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"
wine_session_enter
probe=${1:?usage: wine_preference_test.sh <wine_probe.exe>}
failures=0

expect_preference() {  # <expected> <after what>
    local got
    got=$(wine_printing "$probe" preference | tr -d '\r')
    if [ "$got" = "$1" ]; then
        echo "ok      $2: $got"
    else
        echo "FAILED  $2: expected $1, got '$got'"
        failures=$((failures + 1))
    fi
}

set_app_mode 0
expect_preference dark "after wine reg add ... /d 0"
set_app_mode 1
expect_preference light "after wine reg add ... /d 1"
wine reg delete "$PERSONALIZE_KEY" /v AppsUseLightTheme /f >/dev/null 2>&1
expect_preference light "after wine reg delete"
[ "$failures" -eq 0 ]
