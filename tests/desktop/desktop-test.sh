#!/usr/bin/env bash
# The real program on a real X server (Xvfb) under a real window manager (openbox), driven
# with X input (xdotool) and read back from the X server (xdotool, xwininfo, xprop).
#   desktop-test.sh <stage folder> <case>
# Each case runs in a throwaway home, with a display of its own, a session bus of its own
# and, since the default build looks up its placeholder host, cut off from every network
# but loopback. tests/CMakeLists.txt names the cases.
source "$(dirname "$0")/desktop-lib.sh"

case "$case_name" in
first-window-maximised)
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window with the page's title; log: $(tail -5 "$XDG_CACHE_HOME/program.log")"
  within 10 sh -c "xprop -id $w _NET_WM_STATE | grep -q MAXIMIZED_VERT" || true
  state=$(xprop -id "$w" _NET_WM_STATE)
  echo "$state" | grep -q _NET_WM_STATE_MAXIMIZED_VERT || fail "not maximised: $state"
  echo "$state" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || fail "not maximised: $state"
  read -r _ _ width height <<<"$(outer_geometry "$w")"
  [ "$width" -ge 1200 ] && [ "$height" -ge 900 ] || fail "maximised window is only ${width}x$height"
  # The title is the program's own, with nothing added by the window system.
  [ "$(xdotool getwindowname "$w")" = "Kestrova Vantorell - First page" ] || fail "title: $(xdotool getwindowname "$w")"
  ;;
under-wayland-the-first-window-opens-maximised)
  # A Wayland compositor that configures a window's size late (weston) ends a program whose
  # window asks to be maximised before it first shows: the window opens, maximised to the
  # whole output, and the program goes on.
  command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
  weston --backend=headless-backend.so --socket=kv-wayland --width=1280 --height=1024 --idle-time=0 \
    >"$XDG_CACHE_HOME/weston.log" 2>&1 &
  pids+=($!)
  within 20 test -S "$XDG_RUNTIME_DIR/kv-wayland" || fail "weston did not start: $(tail -3 "$XDG_CACHE_HOME/weston.log")"
  export WAYLAND_DISPLAY=kv-wayland GDK_BACKEND=wayland
  start_program "$page"
  unset WAYLAND_DISPLAY GDK_BACKEND
  maximised() { read -r _ _ width height <<<"$(a11y box frame "Kestrova Vantorell - First page" 2>/dev/null)"; [ "${width:-0}" -ge 1270 ] && [ "${height:-0}" -ge 900 ]; }
  within 60 maximised || fail "no maximised window: $(a11y box frame "Kestrova Vantorell - First page" 2>&1); program $(program_ended && echo ended || echo running)"
  holds 5 sh -c "kill -0 $program_pid" || fail "the program ended"
  ;;
