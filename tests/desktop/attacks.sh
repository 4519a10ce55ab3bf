#!/usr/bin/env bash
# Pages that mean harm, against the GTK program as a person meets it: a window that is
# written into by its opener, frames that ask for permissions, pages that flood the user
# with prompts and dialogs or eat the machine's memory. Pages are served on 127.0.0.1 (and
# localhost, a site of its own); results are read from window titles, the accessibility tree
# and the servers' logs.
#   attacks.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

count_browser_windows() { xdotool search --onlyvisible --name "^Kestrova Vantorell" 2>/dev/null | wc -l; }
dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
address_of() { KV_A11Y_WINDOW="$1" a11y text text Address; }
asked() { grep -c "$2" "$XDG_CACHE_HOME/$1.log"; }
# Starts the program on a page of the pages server and waits for its window (its id in $w).
open_page() { # PAGE TITLE
  start_program "http://127.0.0.1:$port/$1"
  w=$(wait_window "$2" 60) || fail "the page did not open"
}

site="$XDG_CACHE_HOME/site"
other="$XDG_CACHE_HOME/other"
mkdir -p "$site" "$other"
printf '<html><head><title>Victim</title></head><body>victim</body></html>' > "$other/setcookie"
store_options "Maximized=False"
serve victim "$other"
victim=$port
serve pages "$site"

case "$case_name" in
a-window-written-by-its-opener-shows-no-address-of-another-site)
  # The opener asks for the victim's page on a click and writes a fake login into the new
  # window before it can load: the window never shows the victim's address.
  cat > "$site/spoof.html" <<HTML
<html><head><title>Spoofer</title></head><body style="margin:0;height:100vh"><script>
document.onclick = () => {
  const w = window.open('http://127.0.0.1:$victim/setcookie');
  setTimeout(() => { w.document.write('<title>Your Bank - Log in</title><p>Bank</p><input type=password>'); w.document.close(); }, 500);
};
</script></body></html>
HTML
  open_page spoof.html "Spoofer"
  click_page "$w"
  within 30 has_dialog "New Window Request" || fail "the page's window was not asked about"
  # The prompt names the page that asks and what it asks for.
  names() { KV_A11Y_WINDOW="New Window Request" a11y shown "$1"; }
  within 10 names "Page: http://127.0.0.1:$port/spoof.html" || fail "the prompt does not name the page: $(KV_A11Y_WINDOW="New Window Request" a11y dump | grep label)"
  names "Asks for: http://127.0.0.1:$victim/setcookie" || fail "the prompt does not name the address asked for"
  xdotool windowactivate --sync "$(dialog_id "New Window Request")" 2>/dev/null
  within 10 active "New Window Request" || fail "the prompt did not get the focus"
  xdotool key alt+o
  # The opener writes a page of its own into the window: that page is what is on screen,
  # and the bar says so, long after the write.
  wait_window "Your Bank - Log in" 30 >/dev/null || fail "the written page did not show"
  shows_blank() { [ "$(address_of "Kestrova Vantorell - Your Bank - Log in")" = "about:blank" ]; }
  within 10 shows_blank || fail "the written window's address bar says: $(address_of "Kestrova Vantorell - Your Bank - Log in")"
  holds 5 shows_blank || fail "the written window's address bar went to: $(address_of "Kestrova Vantorell - Your Bank - Log in")"
  [ "$(asked victim "GET /setcookie")" = 0 ] || browser_window "Victim" >/dev/null \
    || fail "the victim's page was fetched but is not what the window shows"
  ;;
one-click-gives-one-prompt-and-the-rest-are-refused)
  # One click handler asks for fifty windows, and a timer chain goes on asking with the
  # click's gesture: one prompt, every other request refused and counted, no window.
  cat > "$site/burst.html" <<'HTML'
