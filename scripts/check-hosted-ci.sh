#!/usr/bin/env bash
# Checks, as far as this machine can, the files only a hosted service runs: the
# workflows against GitHub's workflow schema (action-validator, from npm), every
# action pinned to a full commit, vcpkg.json as JSON with Dear ImGui at the
# version the build checks for, CMakePresets.json read by cmake (the Visual
# Studio presets are read too, though listed on Windows only), the sources the
# Visual Studio build compiles compiled by clang in MSVC mode
# (scripts/check-msvc-mode.sh), the archive a release publishes built without
# test-only settings (scripts/check-release-build.js), the vcpkg binary cache's
# key and save (scripts/check-vcpkg-cache.js, with js-yaml from npm, and refusing
# a few broken copies of windows.yml). (The workflow's checks of
# the DLL's imports and exports are tested on dumpbin listings by ctest: dumpbin.*)
set -euo pipefail
cd "$(dirname "$0")/.."

validator_version=0.6.0
js_yaml_version=4.1.0
tools=build/hosted-ci-tools
validator="$tools/node_modules/.bin/action-validator"

if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "check-hosted-ci: npm missing. Run as root: apt-get install -y --no-install-recommends npm" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends npm
fi
version_in() { sed -n 's/^ *"version": "\(.*\)",*$/\1/p' "$tools/node_modules/$1/package.json" 2>/dev/null || true; }
if [ "$(version_in @action-validator/cli)" != "$validator_version" ] || [ "$(version_in js-yaml)" != "$js_yaml_version" ]; then
  mkdir -p "$tools"
  npm install --prefix "$tools" --no-save --no-audit --no-fund --loglevel=error \
    "@action-validator/cli@$validator_version" "@action-validator/core@$validator_version" "js-yaml@$js_yaml_version"
fi

status=0
shopt -s nullglob
workflows=(.github/workflows/*.yml .github/workflows/*.yaml)
[ ${#workflows[@]} -gt 0 ] || { echo "check-hosted-ci: no workflow in .github/workflows" >&2; exit 1; }
for f in "${workflows[@]}"; do
  if "$validator" "$f" > "$tools/validator.out" 2>&1; then
    echo "$f: valid workflow"
  else
    cat "$tools/validator.out"
    echo "$f: not a valid workflow"
    status=1
  fi
  # owner/repo@<40 hex digits>, or a workflow of this repository.
  while read -r line; do
    echo "$f: action not pinned to a full commit: $line"
    status=1
  done < <(grep -nE '^[[:space:]-]*uses:' "$f" | grep -vE 'uses:[[:space:]]*(\./|[^@[:space:]]+@[0-9a-f]{40}([[:space:]]|$))' || true)
done

# How windows.yml keeps vcpkg's binary cache; and the check refuses a copy that
# keys on no image or on its weekly version, restores beyond the prefix, saves a run
# that built nothing, or keeps the zips of packages no build installed.
node scripts/check-vcpkg-cache.js "$tools" .github/workflows/windows.yml || status=1
broken=(
  's/\$env:ImageOS-\$baseline/$baseline/'
  's/\$env:ImageOS-\$baseline/$env:ImageOS-$env:ImageVersion-$baseline/'
  's/\$env:ImageOS-\$baseline/$env:ImageOS/'
  's/Remove-Item -LiteralPath \$zip/Write-Output $zip/'
  's/^\( *\)\${{ steps.vcpkg.outputs.image }}-$/\1vcpkg-/'
  "s/ \&\& steps.vcpkg-built.outputs.count != '0'//"
  's/vcpkg-cache-before.txt) -Encoding/vcpkg-cache-listed.txt) -Encoding/'
)
for edit in "${broken[@]}"; do
  sed "$edit" .github/workflows/windows.yml > "$tools/windows-broken.yml"
  if cmp -s .github/workflows/windows.yml "$tools/windows-broken.yml"; then
    echo "check-vcpkg-cache: the edit $edit changes nothing in windows.yml; the check is not tried on it"
    status=1
  elif node scripts/check-vcpkg-cache.js "$tools" "$tools/windows-broken.yml" > "$tools/cache-check.out"; then
    echo "check-vcpkg-cache: a windows.yml edited with $edit passes; it should not"
    status=1
  fi
done
[ $status -ne 0 ] || echo "check-vcpkg-cache: each of ${#broken[@]} broken copies of windows.yml refused"

imgui=$(sed -n 's/^set(ROTAVO_IMGUI_VERSION \(.*\))$/\1/p' cmake/Dependencies.cmake)
if node -e '
  const m = JSON.parse(require("fs").readFileSync("vcpkg.json", "utf8"));
  const o = (m.overrides || []).find(o => o.name === "imgui");
  if (!o || o.version !== process.argv[1]) {
    console.log(`vcpkg.json: Dear ImGui is overridden to ${o ? o.version : "nothing"}, not ${process.argv[1]}`);
    process.exit(1);
  }
  if (!/^[0-9a-f]{40}$/.test(m["builtin-baseline"] || "")) {
    console.log("vcpkg.json: builtin-baseline is not a vcpkg commit");
    process.exit(1);
  }' "$imgui"; then
  echo "vcpkg.json: parses; Dear ImGui $imgui"
else
  status=1
fi

# Every source the Visual Studio build compiles, compiled by clang in MSVC mode.
bash scripts/check-msvc-mode.sh || status=1

# The archive a release publishes is built without test-only settings, and the
# tests check the same Rotavo.dll.
if presets=$(node scripts/check-release-build.js --presets); then
  for preset in $presets; do
    scripts/preset-layout.sh "$preset" "$tools/layout-$preset" || status=1
  done
  node scripts/check-release-build.js "$tools" || status=1
else
  echo "$presets"
  status=1
fi

if cmake --list-presets=all > "$tools/presets.out" 2>&1; then
  echo "CMakePresets.json: read by cmake"
else
  cat "$tools/presets.out"
  status=1
fi
exit $status
