#!/usr/bin/env bash
# The snow screen saver and the splash screen of the GTK program, as a person meets them:
# Ctrl+R covers the screen with falling snow that settles at the bottom, moving the mouse
# leaves it running and a key or a click ends it. Read from X: the windows and the pixels
# the X server shows.
#   accessories.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

pixels() { /usr/bin/python3 "$here/screen-pixels.py" "$@"; } # X Y WIDTH HEIGHT: lit brightest
store_options "Maximized=False"
read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry)"

case "$case_name" in
ctrl-r-snows-over-the-whole-screen-and-a-key-or-click-ends-it)
  start_program "$page"
  w=$(wait_window "First page" 60) || fail "the first window did not open"
  for ending in key click; do
    xdotool windowactivate --sync "$w" 2>/dev/null
    within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
    xdotool key ctrl+r
    within 20 find_window "Snow Screen Saver" || fail "Ctrl+R did not start the snow"
    s=$found
    whole() { xwininfo -id "$s" | grep -q -- "-geometry ${screen_width}x${screen_height}+0+0"; }
    within 10 whole || fail "the snow does not cover the screen: $(xwininfo -id "$s" | grep geometry)"
    # Flakes fall: grey dots in the middle of the screen, and snow settles along the bottom.
    falling() { read -r lit brightest <<<"$(pixels 0 200 "$screen_width" 400)"; [ "$lit" -ge 20 ] && [ "$brightest" -ge 20 ] && [ "$brightest" -le 255 ]; }
    within 20 falling || fail "no flakes fall: $(pixels 0 200 "$screen_width" 400)"
    settled() { read -r lit _ <<<"$(pixels 0 $((screen_height - 4)) "$screen_width" 4)"; [ "$lit" -ge 10 ]; }
    within 60 settled || fail "no snow settles at the bottom: $(pixels 0 $((screen_height - 4)) "$screen_width" 4)"
    read -r lit _ <<<"$(pixels 0 0 "$screen_width" "$screen_height")"
    [ "$lit" -lt $((screen_width * screen_height / 20)) ] || fail "the screen is not black with dots: $lit pixels lit"
    # Moving the mouse leaves it running.
    xdotool mousemove 100 100 mousemove 600 500
    xdotool mousemove 700 600
    has_dialog "Snow Screen Saver" || fail "moving the mouse ended the snow"
    if [ "$ending" = key ]; then xdotool key x; else xdotool click 1; fi
    within 10 no_dialog "Snow Screen Saver" || fail "a $ending did not end the snow"
    wait_window "First page" 10 >/dev/null || fail "the browser window went with the snow"
  done
  ;;
the-splash-shows-while-the-page-loads-closes-by-itself-and-about-stays)
  site="$XDG_CACHE_HOME/site"
  mkdir -p "$site"
  printf '<html><head><title>Page</title></head><body>page</body></html>' > "$site/page.html"
  serve pages "$site"
  sed -i 's/^Launch%20Splash%20Screen=False$/Launch%20Splash%20Screen=True/' "$(settings_file)"
  splash() { xdotool search --onlyvisible --name "^Kestrova Vantorell\$" 2>/dev/null | head -1; }
  has_splash() { [ -n "$(splash)" ]; }
  no_splash() { [ -z "$(splash)" ]; }
  start_program "http://127.0.0.1:$port/page.html"
  within 30 has_splash || fail "no splash screen at start-up"
  started=$(date +%s%N)
  browser_window "Page" >/dev/null && fail "the browser window shows over the splash screen"
  loaded() { grep -q "GET /page.html" "$XDG_CACHE_HOME/pages.log"; }
  within 10 loaded || fail "the page did not load behind the splash screen"
  within 15 no_splash || fail "the splash screen did not close by itself"
  shown=$((($(date +%s%N) - started) / 1000000))
  [ "$shown" -ge 2000 ] || fail "the splash screen closed after $shown ms, not 3 seconds"
  w=$(wait_window "Page" 20) || fail "the first browser window did not show after the splash screen"
  # About: the same screen over the window, which stays until a key.
  xdotool windowactivate --sync "$w" 2>/dev/null
  within 10 active "Kestrova Vantorell - Page" || fail "the window did not get the focus"
  xdotool key alt+p Up Return
  within 20 find_window "Kestrova Vantorell" || fail "About did not show the screen"
  s=$found
  xprop -id "$s" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$w")" || fail "About is not over its window"
  # The splash at start-up closes three seconds after it shows; About stays past that.
  holds 6 has_splash || fail "About closed by itself"
  xdotool windowactivate --sync "$s" 2>/dev/null
  within 10 active "Kestrova Vantorell" || fail "About did not get the focus"
  xdotool key space
  within 10 no_splash || fail "a key did not close About"
  wait_window "Page" 10 >/dev/null || fail "the browser window went with About"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
