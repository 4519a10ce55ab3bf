# The set-up every desktop case shares, sourced by the case scripts:
#   <case script> <stage folder> <case>
# Each case runs in a throwaway home, with a display of its own (and X socket folder, so cases
# run side by side), a session bus of its own and, since the default build looks up its
# placeholder host, cut off from every network but loopback (tests/support/isolate.sh).
# tests/CMakeLists.txt names the cases of each script.
set -uo pipefail
stage=$1
case_name=$2
program="$stage/kestrova-vantorell"

if [ "${KV_DESKTOP_INNER:-}" != 1 ]; then
  for tool in Xvfb openbox xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: the program runs cut off from the network (unshare -n), which needs root"; exit 77; }
  home=$(mktemp -d "${TMPDIR:-/tmp}/kv-desktop-XXXXXX")
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  bus=()
  if command -v dbus-run-session >/dev/null; then bus=(dbus-run-session --); fi
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" KV_DESKTOP_INNER=1 sh "$(dirname "${BASH_SOURCE[0]}")/../support/isolate.sh" "${bus[@]}" "$0" "$@"
  exit $?
fi

unset WAYLAND_DISPLAY

fail() {
  echo "FAIL: $*"
  if [ -f "${XDG_CACHE_HOME:-/nonexistent}/program.log" ]; then
    echo "-- the program said:"
    # A sanitizer's report from its start; otherwise the last lines.
    if grep -q "ERROR: .*Sanitizer" "$XDG_CACHE_HOME/program.log"; then
      sed -n '/ERROR: .*Sanitizer/,/^SUMMARY/p' "$XDG_CACHE_HOME/program.log" | head -n 60
    else
      tail -n ${KV_LOG_LINES:-15} "$XDG_CACHE_HOME/program.log"
    fi
  fi
  for id in $(xdotool search --name "Kestrova Vantorell - " 2>/dev/null); do
    echo "-- window $(xdotool getwindowname "$id"): $(xwininfo -id "$id" | grep -E 'Map State|geometry' | tr -s ' ' | tr '\n' ' ') $(xprop -id "$id" _NET_WM_STATE WM_STATE | tr '\n' ' ')"
  done
  exit 1
}
# Polls a condition (a command) for up to $1 seconds.
# The visible window of that exact name, its id put in $found once a search finds it (a search
# that meets a window being destroyed comes back empty).
find_window() { found=$(dialog_id "$1"); [ -n "$found" ]; }
within() { local limit=$1; shift; local end=$((SECONDS + limit)); until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done; }
# For a check that something does not happen: polls a condition for $1 seconds (longer than
# the thing guarded against takes) and fails as soon as it stops holding.
holds() { local limit=$1; shift; ! within "$limit" fails "$@"; }
fails() { ! "$@"; }

# A display of our own: Xvfb picks a free number and writes it once it accepts clients;
# -noreset keeps it from restarting (and refusing clients) when the last one leaves.
displayfile="$XDG_CACHE_HOME/display"
mkdir -p "$XDG_CACHE_HOME"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >"$XDG_CACHE_HOME/xvfb.log" 2>&1 &
xvfb=$!
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; uncap_memory; }
# cap_memory MB: this case's shell, and all it starts from then on, in a memory cgroup of
# its own with that limit (cgroup v2, or v1's memory controller), so that a page meant to
# eat memory cannot starve the machine; skipped (77) where no cgroup can be made.
capdir=
cap_memory() {
  local bytes=$(($1 * 1024 * 1024)) v2=/sys/fs/cgroup v1=/sys/fs/cgroup/memory
  if [ -f "$v2/cgroup.controllers" ] && mkdir "$v2/kv-case-$$" 2>/dev/null; then
    capdir="$v2/kv-case-$$" capparent=$v2
    echo "$bytes" > "$capdir/memory.max" && { echo 0 > "$capdir/memory.swap.max"; true; } 2>/dev/null || { uncap_memory; echo "SKIP: no memory limit could be set"; exit 77; }
  elif [ -d "$v1" ] && mkdir "$v1/kv-case-$$" 2>/dev/null; then
    capdir="$v1/kv-case-$$" capparent=$v1
    echo "$bytes" > "$capdir/memory.limit_in_bytes" || { uncap_memory; echo "SKIP: no memory limit could be set"; exit 77; }
    echo "$bytes" > "$capdir/memory.memsw.limit_in_bytes" 2>/dev/null
  else
    echo "SKIP: no memory cgroup can be made here"; exit 77
  fi
  echo $$ > "$capdir/cgroup.procs" || { uncap_memory; echo "SKIP: no memory cgroup can be joined here"; exit 77; }
}
cap_empty() { [ -z "$(cat "$capdir/cgroup.procs" 2>/dev/null)" ]; }
uncap_memory() {
  [ -n "$capdir" ] || return 0
  echo $$ > "$capparent/cgroup.procs" 2>/dev/null
  within 20 cap_empty
  rmdir "$capdir" 2>/dev/null
  capdir=
}
trap cleanup EXIT
within 30 grep -q '[0-9]' "$displayfile" || fail "Xvfb did not start: $(tail -n 5 "$XDG_CACHE_HOME/xvfb.log")"
export DISPLAY=":$(tr -dc 0-9 <"$displayfile")"
within 20 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
openbox --config-file /dev/null >"$XDG_CACHE_HOME/openbox.log" 2>&1 &
pids+=($!)
within 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start: $(cat "$XDG_CACHE_HOME/openbox.log")"

