#!/usr/bin/env bash
# Windows a page asks for, in the GTK program, as a person meets them: the prompt comes
# before anything of the new window is fetched, Cancel leaves nothing, "Open New Window"
# sends the page's request as it was (a POST too), a page that keeps asking gets one
# prompt and can be silenced, pop-ups replace one another when the prompt is off, and the
# page's menu opens a link in a new window without asking. Pages are served on 127.0.0.1;
# results are read from the window titles, the accessibility tree and the server's log.
#   popups.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
status_text() { a11y status; }
active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
has_dialog() { [ "$(dialogs "$1")" -ge 1 ]; }
no_dialog() { [ "$(dialogs "$1")" -eq 0 ]; }
# A search that meets a window being destroyed can come back short, so a count is taken
# when two readings in a row agree.
count_browser_windows() { xdotool search --onlyvisible --name "^Kestrova Vantorell" 2>/dev/null | wc -l; }
browser_windows() {
  local last now tries=0
  last=$(count_browser_windows)
  while now=$(count_browser_windows); [ "$now" != "$last" ] && [ $((tries += 1)) -lt 20 ]; do last=$now; done
  echo "$now"
}
one_window() { [ "$(browser_windows)" = 1 ]; }
asked() { grep -c "$1" "$XDG_CACHE_HOME/pages.log"; }
refused() { status_text | sed -n 's/^\([0-9]*\) requests\? from this page w.*/\1/p'; }
at_least() { [ "$(refused)" -ge "$1" ] 2>/dev/null; }

site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
for name in One Two Three Target; do
  printf '<html><head><title>%s</title></head><body>%s</body></html>' "$name" "$name" > "$site/$(echo "$name" | tr A-Z a-z).html"
done
store_options "Maximized=False"
prompt_off() { printf '\n[Pop%%20up%%20Window]\nPrompt=False\n' >> "$(settings_file)"; }
serve pages "$site"

case "$case_name" in
asks-before-fetching-cancel-leaves-nothing-open-sends-the-post)
  # A form that posts into a new window: nothing is sent until the user answers; Esc
  # (Cancel) leaves one window and the page; "Open New Window" posts the form's data.
  cat > "$site/form.html" <<'HTML'
<html><head><title>Form</title></head><body style="margin:0"><form method="post" action="/echo" target="_blank">
<input type="hidden" name="q" value="kestrel"><button style="width:100vw;height:100vh">Send</button></form></body></html>
HTML
  start_program "http://127.0.0.1:$port/form.html"
  w=$(wait_window "Form" 60) || fail "the form did not open"
  click_page "$w"
  within 30 has_dialog "New Window Request" || fail "the page's window was not asked about; status: $(status_text)"
  [ "$(asked "POST /echo")" = 0 ] || fail "the form was sent before the answer"
  within 10 active "New Window Request" || fail "the prompt did not get the focus"
  xdotool key Escape
  within 10 no_dialog "New Window Request" || fail "Esc did not close the prompt"
  within 10 one_window || fail "a window opened after Cancel: $(browser_windows)"
  browser_window "Form" >/dev/null || fail "the page did not stay"
  [ "$(asked "POST /echo")" = 0 ] || fail "the form was sent after Cancel"
  one_window || fail "a window opened after Cancel: $(browser_windows)"

  click_page "$w"
  within 30 has_dialog "New Window Request" || fail "the second request was not asked about"
  within 10 active "New Window Request" || fail "the prompt did not get the focus again"
  xdotool key alt+o
  wait_window "Posted q=kestrel" 60 >/dev/null || fail "the new window does not show the posted page; log: $(tail -3 "$XDG_CACHE_HOME/pages.log")"
  [ "$(asked "POST /echo body=q=kestrel")" = 1 ] || fail "the form's data was not posted once: $(grep POST "$XDG_CACHE_HOME/pages.log")"
  [ "$(browser_windows)" = 2 ] || fail "expected the page's window and the new one: $(browser_windows)"
  browser_window "Form" >/dev/null || fail "the opener's page did not stay"
  ;;
a-page-that-keeps-asking-gets-one-prompt-and-can-be-silenced)
  # window.open every 200 ms without a click: one prompt, the rest refused and counted in
  # the status bar; nothing of the asked-for page is fetched; "Do not ask again" silences it.
  cat > "$site/storm.html" <<'HTML'
