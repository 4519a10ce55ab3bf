#!/usr/bin/env bash
# Downloads in the GTK program, as a person meets them: the dialog asks before anything is
# fetched, the file arrives whole under a plain name, Esc stops it, Retry and Resume go on
# where the server allows, pages cannot flood the window, listed types are queued. Servers
# run on 127.0.0.1; results are read from the files, the servers' logs and the
# accessibility tree.
#   downloads.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
shows() { a11y shown "$1" 2>/dev/null; }
status_text() { a11y status; }
# Keys go to the window that has the focus.
active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
has_dialog() { [ "$(dialogs "$1")" -ge 1 ]; }
no_dialog() { [ "$(dialogs "$1")" -eq 0 ]; }
# Types an address into the focused window's address bar and goes there.
go_to() { xdotool key ctrl+l; xdotool type --delay 5 "$1"; xdotool key Return; }
# The bytes the file server makes for a file of that size and version.
expected() { python3 -c 'import sys; n=int(sys.argv[1]); v=int(sys.argv[2]); b=bytes((i*7+v)%251 for i in range(251*256)); sys.stdout.buffer.write((b*(n//len(b)+1))[:n])' "$1" "$2"; }
same_file() { expected "$2" "${3:-1}" | cmp -s - "$1"; }
log_lines() { grep -c "$1" "$XDG_CACHE_HOME/files.log"; }

saved="$HOME/Saved files"
mkdir -p "$saved"
site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
# Options: no splash, a window of its own size, the queue switches and file types given,
# and the folder the Save dialog starts in.
options() { # QUEUE PROMPT [file type]
  local file; file=$(settings_file)
  mkdir -p "$(dirname "$file")"
  {
    echo "[Launch%20Options]"; echo "Maximized=False"; echo
    echo "[System%20Options]"; echo "Launch%20Splash%20Screen=False"; echo
    echo "[Download%20Manager%20Options]"; echo "Queue=$1"; echo "Prompt=$2"
    if [ -n "${3:-}" ]; then echo "Number%20of%20File%20Types=1"; echo "File%20Type%200=$3"; else echo "Number%20of%20File%20Types=0"; fi
    echo
    echo "[Page%20Source%20Option]"; echo "Default%20Save%20Directory=$saved"
  } > "$file"
}
# A page whose whole body is one link, so that a click on the page follows it.
link_page() { # FILE HREF [download attribute]
  printf '<html><head><title>Links</title><script>document.cookie="kv=one; path=/"</script></head><body style="margin:0">
<a href="%s" %s style="display:block;width:100vw;height:100vh">Get it</a></body></html>' "$2" "${3:+download=\"$3\"}" > "$site/$1"
}
serve_files() {
  python3 -u "$here/file-server.py" "$site" >"$XDG_CACHE_HOME/files.log" 2>&1 &
  pids+=($!)
  within 20 grep -q "^port [0-9]" "$XDG_CACHE_HOME/files.log" || fail "the file server did not start"
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$XDG_CACHE_HOME/files.log" | head -1)
}
dialog_width() { xwininfo -id "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" | awk '/Width:/ {print $2}'; }
# Answers the download dialog with Save and the Save dialog with its offered name (the
# dialog's width while it asked is kept in asked_width).
save_offered() {
  within 30 has_dialog "File Download" || fail "no download dialog; status: $(status_text); log: $(tail -3 "$XDG_CACHE_HOME/files.log")"
  within 10 active "File Download" || fail "the download dialog did not get the focus"
  asked_width=$(dialog_width "File Download")
  xdotool key alt+s
  within 30 has_dialog "Save As" || fail "Save did not ask where"
  within 10 active "Save As" || fail "the Save dialog did not get the focus"
  xdotool key Return
  within 10 no_dialog "Save As" || fail "the Save dialog did not take its offered name"
}
# Starts the program on an empty page, types the address and saves what it offers.
save_typed() {
  start_program "http://127.0.0.1:$port/page/none.html"
  wait_window ".*" 60 >/dev/null || fail "no window"
  go_to "$1"
  save_offered
}
# A link to an 8 MB file sent at 400 KB/s, clicked and saved, until its partial file grows;
# the window's id in $w.
start_slow_transfer() {
  options False False
  link_page slow.html "/file/slow.bin?size=8000000&rate=400000" "slow.bin"
  start_program "http://127.0.0.1:$port/page/slow.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w"
  save_offered
  within 20 sh -c "[ \$(stat -c %s '$saved/slow.bin.kvpart' 2>/dev/null || echo 0) -gt 200000 ]" \
    || fail "the transfer did not start: $(ls -la "$saved")"
}
serve_files

case "$case_name" in
link-download-asks-first-then-saves-whole)
  # A download link: the dialog asks with the file's own name; until the user answers,
  # the engine's own fetch is stopped (what reached the socket buffers at most) and
  # nothing is written; after Save the file arrives whole, with the page's cookie, and
  # nothing partial is left beside it.
  options False False
  size=64000000
  link_page link.html "/file/report.bin?size=$size" "report.bin"
  start_program "http://127.0.0.1:$port/page/link.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w"
  within 30 has_dialog "File Download" || fail "no download dialog; status: $(status_text)"
  within 10 shows "File: report.bin" || fail "the dialog does not name the file: $(a11y dump | grep -i file)"
  faults=$(KV_A11Y_WINDOW="File Download" a11y faults 2>&1) || fail "the dialog reads wrongly: $(paste -sd';' <<<"$faults")"
  within 20 grep -q "GET /file/report.bin" "$XDG_CACHE_HOME/files.log" || fail "the engine's request never ended"
  early=$(awk '/GET \/file\/report.bin/ {for (i = 1; i <= NF; i++) if ($i ~ /^sent=/) {sub("sent=", "", $i); s += $i}} END {print s + 0}' "$XDG_CACHE_HOME/files.log")
  [ "$early" -lt 16000000 ] || fail "$early bytes were fetched before the user answered"
  [ -z "$(ls -A "$saved")" ] || fail "something was written before the answer: $(ls -A "$saved")"
  xdotool key alt+s
  within 30 has_dialog "Save As" || fail "Save did not ask where"
  xdotool key Return
  within 60 test -f "$saved/report.bin" || fail "the file never arrived; status: $(a11y dump | grep -i -e saved -e fail -e conn)"
  same_file "$saved/report.bin" $size || fail "the saved file is not the server's ($(stat -c %s "$saved/report.bin") bytes)"
  [ "$(ls -A "$saved")" = "report.bin" ] || fail "something else lies in the folder: $(ls -A "$saved")"
  grep "GET /file/report.bin" "$XDG_CACHE_HOME/files.log" | grep -q "cookie=kv=one sent=$size status=200" \
    || fail "our own transfer did not carry the page's cookie: $(grep report.bin "$XDG_CACHE_HOME/files.log")"
  within 10 shows "Saved as $saved/report.bin" || fail "the dialog does not say where the file went"
  ! find "$XDG_CACHE_HOME" -size +1M -name '*report*' | grep -q . || fail "a copy lies in the cache: $(find "$XDG_CACHE_HOME" -size +1M)"
  ;;
hostile-names-become-plain-names)
  # Names from Content-Disposition are reduced to plain names: no folders, no hidden
  # files, no direction controls; a name of dots becomes
  # "download" and says so.
  options False False
  link_page start.html "/page/start.html"
  start_program "http://127.0.0.1:$port/page/start.html"
  wait_window "Links" 60 >/dev/null || fail "the page did not open"
  rlo=$(printf '\xe2\x80\xae')
  while IFS='|' read -r offered plain; do
    encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$offered")
    go_to "http://127.0.0.1:$port/attach?size=10&name=$encoded"
    within 30 has_dialog "File Download" || fail "no dialog for \"$offered\"; status: $(status_text)"
    within 10 shows "File: $plain" || fail "\"$offered\" is not shown as \"$plain\": $(a11y dump | grep -a 'File:')"
    if [ "$plain" = download ]; then
      shows "cannot be used as a file name" || fail "a name of dots gets no message"
    fi
    xdotool key Escape
    within 10 no_dialog "File Download" || fail "Esc did not close the dialog for \"$offered\""
  done <<NAMES
../../x.txt|x.txt
/etc/passwd|passwd
..\\..\\x.txt|x.txt
invoice${rlo}txt.desktop|invoicetxt.desktop
.hidden.sh|hidden.sh
..|download
NAMES
  go_to "http://127.0.0.1:$port/attach?size=10&name=..%2F..%2Fescape.txt"
  save_offered
  within 30 test -f "$saved/escape.txt" || fail "the file did not arrive under its plain name: $(ls -A "$saved")"
  [ ! -e "$HOME/escape.txt" ] && [ ! -e "$(dirname "$HOME")/escape.txt" ] || fail "the file went outside its folder"
  ;;
escape-cancels-a-transfer-under-way)
  # Esc during a transfer stops it: the server sees the connection end, and neither the
  # file nor its partial file is left.
  start_slow_transfer
  xdotool search --onlyvisible --name "^File Download\$" windowactivate --sync 2>/dev/null
  xdotool key Escape
  within 10 no_dialog "File Download" || fail "Esc did not close the dialog"
  within 10 sh -c "grep 'range=- ' '$XDG_CACHE_HOME/files.log' | grep -q 'GET /file/slow.bin.*status=200'" || fail "the server still sends"
  sent=$(grep "GET /file/slow.bin" "$XDG_CACHE_HOME/files.log" | tail -1 | sed 's/.*sent=\([0-9]*\).*/\1/')
  [ "$sent" -lt 8000000 ] || fail "the whole file was sent after Esc"
  within 5 sh -c "[ -z \"\$(ls -A '$saved')\" ]" || fail "something was left behind: $(ls -A "$saved")"
  ;;
a-session-end-keeps-the-queued-file-and-the-place-and-is-no-crash)
  # What a logout or shutdown does to the program: SIGTERM, SIGHUP, and at last the X server
  # killed under it. Each time the file queued just before and the place the window was
  # moved to are on disk, and the session is marked as ended, so the next start asks
  # nothing.
  options True False ".zip"
  list="$(dirname "$(settings_file)")/Download List.ini"
  session="$XDG_DATA_HOME/kestrova-vantorell/Session.ini"
  n=0
  for way in TERM HUP X; do
    n=$((n + 1))
    sed -i "s/^Maximized=False$/Maximized=False\nRemeber%20Window%20Position=True/" "$(settings_file)"
    link_page "zip$n.html" "/file/$way.zip"
    start_program "http://127.0.0.1:$port/page/zip$n.html"
    w=$(wait_window "Links" 60) || fail "$way: the page did not open"
    no_restore_question() { a11y_lacks shown "from the last session?"; }
    [ "$way" = TERM ] || holds 3 no_restore_question || fail "$way: the start after a session's end asked to restore it"
    click_page "$w"
    queued() { grep -q "$way.zip" "$list" 2>/dev/null; }
    xdotool windowmove "$w" $((60 + n * 40)) $((70 + n * 30))
    moved() { [ "$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')" -lt $((100 + n * 40)) ]; }
    within 10 moved || fail "$way: the window did not move"
    within 10 geometry_settled "$w" || true
    read -r x y _ _ <<<"$(outer_geometry "$w")"
    if [ "$way" = X ]; then
      # Nothing is told when the display goes: what is on disk by then is what stays.
      placed() { [ "$(stored "X%20Position")" = $((x * 15)) ] && [ "$(stored "Y%20Position")" = $((y * 15)) ]; }
      within 10 queued || fail "$way: the queued file was not written soon: $(cat "$list" 2>&1)"
      within 10 placed || fail "$way: the place was not written soon: $(stored "X%20Position"),$(stored "Y%20Position") not $((x * 15)),$((y * 15))"
      kill "$xvfb"
    else
      kill -$way "$program_pid"
    fi
    within 30 program_ended || fail "$way: the program did not end"
    wait "$program_pid"; status=$?
    [ "$status" = 0 ] || fail "$way: the program ended with status $status"
    queued || fail "$way: the queued file is not in the stored list: $(cat "$list" 2>&1)"
    [ "$(stored "X%20Position")" = $((x * 15)) ] && [ "$(stored "Y%20Position")" = $((y * 15)) ] \
      || fail "$way: the stored place is $(stored "X%20Position"),$(stored "Y%20Position"), not $((x * 15)),$((y * 15))"
    ! grep -q "^Running=1" "$session" 2>/dev/null || fail "$way: the session is marked as still running: $(cat "$session")"
  done
  ;;
closing-the-last-window-stops-a-transfer-and-leaves-no-partial-file)
  # Ctrl+Q on the browser window while a file comes in: the program ends, the server sees
  # the connection end, and neither the file nor its partial file is left.
  start_slow_transfer
  xdotool windowactivate --sync "$w" 2>/dev/null
  within 10 active "Kestrova Vantorell - Links" || fail "the browser window did not take the focus"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not end the program"
  within 10 sh -c "grep -q 'GET /file/slow.bin.*status=200' '$XDG_CACHE_HOME/files.log'" || fail "the server still sends"
  [ -z "$(ls -A "$saved")" ] || fail "something was left behind: $(ls -A "$saved")"
  ;;
retry-continues-byte-for-byte-and-a-changed-file-starts-over)
  # A dropped connection says so (never "cancelled"); Retry asks for the rest with the
  # file's ETag and the result is the server's file byte for byte. When the file changed
  # on the server meanwhile, Retry fetches it whole again rather than splice two versions.
  options False False
  size=6000000
  save_typed "http://127.0.0.1:$port/file/drop.bin?size=$size&drop=2500000"
  within 30 shows "the server closed it before the whole file arrived" || fail "the dropped connection is not told: $(a11y dump | grep -i -e conn -e cancel)"
  a11y_lacks shown "cancelled" || fail "a network failure is called a cancel"
  xdotool key alt+r
  within 30 test -f "$saved/drop.bin" || fail "Retry did not finish the file"
  same_file "$saved/drop.bin" $size 1 || fail "the retried file is not the server's"
  grep -q 'GET /file/drop.bin.* range=bytes=2500000- if-range="v1" .* status=206' "$XDG_CACHE_HOME/files.log" \
    || fail "Retry did not continue where it stopped: $(grep drop.bin "$XDG_CACHE_HOME/files.log")"
  xdotool key Escape

  go_to "http://127.0.0.1:$port/file/changed.bin?size=$size&drop=2500000"
  save_offered
  within 30 shows "the server closed it before the whole file arrived" || fail "the second drop is not told"
  curl -s "http://127.0.0.1:$port/version?v=2" >/dev/null
  xdotool key alt+r
  within 30 test -f "$saved/changed.bin" || fail "Retry did not finish the changed file"
  same_file "$saved/changed.bin" $size 2 || fail "the file was spliced from two versions"
  grep -q "GET /file/changed.bin.* if-range=\"v1\" .* sent=$size status=200" "$XDG_CACHE_HOME/files.log" \
    || fail "the changed file was not fetched again from its start: $(grep changed.bin "$XDG_CACHE_HOME/files.log")"
  ;;
pause-and-resume-a-slow-transfer)
  options False False
  size=8000000
  save_typed "http://127.0.0.1:$port/file/slow8.bin?size=$size&rate=1500000"
  within 20 sh -c "[ \$(stat -c %s '$saved/slow8.bin.kvpart' 2>/dev/null || echo 0) -gt 1000000 ]" || fail "the transfer did not start"
  # The dialog keeps the width it asked in: its title is not cut while the file comes.
  [ "$(dialog_width "File Download")" -ge "$asked_width" ] || fail "the dialog narrowed from $asked_width to $(dialog_width "File Download") px while downloading"
  xdotool key alt+p
  within 10 shows "Paused." || fail "Pause is not told"
  within 10 grep -q "GET /file/slow8.bin.*range=- .*status=200" "$XDG_CACHE_HOME/files.log" || fail "the server still sends while paused"
  [ ! -e "$saved/slow8.bin" ] || fail "a paused file lies under its name"
  xdotool key alt+r
  within 30 test -f "$saved/slow8.bin" || fail "Resume did not finish the file"
  same_file "$saved/slow8.bin" $size || fail "the resumed file is not the server's"
  grep -q 'GET /file/slow8.bin.* range=bytes=[0-9]*- if-range="v1" .*status=206' "$XDG_CACHE_HOME/files.log" || fail "Resume fetched from the start"
  ;;
a-page-that-starts-downloads-by-itself-is-gated)
  # A page that clicks a fresh download link every 200 ms gets one dialog; the rest are
  # refused and counted, nothing is written, and "Do not ask again" silences the page.
  options False False
  cat > "$site/storm.html" <<'HTML'
<html><head><title>Storm</title></head><body><script>
let n = 0;
setInterval(() => { const a = document.createElement('a'); a.href = '/file/storm' + (n++) + '.bin?size=50000000';
  a.download = 'storm.bin'; document.body.appendChild(a); a.click(); }, 200);
</script></body></html>
HTML
  start_program "http://127.0.0.1:$port/page/storm.html"
  within 60 has_dialog "File Download" || fail "the page's first download was not asked about"
  refused() { status_text | sed -n 's/^\([0-9]*\) requests\? from this page w.*/\1/p'; }
  at_least() { [ "$(refused)" -ge "$1" ] 2>/dev/null; }
  within 20 at_least 10 \
    || fail "the refused requests are not counted: $(status_text)"
  [ "$(dialogs "File Download")" = 1 ] || fail "$(dialogs "File Download") dialogs are open"
  [ -z "$(ls -A "$saved")" ] || fail "files were written: $(ls -A "$saved")"
  [ "$(du -sm "$HOME" | cut -f1)" -lt 40 ] || fail "the page filled the disk: $(du -sm "$HOME")"
  xdotool search --onlyvisible --name "^File Download\$" windowactivate --sync 2>/dev/null
  xdotool key alt+n Escape
  within 10 no_dialog "File Download" || fail "the dialog did not close"
  before=$(refused)
  within 20 at_least $((before + 10)) \
    || fail "the page's requests are no longer counted: $(status_text)"
  no_dialog "File Download" || fail "the page asked again after \"Do not ask again\""
  ;;
listed-types-queue-in-each-mode)
  # A listed type is queued, not fetched: in prompt mode after the prompt's OK (with the
  # priority typed), in silent mode at once; by the address, by a link's download name
  # and by an attachment's name.
  options True True ".zip"
  link_page zip.html "/file/a.zip"
  start_program "http://127.0.0.1:$port/page/zip.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w"
  within 30 has_dialog "Queue file in Download Manager" || fail "no queue prompt; status: $(status_text)"
  faults=$(KV_A11Y_WINDOW="Queue file in Download Manager" a11y faults 2>&1) || fail "the prompt reads wrongly: $(paste -sd';' <<<"$faults")"
  ! grep -q "GET /file/a.zip" "$XDG_CACHE_HOME/files.log" || fail "the file was fetched before the answer"
  xdotool key alt+p ctrl+a; xdotool type "9"; xdotool key Return
  within 10 no_dialog "Queue file in Download Manager" || fail "OK did not close the prompt"
  go_to "http://127.0.0.1:$port/attach?size=1000&name=b.zip"
  within 30 has_dialog "Queue file in Download Manager" || fail "an attachment named .zip was not queued; status: $(status_text); log: $(tail -2 "$XDG_CACHE_HOME/files.log")"
  xdotool key Return
  within 10 no_dialog "Queue file in Download Manager" || fail "OK did not close the second prompt"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  list="$(dirname "$(settings_file)")/Download List.ini"
  grep -q "a.zip" "$list" || fail "the link's file is not in the stored list: $(cat "$list")"
  grep -q "attach" "$list" || fail "the attachment is not in the stored list: $(cat "$list")"
  grep -q "=9$" "$list" || fail "the typed priority was not kept: $(cat "$list")"
  ! grep -q "GET /file/a.zip" "$XDG_CACHE_HOME/files.log" || fail "a queued file was fetched"

  options True False ".zip"
  link_page named.html "/file/get?size=1000" "c.zip"
  start_program "http://127.0.0.1:$port/page/named.html"
  w=$(wait_window "Links" 60) || fail "the page did not open again"
  click_page "$w"
  queued() { status_text | grep -q 'Queued in the Download Manager'; }
  within 20 queued || fail "silent mode did not queue: $(status_text)"
  no_dialog "Queue file in Download Manager" || fail "silent mode asked"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  grep -q "get?size=1000" "$list" || fail "the link named c.zip was not queued: $(cat "$list")"
  [ "$(grep -c 'http://' "$list")" = 3 ] || fail "the stored list lost entries: $(cat "$list")"
  ;;
download-manager-commands-and-files-only-the-engine-has)
  # The Download Manager's strip: Download asks about the selected row's file (and marks the
  # attempt), Delete asks first. A page's own blob: file, which only the engine can fetch,
  # is held until Save and then arrives whole.
  options True False ".zip"
  link_page zip.html "/file/q.zip"
  cat > "$site/blob.html" <<'HTML'
<html><head><title>Blob</title></head><body style="margin:0"><a id="a" download="made.txt"
 style="display:block;width:100vw;height:100vh">made here</a><script>
document.getElementById('a').href = URL.createObjectURL(new Blob(['made by the page\n'.repeat(1000)], {type: 'text/plain'}));
</script></body></html>
HTML
  start_program "http://127.0.0.1:$port/page/zip.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w"
  queued() { status_text | grep -q 'Queued in the Download Manager'; }
  within 20 queued || fail "the file was not queued: $(status_text)"
  xdotool key ctrl+F3 # View > Download Manager
  within 10 a11y find "push button" "Download the currently selected file" || fail "the Download Manager tab did not open"
  shows "Priority 1, http://127.0.0.1:$port/file/q.zip" || fail "the queued file is not listed: $(a11y dump | grep -i priority)"
  click_named "Kestrova Vantorell - Links" "table cell" "http://127.0.0.1:$port/file/q.zip" || fail "could not click the row"
  PYTHONPATH="$here" /usr/bin/python3 - <<'PY' || fail "could not press Download"
import sys, a11y
for depth, n in a11y.walk(a11y.program()):
    if n.name == "Download the currently selected file":
        n.queryAction().doAction(0)
        sys.exit(0)
sys.exit(1)
PY
  within 20 has_dialog "File Download" || fail "Download did not ask about the selected file"
  ! grep -q "GET /file/q.zip" "$XDG_CACHE_HOME/files.log" || fail "the file was fetched before the answer"
  xdotool key Escape
  within 10 no_dialog "File Download" || fail "Esc did not close the dialog"
  within 10 shows ", attempted " || fail "the attempt was not marked"
  xdotool key ctrl+F1
  go_to "http://127.0.0.1:$port/page/blob.html"
  w=$(wait_window "Blob" 30) || fail "the blob page did not open"
  click_page "$w"
  save_offered
  within 30 test -f "$saved/made.txt" || fail "the page's own file did not arrive: $(ls -A "$saved"); $(a11y dump | grep -i -e stop -e fail)"
  [ "$(wc -l < "$saved/made.txt")" = 1000 ] || fail "the page's file is not whole"
  [ "$(ls -A "$saved")" = "made.txt" ] || fail "something partial was left: $(ls -A "$saved")"
  ;;
