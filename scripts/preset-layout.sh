#!/usr/bin/env bash
# Configures, on this Linux machine, the project as a Visual Studio preset of
# CMakePresets.json sets it up (its cache variables, through "inherits"; the
# Release configuration; WIN32's defaults), with Ninja and without building:
# what each target would compile, with which definitions, is then in the
# folder's compile_commands.json. The Windows-only parts (the vcpkg toolchain,
# the generator, the if(MSVC) branches) are not taken.
# Usage: scripts/preset-layout.sh PRESET FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1" folder="$2"

mapfile -t settings < <(node -e '
  const presets = JSON.parse(require("fs").readFileSync("CMakePresets.json", "utf8")).configurePresets;
  const byName = new Map(presets.map(p => [p.name, p]));
  const cache = {};
  const take = name => {
    const p = byName.get(name);
    if (!p) { console.error(`preset-layout: no configure preset ${name}`); process.exit(1); }
    for (const parent of [].concat(p.inherits || []).reverse()) take(parent);
    Object.assign(cache, p.cacheVariables || {});
  };
  take(process.argv[1]);
  for (const [name, value] of Object.entries(cache)) {
    // What only the Visual Studio generator and the vcpkg toolchain read.
    if (/^(VCPKG_|CMAKE_CONFIGURATION_TYPES$)/.test(name)) continue;
    console.log(`-D${name}=${typeof value === "object" ? value.value : value}`);
  }' "$preset")

mkdir -p "$(dirname "$folder")"
cmake --fresh -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROTAVO_BUILD_POSIX_TESTS=OFF "${settings[@]}" \
  > "$folder.log" 2>&1 || { cat "$folder.log"; echo "preset-layout: the project does not configure as $preset" >&2; exit 1; }
