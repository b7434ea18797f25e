#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
# Usage: scripts/install-deps.sh [windows]
#   no argument: building, testing, fuzzing and the desktop window on Linux
#   windows:     the cross-build of Rotavo.dll and wine to run it
set -euo pipefail

case "${1:-}" in
  "")
    packages=(
      cmake ninja-build g++ pkg-config
      libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
      libimgui-dev libstb-dev
      libglfw3-dev libgl-dev libgl1-mesa-dri xvfb xauth libx11-dev
      clang libclang-rt-14-dev
      clang-format-14       # scripts/format.sh
      dpkg-dev xz-utils     # Dear ImGui's source package, for the sanitizer builds
      valgrind              # scripts/valgrind.sh
    ) ;;
  windows)
    packages=(
      cmake ninja-build
      g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      libfmt-dev            # header-only fmt, used by the cross-build too
      dpkg-dev xz-utils     # unpacking Dear ImGui's source package
      zip git               # the player's archive: fixed order, the commit's date
      wine wine64
    ) ;;
  *)
    echo "usage: $0 [windows]" >&2
    exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
