#!/usr/bin/env bash
# Checks a DLL's version resource: file and product version, as numbers and as
# text, are the given version.
# Usage: check-version-resource.sh WINDRES DLL VERSION   (VERSION like 1.2.2.40)
set -euo pipefail
windres="$1" dll="$2" version="$3"

rc=$("$windres" -J coff -O rc -i "$dll")
# One space between words, none at the line's start: indentation is windres's choice.
lines=$(sed 's/^[[:space:]]*//; s/[[:space:]]\+/ /g' <<<"$rc")
numbers=${version//./, }
status=0
expect() {
  local count
  count=$(grep -cxF "$1" <<<"$lines" || true)
  if [ "$count" -ne 1 ]; then
    echo "$dll: expected one line '$1' in its version resource, found $count"
    status=1
  fi
}
expect "1 VERSIONINFO"
expect "FILEVERSION $numbers"
expect "PRODUCTVERSION $numbers"
expect "VALUE \"FileVersion\", \"$version\""
expect "VALUE \"ProductVersion\", \"$version\""
if [ $status -ne 0 ]; then
  echo "The resource as windres reads it:"
  echo "$rc"
  exit 1
fi
echo "$dll: version resource $version"
