#!/usr/bin/env bash
# The browser window's menus, as a keyboard user meets them: the File menu opens, saves,
# tells of, sets up (Page Setup) and prints the page; View sets the text size; Action goes
# forward and refreshes, now and on a timer; Edit cuts, copies and pastes in the page and
# the address bar; Ctrl+N does what the settings say. Results are read from the page
# server's log, the files written, the accessibility tree and the X server.
#   menus.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

site="$XDG_CACHE_HOME/site"
files="$XDG_CACHE_HOME/files"
mkdir -p "$site" "$files"
for name in one two; do
  printf '<html><head><title>Page %s</title></head><body><p>the words of page %s</p></body></html>' "$name" "$name" > "$site/$name.html"
done
store_options "Maximized=False"
serve pages "$site"
base="http://127.0.0.1:$port"
asked() { grep -c "GET $1 " "$XDG_CACHE_HOME/pages.log"; }
# Opens one of the window's menus with its access key and picks entries (and submenus) by
# theirs, once the focus is on an entry of the open menu (not on a title of the menu bar);
# then waits, as a person does, until the menu has closed and the focus is back out of it.
menu() {
  xdotool key "alt+$1"; shift
  within 5 menu_open || return 1
  local k; for k in "$@"; do xdotool key "$k"; done
  within 5 menu_closed
}
menu_open() { a11y focus 2>/dev/null | grep "menu item" | grep -vqE '[|] (_?File|_?Edit|_?View|_?Action|Favo_?rites|_?Options|Hel_?p)$'; }
menu_closed() { local focus; focus=$(a11y focus 2>/dev/null) && ! grep -q "menu item" <<<"$focus"; }
answer_dialog() { # TITLE: a window of that title opens and has the focus
  within 20 has_dialog "$1" || fail "no \"$1\" window"
  within 10 active "$1" || fail "the \"$1\" window did not get the focus"
}
start_on() { # PAGE TITLE
  start_program "$base/$1"
  w=$(wait_window "$2" 60) || fail "the page $1 did not open"
  within 10 active "Kestrova Vantorell - $2" || fail "the window did not get the focus"
}

case "$case_name" in
file-menu-opens-saves-tells-sets-up-and-prints-the-page)
  start_on one.html "Page one"
  # File > Open (Ctrl+O): an address typed into the Open dialog.
  xdotool key ctrl+o
  answer_dialog "Dialog Caption"
  xdotool type --delay 5 "$base/two.html"; xdotool key Return
  wait_window "Page two" 30 >/dev/null || fail "File > Open did not open the address"
  within 10 active "Kestrova Vantorell - Page two" || fail "the window did not get the focus back"
  # File > Save As...: the page's markup as the server sent it.
  menu f a || fail "the File menu did not open (or close)"
  answer_dialog "Save As"
  xdotool key ctrl+a; xdotool type --delay 5 "$files/saved.html"; xdotool key Return
  within 20 cmp -s "$site/two.html" "$files/saved.html" || fail "Save As did not write the page: $(ls -l "$files")"
  # File > Page Properties...: the title, address and type of the page.
  within 10 active "Kestrova Vantorell - Page two" || fail "the window did not get the focus back after saving"
  menu f r || fail "the File menu did not open (or close)"
  answer_dialog "Page Properties"
  for line in "Title: Page two" "Address: $base/two.html" "Type: text/html"; do
    within 10 a11y shown "$line" || fail "Page Properties does not say \"$line\": $(a11y dump | grep -i label)"
  done
  xdotool key Return
  within 10 no_dialog "Page Properties" || fail "Page Properties did not close"
  # File > Page Setup...: over its window, and Apply closes it.
  within 10 active "Kestrova Vantorell - Page two" || fail "the window did not get the focus back"
  menu f e || fail "the File menu did not open (or close)"
  answer_dialog "Page Setup"
  xprop -id "$(dialog_id "Page Setup")" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$w")" || fail "Page Setup is not over its window"
  xdotool key alt+a
  within 10 no_dialog "Page Setup" || fail "Page Setup did not close with Apply (Alt+A)"
  # File > Print... (Ctrl+P) to a PDF file: the page's words on landscape paper.
  within 10 active "Kestrova Vantorell - Page two" || fail "the window did not get the focus back"
  xdotool key ctrl+p
  answer_dialog "Print"
  within 20 click_named "Print" label "Print to File" || fail "the print dialog offers no Print to File"
  within 10 a11y shown "~/output.pdf" || fail "Print to File does not write ~/output.pdf: $(KV_A11Y_WINDOW=Print a11y dump | head -60)"
  xdotool key alt+p
  within 10 no_dialog "Print" || fail "the print dialog did not close"
  within 30 test -s "$HOME/output.pdf" || fail "no PDF was written"
  within 10 pdfinfo "$HOME/output.pdf" >/dev/null 2>&1 || fail "the PDF is not whole"
  text=$(pdftotext "$HOME/output.pdf" -) || fail "pdftotext could not read the PDF"
  grep -q "the words of page two" <<<"$text" || fail "the printed page does not hold the page's words: $text"
  pdfinfo "$HOME/output.pdf" | grep -q '^Page size: .*(A4)' || fail "the page was not printed on the paper set up: $(pdfinfo "$HOME/output.pdf" | grep size)"
  ;;
