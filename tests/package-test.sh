#!/usr/bin/env bash
# Builds the Debian package from this build tree into a scratch folder and checks it as
# `make package` does. Usage: package-test.sh <build folder> <source folder>
set -euo pipefail
build=$1 source=$2
for tool in cpack lintian appstreamcli desktop-file-validate dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
"$source/scripts/check-package.sh" "$out"/kestrova-vantorell_*_amd64.deb