# The stored options of the staged program, written as the program itself would read them.
settings_file() {
  local folder
  folder=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=" "))' "$(cd "$stage" && pwd -P)")
  echo "$XDG_CONFIG_HOME/kestrova-vantorell/$folder/Settings/Initialize Variables.ini"
}
store_options() { # key=value lines for [Launch Options] and [System Options]
  local file; file=$(settings_file)
  mkdir -p "$(dirname "$file")"
  { echo "[Launch%20Options]"; printf '%s\n' "$@"; echo; echo "[System%20Options]"; echo "Launch%20Splash%20Screen=False"; } > "$file"
}
stored() { grep -m1 "^$1=" "$(settings_file)" | cut -d= -f2; }

page="$XDG_CACHE_HOME/first page.html"
printf '<html><head><title>First page</title></head><body>first</body></html>' > "$page"

# Started from the home folder, as a desktop session starts programs (GTK's print to file,
# for one, writes into the current folder).
start_program() { (cd "$HOME" && exec "$program" "$@") >"$XDG_CACHE_HOME/program.log" 2>&1 & program_pid=$!; pids+=($program_pid); }
# The mapped browser window with that page title. Found by name first and then checked,
# since a search that meets a window the engine just destroyed gives up.
mapped_window() { # NAME-PATTERN
  local id
  for id in $(xdotool search --name "$1" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 1
}
browser_window() { mapped_window "^Kestrova Vantorell - $1\$"; }
# A private window with that page title (none: one that shows no page title).
private_window() { mapped_window "^Kestrova Vantorell \\(Private Window\\)${1:+ - $1}\$"; }
wait_window() { within_found "${2:-60}" browser_window "$1"; }
wait_private() { within_found "${2:-60}" private_window "$1"; }
within_found() { # SECONDS FINDER ARGUMENT: the id the finder prints, once it finds one
  local id end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    id=$("$2" "$3") && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Whether the window's outer geometry stays the same for a second (the window manager done placing it).
geometry_settled() { local a; a=$(outer_geometry "$1"); holds 1 same_geometry "$1" "$a"; }
same_geometry() { [ "$(outer_geometry "$1")" = "$2" ]; }
window_origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; } # of its inside
# Clicks into the middle of the window's page (button $2, the first by default), so that keys go to it.
click_page() {
  local x y width height
  read -r x y width height <<<"$(outer_geometry "$1")"
  xdotool mousemove $((x + width / 2)) $((y + height * 2 / 3)) click "${2:-1}"
}
outer_geometry() { # x y width height of the window with its frame, as the X server has it
  local x y w h l r t b
  read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
  read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')"
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}
# serve NAME ROOT [server options]: a page server on 127.0.0.1 (page-server.py); its port
# in $port, its log of requests in $XDG_CACHE_HOME/NAME.log.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
serve() {
  local name=$1 root=$2; shift 2
  python3 -u "$here/page-server.py" "$root" "$@" >"$XDG_CACHE_HOME/$name.log" 2>&1 &
  pids+=($!)
  within 20 grep -q "^port [0-9]" "$XDG_CACHE_HOME/$name.log" || fail "the $name server did not start: $(cat "$XDG_CACHE_HOME/$name.log")"
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$XDG_CACHE_HOME/$name.log" | head -1)
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Clicks a control found in the accessibility tree by role and name, in the window of that
# title, as a pointer would.
click_named() { # WINDOW-TITLE ROLE NAME
  local id x y ox oy
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  read -r x y <<<"$(KV_A11Y_WINDOW="$1" /usr/bin/python3 "$here/a11y.py" center "$2" "$3")" || return 1
  [ -n "$x" ] || return 1
  read -r ox oy <<<"$(window_origin "$id")"
  # The tool tip of the button clicked before may stand over this one: it goes once the
  # pointer has moved on.
  xdotool mousemove $((ox + x)) $((oy + y))
  within 5 uncovered $((ox + x)) $((oy + y)) || return 1
  xdotool click 1
}
# No tool tip (a small window of the program's, named after it) stands over the point.
uncovered() {
  local id gx gy gw gh
  for id in $(xdotool search --onlyvisible --name '^kestrova-vantorell$' 2>/dev/null); do
    read -r gx gy gw gh <<<"$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
    [ "$1" -ge "$gx" ] && [ "$1" -lt $((gx + gw)) ] && [ "$2" -ge "$gy" ] && [ "$2" -lt $((gy + gh)) ] && return 1
  done
  return 0
}

# What the cases ask of the X server and the accessibility tree (a case may define its own).
a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
# Whether the accessibility tree, once read, lacks what a11y.py looks for (it answers 1). A
# reader that fails (3) fails the check rather than pass it.
a11y_lacks() { a11y "$@" >/dev/null 2>&1; [ $? -eq 1 ]; }
status_text() { a11y status; }
# Goes to an address as a user does (Ctrl+L, the address typed, Enter) in the active window,
# pressing Enter only once the address bar holds exactly what was typed.
go_to() {
  xdotool key ctrl+l
  within 10 address_bar_focused || { echo "the address bar did not take the focus"; return 1; }
  xdotool type --delay 10 "$1"
  within 10 address_bar_holds "$1" || { echo "the address bar does not hold what was typed: $(KV_A11Y_WINDOW="$(xdotool getactivewindow getwindowname)" a11y text text Address)"; return 1; }
  xdotool key Return
}
address_bar_focused() { a11y focus 2>/dev/null | grep -q 'text | Address'; }
address_bar_holds() { # TEXT: the active window's address bar has the focus and holds TEXT
  local title
  address_bar_focused || return 1
  title=$(xdotool getactivewindow getwindowname 2>/dev/null) || return 1
  [ "$(KV_A11Y_WINDOW="$title" a11y text text Address)" = "$1" ]
}
active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
dialog_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_dialog() { [ -n "$(dialog_id "$1")" ]; }
no_dialog() { [ -z "$(dialog_id "$1")" ]; }