restoring-the-maximised-window)
  # Opened maximised, the window comes back at its stored place and size when the user
  # restores it (a double click on its title bar).
  store_options "Maximized=True" "X%20Position=1500" "Y%20Position=1500" "Width=12000" "Height=9000"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  within 10 sh -c "xprop -id $w _NET_WM_STATE | grep -q MAXIMIZED_HORZ" || fail "not maximised: $(xprop -id "$w" _NET_WM_STATE)"
  read -r x y width _ <<<"$(outer_geometry "$w")"
  read -r _ _ _ top _ <<<"$(xprop -id "$w" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')"
  xdotool mousemove $((x + width / 2)) $((y + ${top:-10} / 2)) click --repeat 2 --delay 80 1
  within 10 sh -c "! xprop -id $w _NET_WM_STATE | grep -q MAXIMIZED" || fail "the double click did not restore the window"
  within 10 sh -c "xwininfo -id $w | grep -q 'Width: 800'" || true
  size=$(xwininfo -id "$w" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  [ "$size" = "800x600" ] || fail "restored at $size, stored 800x600"
  ;;
the-installed-program-finds-its-data)
  # Installed, the programs and their data are apart (lib/ and share/): started from an
  # installation into a folder of its own, the program draws its theme, shows its start
  # page and banner, plays its cue and opens its help from share/, and looks for none of
  # them beside itself.
  command -v cmake >/dev/null && command -v strace >/dev/null || { echo "SKIP: cmake and strace are needed"; exit 77; }
  root="$XDG_CACHE_HOME/root"
  DESTDIR="$root" cmake --install "$(dirname "$stage")" --prefix /usr >"$XDG_CACHE_HOME/install.log" 2>&1 \
    || fail "the installation failed: $(tail -5 "$XDG_CACHE_HOME/install.log")"
  installed="$root/usr/lib/kestrova-vantorell"
  stage="$installed" # its settings are kept under its own installation folder
  store_options "Maximized=False"
  opened="$XDG_CACHE_HOME/opened.log"
  program=strace start_program -f -qq -e trace=openat,newfstatat,access -o "$opened" "$installed/kestrova-vantorell"
  w=$(wait_window "Welcome to Kestrova Vantorell" 90) || fail "the start page did not open: $(xdotool search --name Kestrova getwindowname %@ 2>/dev/null | tr '\n' '|')"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key F1
  within 30 has_dialog "Kestrova Vantorell Help" || fail "F1 opened no help"
  data="$root/usr/share/kestrova-vantorell"
  read_from_share() { grep -q "openat(.*\"$data/$1" "$opened"; }
  for what in "Themes/Theme0/Back" "StartPage/start.html" "Kestrova_Banner" "Help/" "Themes/Sounds[0-2]/[a-zA-Z]*.wav"; do
    within 30 read_from_share "$what" || fail "nothing of $what was read from $data: $(grep -o "\"$root[^\"]*\"" "$opened" | sort -u | head -20)"
  done
  ! grep -E "\"$installed/(Themes|StartPage|Help|Images|Kestrova_Banner)" "$opened" | grep -q . \
    || fail "data looked for beside the program: $(grep -E "\"$installed/(Themes|StartPage|Help|Images|Kestrova_Banner)" "$opened" | head -5)"
  ;;
every-window-carries-the-desktop-entry-s-id-and-icon)
  # The desktop matches a window to its menu entry by the id the window carries (its
  # application id, its class) and shows the entry's icon: the browser window and the help of
  # the installed program carry the id its desktop entry and software-centre entry name, and
  # the program's own icon. Another installation keeps a running copy of its own.
  command -v cmake >/dev/null || { echo "SKIP: cmake is needed"; exit 77; }
  root="$XDG_CACHE_HOME/root"
  DESTDIR="$root" cmake --install "$(dirname "$stage")" --prefix /usr >"$XDG_CACHE_HOME/install.log" 2>&1 \
    || fail "the installation failed: $(tail -5 "$XDG_CACHE_HOME/install.log")"
  share="$root/usr/share"
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$share"/metainfo/*.metainfo.xml)
  entry="$share/applications/$id.desktop"
  [ -n "$id" ] && [ -f "$entry" ] || fail "no desktop entry named after the metainfo's id '$id': $(ls "$share/applications")"
  class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  [ "$class" = "$id" ] || fail "the entry's window class is '$class'"
  [ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] && [ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] \
    || fail "the entry's icon is not the installed $id.svg"
  installed="$root/usr/lib/kestrova-vantorell"
  build_stage=$stage
  stage=$installed; store_options "Maximized=False" # settings are kept per installation folder
  stage=$build_stage; store_options "Maximized=False"
  stage_program=$program
  program="$installed/kestrova-vantorell" start_program "$page"
  installed_pid=$program_pid
  w=$(wait_window "First page" 90) || fail "no window"
  # Both halves of WM_CLASS, the application id, and an icon that is the program's own: its
  # picture's first colour, which no generic icon has.
  carries_id() {
    xprop -id "$1" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"$id\", \"$id\"" \
      && { [ -z "${2:-}" ] || xprop -id "$1" _GTK_APPLICATION_ID | grep -qx "_GTK_APPLICATION_ID(UTF8_STRING) = \"$id\""; } \
      && xprop -id "$1" -f _NET_WM_ICON 32x _NET_WM_ICON | grep -q "0xff$colour"
  }
  colour=$(/usr/bin/python3 -c "import re,sys; print(re.search(r'#([0-9a-fA-F]{6})', open(sys.argv[1]).read()).group(1).lower())" "$share/icons/hicolor/scalable/apps/$id.svg")
  within 10 carries_id "$w" app || fail "the browser window: $(xprop -id "$w" WM_CLASS _GTK_APPLICATION_ID | tr '\n' ' '); icon: $(xprop -id "$w" -f _NET_WM_ICON 32x _NET_WM_ICON | tr , "\n" | sort | uniq -c | sort -rn | head -5 | tr "\n" " ")"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key F1
  within 30 find_window "Kestrova Vantorell Help" || fail "F1 opened no help"
  within 10 carries_id "$found" || fail "the help window: $(xprop -id "$found" WM_CLASS | tr '\n' ' '); icon: $(xprop -id "$found" -f _NET_WM_ICON 32x _NET_WM_ICON | head -c 200)"
  other="$XDG_CACHE_HOME/other.html"
  printf '<html><head><title>Other installation</title></head><body>other</body></html>' > "$other"
  program=$stage_program start_program "$other"
  wait_window "Other installation" 90 >/dev/null || fail "the build folder's copy opened no window of its own"
  kill -0 "$program_pid" 2>/dev/null && [ "$program_pid" != "$installed_pid" ] || fail "the build folder's copy handed its page to the installed one"
  ;;