a-window-closed-while-its-dialogs-wait-takes-them-along)
  # What waits on a window goes with it when it closes (through the window manager, as its
  # close button does), and what comes back later finds nothing to speak to: Save As, Clear
  # Browsing Data (modal), a print preview and a page's source on their way. The other
  # window goes on, and the program ends well.
  start_on two.html "Page two"
  other=$w
  open_first() {
    "$program" "$base/one.html" >/dev/null 2>&1
    first=$(wait_window "Page one" 30) || fail "no window for page one"
    xdotool windowactivate --sync "$first" 2>/dev/null
    within 10 active "Kestrova Vantorell - Page one" || fail "the new window did not get the focus"
  }
  closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
  close_first() {
    /usr/bin/python3 "$here/close-window.py" "$first" || fail "the window manager was not asked"
    within 20 closed "$first" || fail "the window did not close over its $1"
  }
  open_first
  menu f a || fail "the File menu did not open (or close)"
  answer_dialog "Save As"
  close_first "Save As"
  within 10 no_dialog "Save As" || fail "Save As stayed after its window closed"
  # A modal dialog holds its window's input, the window manager's close too: the page
  # closes its own window under it, once the case puts the file the page waits for.
  cat > "$site/closes.html" <<'HTML'
<html><head><title>Closes itself</title></head><body><script>
setInterval(() => fetch("/close-now.txt", {cache: "no-store"}).then(r => { if (r.ok) window.close(); }), 200);
</script></body></html>
HTML
  "$program" "$base/closes.html" >/dev/null 2>&1
  first=$(wait_window "Closes itself" 30) || fail "no window for the page that closes itself"
  xdotool windowactivate --sync "$first" 2>/dev/null
  within 10 active "Kestrova Vantorell - Closes itself" || fail "the new window did not get the focus"
  xdotool key ctrl+shift+Delete
  answer_dialog "Clear Browsing Data"
  echo now > "$site/close-now.txt"
  within 20 closed "$first" || fail "the page did not close its window"
  within 10 no_dialog "Clear Browsing Data" || fail "Clear Browsing Data stayed after its window closed"
  # A preview takes a moment to make: over the other window it shows, and Esc closes it.
  xdotool windowactivate --sync "$other" 2>/dev/null
  within 10 active "Kestrova Vantorell - Page two" || fail "the other window did not get the focus"
  started=$SECONDS
  menu f v || fail "the File menu did not open (or close)"
  within 60 has_dialog "Print Preview" || fail "Print Preview showed nothing"
  took=$((SECONDS - started + 1))
  within 10 active "Print Preview" || fail "the preview did not get the focus"
  xdotool key Escape
  within 10 no_dialog "Print Preview" || fail "Esc did not close the preview"
  # Asked for over a window that closes at once, it never shows.
  open_first
  menu f v || fail "the File menu did not open (or close)"
  close_first "Print Preview"
  holds $((took * 3 + 3)) no_dialog "Print Preview" || fail "a preview showed for a window that had closed"
  # A page's source on its way into the editor when its window closes (24 MB: seconds of
  # work in slices).
  /usr/bin/python3 -c 'import sys; open(sys.argv[1], "w").write("<html><head><title>Big</title></head><body>" + "<p class=a>words and more words</p>\n" * 600000 + "</body></html>")' "$site/big.html"
  "$program" "$base/big.html" >/dev/null 2>&1
  first=$(wait_window "Big" 60) || fail "no window for the big page"
  xdotool windowactivate --sync "$first" 2>/dev/null
  within 10 active "Kestrova Vantorell - Big" || fail "the big page's window did not get the focus"
  xdotool key ctrl+F2
  within 10 env KV_A11Y_WINDOW="Kestrova Vantorell - Big" /usr/bin/python3 "$here/a11y.py" ready "push button" "Get the source code" \
    || fail "Ctrl+F2 did not show the Page Source tab"
  within 10 click_named "Kestrova Vantorell - Big" "push button" "Get the source code" || fail "Get the source code could not be clicked"
  close_first "the page's source"
  ! closed "$other" || fail "the other window went too"
  xdotool windowactivate --sync "$other" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not end the program"
  wait "$program_pid"; status=$?
  [ "$status" -eq 0 ] || fail "the program ended with $status"
  ;;
