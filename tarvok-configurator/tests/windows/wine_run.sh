#!/usr/bin/env bash
# Runs a Windows test program under wine in the tests' wine session: CTest's
# emulator for the programs of the Windows build.
#   wine_run.sh <program.exe> [argument...]
# Exit status: the program's.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"
wine_session_enter
wine_printing "$@"
