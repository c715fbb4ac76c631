#!/usr/bin/env bash
# Builds the Windows program (preset "windows", mingw-w64) and runs its tests
# under wine through CTest (`ctest --preset windows`, see
# tarvok-configurator/tests/windows/CMakeLists.txt): the program file, the
# platform layers and the registry preference, the serial port and the update
# worker against simulated devices, and the program's window under Xvfb.
# Runs scripts/setup.sh --windows first (quick when everything is there:
# wine, mingw-w64 and the libraries built for it). The devices are played by
# wine_sim_device of the Linux build in $TARVOK_NATIVE_BUILD (default
# build/debug, which scripts/test.sh has built already).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup.sh --windows

native_build=${TARVOK_NATIVE_BUILD:-$root/build/debug}
if [ ! -f "$native_build/build.ninja" ]; then
    cmake --preset debug -B "$native_build" >/dev/null
fi
cmake --build "$native_build" --target wine_sim_device -j "$jobs"

cmake --preset windows \
    -DTARVOK_WINE_SIM_DEVICE="$native_build/tarvok-configurator/tests/windows/wine_sim_device" >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows
