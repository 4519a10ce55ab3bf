#!/usr/bin/env bash
# Everyday browsing in the GTK program, as a person meets it: logins, certificates,
# permissions, full screen, find, zoom, words in the address bar, history, sessions and
# private windows. Pages and servers run on 127.0.0.1; results are read from the window's
# title, the accessibility tree, the servers' logs and the stored files.
#   everyday-browsing.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
# serve NAME ROOT [server options]: a page server; its port in $port, its log in $XDG_CACHE_HOME/NAME.log.
serve() {
  local name=$1 root=$2; shift 2
  python3 -u "$here/page-server.py" "$root" "$@" >"$XDG_CACHE_HOME/$name.log" 2>&1 &
  pids+=($!)
  within 20 grep -q "^port [0-9]" "$XDG_CACHE_HOME/$name.log" || fail "the $name server did not start: $(cat "$XDG_CACHE_HOME/$name.log")"
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$XDG_CACHE_HOME/$name.log" | head -1)
}
# Whether the accessibility tree has that text anywhere (a name or a text).
shows() { grep -q -- "$1" <<<"$(a11y dump 2>/dev/null)"; }
status_text() { a11y dump | awk -F' [|] ' '$1 ~ /^      label$/ {print $2}' | tail -1; }
# Clicks into the middle of the page, so that keys go to it.
click_page() {
  local x y width height
  read -r x y width height <<<"$(outer_geometry "$1")"
  xdotool mousemove $((x + width / 2)) $((y + height * 2 / 3)) click 1
}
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
  ! wait_window "Secret page" 5 >/dev/null || fail "a site that asked for secure connections was opened through an exception"
  [ "$(grep -c "GET /secret.html" "$XDG_CACHE_HOME/tls.log")" = "$asked" ] || fail "the page was fetched again"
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
*)
  fail "no such case: $case_name"
  ;;
esac
echo "PASS: $case_name"