the-desktop-s-dark-style-is-followed-and-its-changes)
  # GNOME's switch between dark and light comes through the settings portal: the window
  # starts dark when the desktop is, and turns light (and dark again) when the switch moves.
  echo 1 > "$XDG_CACHE_HOME/color-scheme"
  /usr/bin/python3 -u "$here/portal-settings.py" "$XDG_CACHE_HOME/color-scheme" >"$XDG_CACHE_HOME/portal.log" 2>&1 &
  pids+=($!)
  within 20 grep -q ready "$XDG_CACHE_HOME/portal.log" || fail "the stand-in portal did not start: $(cat "$XDG_CACHE_HOME/portal.log")"
  store_options "Maximized=False"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  read -r ox oy <<<"$(window_origin "$w")"
  read -r _ _ width _ <<<"$(outer_geometry "$w")"
  # The brightest grey of a bit of the menu bar with no text on it.
  brightest() { xdotool mousemove 0 0; /usr/bin/python3 "$here/screen-pixels.py" $((ox + width - 60)) $((oy + 4)) 20 4 | cut -d' ' -f2; }
  dark() { [ "$(brightest)" -lt 128 ] 2>/dev/null; }
  light() { [ "$(brightest)" -gt 200 ] 2>/dev/null; }
  within 20 dark || fail "the window is not dark with the desktop: brightest $(brightest)"
  echo 2 > "$XDG_CACHE_HOME/color-scheme"
  within 20 light || fail "the window did not turn light with the desktop: brightest $(brightest)"
  echo 1 > "$XDG_CACHE_HOME/color-scheme"
  within 20 dark || fail "the window did not turn dark again: brightest $(brightest)"
  ;;
restarts-keep-the-place)
  store_options "Maximized=False" "Remeber%20Window%20Position=True" "X%20Position=1500" "Y%20Position=1500" \
                "Width=12000" "Height=9000"
  first=""
  for run in 1 2 3 4 5 6 7 8 9 10; do
    start_program "$page"
    w=$(wait_window "First page" 90) || fail "run $run: no window (program $(program_ended && echo ended || echo running))"
    within 10 geometry_settled "$w" || true
    now=$(outer_geometry "$w")
    [ -n "$first" ] || first=$now
    read -r x0 y0 w0 h0 <<<"$first"; read -r x1 y1 w1 h1 <<<"$now"
    for d in $((x1 - x0)) $((y1 - y0)) $((w1 - w0)) $((h1 - h0)); do
      [ "${d#-}" -le 1 ] || fail "run $run: outer geometry $now, first run $first"
    done
    xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
    within 30 program_ended || fail "run $run: Ctrl+Q did not close the window"
  done
  ;;
