#!/usr/bin/env bash
# Ends the wine session of the Windows tests and removes its folder.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_session.sh"
wine_session_end
