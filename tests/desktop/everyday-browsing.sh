#!/usr/bin/env bash
# Everyday browsing in the GTK program, as a person meets it: logins, certificates,
# permissions, full screen, find, zoom, words in the address bar, history, sessions and
# private windows. Pages and servers run on 127.0.0.1; results are read from the window's
# title, the accessibility tree, the servers' logs and the stored files.
#   everyday-browsing.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
# Whether a visible object of the accessibility tree has that text (in its name or text).
shows() { a11y shown "$1" 2>/dev/null; }
hidden() { a11y_lacks shown "$1"; }
status_text() { a11y dump | awk -F' [|] ' '$1 ~ /^ *label$/ {text = $2} END {print text}'; }
site="$XDG_CACHE_HOME/site"
mkdir -p "$site/private"
printf '<html><head><title>Secret page</title></head><body>secret</body></html>' > "$site/secret.html"
printf '<html><head><title>Members area</title></head><body>members only</body></html>' > "$site/private/members.html"
store_options "Maximized=False"

case "$case_name" in
certificate-errors-say-why)
  # A self-signed certificate: the page says why, in words; going on needs a click, and
  # the security picture stays "not secure".
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test Self Signed" \
    -keyout "$XDG_CACHE_HOME/key.pem" -out "$XDG_CACHE_HOME/cert.pem" >/dev/null 2>&1 || fail "openssl made no certificate"
  serve tls "$site" --strict-transport --tls "$XDG_CACHE_HOME/cert.pem" "$XDG_CACHE_HOME/key.pem"
  start_program "https://localhost:$port/secret.html"
  # On a machine busy starting many engines from cold, the engine's first connection to an
  # untrusted site now and then ends as "Operation was cancelled" rather than as a
  # certificate error (not yet understood; it is not the page under test). Then, and only
  # then, F5 asks once more, as a user would.
  certificate_page() { browser_window "This site's certificate is not trusted" >/dev/null; }
  cancelled() { browser_window "Could not open this page" >/dev/null && [[ "$(status_text)" == *"Operation was cancelled"* ]]; }
  first_load_ended() { certificate_page || cancelled; }
  within 90 first_load_ended
  if ! certificate_page && cancelled; then
    echo "the first connection was cancelled: asking again"
    xdotool windowactivate --sync "$(browser_window "Could not open this page")" 2>/dev/null; xdotool key F5
  fi
  w=$(wait_window "This site's certificate is not trusted" 90) || fail "no page about the certificate; status: $(status_text); titles: $(xdotool search --name Kestrova getwindowname %@ 2>/dev/null | tr '\n' ' ')"

  within 10 shows 'not issued by an authority this computer trusts' \
    || fail "the status bar does not say why: $(status_text)"
  ! grep -q "GET /secret.html" "$XDG_CACHE_HOME/tls.log" || fail "the page was fetched over the untrusted connection"
  # Tab to the page's only link and press it, as a keyboard user would.
  click_page "$w"
  xdotool key Tab Return
  wait_window "Secret page" 30 >/dev/null || fail "going on did not open the page"
  grep -q "GET /secret.html" "$XDG_CACHE_HOME/tls.log" || fail "the server never saw the page asked for"
  a11y find "push button" "This page is not Secure" || fail "the page through an exception shows as secure: $(a11y dump | grep 'push button')"
  # Going on let the site ask to be reached only securely (HSTS): the next run makes no
  # exception for it, and the page offers none.
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  start_program "https://localhost:$port/secret.html"
  w=$(wait_window "This site's certificate is not trusted" 90) || fail "no page about the certificate on the second run"
  within 20 shows 'no exception can be made' \
    || fail "the status bar does not say that no exception can be made: $(status_text)"
  asked=$(grep -c "GET /secret.html" "$XDG_CACHE_HOME/tls.log")
  click_page "$w"
  xdotool key Tab Return
  # A page of this machine opens within a second.
  not_opened() { ! browser_window "Secret page" >/dev/null && [ "$(grep -c "GET /secret.html" "$XDG_CACHE_HOME/tls.log")" = "$asked" ]; }
  holds 5 not_opened || fail "a site that asked for secure connections was opened through an exception (or fetched again)"
  ;;
login-dialog-asks-again-and-cancel-shows-the-refusal)
  # 401 with Basic: a dialog with the realm; a wrong password asks again saying so; the
  # right one opens the page; the login is kept for the run only.
  serve site "$site" --login alice:wonderland
  start_program "http://127.0.0.1:$port/private/members.html"
  within 60 sh -c 'xdotool search --onlyvisible --name "^Log In$" >/dev/null' || fail "no login dialog; server: $(tail -3 "$XDG_CACHE_HOME/site.log")"
  shows "Test Realm" || fail "the dialog does not name the realm"
  xdotool type --delay 20 "alice"; xdotool key Tab; xdotool type --delay 20 "wrong"; xdotool key Return
  within 20 shows 'was not accepted' || fail "a wrong password did not ask again saying so"
  # The user name stays; the password is typed anew.
  xdotool type --delay 20 "wonderland"; xdotool key Return
  w=$(wait_window "Members area" 30) || fail "the right password did not open the page; server: $(tail -3 "$XDG_CACHE_HOME/site.log")"
  grep -q "GET /private/members.html auth=alice" "$XDG_CACHE_HOME/site.log" || fail "the server never got the login"
  [ "$(grep -c "GET /private/members.html" "$XDG_CACHE_HOME/site.log")" -le 4 ] || fail "the page was asked for too often: $(cat "$XDG_CACHE_HOME/site.log")"
  ! grep -rq "wonderland" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" || fail "the password was written to a file"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  # The next run asks again; Esc is Cancel and shows the site's own refusal.
  start_program "http://127.0.0.1:$port/private/members.html"
  within 60 sh -c 'xdotool search --onlyvisible --name "^Log In$" >/dev/null' || fail "the next run did not ask for the login"
  xdotool key Escape
  wait_window "Login refused" 30 >/dev/null || fail "Cancel did not show the site's refusal page"
  ;;
