#!/usr/bin/env bash
# Takes a screenshot of a browser window in each theme under Xvfb, as a user would see it:
# theme0.png (the README's and the help's docs/screenshot.png), theme1.png and theme2.png.
# Usage: scripts/screenshot-themes.sh [build folder] [output folder]
# Needs Xvfb and xdotool. As root the program runs in a network namespace of its own
# (loopback only), so the banner's check asks nobody outside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
for theme in 0 1 2; do
  "$here/screenshot-session.sh" "$build" theme "$theme" "$out/theme$theme.png"
  echo "$out/theme$theme.png"
done