view-and-action-menus-size-the-text-go-forward-and-refresh)
  # The page tells its server how tall its paragraph is whenever that changes.
  cat > "$site/size.html" <<'HTML'
<html><head><title>Sized</title></head><body><p id=p>some words to size</p><script>
new ResizeObserver(() => { new Image().src = "/height?" + Math.round(document.getElementById("p").getBoundingClientRect().height); }).observe(document.getElementById("p"));
</script></body></html>
HTML
  start_on size.html Sized
  heights() { sed -n 's/.*GET \/height?\([0-9]*\) .*/\1/p' "$XDG_CACHE_HOME/pages.log"; }
  within 10 sh -c "grep -q 'GET /height?' '$XDG_CACHE_HOME/pages.log'" || fail "the page did not tell its size"
  standard=$(heights | tail -1)
  # View > Text Size > Large.
  menu v t l || fail "the View menu did not open (or close)"
  larger() { [ "$(heights | tail -1)" -gt "$standard" ]; }
  within 10 larger || fail "Text Size > Large left the text $(heights | tail -1) px high (standard: $standard)"
  # Forward: a page, back with Alt+Left, then Action > Forward.
  xdotool key ctrl+l; xdotool type --delay 5 "$base/two.html"; xdotool key Return
  wait_window "Page two" 30 >/dev/null || fail "the second page did not open"
  xdotool key alt+Left
  wait_window "Sized" 30 >/dev/null || fail "Alt+Left did not go back"
  within 10 active "Kestrova Vantorell - Sized" || fail "the window lost the focus"
  menu a f || fail "the Action menu did not open (or close)"
  wait_window "Page two" 30 >/dev/null || fail "Action > Forward did not go forward"
  # F5 and the Refresh button each ask the server again.
  before=$(asked /two.html)
  xdotool key F5
  within 10 sh -c "[ \$(grep -c 'GET /two.html ' '$XDG_CACHE_HOME/pages.log') -gt $before ]" || fail "F5 did not refresh the page"
  wait_window "Page two" 30 >/dev/null || fail "the refreshed page did not come back"
  before=$(asked /two.html)
  within 10 click_named "Kestrova Vantorell - Page two" "push button" "Refresh the current page" || fail "no Refresh button"
  within 10 sh -c "[ \$(grep -c 'GET /two.html ' '$XDG_CACHE_HOME/pages.log') -gt $before ]" || fail "the Refresh button did not refresh the page"
  # Action > Refresh > Every 5 Seconds reloads the page by itself, Not Automaticly stops it.
  xdotool windowactivate --sync "$w" 2>/dev/null
  before=$(asked /two.html)
  menu a r s || fail "the Action menu did not open (or close)"
  within 20 sh -c "[ \$(grep -c 'GET /two.html ' '$XDG_CACHE_HOME/pages.log') -ge $((before + 2)) ]" || fail "Every 5 Seconds did not reload the page twice in 20 s"
  menu a r a || fail "the Action menu did not open (or close)"
  stopped=$(( $(asked /two.html) + 1 )) # one may be on its way
  no_more() { [ "$(asked /two.html)" -le "$stopped" ]; }
  holds 8 no_more || fail "Not Automaticly did not stop the reloads"
  ;;
