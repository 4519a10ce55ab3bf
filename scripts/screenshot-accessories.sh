#!/usr/bin/env bash
# Screenshots of the splash screen and the snow screen saver under Xvfb.
# Usage: scripts/screenshot-accessories.sh [build folder] [output folder]
# Needs ImageMagick's `import` and xdotool. Build with local addresses first, so the
# banner asks nobody outside this machine:
#   cmake build -DKV_REACHABILITY_HOST=127.0.0.1 -DKV_BANNER_PAGE_URL=about:blank -DKV_MAKER_SITE_URL=about:blank
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  '$build/stage/kestrova-vantorell' &
  pid=\$!
  sleep 1.5
  import -window root '$out/splash.png'
  sleep 4
  for w in \$(xdotool search --name 'Kestrova Vantorell'); do xdotool key --window \$w ctrl+r; done || true
  sleep 2
  import -window root '$out/snow.png'
  kill \$pid" >/dev/null 2>&1 || true
ls "$out"/splash.png "$out"/snow.png
