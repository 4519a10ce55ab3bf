#!/usr/bin/env bash
# Screenshots of the splash screen and the snow screen saver under Xvfb.
# Usage: scripts/screenshot-accessories.sh [build folder] [output folder]
# Needs Xvfb and xdotool. As root the program runs in a network namespace of its own
# (loopback only), so the banner's check asks nobody outside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
"$here/screenshot-session.sh" "$build" splash 0 "$out/splash.png"
"$here/screenshot-session.sh" "$build" snow 0 "$out/snow.png"
ls "$out"/splash.png "$out"/snow.png