always-saving-a-type-puts-the-user-s-files-in-the-folder-without-asking)
  # "Always save files of this type to the download folder": this file goes there with no
  # Save dialog, the next of its type with no dialog at all (under a name of its own beside
  # the first), the status bar says where; a file the page starts by itself still asks.
  options False False
  link_page link.html "/file/get.bin?size=300000" "report.bin"
  start_program "http://127.0.0.1:$port/page/link.html"
  w=$(wait_window "Links" 60) || fail "the page did not open"
  click_page "$w"
  within 30 has_dialog "File Download" || fail "no download dialog; status: $(status_text)"
  within 10 active "File Download" || fail "the download dialog did not get the focus"
  xdotool key alt+a alt+s
  within 30 test -f "$saved/report.bin" || fail "the file did not go into the download folder"
  no_dialog "Save As" || fail "Save asked where although the type is always saved"
  same_file "$saved/report.bin" 300000 || fail "the file is not the server's"
  grep -qx 'SaveWithoutAskingTypes=.bin' "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini" \
    || fail "the type was not kept: $(cat "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini")"
  xdotool key Escape
  within 10 no_dialog "File Download" || fail "the finished dialog did not close"
  click_page "$w"
  within 30 test -f "$saved/report (2).bin" || fail "the next file of the type was not saved beside the first: $(ls "$saved")"
  no_dialog "File Download" || fail "the next file of the type asked"
  same_file "$saved/report (2).bin" 300000 || fail "the second file is not the server's"
  same_file "$saved/report.bin" 300000 || fail "the first file was written over"
  within 10 sh -c "/usr/bin/python3 '$here/a11y.py' status | grep -qF 'Saved as $saved/report (2).bin'" || fail "the status bar does not say where: $(status_text)"
  # The page's own download of the same type: asked, never dropped into the folder.
  printf '<html><head><title>By itself</title></head><body><a id="a" href="/file/get.bin?size=300000" download="own.bin">x</a><script>setTimeout(() => document.getElementById("a").click(), 300)</script></body></html>' > "$site/own.html"
  go_to "http://127.0.0.1:$port/page/own.html"
  within 30 has_dialog "File Download" || fail "the page's own download did not ask"
  [ ! -e "$saved/own.bin" ] || fail "the page dropped a file into the folder"
  ;;
a-long-list-shows-at-once-sorts-and-deletes-the-row-chosen)
  # A list of 20,000 queued files, as years of use leave it: the tab shows it at once, a
  # click on the Priority caption sorts it, and Delete takes the row chosen (the next row is
  # then the chosen one), in the sorted order as in the stored one.
  options True False ".zip"
  list="$(dirname "$(settings_file)")/Download List.ini"
  python3 - "$list" <<'PY'
import sys
n = 20000
with open(sys.argv[1], "w") as f:
    f.write(f"[Download%20List]\nNumber%20of%20Items={n}\n\n[Priority]\n")
    f.writelines(f"%20{i}={5 - i % 5}\n" for i in range(1, n + 1))
    f.write("\n[URL]\n")
    f.writelines(f"%20{i}=http://127.0.0.1/f/{i}.zip\n" for i in range(1, n + 1))
    f.write("\n[Date%20and%20Time]\n")
    f.writelines(f"%20{i}=01/01/27 -- 00:00:00\n" for i in range(1, n + 1))
    f.write("\n[Date%20and%20Time%20Attempt]\n")
    f.writelines(f"%20{i}=\n" for i in range(1, n + 1))
