#!/usr/bin/env bash
# One screenshot of the staged program on a 1024 x 768 Xvfb screen of its own, in a
# throwaway home, taken once what it shows is there (no window manager: the window sits at
# the screen's corner at the screen's size, as the settings place it).
#   screenshot-session.sh <build folder> theme|splash|snow <theme number> <output.png>
set -euo pipefail
build=$1 what=$2 theme=$3 output=$4
here=$(cd "$(dirname "$0")" && pwd)
if [ "${KV_SHOT_INNER:-}" != 1 ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/runtime"; chmod 700 "$home/runtime"
  isolate=()
  [ "$(id -u)" -ne 0 ] || isolate=(sh "$here/../tests/support/isolate.sh")
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" KV_SHOT_INNER=1 "${isolate[@]}" dbus-run-session -- "$0" "$@"
  exit $?
fi
within() { local end=$((SECONDS + $1)); shift; until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done; }
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <&3
export DISPLAY=":$number" GDK_BACKEND=x11
program=
trap '[ -z "$program" ] || kill "$program" 2>/dev/null; kill "$xvfb" 2>/dev/null' EXIT

# As root, the program is shown as the package installs it (its start page's address reads
# /usr/share/..., not the build folder's): installed into the home and laid over /usr in a
# mount namespace of its own, so the machine's own /usr is left as it is.
run=("$build/stage/kestrova-vantorell")
installation=$(cd "$build/stage" && pwd -P)
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  DESTDIR="$HOME/root" cmake --install "$build" --prefix /usr >"$HOME/install.log" 2>&1
  installation=/usr/lib/kestrova-vantorell
  run=(unshare -m sh -c 'mount -t overlay overlay -o "lowerdir=$1/usr:/usr" /usr && exec /usr/lib/kestrova-vantorell/kestrova-vantorell' sh "$HOME/root")
fi
folder=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=" "))' "$installation")
mkdir -p "$XDG_CONFIG_HOME/kestrova-vantorell/$folder/Settings"
splash=False
[ "$what" != splash ] || splash=True
cat > "$XDG_CONFIG_HOME/kestrova-vantorell/$folder/Settings/Initialize Variables.ini" <<INI
[Launch%20Options]
Maximized=False
Remeber%20Window%20Position=True
X%20Position=0
Y%20Position=0
Width=15360
Height=11520

[System%20Options]
Theme=$theme
Launch%20Splash%20Screen=$splash
INI
mkdir -p "$XDG_CACHE_HOME"
# No address: the first start opens the program's own start page.
"${run[@]}" >"$XDG_CACHE_HOME/program.log" 2>&1 &
program=$!
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
settled() { # the screen is the same twice half a second apart
  local a b
  a=$(python3 "$here/x-screenshot.py" /dev/stdout | md5sum); sleep 0.5; b=$(python3 "$here/x-screenshot.py" /dev/stdout | md5sum)
  [ "$a" = "$b" ]
}
case "$what" in
splash)
  within 30 shown "^Kestrova Vantorell$" || { echo "no splash screen" >&2; exit 1; }
  within 3 settled || true
  # The splash window alone.
  area=$(xwininfo -id "$(xdotool search --onlyvisible --name "^Kestrova Vantorell$" | head -1)" \
         | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  ;;
theme)
  within 60 shown "^Kestrova Vantorell - " || { echo "no browser window" >&2; cat "$XDG_CACHE_HOME/program.log" >&2; exit 1; }
  within 20 settled || true
  ;;
snow)
  within 60 shown "^Kestrova Vantorell - " || { echo "no browser window" >&2; exit 1; }
  w=$(xdotool search --onlyvisible --name "^Kestrova Vantorell - " | head -1)
  xdotool windowfocus --sync "$w" key --window "$w" ctrl+r
  within 20 shown "^Snow Screen Saver$" || { echo "no snow screen saver" >&2; exit 1; }
  sleep 2 # the snow has fallen a while
  ;;
esac
python3 "$here/x-screenshot.py" "$output" ${area:-}
