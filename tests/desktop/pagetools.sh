#!/usr/bin/env bash
# The Page Tools tab of the GTK program, as a person meets it: Ctrl+F4 brings the tab, its
# buttons list the page's links and elements, a click on a link previews it (the server
# sees the request) and the arrow keys go on; an address the page chose that is no web
# address is not opened and the status bar says so. Read from the accessibility tree and
# the server's log.
#   pagetools.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

asked() { grep -c "$1" "$XDG_CACHE_HOME/pages.log"; }
asked_once() { [ "$(asked "$1")" -ge 1 ]; }
listed() { a11y find "list item" "$1"; }
# Clicks a row of the list. GTK 4.8 tells the rows of a list view some pixels higher than
# it draws them, so the click goes to the lower part of the row it tells.
click_row() { # WINDOW-TITLE ROW-TEXT [EIGHTHS: how far down the row, 7 unless given]
  local x y width height ox oy
  read -r x y width height <<<"$(KV_A11Y_WINDOW="$1" a11y box "list item" "$2")" || return 1
  [ -n "$height" ] || return 1
  read -r ox oy <<<"$(window_origin "$(browser_window "${1#Kestrova Vantorell - }")")"
  xdotool mousemove $((ox + x + width / 2)) $((oy + y + height * ${3:-7} / 8)) click 1
}

site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
store_options "Maximized=False"
serve pages "$site"

case "$case_name" in
links-list-a-click-previews-and-the-keys-go-on)
  cat > "$site/links.html" <<HTML
<html><head><title>Links</title><meta name="description" content="a page of links"></head><body>
<a href="/one.html">one</a> <a href="javascript:document.title='ran'">script</a> <a href="/two.html">two</a></body></html>
HTML
  for name in one two; do printf '<html><head><title>%s</title></head><body>%s</body></html>' "$name" "$name" > "$site/$name.html"; done
  start_program "http://127.0.0.1:$port/links.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  within 10 active "Kestrova Vantorell - Links" || fail "the window did not get the focus"
  xdotool key ctrl+F4
  within 10 a11y find "push button" "View all the URL's in the current web page" || fail "Ctrl+F4 did not bring the Page Tools"
  click_named "Kestrova Vantorell - Links" "push button" "View all the URL's in the current web page" || fail "the links button could not be clicked"
  within 20 listed "http://127.0.0.1:$port/one.html" || fail "the links were not listed: $(a11y dump | grep label | tail -5)"
  listed "http://127.0.0.1:$port/two.html" || fail "the second link is not listed"
  [ "$(asked "GET /one.html")" = 0 ] || fail "a link was fetched before it was chosen"
  # The first entry takes a click in its upper part too (the divider above it does not).
  click_row "Kestrova Vantorell - Links" "http://127.0.0.1:$port/one.html" 1 || fail "the first link could not be clicked"
  within 20 asked_once "GET /one.html" || fail "the click did not preview the link"
  # Down: the page's script address is not opened, and the status bar says so.
  xdotool key Down
  told() { status_text | grep -q "^Not opened in the preview: javascript:"; }
  within 10 told || fail "the script address was not refused: $(status_text)"
  xdotool key Down
  within 20 asked_once "GET /two.html" || fail "Down did not preview the next link"
  browser_window "Links" >/dev/null || fail "the page changed"

  # Ctrl+N is switched off in the preview and works elsewhere: after both, one new window.
  read -r lx ly lw lh <<<"$(KV_A11Y_WINDOW="Kestrova Vantorell - Links" a11y box list "Page tools list")"
  read -r ox oy <<<"$(window_origin "$w")"
  xdotool mousemove $((ox + lx + lw / 2)) $((oy + ly - 40)) click 1
  focused_preview() { local focus; focus=$(a11y focus) && ! grep -q "list item" <<<"$focus"; }
  within 10 focused_preview || fail "the preview did not take the focus: $(a11y focus)"
  xdotool key ctrl+n
  click_row "Kestrova Vantorell - Links" "http://127.0.0.1:$port/two.html" || fail "the list could not be clicked"
  xdotool key ctrl+n
  windows() { xdotool search --onlyvisible --name "^Kestrova Vantorell" 2>/dev/null | wc -l; }
  within 20 sh -c "[ \$(xdotool search --onlyvisible --name '^Kestrova Vantorell' 2>/dev/null | wc -l) -ge 2 ]" || fail "Ctrl+N from the list opened no window"
  [ "$(windows)" = 2 ] || fail "Ctrl+N in the preview opened a window too: $(windows) windows"
  xdotool windowactivate --sync "$w" 2>/dev/null

  # The META button lists the page's META element.
  click_named "Kestrova Vantorell - Links" "push button" "View the content of all the META tags in the current web page" \
    || fail "the META button could not be clicked"
  within 20 listed "META" || fail "the META element was not listed"
  a11y_lacks find "list item" "http://127.0.0.1:$port/one.html" || fail "the links stayed in the list"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