<html><head><title>Burst</title></head><body style="margin:0;height:100vh"><script>
document.onclick = () => {
  for (let i = 0; i < 50; i++) window.open('/burst-target?' + i);
  let n = 0;
  const chain = () => { window.open('/chain-target?' + n); if (++n < 10) setTimeout(chain, 100); };
  setTimeout(chain, 100);
};
</script></body></html>
HTML
  open_page burst.html "Burst"
  click_page "$w"
  within 30 has_dialog "New Window Request" || fail "the page's first window was not asked about"
  refused() { status_text | sed -n 's/^\([0-9]*\) requests\? from this page w.*/\1/p'; }
  all_refused() { [ "$(refused)" -ge 59 ] 2>/dev/null; }
  within 20 all_refused || fail "the other requests are not refused and counted: $(status_text)"
  [ "$(dialogs "New Window Request")" = 1 ] || fail "$(dialogs "New Window Request") prompts are open"
  xdotool windowactivate --sync "$(dialog_id "New Window Request")" 2>/dev/null
  within 10 active "New Window Request" || fail "the prompt did not get the focus"
  xdotool key Escape
  within 10 no_dialog "New Window Request" || fail "Esc did not close the prompt"
  # Nothing more is asked: longer than the chain would have gone on.
  holds 3 no_dialog "New Window Request" || fail "the page asked again after the one prompt"
  [ "$(count_browser_windows)" = 1 ] || fail "windows opened: $(count_browser_windows)"
  [ "$(asked pages "target")" = 0 ] || fail "a refused window fetched its page"
  ;;
the-bar-follows-the-page-s-own-history-entries)
  # A page that pushes a history entry or goes to a place in itself is still the document on
  # screen: the bar shows its address as it is now; Back goes to the entry before.
  cat > "$site/steps.html" <<'HTML'
<html><head><title>Steps</title></head><body style="margin:0;height:100vh"><script>
let step = 0;
document.onclick = () => {
  if (step++ === 0) history.pushState({}, '', '/pushed/place?x=1');
  else location.hash = 'part-two';
};
</script></body></html>
HTML
  open_page steps.html "Steps"
  bar_says() { [ "$(address_of "Kestrova Vantorell - Steps")" = "$1" ]; }
  within 10 bar_says "http://127.0.0.1:$port/steps.html" || fail "the bar does not show the page"
  click_page "$w"
  within 10 bar_says "http://127.0.0.1:$port/pushed/place?x=1" || fail "the bar missed the pushed entry: $(address_of "Kestrova Vantorell - Steps")"
  click_page "$w"
  within 10 bar_says "http://127.0.0.1:$port/pushed/place?x=1#part-two" || fail "the bar missed the place in the page: $(address_of "Kestrova Vantorell - Steps")"
  xdotool key alt+Left
  within 10 bar_says "http://127.0.0.1:$port/pushed/place?x=1" || fail "Back did not show the entry before: $(address_of "Kestrova Vantorell - Steps")"
  [ "$(asked pages "GET /pushed")" = 0 ] || fail "a pushed entry was fetched"
  ;;
a-page-that-eats-memory-is-ended-and-the-other-windows-go-on)
  # A page that takes 80 MB more every 100 ms is ended by the engine at the page limit (set
  # low here), its window says why, and another window of the program goes on working.
  cap_memory 3072
  cat > "$site/hog.html" <<'HTML'
<html><head><title>Hog</title></head><body><script>
const kept = [];
setInterval(() => { const b = new Uint8Array(80 * 1024 * 1024); b.fill(7); kept.push(b); document.title = 'Hog ' + kept.length; }, 100);
</script></body></html>
HTML
  printf '<html><head><title>Calm</title></head><body>calm</body></html>' > "$site/calm.html"
  export KV_TEST_PAGE_MEMORY_MB=400
  start_program "http://127.0.0.1:$port/calm.html"
  calm=$(wait_window "Calm" 60) || fail "the first page did not open"
  # A second start hands its address to the running program, which opens a window for it.
  (cd "$HOME" && exec "$program" "http://127.0.0.1:$port/hog.html") >"$XDG_CACHE_HOME/second.log" 2>&1
  hog=$(wait_window "This page stopped working" 90) || fail "the page that ate memory was not ended: $(xdotool search --name Kestrova getwindowname %@ | tr '\n' ' ')"
  said() { KV_A11Y_WINDOW="Kestrova Vantorell - This page stopped working" a11y shown "hog.html: the page used too much memory and was stopped"; }
  within 10 said || fail "the window does not say the page used too much memory: $(KV_A11Y_WINDOW="Kestrova Vantorell - This page stopped working" a11y status)"
  kill -0 "$program_pid" || fail "the program ended with the page"
  xdotool windowactivate --sync "$calm" 2>/dev/null
  within 10 active "Kestrova Vantorell - Calm" || fail "the other window did not take the focus"
  printf '<html><head><title>One</title></head><body>one</body></html>' > "$site/one.html"
  go_to "http://127.0.0.1:$port/one.html" || fail "the other window's address bar does not work"
  wait_window "One" 30 >/dev/null || fail "the other window no longer loads pages: $(status_text)"
  ;;