ctrl-q-records-the-place)
  store_options "Maximized=False" "Remeber%20Window%20Position=True" "X%20Position=1500" "Y%20Position=1500" \
                "Width=12000" "Height=9000"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  xdotool windowsize "$w" 700 520
  within 10 sh -c "xwininfo -id $w | grep -q 'Width: 700'" || fail "the window manager did not resize"
  read -r _ _ width height <<<"$(outer_geometry "$w")"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  [ $(( $(stored Width) / 15 )) -eq "$width" ] || fail "stored width $(stored Width) twips, outer width $width px"
  [ $(( $(stored Height) / 15 )) -eq "$height" ] || fail "stored height $(stored Height) twips, outer height $height px"
  ;;
off-screen-places-are-clamped)
  store_options "Maximized=False" "X%20Position=30000" "Y%20Position=20000" "Width=9000" "Height=6000"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  within 10 sh -c "xprop -id $w _NET_FRAME_EXTENTS | grep -q =" || true
  read -r x y width height <<<"$(outer_geometry "$w")"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1280 ] && [ $((y + height)) -le 1024 ] \
    || fail "window at $x,$y ${width}x$height on a 1280x1024 screen"
  ;;
second-start-opens-in-the-first)
  store_options "Maximized=False"
  start_program "$page"
  first_pid=$program_pid
  wait_window "First page" 90 >/dev/null || fail "no first window"
  other="$XDG_CACHE_HOME/second.html"
  printf '<html><head><title>Second page</title></head><body>second</body></html>' > "$other"
  "$program" "$other" >/dev/null 2>&1
  [ $? -eq 0 ] || fail "the second start did not end with 0"
  wait_window "Second page" 30 >/dev/null || fail "the second page did not open in the first program"
  kill -0 "$first_pid" || fail "the first program ended"
  ;;
xdg-open-reaches-the-program)
  command -v xdg-open >/dev/null || { echo "SKIP: xdg-open is not installed"; exit 77; }
  store_options "Maximized=False"
  start_program "$page" # registers itself for HTML files, as every start does
  wait_window "First page" 90 >/dev/null || fail "no first window"
  other="$XDG_CACHE_HOME/opened with xdg-open.html"
  printf '<html><head><title>Opened by the desktop</title></head><body></body></html>' > "$other"
  out=$(xdg-open "$other" 2>&1); code=$?
  [ $code -eq 0 ] || fail "xdg-open ended with $code: $out"
  wait_window "Opened by the desktop" 30 >/dev/null || fail "the file did not reach the program"
  ;;
xdg-open-goes-elsewhere-once-the-program-is-gone)
  # A copy that registered itself and was then deleted (a build folder removed): GNOME's
  # xdg-open skips its entries and opens the file with the other program for HTML.
  command -v xdg-open >/dev/null && command -v gio >/dev/null || { echo "SKIP: xdg-open and gio are needed"; exit 77; }
  cp -a "$stage/." "$XDG_CACHE_HOME/copy" || fail "the stage could not be copied"
  stage="$XDG_CACHE_HOME/copy" program="$XDG_CACHE_HOME/copy/kestrova-vantorell"
  store_options "Maximized=False"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no first window"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  grep -rq "TryExec=$XDG_CACHE_HOME/copy/kestrova-vantorell" "$XDG_DATA_HOME/applications" || fail "the registration names no program to try: $(grep -rh "Exec" "$XDG_DATA_HOME/applications" | head -3)"
  cat > "$XDG_DATA_HOME/applications/stand-in.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Stand-in viewer
