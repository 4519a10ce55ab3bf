#!/usr/bin/env bash
# The version check and the upgrade downloader of the GTK program, as a person meets them:
# Ctrl+U opens the check over its window (transient and modal), the keyboard runs it and a
# failed check says so in full; the downloader refuses to start without its two words,
# never shows a password of its address, and a release the maker did not sign leaves the
# program file as it was. Results are read from X, the accessibility tree and files.
#   upgrade.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
store_options "Maximized=False"

case "$case_name" in
ctrl-u-checks-over-its-window-and-says-why-it-failed)
  start_program "$page"
  w=$(wait_window "First page" 60) || fail "the first window did not open"
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
  xdotool key ctrl+u
  within 20 has_dialog "Check for Version Updates" || fail "Ctrl+U did not open the version check"
  d=$(dialog_id "Check for Version Updates")
  xprop -id "$d" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$w")" || fail "the check is not transient for its window: $(xprop -id "$d" WM_TRANSIENT_FOR)"
  xprop -id "$d" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the check is not modal: $(xprop -id "$d" _NET_WM_STATE)"
  within 10 active "Check for Version Updates" || fail "the check did not get the focus"
  within 10 a11y shown "Current Version: 1.1.0" || fail "the running version is not shown"
  # The maker's placeholder address never resolves here: the check fails, and says so whole.
  xdotool key Return
  within 60 a11y shown "There was an error retrieving version information.  Please check for update information latter." \
    || fail "a failed check did not say so: $(a11y dump | grep -i label)"
  a11y_lacks shown "Version Information Download Complete." || fail "a failed fetch was reported complete"
  a11y_lacks ready "push button" "Update Now" || fail "Update Now is offered after a failed check"
  # Minimised on its own (which the window manager does to its whole family), the check
  # comes straight back with its window.
  timeout 5 xdotool windowminimize --sync "$d" # returns once it was minimised, or gives up when it never shows so
  within 10 viewable "$d" || fail "the minimised check did not come back"
  within 10 viewable "$w" || fail "minimising the check left the browser window hidden: $(xprop -id "$w" WM_STATE | tr '\n' ' ')"
  xdotool windowactivate --sync "$d" 2>/dev/null
  within 10 active "Check for Version Updates" || fail "the check did not get the focus back"
  xdotool key Escape
  within 10 no_dialog "Check for Version Updates" || fail "Esc did not close the check"
  viewable "$w" || fail "the browser window went with the check"
  ;;

the-downloader-refuses-its-own-start-hides-passwords-and-unsigned-releases)
  # The downloader writes over the program beside it, so it runs from a copy of the stage: a
  # fault in its checks spoils this case only, not the program every other case runs.
  cp -a "$stage/." "$XDG_CACHE_HOME/stage" || fail "the stage could not be copied"
  stage="$XDG_CACHE_HOME/stage" program="$XDG_CACHE_HOME/stage/kestrova-vantorell"
  upgrader="$stage/upgrade-vantorell"
  export KV_A11Y_PROGRAM=upgrade-vantorell
  # Without its two words it says so and ends.
  "$upgrader" >"$XDG_CACHE_HOME/upgrader.log" 2>&1 &
  upgrader_pid=$!; pids+=($upgrader_pid)
  within 30 has_dialog "Kestrova Vantorell Upgrader" || fail "the refusal was not shown: $(cat "$XDG_CACHE_HOME/upgrader.log")"
  within 10 a11y shown "Error: This program cannot be run on its own." || fail "the refusal does not say why"
  xdotool windowactivate --sync "$(dialog_id "Kestrova Vantorell Upgrader")" key Return
  within 20 sh -c "! kill -0 $upgrader_pid 2>/dev/null" || fail "the refused upgrader did not end"
  wait "$upgrader_pid"; [ $? = 1 ] || fail "the refused upgrader did not end with status 1"

  # A release whose signature is not the maker's: the program file stays as it was.
  site="$XDG_CACHE_HOME/site"; mkdir -p "$site"
  head -c 70000 /dev/urandom > "$site/K.bin"
  printf 'program: kestrova-vantorell\nversion: 9.0.0\nsize: 70000\nsha256: %s\n' "$(sha256sum "$site/K.bin" | cut -d' ' -f1)" > "$site/K.bin.statement"
  head -c 64 /dev/urandom > "$site/K.bin.sig"
  serve pages "$site"
  before=$(sha256sum "$program" | cut -d' ' -f1)
  "$upgrader" "http://maker:hunter2secret@127.0.0.1:$port/K.bin" 69 >"$XDG_CACHE_HOME/upgrader.log" 2>&1 &
  pids+=($!)
  within 30 has_dialog "Download Kestrova Vantorell Upgrade" || fail "the downloader did not open: $(cat "$XDG_CACHE_HOME/upgrader.log")"
  within 10 active "Download Kestrova Vantorell Upgrade" || fail "the downloader did not get the focus"
  within 10 a11y shown "0.00 KB/ 69 KB @ 0.00 KB/s" || fail "the rate line does not start at nothing: $(a11y dump | grep -i label)"
  xdotool key Return
  within 60 a11y shown "The download is not signed by Kestrova; the program was not changed." \
    || fail "an unsigned release was not refused: $(a11y dump | grep -i label)"
  grep -q "GET /K.bin.sig" "$XDG_CACHE_HOME/pages.log" || fail "the signature was not fetched: $(cat "$XDG_CACHE_HOME/pages.log")"
  dump=$(a11y dump) || fail "the accessibility tree could not be read"
  ! grep -q hunter2 <<<"$dump" || fail "the address's password is on screen: $(grep hunter2 <<<"$dump")"
  [ "$(sha256sum "$program" | cut -d' ' -f1)" = "$before" ] || fail "the program file was changed"
  a11y ready "push button" "Download!" 2>/dev/null || fail "Download! cannot be pressed again after the refusal: $(a11y dump | grep -i button)"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo PASS