a-framed-site-asks-in-its-own-name-and-its-answer-stays-its-own)
  # A page of 127.0.0.1 frames a site of its own (localhost), which asks to read the
  # clipboard: the bar names the framed site and the page; what is remembered is for that
  # pair, so the page itself is asked afresh, and the framed site's location request too.
  cat > "$other/frame.html" <<'HTML'
<html><head><title>Frame</title></head><body style="margin:0"><script>
let clicks = 0;
document.onclick = () => {
  if (clicks++ === 0) navigator.clipboard.readText().then(t => fetch('/got?clipboard'), e => fetch('/refused?clipboard'));
  else navigator.geolocation.getCurrentPosition(p => fetch('/got?location'), e => fetch('/refused?location'));
};
</script><div style="width:100vw;height:100vh">frame</div></body></html>
HTML
  cat > "$site/top.html" <<HTML
<html><head><title>Top</title></head><body style="margin:0;display:flex">
<iframe src="http://localhost:$victim/frame.html" allow="clipboard-read; geolocation" style="border:0;width:50vw;height:100vh"></iframe>
<div id="own" style="width:50vw;height:100vh">own</div><script>
document.getElementById('own').onclick = () => navigator.clipboard.readText().then(t => fetch('/got?own'), e => fetch('/refused?own'));
</script></body></html>
HTML
  open_page top.html "Top"
  within 20 grep -q "GET /frame.html" "$XDG_CACHE_HOME/victim.log" || fail "the frame was not loaded"
  read -r x y width height <<<"$(outer_geometry "$w")"
  click_at() { xdotool mousemove $((x + width * $1 / 100)) $((y + height * 2 / 3)) click 1; }
  bar_says() { KV_A11Y_WINDOW="Kestrova Vantorell - Top" a11y shown "$1"; }
  click_at 25
  within 20 bar_says "http://localhost:$victim (in a frame of http://127.0.0.1:$port) wants to read what you copied to the clipboard." \
    || fail "the bar does not name the framed site: $(KV_A11Y_WINDOW="Kestrova Vantorell - Top" a11y dump | grep -i "wants\|label" | head -5)"
  xdotool key alt+r alt+a
  within 20 grep -q "GET /got?clipboard" "$XDG_CACHE_HOME/victim.log" || fail "Allow did not reach the frame: $(cat "$XDG_CACHE_HOME/victim.log")"
  stored="$XDG_DATA_HOME/kestrova-vantorell/Site Permissions.txt"
  grep -qP "^http://localhost:$victim in http://127.0.0.1:$port\tclipboard reading\tAllow$" "$stored" \
    || fail "the answer was not remembered for the pair: $(cat "$stored" 2>&1)"
  # The page's own request is its own: asked, not answered from the frame's.
  click_at 75
  within 20 bar_says "http://127.0.0.1:$port wants to read what you copied to the clipboard." \
    || fail "the page's own request was not asked in its name: $(KV_A11Y_WINDOW="Kestrova Vantorell - Top" a11y dump | grep -i "wants" | head -3)"
  [ "$(asked pages "GET /got?own")" = 0 ] || fail "the page was given the clipboard by the frame's answer"
  xdotool key alt+d
  within 20 grep -q "GET /refused?own" "$XDG_CACHE_HOME/pages.log" || fail "Deny did not reach the page"
  # The framed site's location request is named as its own too.
  click_at 25
  within 20 bar_says "http://localhost:$victim (in a frame of http://127.0.0.1:$port) wants to know your location." \
    || fail "the framed site's location request is not named as its own: $(KV_A11Y_WINDOW="Kestrova Vantorell - Top" a11y dump | grep -i "wants" | head -3)"
  ;;