without-a-secret-store-no-login-is-offered-to-be-remembered)
  # A session bus on which no secret store answers (nor can be started): the login dialog
  # does not offer "Remember this login", which could keep nothing.
  services="$XDG_CACHE_HOME/services"; mkdir -p "$services"
  [ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] && cp /usr/share/dbus-1/services/org.a11y.Bus.service "$services/"
  cat > "$XDG_CACHE_HOME/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:tmpdir=$XDG_RUNTIME_DIR</listen><servicedir>$services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
  dbus-daemon --config-file="$XDG_CACHE_HOME/bus.conf" --nofork --print-address=3 3>"$XDG_CACHE_HOME/bus.address" 2>"$XDG_CACHE_HOME/bus.log" &
  pids+=($!)
  within 20 grep -q unix "$XDG_CACHE_HOME/bus.address" || fail "the session bus did not start: $(cat "$XDG_CACHE_HOME/bus.log")"
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$XDG_CACHE_HOME/bus.address")
  serve site "$site" --login alice:wonderland
  start_program "http://127.0.0.1:$port/private/members.html"
  within 60 has_dialog "Log In" || fail "no login dialog"
  readable() { KV_A11Y_WINDOW="Log In" a11y shown "Password:"; }
  within 10 readable || fail "the login dialog cannot be read: $(KV_A11Y_WINDOW="Log In" a11y dump 2>&1 | head -5)"
  KV_A11Y_WINDOW="Log In" a11y_lacks shown "Remember this login" || fail "the dialog offers to remember a login with no store to keep it"
  ;;
remember-this-login-keeps-it-in-the-secret-store)
  # With a secret service on the session bus (GNOME's keyring, unlocked, in this case's own
  # home), "Remember this login" keeps the login there, and the next run offers it.
  command -v gnome-keyring-daemon >/dev/null && command -v secret-tool >/dev/null || { echo "SKIP: gnome-keyring is not installed"; exit 77; }
  printf 'keyring password' | gnome-keyring-daemon --unlock --components=secrets --foreground >"$XDG_CACHE_HOME/keyring.log" 2>&1 &
  pids+=($!)
  serving() { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; }
  within 20 serving || fail "the keyring did not start: $(cat "$XDG_CACHE_HOME/keyring.log")"
  serve site "$site" --login alice:wonderland
  start_program "http://127.0.0.1:$port/private/members.html"
  within 60 has_dialog "Log In" || fail "no login dialog"
  within 10 active "Log In" || fail "the login dialog did not get the focus"
  xdotool type --delay 20 "alice"; xdotool key Tab; xdotool type --delay 20 "wonderland"
  xdotool key alt+r Return
  wait_window "Members area" 30 >/dev/null || fail "the login did not open the page"
  stored() { secret-tool search --all user alice 2>/dev/null | grep -q "secret = wonderland"; }
  within 20 stored || fail "the login is not in the secret store: $(secret-tool search --all user alice 2>&1 | head -5)"
  ! grep -rqa "wonderland" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/kestrova-vantorell" "$XDG_CACHE_HOME/kestrova-vantorell" \
    || fail "the password was written to a file of ours"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  asked=$(grep -c "GET /private/members.html" "$XDG_CACHE_HOME/site.log")
  # The next run offers the kept login: the dialog comes filled in, and Enter logs in.
  start_program "http://127.0.0.1:$port/private/members.html"
  within 60 has_dialog "Log In" || fail "the next run did not ask"
  within 10 active "Log In" || fail "the login dialog did not get the focus"
  within 10 sh -c "KV_A11Y_WINDOW='Log In' /usr/bin/python3 '$here/a11y.py' dump | grep -q \"'alice'\"" \
    || fail "the kept user name is not filled in: $(KV_A11Y_WINDOW='Log In' a11y dump | grep -i text)"
  xdotool key Return
  wait_window "Members area" 30 >/dev/null || fail "the kept login did not open the page"
  grep -q "GET /private/members.html auth=alice" <(tail -n +$((asked + 1)) "$XDG_CACHE_HOME/site.log") || fail "the next run did not send the kept login"
  ;;
permission-bar-asks-and-remembers)
  # A site asks to show notifications: a bar above the page asks; a remembered answer is
  # given again without asking, shown in Site Permissions and cleared there.
  cat > "$site/ask.html" <<'PAGE'
<html><head><title>Ask page</title></head><body style="margin:0">
<button autofocus style="width:100vw;height:100vh" onclick="ask()">ask</button>
<script>function ask() { Notification.requestPermission().then(function (p) { document.title = "answer " + p; }); }</script>
</body></html>
PAGE
  serve site "$site"
  first=$port
  serve other "$site"
  other=$port
  start_program "http://127.0.0.1:$first/ask.html"
  w=$(wait_window "Ask page" 90) || fail "no window"
  click_page "$w"; xdotool key space
  within 20 shows "http://127.0.0.1:$first wants to show notifications" || fail "no question above the page: $(a11y dump | grep -i -E "wants|label")"
  xdotool key alt+r alt+a
  wait_window "answer granted" 20 >/dev/null || fail "Allow did not reach the page"
  stored="$XDG_DATA_HOME/kestrova-vantorell/Site Permissions.txt"
  grep -qP "^http://127.0.0.1:$first\tnotifications\tAllow$" "$stored" || fail "the answer was not remembered: $(cat "$stored" 2>&1)"
  # The next run answers from what was remembered, without asking.
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  start_program "http://127.0.0.1:$first/ask.html"
  w=$(wait_window "Ask page" 90) || fail "no window on the next run"
  click_page "$w"; xdotool key space
  wait_window "answer granted" 20 >/dev/null || fail "the remembered answer was not given"
  hidden "wants to show notifications" || fail "a remembered answer was asked again"
  # Another site is asked afresh; Deny without "remember" keeps nothing.
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$other/ask.html"; xdotool key Return
  w=$(wait_window "Ask page" 30) || fail "the other site did not open: $(status_text)"
  click_page "$w"; xdotool key space
  within 20 shows "http://127.0.0.1:$other wants to show notifications" || fail "the other site was not asked about"
  xdotool key alt+d
  wait_window "answer denied" 20 >/dev/null || fail "Deny did not reach the page"
  ! grep -q ":$other" "$stored" || fail "an answer not to be remembered was kept"
  # Shown in Site Permissions, and cleared there.
  xdotool key alt+o p
  within 20 sh -c 'xdotool search --onlyvisible --name "^Site Permissions$" >/dev/null' || fail "Options > Site Permissions showed nothing"
  shows "http://127.0.0.1:$first: notifications allowed" || fail "the remembered answer is not listed"
  xdotool key alt+a
  within 10 sh -c "[ ! -s '$stored' ]" || fail "Remove All left: $(cat "$stored")"
  ;;
