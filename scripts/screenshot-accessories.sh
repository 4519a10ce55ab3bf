#!/usr/bin/env bash
# Screenshots of the splash screen and the snow screen saver under Xvfb.
# Usage: scripts/screenshot-accessories.sh [build folder] [output folder]
# Needs ImageMagick's `import` and xdotool. As root the program runs in a network
# namespace of its own (loopback only), so the banner's check asks nobody outside.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
isolate=()
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
  isolate=(unshare -n)
fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
"${isolate[@]}" xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  '$build/stage/kestrova-vantorell' &
  pid=\$!
  sleep 1.5
  import -window root '$out/splash.png'
  sleep 4
  # No window manager here: give the browser window the keyboard directly, then press
  # the screen saver's shortcut as a user would.
  w=\$(xdotool search --onlyvisible --name '^Kestrova Vantorell' | head -1)
  xdotool windowfocus \$w
  sleep 0.5
  xdotool key ctrl+r
  sleep 2
  import -window root '$out/snow.png'
  kill \$pid" >/dev/null 2>&1 || true
ls "$out"/splash.png "$out"/snow.png