PY
  title="Kestrova Vantorell - First page"
  printf '<html><head><title>First page</title></head><body>first</body></html>' > "$site/first.html"
  start_program "http://127.0.0.1:$port/page/first.html"
  wait_window "First page" 60 >/dev/null || fail "the window did not open"
  xdotool key ctrl+F3
  cell() { a11y find "table cell" "http://127.0.0.1/f/$1.zip"; }
  within 15 cell 1 || fail "the tab did not show the long list"
  delete_chosen() {
    click_named "$title" "push button" "Delete the selected file" || fail "Delete could not be clicked"
    within 10 has_dialog 'Delete URL\?' || fail "Delete did not ask"
    xdotool key alt+y
    within 10 no_dialog 'Delete URL\?' || fail "Yes did not close the question"
  }
  click_named "$title" "table cell" "http://127.0.0.1/f/2.zip" || fail "the second row could not be clicked"
  # Both questions start on No: Enter alone deletes nothing.
  for command in "Delete the selected file" "Delete all the files in the list"; do
    click_named "$title" "push button" "$command" || fail "$command could not be clicked"
    within 10 has_dialog 'Delete URLs?\?' || fail "$command did not ask"
    xdotool key Return
    within 10 no_dialog 'Delete URLs?\?' || fail "Enter did not close the question"
    cell 2 || fail "Enter alone deleted ($command)"
  done
  delete_chosen
  within 10 fails cell 2 || fail "the row chosen was not deleted"
  delete_chosen # the row after it is now the chosen one
  within 10 fails cell 3 || fail "the row after the deleted one was not chosen"
  cell 1 || fail "a row not chosen went"
  # GTK gives a column's caption no role of its own.
  click_named "$title" "filler" "Priority" || fail "the Priority caption could not be clicked"
  within 15 fails cell 1 || fail "the list was not sorted by priority"
  cell 4 || fail "the first file of priority 1 is not at the top of the sorted list"
  click_named "$title" "table cell" "http://127.0.0.1/f/4.zip" || fail "the sorted row could not be clicked"
  delete_chosen
  within 10 fails cell 4 || fail "the row chosen in the sorted list was not deleted"
  xdotool key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not close the window"
  grep -q "^Number%20of%20Items=19997$" "$list" || fail "the stored list does not hold the rest: $(grep Number "$list")"
  for gone in 2 3 4; do ! grep -q "=http://127.0.0.1/f/$gone.zip$" "$list" || fail "f/$gone.zip is still stored"; done
  for kept in 1 5 9 20000; do grep -q "=http://127.0.0.1/f/$kept.zip$" "$list" || fail "f/$kept.zip was lost"; done
  ;;
a-stalled-transfer-says-so-and-open-folder-shows-the-file)
  # After a while without data (a minute for users, shortened here) the dialog says so and
  # offers Retry, which goes on from where the data stopped. Open Folder asks the desktop's
  # file manager (over D-Bus) to show the finished file.
  options False False
  export KV_TEST_STALL_NOTICE_MS=3000
  /usr/bin/python3 "$here/file-manager.py" "$XDG_CACHE_HOME/file-manager.log" &
  pids+=($!)
  within 20 grep -qs ready "$XDG_CACHE_HOME/file-manager.log" || fail "the file manager did not start"
  size=1000000
  save_typed "http://127.0.0.1:$port/file/stall.bin?size=$size&stall=300000"
  within 60 shows "No data has arrived for 3 s." || fail "a stalled transfer is not told: $(a11y dump | grep -a 'lblStatus')"
  [ ! -e "$saved/stall.bin" ] || fail "a stalled file lies under its name"
  xdotool key alt+r
  within 30 test -f "$saved/stall.bin" || fail "Retry did not finish the stalled file"
  same_file "$saved/stall.bin" $size || fail "the retried file is not the server's"
  grep -q 'GET /file/stall.bin.* range=bytes=300000- if-range="v1" .*status=206' "$XDG_CACHE_HOME/files.log" \
    || fail "Retry did not go on where the data stopped: $(grep stall.bin "$XDG_CACHE_HOME/files.log")"
  within 10 active "File Download" || fail "the dialog lost the focus"
  xdotool key alt+f
  uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$saved/stall.bin")"
  within 10 grep -qxF "$uri" "$XDG_CACHE_HOME/file-manager.log" || fail "Open Folder did not ask the file manager: $(cat "$XDG_CACHE_HOME/file-manager.log")"
  # A file manager that never answers holds nothing up: the dialog closes at once on Esc,
  # well before the question's three seconds are over.
  touch "$XDG_CACHE_HOME/file-manager.log.hang"
  asked=$(grep -c . "$XDG_CACHE_HOME/file-manager.log")
  xdotool key alt+f
  within 10 sh -c "[ \$(grep -c . '$XDG_CACHE_HOME/file-manager.log') -gt $asked ]" || fail "Open Folder did not ask the file manager again"
  pressed=$(date +%s%N)
  xdotool key Escape
  within 10 no_dialog "File Download" || fail "Esc did not close the dialog"
  took=$(( ($(date +%s%N) - pressed) / 1000000 ))
  [ "$took" -lt 1500 ] || fail "the dialog took $took ms to close while the file manager did not answer"
  ;;
*)
  fail "no such case: $case_name"
  ;;
esac
echo "PASS: $case_name"