find-bar-and-zoom-keys)
  # Ctrl+F, typing, F3 and Shift+F3 move through "N of M"; Match case counts again; Esc
  # closes and Ctrl+F brings the last text back. Ctrl+plus zooms the page, the zoom stays
  # with the site, and Ctrl+0 takes it back.
  cat > "$site/find.html" <<'PAGE'
<html><head><title>Find page</title></head><body>
<p>apple pie, apple juice, Apple tree, apple core, green apple, Apple cart</p>
<p>apple sauce, apple jam, Apple Day, apple peel, red apple, big apple</p>
<script>
function show() { document.title = "Find page " + window.innerWidth; }
addEventListener("resize", show); addEventListener("load", show);
</script></body></html>
PAGE
  printf '<html><head><title>Other site</title></head><body>other</body></html>' > "$site/other.html"
  serve site "$site"
  first=$port
  serve other "$site"
  other=$port
  start_program "http://127.0.0.1:$first/find.html"
  w=$(wait_window "Find page [0-9]*" 90) || fail "no window"
  width=$(xdotool getwindowname "$w" | sed 's/.* //')
  click_page "$w"
  xdotool key ctrl+f; xdotool type --delay 20 "apple"
  within 10 shows "1 of 12" || fail "typing did not say 1 of 12: $(a11y dump | grep -E 'of|Not found')"
  xdotool key F3 F3
  within 10 shows "3 of 12" || fail "F3 twice did not reach 3 of 12"
  xdotool key shift+F3
  within 10 shows "2 of 12" || fail "Shift+F3 did not go back to 2 of 12"
  # Enter in the box goes on to the next match, Shift+Enter back, as in every find bar.
  xdotool key Return
  within 10 shows "3 of 12" || fail "Enter did not go on to 3 of 12: $(a11y dump | grep -E ' of ')"
  xdotool key shift+Return
  within 10 shows "2 of 12" || fail "Shift+Enter did not go back to 2 of 12"
  xdotool key alt+m
  within 10 shows "1 of 9" || fail "Match case did not count 9: $(a11y dump | grep -E " of |Not found")"
  xdotool key alt+m Escape
  within 10 hidden "of 12" || fail "Esc did not close the find bar"
  xdotool key ctrl+f
  within 10 shows "of 12" || fail "Ctrl+F did not bring the last text back"
  xdotool key Escape
  # Zoom.
  xdotool key ctrl+plus
  within 10 sh -c "[ \$(xdotool getwindowname $w | sed 's/.* //') -lt $width ]" || fail "Ctrl+plus did not zoom in: $(xdotool getwindowname "$w")"
  zoomed=$(xdotool getwindowname "$w" | sed 's/.* //')
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$other/find.html"; xdotool key Return
  within 20 sh -c "[ \"\$(xdotool getwindowname $w)\" = 'Kestrova Vantorell - Find page $width' ]" || fail "another site was zoomed too: $(xdotool getwindowname "$w")"
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$first/find.html"; xdotool key Return
  within 20 sh -c "[ \"\$(xdotool getwindowname $w)\" = 'Kestrova Vantorell - Find page $zoomed' ]" || fail "the site's zoom was not kept: $(xdotool getwindowname "$w")"
  click_page "$w"; xdotool key ctrl+0
  within 10 sh -c "[ \"\$(xdotool getwindowname $w)\" = 'Kestrova Vantorell - Find page $width' ]" || fail "Ctrl+0 did not take the zoom back: $(xdotool getwindowname "$w")"
  ;;
words-in-the-address-bar-search)
  # Words go to the search address of Internet Options; one word too, but not an address
  # or localhost; with searching turned off the status bar says the address is not valid.
  printf '<html><head><title>Results</title></head><body>results</body></html>' > "$site/search.html"
  serve site "$site"
  mkdir -p "$XDG_CONFIG_HOME/kestrova-vantorell"
  printf '[General]\nSearchAddress=http://127.0.0.1:%s/search.html?q=%%s\n' "$port" > "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini"
  start_program "$page"
  w=$(wait_window "First page" 90) || fail "no window"
  click_page "$w"
  xdotool key ctrl+l; xdotool type --delay 10 "cheap flights to lisbon"; xdotool key Return
  wait_window "Results" 30 >/dev/null || fail "the words were not searched for: $(status_text)"
  grep -q "GET /search.html?q=cheap%20flights%20to%20lisbon " "$XDG_CACHE_HOME/site.log" || fail "the search got: $(cat "$XDG_CACHE_HOME/site.log")"
  xdotool key ctrl+l; xdotool type --delay 10 "recipes"; xdotool key Return
  within 20 grep -q "GET /search.html?q=recipes " "$XDG_CACHE_HOME/site.log" || fail "one word was not searched for: $(status_text)"
  xdotool key ctrl+l; xdotool type --delay 10 "localhost:$port/secret.html"; xdotool key Return
  wait_window "Secret page" 30 >/dev/null || fail "localhost with a port was not opened as an address: $(status_text)"
  # Searching turned off in Internet Options: the field emptied, OK.
  xdotool key ctrl+i
  within 20 sh -c 'xdotool search --onlyvisible --name "^Internet Options$" >/dev/null' || fail "Ctrl+I showed no Internet Options"
  xdotool key alt+s ctrl+a BackSpace Return
  within 20 sh -c '! xdotool search --onlyvisible --name "^Internet Options$" >/dev/null' || fail "OK did not close Internet Options"
  grep -q "^SearchAddress=$" "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" || fail "searching was not turned off: $(cat "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini")"
  asked=$(grep -c . "$XDG_CACHE_HOME/site.log")
  xdotool key ctrl+l; xdotool type --delay 10 "more recipes"; xdotool key Return
  within 10 shows "is not a valid address" || fail "the status bar does not say the address is not valid: $(status_text)"
  [ "$(grep -c . "$XDG_CACHE_HOME/site.log")" = "$asked" ] || fail "words were sent somewhere with searching off"
  ;;