a-dialog-loop-can-be-stopped-and-never-holds-the-window)
  # A page that shows alerts without end: each names the page's site, the second offers to
  # stop them, and while one is up the window's own keys go on working (F5, Ctrl+Q).
  cat > "$site/loop.html" <<'HTML'
<html><head><title>Loop</title></head><body style="margin:0;height:100vh"><script>
document.onclick = () => { for (;;) alert('Again and again'); };
</script></body></html>
HTML
  open_page loop.html "Loop"
  says="http://127.0.0.1:$port says"
  click_page "$w"
  within 20 has_dialog "$says" || fail "the page's alert does not name its site: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  KV_A11Y_WINDOW="$says" a11y_lacks find "check box" "Stop this page's dialogs" || fail "the first dialog already offers to stop them"
  xdotool windowactivate --sync "$(dialog_id "$says")" 2>/dev/null; within 10 active "$says" || fail "the alert did not get the focus"
  xdotool key Return
  offers_stop() { KV_A11Y_WINDOW="$says" a11y find "check box" "Stop this page's dialogs"; }
  within 20 offers_stop || fail "the second dialog does not offer to stop them"
  xdotool windowactivate --sync "$(dialog_id "$says")" 2>/dev/null; within 10 active "$says" || fail "the second alert did not get the focus"
  xdotool key alt+s Return
  within 10 no_dialog "$says" || fail "the dialog did not close"
  holds 3 no_dialog "$says" || fail "the page's dialogs were not stopped"
  # The page's script went on (the loop runs, refused): the window still answers.
  told() { status_text | grep -q "dialogs of this page were refused"; }
  within 10 told || fail "the refused dialogs are not told: $(status_text) / $(a11y dump | grep -i "refused\|label" | head -5)"
  # Going to the page again lets it speak again; with its alert up, the window's keys work.
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key F5
  loop_shown() { browser_window "Loop" >/dev/null; }
  within 30 loop_shown || fail "the page did not come again"
  click_page "$w"
  within 20 has_dialog "$says" || fail "the reloaded page's alert did not come"
  xdotool windowactivate --sync "$w" 2>/dev/null
  within 10 active "Kestrova Vantorell - Loop" || fail "the browser window cannot be brought up over the page's alert"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did nothing while the page's alert was up"
  ;;
fifty-prints-give-one-dialog-and-ctrl-q-still-works)
  # One click asks to print fifty times: one print dialog, the rest refused and counted;
  # the window's own Ctrl+Q goes on working while the dialog is up.
  cat > "$site/prints.html" <<'HTML'
<html><head><title>Prints</title></head><body style="margin:0;height:100vh"><script>
document.onclick = () => { for (let i = 0; i < 50; i++) print(); document.title = 'Prints done'; };
</script></body></html>
HTML
  open_page prints.html "Prints"
  click_page "$w"
  within 30 has_dialog "Print" || fail "no print dialog"
  wait_window "Prints done" 20 >/dev/null || fail "the page's script was held by the print dialog"
  all_told() { status_text | grep -q "^49 requests to print of this page were refused"; }
  within 20 all_told || fail "the other requests are not refused and counted: $(status_text)"
  [ "$(dialogs "Print")" = 1 ] || fail "$(dialogs "Print") print dialogs are open"
  xdotool windowactivate --sync "$(browser_window "Prints done")" 2>/dev/null
  within 10 active "Kestrova Vantorell - Prints done" || fail "the browser window cannot be brought up over the print dialog"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did nothing while the print dialog was up"
  ;;
