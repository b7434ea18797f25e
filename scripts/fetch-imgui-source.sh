#!/usr/bin/env bash
# Unpacks Debian's source package of Dear ImGui into a folder, for builds that
# cannot use the system's libimgui-dev (the Windows cross-build). The host and
# the plugin must share one Dear ImGui version, so the version is checked.
#
# Usage: scripts/fetch-imgui-source.sh DEST VERSION
#   DEST     folder to work in; the sources end up in DEST/imgui-VERSION
#   VERSION  upstream version wanted, e.g. 1.86
#
# apt runs with a private configuration inside DEST: the system's Debian
# entries with deb-src, and lists and cache of its own. /etc/apt is only read.
# Once the sources are there, running it again does nothing.
set -euo pipefail

mkdir -p "$1"
dest=$(cd "$1" && pwd) # apt takes relative paths as under /etc/apt
version="$2"
out="$dest/imgui-$version"
[ -f "$out/imgui.cpp" ] && exit 0
# Build folders share the sources: one fetch at a time, and the others take its result.
exec 9>"$dest/.fetch-lock"
flock 9
[ -f "$out/imgui.cpp" ] && exit 0

command -v dpkg-source >/dev/null || { echo "fetch-imgui-source: dpkg-source missing (package dpkg-dev)" >&2; exit 1; }

aptdir="$dest/apt"
rm -rf "$aptdir" "$dest/unpack"
mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/sources.list.d" "$dest/unpack"
: > "$aptdir/sources.list"

# The system's Debian entries, as source entries. deb822 files are read stanza
# by stanza; one-line files have their "deb" lines turned into "deb-src".
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled:[ \t]*no/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
    "$f" > "$aptdir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$f" \
    > "$aptdir/sources.list.d/$(basename "$f")"
done
if ! grep -qs . "$aptdir"/sources.list.d/*; then
  echo "fetch-imgui-source: no Debian entry found in /etc/apt" >&2
  exit 1
fi

apt_opts=(
  -o "Dir::Etc::SourceList=$aptdir/sources.list"
  -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
  -o "Dir::State::Lists=$aptdir/lists"
  -o "Dir::Cache=$aptdir/cache"
  -o "APT::Sandbox::User=root"
  -q
)
apt-get "${apt_opts[@]}" update

# The newest source of that upstream version the archive has.
full=$(apt-cache "${apt_opts[@]}" showsrc imgui |
  sed -n 's/^Version: //p' | grep -E "^([0-9]+:)?${version//./\\.}([+~-]|$)" | sort -V | tail -n 1)
if [ -z "$full" ]; then
  echo "fetch-imgui-source: Debian has no imgui source of version $version" >&2
  exit 1
fi
(cd "$dest/unpack" && apt-get "${apt_opts[@]}" source "imgui=$full")

src=$(find "$dest/unpack" -mindepth 2 -maxdepth 2 -name imgui.cpp -printf '%h\n' | head -n 1)
if [ -z "$src" ] || ! grep -q "#define IMGUI_VERSION *\"$version\"" "$src/imgui.h"; then
  echo "fetch-imgui-source: unpacked sources are not Dear ImGui $version" >&2
  exit 1
fi
rm -rf "$out"
mv "$src" "$out"
rm -rf "$dest/unpack"
