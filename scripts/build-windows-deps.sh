#!/usr/bin/env bash
# Builds the libraries that the Windows cross-build needs from Debian's source
# packages (SDL2, GoogleTest, fmt) with mingw-w64, once, into .cache/mingw. The
# result is kept outside the build tree so that CI does not rebuild it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
cache=${TARVOK_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/tarvok-configurator}
prefix="$cache/mingw/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
"$here/fetch-sources.sh" libsdl2 googletest fmtlib
jobs=$(nproc)

build_one() {  # name source-dir cmake-args...
  local name=$1 src=$2; shift 2
  local stamp="$prefix/.built-$name"
  [ -e "$stamp" ] && return 0
  local build="$cache/mingw/build-$name"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$cache/mingw/$name-configure.log" 2>&1
  cmake --build "$build" -j "$jobs" >"$cache/mingw/$name-build.log" 2>&1
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  touch "$stamp"
  echo "setup: built $name for mingw-w64"
}

mkdir -p "$prefix"
# Two runs sharing the cache take turns (the fetch above has a lock of its
# own); a build cut short has no .built mark and is redone from scratch.
exec 9>"$cache/mingw/.lock"
flock 9
build_one sdl2 "$cache/sources/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_one googletest "$cache/sources/googletest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
build_one fmt "$cache/sources/fmtlib" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