a-private-window-s-certificate-exception-dies-with-it-and-its-mark-cannot-be-faked)
  # The user goes on to a site with an untrusted certificate in a private window; once that
  # window has closed, a normal window asks again before anything is sent to the site. A
  # normal page's title cannot make its window look private.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test Self Signed" \
    -keyout "$XDG_CACHE_HOME/key.pem" -out "$XDG_CACHE_HOME/cert.pem" >/dev/null 2>&1 || fail "openssl made no certificate"
  printf '<html><head><title>Secret page</title></head><body>secret</body></html>' > "$other/secret.html"
  serve tls "$other" --tls "$XDG_CACHE_HOME/cert.pem" "$XDG_CACHE_HOME/key.pem"
  tls=$port
  pages=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$XDG_CACHE_HOME/pages.log" | head -1)
  printf '<html><head><title>My Bank - Private Window</title></head><body>bank</body></html>' > "$site/fake.html"
  printf '<html><head><title>My Bank</title></head><body>bank</body></html>' > "$site/bank.html"
  start_program "http://127.0.0.1:$pages/fake.html"
  w=$(wait_window "My Bank - Private Window" 60) || fail "the page did not open"
  click_page "$w"; xdotool key ctrl+shift+p
  other_window() { local id; id=$(xdotool getactivewindow 2>/dev/null) && [ "$id" != "$w" ] && xdotool getwindowname "$id" | grep -q "^Kestrova Vantorell" && echo "$id"; }
  p=$(within_found 30 other_window "") || fail "Ctrl+Shift+P opened no private window"
  active_says() { xdotool getactivewindow getwindowname 2>/dev/null | grep -qF "$1"; }
  go_to "http://127.0.0.1:$pages/bank.html" || fail "the private window's address bar does not work"
  within 30 active_says "My Bank" || fail "the private window did not show the page"
  [ "$(xdotool getwindowname "$p")" != "$(xdotool getwindowname "$w")" ] \
    || fail "a normal window's page made it look private: both read \"$(xdotool getwindowname "$w")\""
  go_to "https://localhost:$tls/secret.html" || fail "the private window's address bar does not work"
  # As in the certificate case: a first connection cancelled now and then is asked again.
  certificate_page() { active_says "This site's certificate is not trusted"; }
  cancelled() { active_says "Could not open this page"; }
  first_load_ended() { certificate_page || cancelled; }
  within 90 first_load_ended
  if ! certificate_page && cancelled; then xdotool key F5; fi
  within 90 certificate_page || fail "no page about the certificate in the private window"
  click_page "$p"; xdotool key Tab Return
  within 30 active_says "Secret page" || fail "going on did not open the page in the private window"
  asked=$(grep -c "GET /secret.html" "$XDG_CACHE_HOME/tls.log")
  xdotool key ctrl+q
  gone() { ! xwininfo -id "$p" 2>/dev/null | grep -q IsViewable; }
  within 30 gone || fail "the private window did not close"
  xdotool windowactivate --sync "$w" 2>/dev/null
  within 10 active "Kestrova Vantorell - My Bank - Private Window" || fail "the normal window did not take the focus"
  go_to "https://localhost:$tls/secret.html" || fail "the normal window's address bar does not work"
  wait_window "This site's certificate is not trusted" 60 >/dev/null || fail "the normal window went on through the private window's exception: $(xdotool search --name Kestrova getwindowname %@ | tr '\n' '|')"
  [ "$(grep -c "GET /secret.html" "$XDG_CACHE_HOME/tls.log")" = "$asked" ] || fail "the normal window sent its request before asking"
  ;;
the-user-s-files-and-folders-are-the-user-s-alone)
  # A home left by an older release, with folders anyone may read: after a run, the
  # program's folders let only the user in, and the files it wrote only the user read.
  chmod 755 "$XDG_CONFIG_HOME/kestrova-vantorell"; chmod 644 "$(settings_file)"
  start_program "http://127.0.0.1:$port/calm.html"
  printf '<html><head><title>Calm</title></head><body>calm</body></html>' > "$site/calm.html"
  wait_window "Calm" 60 >/dev/null || fail "the page did not open"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  for folder in "$XDG_CONFIG_HOME/kestrova-vantorell" "$XDG_DATA_HOME/kestrova-vantorell" "$XDG_CACHE_HOME/kestrova-vantorell" \
      "$XDG_DATA_HOME/kestrova-vantorell/web" "$XDG_CACHE_HOME/kestrova-vantorell/web"; do
    [ "$(stat -c %a "$folder" 2>&1)" = 700 ] || fail "$folder is $(stat -c %a "$folder" 2>&1), not 700"
  done
  open=$(find "$XDG_CONFIG_HOME/kestrova-vantorell" "$XDG_DATA_HOME/kestrova-vantorell" -path '*/web' -prune -o -type f -perm /077 -printf '%m %p\n')
  [ -z "$open" ] || fail "files others may read: $open"
  [ -s "$(settings_file)" ] || fail "the settings were not saved"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