edit-menu-cuts-copies-and-pastes-in-the-page-and-the-address-bar)
  # The page tells its server what its text box holds, and how much of it is selected,
  # whenever that changes (the keys reach the page before the page has taken them).
  cat > "$site/edit.html" <<'HTML'
<html><head><title>Edit</title></head><body><textarea id=t style="width:100%;height:80%"></textarea><script>
const t = document.getElementById("t");
t.addEventListener("input", () => { new Image().src = "/holds?" + encodeURIComponent(t.value); });
document.addEventListener("selectionchange", () => { new Image().src = "/selected?" + (t.selectionEnd - t.selectionStart) + "-of-" + t.value.length; });
</script></body></html>
HTML
  start_on edit.html Edit
  holds_text() { grep -q "GET /holds?$1 " "$XDG_CACHE_HOME/pages.log"; }
  # (Its reports may reach the server out of order: what counts is that the whole text of
  # that length was selected at some time, which it is only once Ctrl+A came.)
  all_selected() { grep -q "GET /selected?$1-of-$1 " "$XDG_CACHE_HOME/pages.log"; }
  address() { a11y text text Address; }
  address_is() { [ "$(address)" = "$1" ]; }
  click_page "$w"
  xdotool type --delay 5 "cut me"
  within 10 holds_text "cut%20me" || fail "the typed text did not reach the page"
  # Edit > Cut in the page, Edit > Paste in the address bar.
  xdotool key ctrl+a
  within 10 all_selected 6 || fail "Ctrl+A did not select the page's text (6): $(grep -E "holds|selected" "$XDG_CACHE_HOME/pages.log" | tail -n 6 | tr "\n" " ")"
  menu e u || fail "the Edit menu did not open (or close)"
  within 10 holds_text "" || fail "Edit > Cut left the page's text"
  xdotool key ctrl+l
  menu e p || fail "the Edit menu did not open (or close)"
  within 10 address_is "cut me" || fail "Edit > Paste in the address bar gave \"$(address)\""
  # Edit > Cut and Copy in the address bar, Edit > Paste in the page.
  xdotool key ctrl+a; xdotool type --delay 5 "copied words"; xdotool key ctrl+a
  menu e u || fail "the Edit menu did not open (or close)"
  within 10 address_is "" || fail "Edit > Cut in the address bar left \"$(address)\""
  menu e p || fail "the Edit menu did not open (or close)"
  within 10 address_is "copied words" || fail "the cut text did not come back: \"$(address)\""
  xdotool key ctrl+a
  menu e c || fail "the Edit menu did not open (or close)"
  click_page "$w"
  menu e p || fail "the Edit menu did not open (or close)"
  within 10 holds_text "copied%20words" || fail "Edit > Paste in the page did not paste the address bar's copy"
  # Edit > Copy in the page, pasted into the address bar.
  xdotool type --delay 5 "!"; xdotool key ctrl+a
  within 10 all_selected 13 || fail "Ctrl+A did not select the page's text (13): $(grep -E "holds|selected" "$XDG_CACHE_HOME/pages.log" | tail -n 6 | tr "\n" " ")"
  menu e c || fail "the Edit menu did not open (or close)"
  xdotool key ctrl+l
  menu e p || fail "the Edit menu did not open (or close)"
  within 10 address_is "copied words!" || fail "the page's copy did not reach the address bar: \"$(address)\""
  ;;
ctrl-n-asks-for-an-address-when-the-settings-say-so)
  # "Opens a new window with a prompt for a new URL" in the settings.
  sed -i 's/^\[System%20Options\]$/[System%20Options]\nControl%20%2B%20N=OpenWebSite/' "$(settings_file)"
  start_on one.html "Page one"
  xdotool key ctrl+n
  answer_dialog "Dialog Caption"
  xdotool type --delay 5 "$base/two.html"; xdotool key Return
  w2=$(wait_window "Page two" 30) || fail "the address typed after Ctrl+N did not open"
  [ "$w2" != "$w" ] || fail "the address opened in the same window"
  browser_window "Page one" >/dev/null || fail "the first window lost its page"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
