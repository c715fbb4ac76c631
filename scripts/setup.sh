#!/usr/bin/env bash
# Installs every Debian package the build and the tests need and fetches the
# Debian source packages the build compiles (Dear ImGui). Idempotent: quiet and
# quick when everything is already present. Run as root on Debian 12.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
lists=("$here/packages-linux.txt")
if [ "${1:-}" = "--windows" ]; then lists+=("$here/packages-windows.txt"); fi

wanted=()
for list in "${lists[@]}"; do
  [ -f "$list" ] || continue
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    wanted+=("$pkg")
  done <"$list"
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (a second clone's setup) holds the lock for a while: wait.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian source packages, fetched into the project's cache with a private
# sources list so that the system's apt configuration stays untouched.
"$here/fetch-sources.sh" imgui
if [ "${1:-}" = "--windows" ]; then
  # SDL2, GoogleTest and fmt built for mingw-w64, cached outside the tree
  # (quick when they are there already).
  "$here/build-windows-deps.sh"
fi
