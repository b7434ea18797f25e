#!/usr/bin/env bash
# Cross-builds Rotavo.dll, pluginsdk.dll and corvex-sim.exe for 64-bit Windows,
# checks the DLL's exports, the imports and the version resource, and plays the
# example sessions under wine. Any failure, wine's included, fails the script.
# Installs what it needs on first use (Debian 12, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libfmt-dev            # header-only fmt, used by the cross-build too
  dpkg-dev xz-utils     # unpacking Dear ImGui's source package
  wine wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset windows
cmake --build --preset windows
ctest --preset windows -j2
