#!/usr/bin/env bash
# Sets up the machine, builds every preset that has tests and runs them all:
# a short bounded fuzzing run of the update file reader, the ThreadSanitizer
# build with the tests that do not need a window, and last the debug build
# (AddressSanitizer + UndefinedBehaviorSanitizer) with every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup.sh

echo "== fuzzing the update file reader (bounded)"
FUZZ_BUILD_DIR="$root/build/fuzz" bash tarvok-communication/fuzz/run.sh "${TARVOK_FUZZ_SECONDS:-30}"

echo "== ThreadSanitizer build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "== debug build (ASan + UBSan)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug

echo "== release build (what the README's start command builds)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== Windows build, tested under wine"
bash scripts/test-windows.sh