cookies-are-kept-between-runs)
  # A server's cookie and a page's own, both meant to last, are sent again after Ctrl+Q and
  # a new start; one that lasts only the session is not.
  printf '<html><head><title>Script cookie</title><script>document.cookie = "jsck=J2; max-age=99999; path=/"; document.cookie = "brief=B3; path=/";</script></head><body>set</body></html>' > "$site/jscookie.html"
  serve site "$site"
  log="$XDG_CACHE_HOME/site.log"
  start_program "http://127.0.0.1:$port/set-cookie?keep=K1"
  wait_window "Cookie set" 90 >/dev/null || fail "no window"
  go_to "http://127.0.0.1:$port/jscookie.html" || fail "the address bar does not work"
  wait_window "Script cookie" 30 >/dev/null || fail "the page did not open"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  start_program "http://127.0.0.1:$port/secret.html"
  wait_window "Secret page" 90 >/dev/null || fail "the next run did not open the page"
  sent=$(grep "GET /secret.html" "$log" | tail -1)
  [[ "$sent" == *"keep=K1"* ]] || fail "the server's cookie was not kept: $sent"
  [[ "$sent" == *"jsck=J2"* ]] || fail "the page's cookie was not kept: $sent"
  [[ "$sent" != *"brief=B3"* ]] || fail "a cookie of the session outlived it: $sent"
  ;;
private-window-keeps-its-cookies-to-itself)
  # Ctrl+Shift+P opens a private window: cookies go both ways within it, never to or from
  # a normal window, never to disk, and end with the last private window.
  serve site "$site"
  log="$XDG_CACHE_HOME/site.log"
  start_program "http://127.0.0.1:$port/set-cookie?normal=yes"
  w=$(wait_window "Cookie set" 90) || fail "no window"
  click_page "$w"; xdotool key ctrl+shift+p
  p=$(wait_private "" 30) || fail "Ctrl+Shift+P opened no private window: $(xdotool search --name Kestrova getwindowname %@ | tr '\n' ' ')"
  shows "Private window: nothing is kept" || fail "the status bar does not say the window is private"
  xdotool type --delay 10 "http://127.0.0.1:$port/set-cookie?private=yes"; xdotool key Return
  wait_private "Cookie set" 30 >/dev/null || fail "the private window did not load the page: $(status_text)"
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/secret.html?private"; xdotool key Return
  wait_private "Secret page" 30 >/dev/null || fail "the private window did not load the second page"
  grep -qx "GET /secret.html?private auth=- cookie=private=yes" "$log" || fail "the private window's own cookies: $(grep private "$log")"
  # A permission answered there is not kept. (Private windows offer no "remember"; a private
  # page's notification request is answered no before any question reaches the window, so
  # the page asks for the location.)
  cat > "$site/ask.html" <<'PAGE'
<html><head><title>Ask page</title></head><body style="margin:0">
<button autofocus style="width:100vw;height:100vh" onclick="navigator.geolocation.getCurrentPosition(() => document.title = 'answer given', e => document.title = 'answer ' + e.code)">ask</button>
</body></html>
PAGE
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/ask.html"; xdotool key Return
  wait_private "Ask page" 30 >/dev/null || fail "the private window did not load the asking page"
  click_page "$p"; xdotool key space
  within 20 shows "http://127.0.0.1:$port wants to know your location" || fail "no question above the private page: $(xdotool search --name Kestrova getwindowname %@ | tr "\n" " ")"
  xdotool key alt+a
  # Allowed, the engine asks for a place this machine cannot tell (2); denied would be 1.
  answered() { private_window "answer given" >/dev/null || private_window "answer 2" >/dev/null; }
  within 20 answered || fail "Allow did not reach the private page: $(xdotool search --name Kestrova getwindowname %@ | tr "\n" " ")"
  # The normal window has its own cookie only.
  xdotool windowactivate --sync "$w"; click_page "$w"
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/secret.html?normal"; xdotool key Return
  wait_window "Secret page" 30 >/dev/null || fail "the normal window did not load the page"
  grep -qx "GET /secret.html?normal auth=- cookie=normal=yes" "$log" || fail "a private cookie reached a normal window: $(grep normal "$log")"
  ! grep -rqa "private=yes" "$XDG_DATA_HOME" "$XDG_CACHE_HOME/kestrova-vantorell" || fail "the private cookie was written to disk"
  # Once the normal window's page is in the session file and the history, neither holds
  # anything of the private window, and no answer of it was remembered.
  data="$XDG_DATA_HOME/kestrova-vantorell"
  recorded() { grep -q "secret.html?normal" "$data/Session.ini" 2>/dev/null \
                 && sqlite3 "file:$data/History.sqlite?mode=ro" "select address from pages" 2>/dev/null | grep -q "secret.html?normal"; }
  within 20 recorded || fail "the normal window's page was not recorded: $(cat "$data/Session.ini" 2>&1)"
  ! grep -qa "private\|ask.html" "$data/Session.ini" || fail "the session file holds the private window: $(cat "$data/Session.ini")"
  visited=$(sqlite3 "file:$data/History.sqlite?mode=ro" "select address from pages") || fail "the history could not be read"
  ! grep -q "private\|ask.html" <<<"$visited" || fail "the history holds the private window's pages: $visited"
  [ ! -e "$data/Site Permissions.txt" ] || ! grep -q "location" "$data/Site Permissions.txt" \
    || fail "the private window's answer was remembered: $(cat "$data/Site Permissions.txt")"
  # The last private window closed, a new one starts with nothing.
  xdotool windowactivate --sync "$p"; xdotool key ctrl+q
  within 20 sh -c "! xwininfo -id $p 2>/dev/null | grep -q IsViewable" || fail "Ctrl+Q did not close the private window"
  xdotool windowactivate --sync "$w"; click_page "$w"; xdotool key ctrl+shift+p
  wait_private "" 30 >/dev/null || fail "no second private window"
  xdotool type --delay 10 "http://127.0.0.1:$port/secret.html?fresh"; xdotool key Return
  wait_private "Secret page" 30 >/dev/null || fail "the second private window did not load the page"
  grep -qx "GET /secret.html?fresh auth=- cookie=-" "$log" || fail "a closed private session's cookie lived on: $(grep fresh "$log")"
  ;;
