#!/usr/bin/env bash
# CPU used by the snow screen saver running full screen at 1920 x 1080 under Xvfb, the
# program's and the X server's over 20 seconds in percent of one core.
# Usage: bench/snow-cpu.sh [build folder]. As root the program runs in a network
# namespace of its own (loopback only).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SNOW_SECONDS:-20}
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
isolate=()
[ "$(id -u)" -ne 0 ] || isolate=(unshare -n)
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 display <&3
export DISPLAY=":$display"
program=
cleanup() { [ -z "$program" ] || kill "$program" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
"${isolate[@]}" dbus-run-session -- "$build/stage/kestrova-vantorell" "$(dirname "$0")/fixtures/start-page.html" >"$home/program.log" 2>&1 &
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "Kestrova Vantorell - " 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the browser window did not appear"; cat "$home/program.log"; exit 1; }
pid=$(xdotool getwindowpid "$window")
program=$pid
sleep 2 # the first page settles
xdotool windowfocus --sync "$window" key --window "$window" ctrl+r
saver_up() { xdotool search --onlyvisible --name "^Snow Screen Saver$" 2>/dev/null | while read -r id; do xwininfo -id "$id" | grep -q -- "-geometry 1920x1080+0+0" && echo yes; done | grep -q yes; }
for _ in $(seq 50); do saver_up && break; sleep 0.2; done
saver_up || { echo "the screen saver did not come up full screen"; exit 1; }
sleep 1
hz=$(getconf CLK_TCK)
p0=$(ticks "$pid"); x0=$(ticks "$xvfb"); t0=$(date +%s%N)
sleep "$seconds"
p1=$(ticks "$pid"); x1=$(ticks "$xvfb"); t1=$(date +%s%N)
elapsed=$(( (t1 - t0) / 1000000 ))
new=$(awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v ms="$elapsed" 'BEGIN { printf "%.1f %.1f %.1f", 100 * p / hz / (ms / 1000), 100 * x / hz / (ms / 1000), 100 * (p + x) / hz / (ms / 1000) }')
read -r np nx nt <<<"$new"
echo "snow screen saver at 1920 x 1080 for $((elapsed / 1000)) s: program ${np}%, X server ${nx}%, together ${nt}% of one core (target under 10)"
old=$(sed -n 's/.*together \([0-9.]*\)% of one core.*/\1/p' "$(dirname "$0")/baselines/qt-1.0.6/snow-cpu.txt")
echo "release 1.0.6, recorded: together ${old}% of one core; ratio $(awk -v a="$nt" -v b="$old" 'BEGIN {printf "%.2f", a / b}')"
