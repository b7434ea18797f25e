#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
# Usage: scripts/install-deps.sh [all|build]   (default: all)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libstb-dev
  libglfw3-dev libgl-dev libgl1-mesa-dri xvfb xauth
  clang libclang-rt-14-dev
)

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