history-records-completes-and-forgets)
  # Visited pages go to the history database (and stay there through a crash); the address
  # bar completes from titles; Ctrl+H lists, searches, deletes and opens; private windows
  # and the program's own pages leave nothing.
  printf '<html><head><title>Good recipes</title></head><body>soup</body></html>' > "$site/recipes.html"
  printf '<html><head><title>Daily news</title></head><body>news</body></html>' > "$site/news.html"
  serve site "$site"
  log="$XDG_CACHE_HOME/site.log"
  database="$XDG_DATA_HOME/kestrova-vantorell/History.sqlite"
  visits() { sqlite3 "$database" "SELECT visits FROM pages WHERE address = 'http://127.0.0.1:$port/$1'" 2>/dev/null; }
  start_program
  w=$(wait_window "Welcome to Kestrova Vantorell" 90) || fail "no window with the start page"
  for name in recipes news recipes; do
    click_page "$w"; xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/$name.html"; xdotool key Return
    within 30 grep -q "GET /$name.html" "$log" || fail "$name was not opened"
  done
  wait_window "Good recipes" 30 >/dev/null || fail "the recipes did not show"
  within 10 sh -c "[ \"\$(sqlite3 '$database' \"SELECT visits, title FROM pages WHERE address LIKE '%/recipes.html'\")\" = '2|Good recipes' ]" \
    || fail "the visits were not recorded: $(sqlite3 "$database" 'SELECT * FROM pages' 2>&1)"
  ! sqlite3 "$database" "SELECT address FROM pages" | grep -q "^file:" || fail "the program's own page was recorded"
  # A private window records nothing.
  xdotool key ctrl+shift+p
  wait_private "" 30 >/dev/null || fail "no private window"
  xdotool type --delay 10 "http://127.0.0.1:$port/secret.html"; xdotool key Return
  p=$(wait_private "Secret page" 30) || fail "the private window did not load the page"
  xdotool key ctrl+q
  within 20 sh -c "! xwininfo -id $p 2>/dev/null | grep -q IsViewable" || fail "Ctrl+Q did not close the private window"
  [ -z "$(visits secret.html)" ] || fail "a private window's page was recorded"
  # Completion from a title: typed words, the first offered page, Enter.
  xdotool windowactivate --sync "$w"; click_page "$w"
  xdotool key ctrl+l; xdotool type --delay 30 "daily"
  within 10 shows "Daily news" || fail "the address bar offered nothing for a title: $(a11y dump | grep -i news)"
  xdotool key Down Return
  wait_window "Daily news" 30 >/dev/null || fail "the page offered was not opened: $(status_text)"
  within 10 sh -c "[ \"\$(sqlite3 '$database' \"SELECT visits FROM pages WHERE address LIKE '%/news.html'\")\" = 2 ]" || fail "the completed visit was not counted"
  # Ctrl+H: search, delete, open.
  xdotool key ctrl+h
  within 20 sh -c 'xdotool search --onlyvisible --name "^History$" >/dev/null' || fail "Ctrl+H showed no History window"
  within 10 shows "Good recipes" || fail "the History window does not list the recipes"
  xdotool type --delay 20 "news"; xdotool key Return
  within 10 hidden "Good recipes" || fail "searching for news still lists the recipes"
  xdotool key Delete
  within 10 sh -c "[ -z \"\$(sqlite3 '$database' \"SELECT 1 FROM pages WHERE address LIKE '%/news.html'\")\" ]" || fail "Delete did not forget the page"
  asked=$(grep -c "GET /recipes.html" "$log")
  xdotool key alt+s ctrl+a BackSpace; xdotool type --delay 20 "recipes"; xdotool key Return Return
  within 20 sh -c "[ \$(grep -c 'GET /recipes.html' '$log') -gt $asked ]" || fail "Enter on a page of the history did not open it"
  within 10 sh -c "[ \"\$(sqlite3 '$database' \"SELECT visits FROM pages WHERE address LIKE '%/recipes.html'\")\" = 3 ]" \
    || fail "the visit opened from the History window was not recorded"
  # What was recorded outlives a crash.
  kill -9 "$program_pid"
  within 20 program_ended || fail "the program did not end"
  [ "$(visits recipes.html)" = 3 ] || fail "the history after a crash: $(sqlite3 "$database" 'SELECT * FROM pages' 2>&1)"
  ;;
the-history-window-keeps-its-columns-whole-and-in-line-at-14-pt)
  # At 14 pt, pages of long and short titles: the time and visits columns stand whole inside
  # the window, each at one place in every row; the titles and addresses give way.
  mkdir -p "$XDG_CONFIG_HOME/gtk-4.0" "$XDG_DATA_HOME/kestrova-vantorell"
  printf '[Settings]\ngtk-font-name=Sans 14\n' > "$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
  database="$XDG_DATA_HOME/kestrova-vantorell/History.sqlite"
  now=$(($(date +%s) * 1000000))
  {
    echo "CREATE TABLE pages(address TEXT PRIMARY KEY, bare TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', last_visit INTEGER NOT NULL, visits INTEGER NOT NULL);"
    echo "CREATE TABLE visits(address TEXT NOT NULL, time INTEGER NOT NULL);"
    for i in 1 2 3 4 5 6; do
      title=$([ $((i % 2)) = 0 ] && echo "Short $i" || echo "A page with a very long title that goes on and on about recipes number $i")
      echo "INSERT INTO pages VALUES('http://127.0.0.1:9/a/rather/long/path/to/page$i.html', '127.0.0.1:9/a/rather/long/path/to/page$i.html', '$title', $((now - i * 1000000)), $((i * 3)));"
    done
  } | sqlite3 "$database" || fail "the history could not be written"
  start_program
  w=$(wait_window "Welcome to Kestrova Vantorell" 90) || fail "no window"
  xdotool key ctrl+h
  within 20 sh -c 'xdotool search --onlyvisible --name "^History$" >/dev/null' || fail "Ctrl+H showed no History window"
  within 10 sh -c "KV_A11Y_WINDOW=History /usr/bin/python3 '$here/a11y.py' find label '18 visits'" || fail "the History window does not list the pages"
  PYTHONPATH="$here" KV_A11Y_WINDOW=History /usr/bin/python3 - <<'PY' || fail "the History window's columns are cut or ragged"
