#!/usr/bin/env bash
# Checks a built package as a distribution would: lintian with no error and no warning,
# valid AppStream metadata and valid desktop entries. Usage: check-package.sh <package.deb>
set -euo pipefail
deb=$1
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
# Tags at warning level or above fail the check; information tags are only shown.
lintian --fail-on error,warning --display-info "$deb"

dpkg-deb -x "$deb" "$work/root"
echo "== appstreamcli validate"
shopt -s nullglob
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || { echo "expected one metainfo file, found ${#metainfo[@]}" >&2; exit 1; }
appstreamcli validate --no-net "${metainfo[0]}"

echo "== desktop-file-validate"
entries=("$work"/root/usr/share/applications/*.desktop)
[ ${#entries[@]} -ge 1 ] || { echo "no desktop entry in the package" >&2; exit 1; }
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry"
  echo "$(basename "$entry"): valid"
done
echo "package checks passed"