Exec=sh -c 'printf %s "\$1" > "$XDG_CACHE_HOME/stand-in.txt"' sh %f
MimeType=text/html;
ENTRY
  # The user's other program for HTML, next after the default.
  printf '\n[Added Associations]\ntext/html=stand-in.desktop;\n' >> "$XDG_CONFIG_HOME/mimeapps.list"
  rm -rf "$XDG_CACHE_HOME/copy"
  other="$XDG_CACHE_HOME/after.html"
  printf '<html><head><title>After</title></head><body></body></html>' > "$other"
  out=$(XDG_CURRENT_DESKTOP=GNOME xdg-open "$other" 2>&1); code=$?
  [ $code -eq 0 ] || fail "xdg-open ended with $code: $out"
  opened() { [ "$(cat "$XDG_CACHE_HOME/stand-in.txt" 2>/dev/null)" = "$other" ]; }
  within 20 opened || fail "the other program did not get the file"
  ;;
version-without-a-display)
  out=$(env -u DISPLAY "$program" --version); [ $? -eq 0 ] || fail "--version failed"
  [[ "$out" == "kestrova-vantorell "* ]] || fail "--version said: $out"
  env -u DISPLAY "$program" --help | grep -q Usage || fail "--help said nothing useful"
  # An option it does not know is not an address: the usage, and status 2.
  for option in -v --new-window -x; do
    said=$(env -u DISPLAY "$program" "$option" 2>&1); status=$?
    [ "$status" = 2 ] || fail "$option ended with $status: $said"
    [[ "$said" == *"unknown option $option"*Usage* ]] || fail "$option said: $said"
  done
  if [ -e "$stage/upgrade-vantorell" ]; then
    out=$(env -u DISPLAY "$stage/upgrade-vantorell" --version); [ $? -eq 0 ] || fail "upgrader --version failed"
  fi
  [ ! -e "$XDG_DATA_HOME/applications" ] || fail "--version wrote the desktop registration"
  ;;
first-start-shows-the-start-page)
  # No address and no home page set: the program's own start page, not an engine error.
  store_options "Maximized=False"
  start_program
  w=$(wait_window "Welcome to Kestrova Vantorell" 90) || fail "no window with the start page; titles: $(xdotool search --name Kestrova getwindowname %@ 2>/dev/null | tr '\n' ' ')"
  # The first keys go into the address bar on the start page, and to the page when the
  # program starts on one: never to the banner.
  focused_on() { /usr/bin/python3 "$here/a11y.py" focus 2>/dev/null | grep -qx "$1"; }
  within 10 focused_on "text | Address" || fail "the start page did not start in the address bar: $(a11y focus)"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not end the program"
  start_program "$page"
  wait_window "First page" 90 >/dev/null || fail "no window with the page"
  within 10 focused_on "filler | Web page" || fail "a page did not start with the focus on it: $(a11y focus)"
  ;;
a-stuck-first-copy-gets-no-address-twice)
  store_options "Maximized=False"
  start_program "$page"
  first_pid=$program_pid
  wait_window "First page" 90 >/dev/null || fail "no first window"
  second="$XDG_CACHE_HOME/second.html"
  printf '<html><head><title>Second page</title></head><body>second</body></html>' > "$second"
  third="$XDG_CACHE_HOME/third.html"
  printf '<html><head><title>Third page</title></head><body>third</body></html>' > "$third"
  # The first copy stops answering; a second start waits its two seconds and opens the
  # page itself.
  kill -STOP "$first_pid"
  start_program "$second"
  wait_window "Second page" 60 >/dev/null || { kill -CONT "$first_pid"; fail "the second start opened nothing while the first was stuck"; }
  kill -CONT "$first_pid"
  # Once the first copy answers again, it has read the old hand-over before this new one.
  "$program" "$third" >/dev/null 2>&1 || fail "a start after the first copy woke up did not hand over"
  wait_window "Third page" 30 >/dev/null || fail "the third page did not open"
  count=$(for id in $(xdotool search --name "^Kestrova Vantorell - Second page\$" 2>/dev/null); do
            xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"; done | grep -c .)
  [ "$count" -eq 1 ] || fail "the second page opened $count times"
  ;;
second-start-without-a-session-bus)
  # No session bus answers: a socket of the user's own still keeps to one running copy.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-bus-here"
  store_options "Maximized=False"
  start_program "$page"
  first_pid=$program_pid
  wait_window "First page" 90 >/dev/null || fail "no first window"
  other="$XDG_CACHE_HOME/second.html"
  printf '<html><head><title>Second page</title></head><body>second</body></html>' > "$other"
  "$program" "$other" >/dev/null 2>&1 || fail "the second start did not end with 0"
  wait_window "Second page" 30 >/dev/null || fail "the second page did not open in the first program"
  [ "$(stat -c %a "$XDG_RUNTIME_DIR"/kestrova-vantorell-*)" = 700 ] || fail "the socket is not the user's alone"
  kill -0 "$first_pid" || fail "the first program ended"
  ;;