import os, re, sys, pyatspi, a11y
window = [w for w in a11y.program() if w is not None and w.name == "History"][0]
lists = [n for _, n in a11y.walk(window) if n.name == "Visited pages"]
lx, ly, lw, lh = lists[0].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
visits, times = [], []
for _, n in a11y.walk(window):
    if n.getRoleName() != "label" or "visible" not in a11y.states(n):
        continue
    x, y, w, h = n.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if re.fullmatch(r"\d+ visits?", n.name or ""):
        visits.append((x, w, n.name))
    elif re.search(r"\d:\d\d", n.name or ""):
        times.append((x, w, n.name))
faults = []
if len(visits) != 6 or len(times) != 6:
    faults.append(f"{len(visits)} visit and {len(times)} time labels shown")
for column, name in ((visits, "visits"), (times, "time")):
    if len({x for x, _, _ in column}) > 1:
        faults.append(f"the {name} column is ragged: {sorted({x for x, _, _ in column})}")
    for x, w, text in column:
        if x + w > lx + lw:
            faults.append(f"'{text}' ends at {x + w}, past the list's edge at {lx + lw}")
print("; ".join(faults), file=sys.stderr)
sys.exit(1 if faults else 0)
PY
  ;;
a-history-another-program-holds-keeps-the-window-going)
  # The history database held by another program (a second copy, a backup tool) holds up
  # nothing: the program waits for it on the history's own thread, never on the window's
  # (read from outside: the system call each thread is in, sampled), and once the database
  # is free the visits are written again.
  for name in recipes news soup; do
    printf '<html><head><title>Page %s</title></head><body>%s</body></html>' "$name" "$name" > "$site/$name.html"
  done
  serve site "$site"
  database="$XDG_DATA_HOME/kestrova-vantorell/History.sqlite"
  store_options "Maximized=False"
  start_program "http://127.0.0.1:$port/recipes.html"
  w=$(wait_window "Page recipes" 90) || fail "the page did not open"
  within 20 sh -c "sqlite3 '$database' 'SELECT title FROM pages' 2>/dev/null | grep -q 'Page recipes'" || fail "the visit was not recorded"
  xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not end the program"
  # Held whole (no reader gets in either) before the program starts again.
  /usr/bin/python3 - "$database" "$XDG_CACHE_HOME/holder" <<'PY' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA locking_mode=EXCLUSIVE")
db.execute("BEGIN EXCLUSIVE")
db.execute("UPDATE pages SET visits = visits")
open(sys.argv[2] + ".locked", "w").close()
while not os.path.exists(sys.argv[2] + ".release"):
    time.sleep(0.05)
