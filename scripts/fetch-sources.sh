#!/usr/bin/env bash
# Fetches and unpacks Debian source packages into .cache/sources/<name>
# (a link to the unpacked tree), using a private apt sources list.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${TARVOK_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/tarvok-configurator}
mkdir -p "$cache/apt/lists/partial" "$cache/sources"
chmod 777 "$cache" "$cache/apt" "$cache/sources"
src_list="$cache/apt/src.list"
echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' >"$src_list"
apt_opts=(-o "Dir::Etc::sourcelist=$src_list" -o "Dir::Etc::sourceparts=-" -o "Dir::State::Lists=$cache/apt/lists")
# Two runs sharing the cache (two clones, two CI jobs) take turns: one fetches
# while the other waits, then finds the source there. A fetch cut short
# leaves only its work folder, which the next run starts afresh: a source
# counts as there once its .unpacked mark is, which comes last.
exec 9>"$cache/sources/.lock"
flock 9
updated=no
for name in "$@"; do
  [ -e "$cache/sources/$name/.unpacked" ] && continue
  if [ $updated = no ]; then apt-get "${apt_opts[@]}" update -qq; updated=yes; fi
  work="$cache/sources/$name.work"
  rm -rf "$work" && mkdir -p "$work" && chmod 777 "$work"
  (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$name" >/dev/null &&
     dpkg-source --no-check -x ./*.dsc unpacked >/dev/null)
  rm -rf "$cache/sources/$name"
  mv "$work/unpacked" "$cache/sources/$name"
  rm -rf "$work"
  touch "$cache/sources/$name/.unpacked"
  echo "setup: fetched the Debian source of $name"
done