internet-options-set-the-home-page)
  # Set through the dialog with keys; Alt+H goes there, and the next start opens with it.
  store_options "Maximized=False"
  served="$XDG_CACHE_HOME/served"
  mkdir -p "$served"
  printf '<html><head><title>My home</title></head><body>home</body></html>' > "$served/home.html"
  serve http "$served"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+i
  within 20 sh -c 'xdotool search --onlyvisible --name "^Internet Options$" >/dev/null' || fail "Ctrl+I showed no Internet Options"
  xdotool type --delay 20 "http://127.0.0.1:$port/home.html"
  xdotool key Return
  within 20 sh -c '! xdotool search --onlyvisible --name "^Internet Options$" >/dev/null' || fail "Enter did not close the dialog"
  grep -q "^HomePage=http://127.0.0.1:$port/home.html" "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" \
    || fail "the home page was not kept: $(cat "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" 2>&1)"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key alt+h
  wait_window "My home" 30 >/dev/null || fail "Alt+H did not go to the home page"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  start_program
  wait_window "My home" 60 >/dev/null || fail "the next start did not open the home page"
  ;;
ctrl-n-opens-a-new-window)
  # Ctrl+N opens one blank window per press (the setting's default), from the page too.
  store_options "Maximized=False"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  browsers() { for id in $(xdotool search --onlyvisible --name "^Kestrova Vantorell" 2>/dev/null); do echo "$id"; done | grep -c .; }
  read -r x y width height <<<"$(outer_geometry "$w")"
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
  xdotool key ctrl+n
  within 30 sh -c "[ \$(for id in \$(xdotool search --onlyvisible --name '^Kestrova Vantorell' 2>/dev/null); do echo x; done | grep -c .) -ge 2 ]" \
    || fail "Ctrl+N opened no window"
  xdotool key ctrl+n
  within 30 sh -c "[ \$(for id in \$(xdotool search --onlyvisible --name '^Kestrova Vantorell' 2>/dev/null); do echo x; done | grep -c .) -ge 3 ]" \
    || fail "a second Ctrl+N opened no window"
  [ "$(browsers)" -eq 3 ] || fail "$(browsers) windows after two presses"
  ;;
keys-reach-the-window-from-the-page)
  # A page that takes every key for itself still cannot keep Ctrl+Q from the window.
  store_options "Maximized=False" "Remeber%20Window%20Position=True" "X%20Position=1500" "Y%20Position=1500" \
                "Width=12000" "Height=9000"
  greedy="$XDG_CACHE_HOME/greedy.html"
  printf '%s' '<html><head><title>Greedy page</title></head><body><input id=i autofocus>
<script>document.addEventListener("keydown", function (e) { e.preventDefault(); e.stopPropagation(); }, true);</script>
</body></html>' > "$greedy"
  start_program "$greedy"
  w=$(wait_window "Greedy page" 90) || fail "no window"
  read -r x y width height <<<"$(outer_geometry "$w")"
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q in the page did not close the window"
  [ -n "$(stored Width)" ] || fail "closing with Ctrl+Q recorded no place"
  ;;