db.execute("COMMIT")
db.close()
PY
  pids+=($!)
  within 20 test -e "$XDG_CACHE_HOME/holder.locked" || fail "the database could not be held"
  start_program "http://127.0.0.1:$port/news.html"
  # x86_64: nanosleep 35, clock_nanosleep 230, where SQLite waits for a lock.
  sleeping() { read -r call _ < "/proc/$program_pid/task/$1/syscall" 2>/dev/null && { [ "$call" = 35 ] || [ "$call" = 230 ]; }; }
  # From the start: the program first reads the history as its window opens. Six seconds,
  # longer than the two SQLite waits for a lock.
  waited=0
  for sample in $(seq 1 60); do
    ! sleeping "$program_pid" || fail "the window's thread waited for the history database"
    history_thread=$(grep -lx kv-history /proc/$program_pid/task/*/comm 2>/dev/null | head -1 | cut -d/ -f5)
    [ -n "$history_thread" ] && sleeping "$history_thread" && waited=1
    sleep 0.1
  done
  w=$(wait_window "Page news" 90) || fail "the second run did not open its page"
  [ $waited = 1 ] || fail "the history's thread never waited: the database was not held"
  touch "$XDG_CACHE_HOME/holder.release"
  xdotool windowactivate --sync "$w" 2>/dev/null; click_page "$w"
  xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/soup.html"; xdotool key Return
  wait_window "Page soup" 30 >/dev/null || fail "the third page did not open"
  within 20 sh -c "sqlite3 '$database' 'SELECT title FROM pages' 2>/dev/null | grep -q 'Page soup'" \
    || fail "no visit was written once the database was free"
  ;;
clear-browsing-data-over-the-last-hour)
  # Ctrl+Shift+Delete: history of the last hour and cookies go, after a question; an older
  # visit and the unticked permissions stay; the dialog says what it deleted.
  printf '<html><head><title>Old page</title></head><body>old</body></html>' > "$site/old.html"
  serve site "$site"
  log="$XDG_CACHE_HOME/site.log"
  database="$XDG_DATA_HOME/kestrova-vantorell/History.sqlite"
  start_program "http://127.0.0.1:$port/old.html"
  w=$(wait_window "Old page" 90) || fail "no window"
  within 10 sh -c "sqlite3 '$database' 'SELECT address FROM pages' | grep -q old.html" || fail "the first visit was not recorded"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  # That visit was two days ago.
  sqlite3 "$database" "UPDATE visits SET time = time - 172800000000; UPDATE pages SET last_visit = last_visit - 172800000000" \
    || fail "the history could not be aged"
  printf 'http://127.0.0.1:%s\tnotifications\tAllow\n' "$port" > "$XDG_DATA_HOME/kestrova-vantorell/Site Permissions.txt"
  start_program "http://127.0.0.1:$port/set-cookie?taste=sweet"
  w=$(wait_window "Cookie set" 90) || fail "no window on the second run"
  click_page "$w"; xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/secret.html"; xdotool key Return
  wait_window "Secret page" 30 >/dev/null || fail "the page did not open"
  grep -q "GET /secret.html auth=- cookie=taste=sweet" "$log" || fail "the cookie was not sent before clearing"
  click_page "$w"; xdotool key ctrl+shift+Delete
  within 20 sh -c 'xdotool search --onlyvisible --name "^Clear Browsing Data$" >/dev/null' || fail "Ctrl+Shift+Delete showed no dialog"
  xdotool key Return
  within 10 shows "Delete the chosen browsing data from the last hour?" || fail "clearing did not ask first"
  # The question starts on Cancel: Enter alone deletes nothing; Alt+D deletes.
  xdotool key Return
  within 10 a11y_lacks shown "Delete the chosen browsing data from the last hour?" || fail "Enter did not close the question"
  sqlite3 "$database" "SELECT address FROM pages" | grep -q secret.html || fail "Enter alone deleted the browsing data"
  xdotool key Return
  within 10 shows "Delete the chosen browsing data from the last hour?" || fail "Clear Now did not ask again"
  xdotool key alt+d
  within 20 shows "Deleted from the last hour:" || fail "the dialog did not say what it deleted: $(a11y dump | grep -i delet)"
  shows "2 pages of history" || fail "the count of pages is wrong: $(a11y dump | grep -i history)"
  shows "cookies and site data of 1 site" || fail "the cookies are not said to be deleted: $(a11y dump | grep -i cookies)"
  addresses=$(sqlite3 "$database" "SELECT address FROM pages")
  echo "$addresses" | grep -q "old.html" || fail "a visit older than the hour was deleted"
  ! echo "$addresses" | grep -q -e secret.html -e set-cookie || fail "the last hour's history stayed: $addresses"
  grep -q notifications "$XDG_DATA_HOME/kestrova-vantorell/Site Permissions.txt" || fail "unticked permissions were deleted"
  xdotool key Return
  click_page "$w"; xdotool key ctrl+l; xdotool type --delay 10 "http://127.0.0.1:$port/secret.html?after"; xdotool key Return
  within 20 grep -q "GET /secret.html?after" "$log" || fail "the page after clearing was not asked for"
  grep -q "GET /secret.html?after auth=- cookie=-" "$log" || fail "the cookie outlived clearing: $(grep after "$log")"
  ;;
session-offered-back-after-a-crash)
  # Killed with two windows open, the program offers them back with their pages and places;
  # a normal quit keeps nothing, unless Internet Options asks for the windows from last time.
  printf '<html><head><title>Good recipes</title></head><body>soup</body></html>' > "$site/recipes.html"
  serve site "$site"
  session="$XDG_DATA_HOME/kestrova-vantorell/Session.ini"
  start_program "http://127.0.0.1:$port/secret.html"
  w=$(wait_window "Secret page" 90) || fail "no window"
  click_page "$w"; xdotool key ctrl+n
  new_window_active() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" =~ ^"Kestrova Vantorell"( - about:blank)?$ ]]; }
  within 30 new_window_active || fail "Ctrl+N opened no window (or it did not get the focus)"
  go_to "http://127.0.0.1:$port/recipes.html" || fail "the address could not be typed"
  wait_window "Good recipes" 30 >/dev/null || fail "the second window did not load its page: $(tail -n 5 "$XDG_CACHE_HOME/site.log")"
  xdotool windowmove "$w" 40 60
  within 10 sh -c "[ \"\$(xwininfo -id $w | awk '/Absolute upper-left X/ {print \$4}')\" -lt 100 ]" || fail "the window did not move"
  read -r x y width height <<<"$(outer_geometry "$w")"
  within 15 sh -c "grep -q 'recipes.html' '$session' && grep -q 'secret.html' '$session' && grep -qx 'X=\"\\?$x\"\\?' '$session'" \
    || fail "the session file does not follow the windows: $(cat "$session" 2>&1)"
  kill -9 "$program_pid"
  within 20 program_ended || fail "the program did not end"
  # With the splash screen, as a fresh installation starts.
  sed -i 's/^Launch%20Splash%20Screen=False$/Launch%20Splash%20Screen=True/' "$(settings_file)"
  start_program
  within 60 shows "Restore the 2 windows from the last session?" || fail "the windows of the crashed run were not offered"
  # In front, with the focus, once the window is there: what the user types next goes to it,
  # not to a window behind.
  within 30 active "Ostrelind" || fail "the question is not in front: $(xdotool getactivewindow getwindowname 2>&1)"
  holds 3 active "Ostrelind" || fail "the question lost the focus to: $(xdotool getactivewindow getwindowname 2>&1)"
  xdotool key Return
  w=$(wait_window "Secret page" 30) || fail "the first window was not restored"
  wait_window "Good recipes" 30 >/dev/null || fail "the second window was not restored"
  same_place() { [ "$(outer_geometry "$w")" = "$x $y $width $height" ]; }
  within 10 same_place || fail "the window's place was not restored: $(outer_geometry "$w") not $x $y $width $height"
  # A normal quit keeps nothing.
  for title in "Good recipes" "Secret page"; do
    v=$(wait_window "$title" 5) || fail "no window $title"
    xdotool windowactivate --sync "$v"; xdotool key ctrl+q
    within 20 sh -c "! xwininfo -id $v 2>/dev/null | grep -q IsViewable" || fail "Ctrl+Q did not close $title"
  done
  within 30 program_ended || fail "the program did not end with its last window"
  [ ! -e "$session" ] || fail "a normal quit kept the windows: $(cat "$session")"
  # Asked for in Internet Options: the windows come back without a question.
  start_program "http://127.0.0.1:$port/secret.html"
  w=$(wait_window "Secret page" 90) || fail "no window on the third run"
  hidden "from the last session" || fail "a normal quit was taken for a crash"
  click_page "$w"; xdotool key ctrl+i
  within 20 sh -c 'xdotool search --onlyvisible --name "^Internet Options$" >/dev/null' || fail "Ctrl+I showed no Internet Options"
  xdotool key alt+o Return
  within 20 grep -q "^RestoreWindows=1" "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" || fail "the setting was not saved"
  click_page "$w"; xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  start_program
  wait_window "Secret page" 90 >/dev/null || fail "the window from last time was not opened: $(cat "$session" 2>&1)"
  hidden "from the last session" || fail "asked although the windows from last time were wanted"
  ;;
full-screen-after-a-click-and-esc-leaves)
  # requestFullscreen() after a click fills the screen with the page and says how to leave
  # for a few seconds; Esc leaves and the window is back where it was. A page that replaces
  # exitFullscreen cannot keep the user in.
  cat > "$site/full.html" <<'PAGE'
<html><head><title>Full page</title></head><body style="margin:0">
<button autofocus style="width:100vw;height:100vh" onclick="document.documentElement.requestFullscreen()">go</button>
<script>
document.exitFullscreen = function () {};
document.addEventListener("fullscreenchange", function () {
  document.title = document.fullscreenElement ? "Full page on" : "Full page off";
});
</script></body></html>
PAGE
  serve site "$site"
  start_program "http://127.0.0.1:$port/full.html"
  w=$(wait_window "Full page" 90) || fail "no window"
  before=$(outer_geometry "$w")
  click_page "$w"; xdotool key space
  wait_window "Full page on" 20 >/dev/null || fail "the page did not go full screen"
  fills() { [ "$(xwininfo -id "$w" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" = 1280x1024 ]; }
  within 10 fills || fail "the window does not fill the screen: $(xwininfo -id "$w" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
  shows "Press Esc to leave full screen" || fail "no notice on how to leave"
  a11y_lacks find "page tab" "Web Browser" || fail "the tabs are still shown in full screen"
  within 10 hidden "Press Esc to leave full screen" || fail "the notice did not go away"
  xdotool key Escape
  wait_window "Full page off" 20 >/dev/null || fail "Esc did not leave full screen"
  back() { [ "$(outer_geometry "$w")" = "$before" ]; }
  within 10 back || fail "the window's place was not restored: $(outer_geometry "$w") not $before"
  a11y find "page tab" "Web Browser" || fail "the tabs did not come back"
  ;;
pdf-link-opens-in-the-view)
  # A link to a PDF opens in the view, in the engine's own viewer.
  python3 - "$site/doc.pdf" <<'MAKE'
import sys
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"]
stream = b"BT /F1 24 Tf 40 100 Td (Hello PDF) Tj ET"
objs.append(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
objs += [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", b"<< /Title (Test Document) >>"]
out, offsets = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
MAKE
  printf '<html><head><title>Papers</title></head><body style="margin:0"><a href="doc.pdf" autofocus style="display:block;width:100vw;height:100vh">the paper</a></body></html>' > "$site/papers.html"
  serve site "$site"
  start_program "http://127.0.0.1:$port/papers.html"
  w=$(wait_window "Papers" 90) || fail "no window"
  click_page "$w"
  within 20 grep -q "GET /doc.pdf" "$XDG_CACHE_HOME/site.log" || fail "the link was not followed"
  within 30 sh -c "xdotool getwindowname $w | grep -q -e 'Test Document' -e 'doc.pdf'" || fail "the PDF did not open in the view: $(xdotool getwindowname "$w"); status: $(status_text)"
  within 20 shows "Document complete." || fail "the PDF did not load: $(status_text)"
  hidden "was not downloaded" || fail "the PDF was refused: $(status_text)"
  ;;
tab-reaches-every-control-with-a-name)
  # Tab goes round every control of the window, in the order they stand, each with a name a
  # screen reader reads; Shift+Tab goes back the same way.
  serve site "$site"
  start_program "http://127.0.0.1:$port/secret.html"
  w=$(wait_window "Secret page" 90) || fail "no window"
  click_page "$w"; xdotool key ctrl+l
  within 10 sh -c "/usr/bin/python3 '$here/a11y.py' focus | grep -q '^text | Address$'" || fail "Ctrl+L did not focus the address bar: $(a11y focus)"
  # One key, then the focus once it has come to rest on a control: on its way it may pass
  # through the engine's own child, which has no object here.
  focus_now() { a11y focus 2>/dev/null || echo "(nothing)"; }
  step() {
    local before; before=$(focus_now); xdotool key "$1"
    within 3 sh -c "f=\$(/usr/bin/python3 '$here/a11y.py' focus 2>/dev/null) && [ \"\$f\" != '$before' ]"
    focus_now
  }
  forward=(); backward=()
  for _ in $(seq 24); do forward+=("$(step Tab)"); done
  for _ in $(seq 24); do backward+=("$(step shift+Tab)"); done
  printf '%s\n' "${forward[@]}" > "$XDG_CACHE_HOME/forward.txt"
  for expected in "push button | Go to the URL Specified" "panel | Tool tabs" \
                  "push button | Browser is currently OnLine" "push button | This page is not Secure" \
                  "push button | Go Back to the previous page" "push button | Refresh the current page" \
                  "push button | Stop loading the current page" "push button | Go Forward" "text | Address" \
                  "filler | Web page" "filler | Banner" "label | Document complete."; do
    grep -qxF "$expected" "$XDG_CACHE_HOME/forward.txt" || fail "Tab never reached \"$expected\"; it went: $(paste -sd';' "$XDG_CACHE_HOME/forward.txt")"
  done
  ! grep -q -e '^[a-z ]* | $' -e 'gtkmm__' -e 'WebKitWebView' -e '(nothing)' "$XDG_CACHE_HOME/forward.txt" || fail "a control without a name is reached: $(paste -sd';' "$XDG_CACHE_HOME/forward.txt")"
  # Back the same way. A page is one stop or more (the page, then its links), so steps that
  # stay on one control count once.
  mapfile -t f < <(printf '%s\n' "${forward[@]}" | uniq)
  mapfile -t b < <(printf '%s\n' "${backward[@]}" | uniq)
  for i in $(seq 0 $((${#f[@]} - 2))); do
    [ "${b[$i]}" = "${f[$((${#f[@]} - 2 - i))]}" ] || fail "Shift+Tab does not retrace Tab at step $i: ${b[$i]} where Tab had ${f[$((${#f[@]} - 2 - i))]}; back: $(printf '%s;' "${backward[@]}")"
  done
  ;;
*)
  fail "no such case: $case_name"
  ;;
esac
echo "PASS: $case_name"