<html><head><title>Storm</title></head><body><script>
let n = 0;
setInterval(() => window.open('/target.html?' + n++), 200);
</script></body></html>
HTML
  start_program "http://127.0.0.1:$port/storm.html"
  within 60 has_dialog "New Window Request" || fail "the page's first request was not asked about; status: $(status_text)"
  within 20 at_least 10 || fail "the refused requests are not counted: $(status_text)"
  [ "$(dialogs "New Window Request")" = 1 ] || fail "$(dialogs "New Window Request") prompts are open"
  [ "$(asked "GET /target.html")" = 0 ] || fail "the asked-for page was fetched before the answer"
  xdotool search --onlyvisible --name "^New Window Request\$" windowactivate --sync 2>/dev/null
  within 10 active "New Window Request" || fail "the prompt did not get the focus"
  xdotool key alt+n Escape
  within 10 no_dialog "New Window Request" || fail "the prompt did not close"
  before=$(refused)
  within 20 at_least $((before + 10)) || fail "the page's requests are no longer counted: $(status_text)"
  no_dialog "New Window Request" || fail "the page asked again after \"Do not ask again\""
  [ "$(browser_windows)" = 1 ] || fail "windows opened: $(browser_windows)"
  [ "$(asked "GET /target.html")" = 0 ] || fail "a refused window fetched its page"
  ;;
without-the-prompt-pop-ups-replace-the-page)
  # The prompt switched off: three pop-ups in a row load in this window one after another;
  # the last stays, nothing is asked and no window opens.
  prompt_off
  cat > "$site/three.html" <<'HTML'
<html><head><title>Opener</title></head><body><script>
window.open('/one.html'); window.open('/two.html'); window.open('/three.html');
</script></body></html>
HTML
  printf '<html><head><title>Three</title></head><body>Three</body></html>' > "$site/third.html"
  sed -i "s#/three.html')#/third.html')#" "$site/three.html"
  start_program "http://127.0.0.1:$port/three.html"
  wait_window "Three" 60 >/dev/null || fail "the last pop-up is not on screen; status: $(status_text); log: $(cat "$XDG_CACHE_HOME/pages.log")"
  [ "$(browser_windows)" = 1 ] || fail "windows opened: $(browser_windows)"
  no_dialog "New Window Request" || fail "the prompt came although it is off"
  ;;
the-page-menu-opens-a-link-in-a-new-window-without-asking)
  # The user's own choice in the page's menu is not a page's request: no prompt.
  printf '<html><head><title>Links</title></head><body style="margin:0"><a href="/target.html" style="display:block;width:100vw;height:100vh">Target</a></body></html>' > "$site/links.html"
  start_program "http://127.0.0.1:$port/links.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w" 3
  within 10 a11y find "menu item" "Open Link in New Window" || fail "the page's menu has no entry to open the link in a new window: $(a11y dump | grep -i 'menu' | head)"
  xdotool key w
  wait_window "Target" 60 >/dev/null || fail "the link did not open in a new window; status: $(status_text)"
  no_dialog "New Window Request" || fail "the user's own choice was asked about"
  [ "$(browser_windows)" = 2 ] || fail "expected two windows: $(browser_windows)"
  ;;
windows-of-other-schemes-are-refused-and-told)
  # A page may ask for web pages only: a file or a data: address is refused, without a
  # prompt, and the status bar says what was refused.
  cat > "$site/schemes.html" <<'HTML'
<html><head><title>Schemes</title></head><body style="margin:0;height:100vh"><script>
const targets = ['file:///etc/passwd', 'data:text/html,<title>Data</title>'];
let i = 0;
document.onclick = () => window.open(targets[i++]);
</script></body></html>
HTML
  start_program "http://127.0.0.1:$port/schemes.html"
  w=$(wait_window "Schemes" 60) || fail "the page did not open"
  for target in 'file:///etc/passwd' 'data:text/html,<title>Data</title>'; do
    click_page "$w"
    told() { [ "$(status_text)" = "A pop-up window was not opened: $target" ]; }
    within 20 told || fail "the refusal of $target is not told: $(status_text)"
    no_dialog "New Window Request" || fail "$target was asked about"
    [ "$(browser_windows)" = 1 ] || fail "$target opened a window"
  done
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