a-home-left-by-the-last-qt-release-keeps-settings-downloads-and-favorites)
  # A home as release 1.0.6, the last on Qt, left it (written by that release's own code for a
  # copy in /usr/lib/kestrova-vantorell; the package installs this one there too, here it is
  # the staged copy's): its options, download list, home page and favorites are this
  # program's, and nothing of them is lost when it closes.
  old="$here/../fixtures/qt-1.0.6-home"
  mine=$(dirname "$(dirname "$(settings_file)")")
  mkdir -p "$XDG_CONFIG_HOME/kestrova-vantorell" "$XDG_DATA_HOME"
  cp -r "$old/config/kestrova-vantorell/%2Fusr%2Flib%2Fkestrova-vantorell" "$mine"
  cp "$old/config/kestrova-vantorell/Internet Options.ini" "$XDG_CONFIG_HOME/kestrova-vantorell/"
  cp -r "$old/data/kestrova-vantorell" "$XDG_DATA_HOME/"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window on the old home"
  # The stored place: not maximised, at 1500, 1200 twips and 13500 x 9600 (100, 80, 900 x 640 px).
  within 10 geometry_settled "$w" || true
  ! xprop -id "$w" _NET_WM_STATE | grep -q MAXIMIZED || fail "the window is maximised; the old home says not"
  [ "$(outer_geometry "$w")" = "100 80 900 640" ] || fail "the window is at $(outer_geometry "$w"), stored 100 80 900 640"
  # The download list, in its order, with its priorities and addresses.
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+F3
  within 10 a11y find "push button" "Download the currently selected file" || fail "the Download Manager tab did not open"
  rows=$(a11y dump | grep -o 'Priority [A-Za-z]*, http[^,]*' )
  [ "$rows" = "Priority High, http://127.0.0.1/files/report-2026.zip
Priority Normal, http://127.0.0.1/isos/debian-12.iso
Priority Low, http://127.0.0.1/src/caf%C3%A9 source.tar.gz?v=1&x=2" ] || fail "the download list reads: $rows"
  a11y shown "Priority High, http://127.0.0.1/files/report-2026.zip, added 30 Nov 2026 -- 09:15:00" \
    || fail "the entry's stamps were not kept: $(a11y dump | grep -o 'Priority High[^"]*' | head -1)"
  # Ctrl+N as stored: this page in a new window, not a blank one.
  xdotool key ctrl+F1 ctrl+n
  within 30 sh -c "[ \$(xdotool search --onlyvisible --name '^Kestrova Vantorell - First page\$' 2>/dev/null | wc -l) -ge 2 ]" \
    || fail "Ctrl+N did not open this page again, as the old home's setting says"
  w2=$(xdotool search --onlyvisible --name '^Kestrova Vantorell - First page$' | grep -vx "$w" | head -1)
  xdotool windowactivate --sync "$w2" 2>/dev/null; xdotool key ctrl+q
  within 30 sh -c "! xwininfo -id $w2 2>/dev/null | grep -q IsViewable" || fail "Ctrl+Q did not close the second window"
  # The home page of Internet Options.
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+i
  within 20 find_window "Internet Options" || fail "Ctrl+I showed no Internet Options"
  within 10 a11y shown "http://127.0.0.1/start.html" || fail "the home page is not the old one: $(a11y dump | grep -i http | head -3)"
  xdotool key Escape
  within 10 no_dialog "Internet Options" || fail "Esc did not close Internet Options"
  # The favorites, the folder's too.
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+e
  within 20 find_window "Favorites" || fail "Ctrl+E did not open the favorites"
  within 10 a11y find "list item" "Debian News.url" || fail "the old favorite is not listed: $(a11y dump | grep 'list item')"
  a11y find "list item" "Work" || fail "the old folder is not listed"
  click_named "Favorites" "list item" "Work" || fail "the folder could not be clicked"
  within 10 a11y find "list item" "Café menu.url" || fail "the folder's favorite is not listed: $(a11y dump | grep 'list item')"
  click_named "Favorites" "push button" "Close Favorites" || fail "Close Favorites could not be clicked"
  within 10 no_dialog "Favorites" || fail "Close Favorites did not close the window"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  # What it wrote back: the download list, sound options, home page and favorites to the
  # byte; the options but for the window's place.
  old_settings="$old/config/kestrova-vantorell/%2Fusr%2Flib%2Fkestrova-vantorell/Settings"
  for f in "Download List.ini" "Sound Options.ini"; do
    cmp -s "$old_settings/$f" "$mine/Settings/$f" || fail "$f changed: $(diff "$old_settings/$f" "$mine/Settings/$f")"
  done
  cmp -s "$old/config/kestrova-vantorell/Internet Options.ini" "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" \
    || fail "Internet Options.ini changed"
  diff -r "$old/data/kestrova-vantorell/Favorites" "$XDG_DATA_HOME/kestrova-vantorell/Favorites" \
    || fail "the favorites changed"
  without_place() { sed '/^\[Launch%20Options\]/,/^$/d' "$1"; }
  [ "$(without_place "$old_settings/Initialize Variables.ini")" = "$(without_place "$mine/Settings/Initialize Variables.ini")" ] \
    || fail "the options changed: $(diff <(without_place "$old_settings/Initialize Variables.ini") <(without_place "$mine/Settings/Initialize Variables.ini"))"
  ;;
