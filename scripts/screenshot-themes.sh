#!/usr/bin/env bash
# Takes a screenshot of a browser window in each theme under Xvfb, as a user would see it.
# Usage: scripts/screenshot-themes.sh [build folder] [output folder]
# Needs ImageMagick's `import` (apt-get install imagemagick). As root the program runs in a
# network namespace of its own (loopback only), so the banner's check asks nobody outside.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
program="$build/stage/kestrova-vantorell"
page="$(cd "$(dirname "$0")/.." && pwd)/bench/fixtures/start-page.html"
isolate=()
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
  isolate=(unshare -n)
fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"

for theme in 0 1 2; do
  home=$(mktemp -d)
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
  folder=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=" "))' "$build/stage")
  mkdir -p "$XDG_CONFIG_HOME/kestrova-vantorell/$folder/Settings"
  cat > "$XDG_CONFIG_HOME/kestrova-vantorell/$folder/Settings/Initialize Variables.ini" <<INI
[Launch%20Options]
Maximized=False
X%20Position=0
Y%20Position=0
Width=15360
Height=11520

[System%20Options]
Theme=$theme
Launch%20Splash%20Screen=False
INI
  "${isolate[@]}" xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
    '$program' '$page' &
    pid=\$!
    sleep 6
    import -window root '$out/theme$theme.png'
    kill \$pid" >/dev/null 2>&1 || true
  rm -rf "$home"
  echo "$out/theme$theme.png"
done