ctrl-t-alt-left-and-esc-do-what-the-readme-says)
  # The keys the README lists that no other case presses.
  store_options "Maximized=False"
  served="$XDG_CACHE_HOME/served"
  mkdir -p "$served"
  for name in One Two; do
    printf '<html><head><title>%s</title></head><body>%s</body></html>' "$name" "$name" > "$served/$(echo "$name" | tr A-Z a-z).html"
  done
  serve http "$served"
  # A server that takes the request and never answers, and says when the browser lets go.
  python3 -u -c '
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print("port", s.getsockname()[1])
c, _ = s.accept(); c.recv(65536); print("asked")
while c.recv(65536): pass
print("closed")' >"$XDG_CACHE_HOME/hold.log" 2>&1 &
  pids+=($!)
  within 20 grep -q "^port " "$XDG_CACHE_HOME/hold.log" || fail "the holding server did not start"
  hold=$(sed -n 's/^port //p' "$XDG_CACHE_HOME/hold.log")
  start_program "http://127.0.0.1:$port/one.html"
  w=$(wait_window "One" 90) || fail "no window"
  xdotool windowactivate --sync "$w" 2>/dev/null
  xdotool key ctrl+l; xdotool type "http://127.0.0.1:$port/two.html"; xdotool key Return
  wait_window "Two" 30 >/dev/null || fail "the second page did not open"
  xdotool key alt+Left
  wait_window "One" 30 >/dev/null || fail "Alt+Left did not go back to the first page"
  # Ctrl+T hides the toolbar and shows it again.
  toolbar() { a11y find "push button" "Stop loading the current page"; }
  no_toolbar() { a11y_lacks find "push button" "Stop loading the current page"; }
  within 10 toolbar || fail "no toolbar to start with: $(a11y dump | grep 'push button' | head -5)"
  xdotool key ctrl+t
  within 10 no_toolbar || fail "Ctrl+T did not hide the toolbar"
  xdotool key ctrl+t
  within 10 toolbar || fail "Ctrl+T did not show the toolbar again"
  # Esc stops a page that is loading: the browser lets go of the request.
  xdotool key ctrl+l; xdotool type "http://127.0.0.1:$hold/"; xdotool key Return
  within 20 grep -q "^asked" "$XDG_CACHE_HOME/hold.log" || fail "the page that never answers was not asked for"
  xdotool key Escape
  within 10 grep -q "^closed" "$XDG_CACHE_HOME/hold.log" || fail "Esc did not stop the loading page"
  ;;
*)
  fail "no such case: $case_name"
  ;;
esac
echo "PASS: $case_name"
