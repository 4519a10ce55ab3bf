#!/usr/bin/env bash
# Favorites in the GTK program, as a person meets them: Ctrl+D adds the page (into a new
# folder too), Ctrl+E lists the Favorites tree, a shortcut opens in the window that showed
# the list last, deleting asks first, and shortcuts that are no web page neither run script
# nor hold the window. Pages are served on 127.0.0.1; results are read from window titles,
# the accessibility tree and the Favorites folder.
#   favorites.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
listed() { a11y find "list item" "$1"; }
not_listed() { a11y_lacks find "list item" "$1"; }
favorites="$XDG_DATA_HOME/kestrova-vantorell/Favorites"
shortcut() { mkdir -p "$(dirname "$favorites/$1")"; printf '[InternetShortcut]\r\nURL=%s\r\n' "$2" > "$favorites/$1"; }
# Answers a message box of that title whose text holds TEXT with a key.
answer_box() { # TITLE TEXT KEY
  local before
  within 20 has_dialog "$1" || fail "no \"$1\" box came"
  within 10 active "$1" || fail "the \"$1\" box did not get the focus"
  within 10 a11y shown "$2" || fail "the \"$1\" box does not say \"$2\": $(a11y dump | grep -i label | tail -3)"
  before=$(dialogs "$1")
  xdotool key "$3"
  within 10 sh -c "[ \$(xdotool search --onlyvisible --name '^$1\$' 2>/dev/null | wc -l) -lt $before ]" || fail "the \"$1\" box did not close"
}

site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
for name in One Two Three; do
  printf '<html><head><title>%s</title></head><body>%s</body></html>' "$name" "$name" > "$site/$(echo "$name" | tr A-Z a-z).html"
done
store_options "Maximized=False"
serve pages "$site"

case "$case_name" in
ctrl-d-adds-ctrl-e-lists-and-a-shortcut-opens-and-is-deleted)
  start_program "http://127.0.0.1:$port/one.html"
  w=$(wait_window "One" 60) || fail "the first page did not open"
  within 10 active "Kestrova Vantorell - One" || fail "the window did not get the focus"
  # Add into a new folder: the name's and the folder's access keys differ.
  xdotool key ctrl+d
  within 20 has_dialog "Add Favorite" || fail "Ctrl+D did not open Add Favorite"
  within 10 active "Add Favorite" || fail "Add Favorite did not get the focus"
  xdotool key alt+f
  within 20 has_dialog "New Folder" || fail "Alt+F did not ask for a new folder"
  within 10 active "New Folder" || fail "the folder name was not asked with the focus"
  xdotool type "Work"
  xdotool key Return
  within 10 no_dialog "New Folder" || fail "the new folder was not taken"
  within 10 active "Add Favorite" || fail "the focus did not come back to Add Favorite"
  within 10 test -d "$favorites/Work" || fail "the folder was not made"
  # OK has the focus now: Enter adds the favorite rather than asking for a folder again.
  within 10 sh -c "KV_A11Y_WINDOW='Add Favorite' /usr/bin/python3 '$here/a11y.py' focus | grep -qx 'push button | OK'" \
    || fail "OK did not get the focus after the new folder: $(a11y focus)"
  xdotool key alt+n ctrl+a
  xdotool type "My One"
  xdotool key Return
  within 10 no_dialog "Add Favorite" || fail "Enter did not save the favorite"
  grep -q "^URL=http://127.0.0.1:$port/one.html" "$favorites/Work/My One.url" \
    || fail "the shortcut was not written into the new folder: $(ls -R "$favorites")"
  # Into the Favorites folder itself under the page's title; the same name again asks first.
  within 10 active "Kestrova Vantorell - One" || fail "the window did not get the focus back"
  xdotool key ctrl+d
  within 20 active "Add Favorite" || fail "Add Favorite did not open again"
  xdotool key Return
  within 10 test -f "$favorites/One.url" || fail "the page's title did not name the favorite: $(ls "$favorites")"
  within 10 active "Kestrova Vantorell - One" || fail "the window did not get the focus back"
  xdotool key ctrl+d
  within 20 active "Add Favorite" || fail "Add Favorite did not open a third time"
  xdotool key Return
  answer_box "Add Favorite" "A favorite named One already exists. Replace it?" alt+n
  within 10 active "Add Favorite" || fail "No did not leave the dialog open"
  xdotool key Escape
  within 10 no_dialog "Add Favorite" || fail "Esc did not close Add Favorite"

  # The list, in another page: nothing selected gives the two boxes of their own titles.
  xdotool key ctrl+l
  xdotool type "http://127.0.0.1:$port/two.html"
  xdotool key Return
  wait_window "Two" 30 >/dev/null || fail "the second page did not open"
  xdotool key ctrl+e
  within 20 find_window "Favorites" || fail "Ctrl+E did not open the favorites"
  d=$found
  xprop -id "$d" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$w")" || fail "the favorites are not over their window"
  within 10 listed "One.url" || fail "the Favorites folder's shortcut is not listed: $(a11y dump | grep 'list item')"
  listed "Work" || fail "the new folder is not in the tree"
  not_listed "My One.url" || fail "a subfolder's shortcut is listed in the Favorites folder"
  click_named "Favorites" "push button" "Open Selected" || fail "Open Selected could not be clicked"
  answer_box "Open Farvorites" "No favorites selected." Return
  click_named "Favorites" "push button" "Delete Selected" || fail "Delete Selected could not be clicked"
  answer_box "Delete Favorite" "No favorites selected." Return

  # Into the folder; its shortcut opens in the window with Enter.
  click_named "Favorites" "list item" "Work" || fail "the folder could not be clicked"
  within 10 listed "My One.url" || fail "the folder's shortcut is not listed"
  not_listed "One.url" || fail "the list still shows the Favorites folder"
  click_named "Favorites" "list item" "My One.url" || fail "the shortcut could not be clicked"
  xdotool key Return
  wait_window "One" 30 >/dev/null || fail "the shortcut did not open in the window"
  has_dialog "Favorites" || fail "the favorites closed after opening one"

  # Deleting asks first; No keeps the file, Yes removes it and its line.
  xdotool windowactivate --sync "$d" 2>/dev/null
  click_named "Favorites" "list item" "My One.url" || fail "the shortcut could not be selected again"
  click_named "Favorites" "push button" "Delete Selected" || fail "Delete Selected could not be clicked"
  answer_box "Delete Favorites" "Are you sure you want to delete: " Return
  [ -f "$favorites/Work/My One.url" ] || fail "Enter alone deleted the favorite"
  click_named "Favorites" "push button" "Delete Selected" || fail "Delete Selected could not be clicked"
  answer_box "Delete Favorites" "Are you sure you want to delete: " alt+n
  [ -f "$favorites/Work/My One.url" ] || fail "No deleted the favorite"
  listed "My One.url" || fail "No took the favorite off the list"
  click_named "Favorites" "push button" "Delete Selected" || fail "Delete Selected could not be clicked again"
  answer_box "Delete Favorites" "My One.url" alt+y
  within 10 not_listed "My One.url" || fail "the deleted favorite is still listed"
  [ ! -e "$favorites/Work/My One.url" ] || fail "Yes did not delete the favorite"
  click_named "Favorites" "push button" "Close Favorites" || fail "Close Favorites could not be clicked"
  within 10 no_dialog "Favorites" || fail "Close Favorites did not close the window"
  ;;

shortcuts-that-are-no-page-do-nothing-and-the-last-window-gets-the-rest)
  mkfifo "$favorites/Pipe.url" 2>/dev/null || { mkdir -p "$favorites"; mkfifo "$favorites/Pipe.url"; }
  shortcut "Script.url" "javascript:document.title='ran'"
  shortcut "Two.url" "http://127.0.0.1:$port/two.html"
  printf '<html><head><title>Mine</title></head><body>mine</body></html>' > "$XDG_CACHE_HOME/mine.html"
  shortcut "Local.url" "file://$XDG_CACHE_HOME/mine.html"
  start_program "http://127.0.0.1:$port/one.html"
  w1=$(wait_window "One" 60) || fail "the first page did not open"
  within 10 active "Kestrova Vantorell - One" || fail "the window did not get the focus"
  xdotool key ctrl+e
  within 20 has_dialog "Favorites" || fail "Ctrl+E did not open the favorites"
  within 10 listed "Script.url" || fail "the shortcuts are not listed"
  not_listed "Pipe.url" || fail "a pipe is listed as a favorite"
  click_named "Favorites" "list item" "Script.url" || fail "the script shortcut could not be clicked"
  click_named "Favorites" "push button" "Open Selected" || fail "Open Selected could not be clicked"
  told() { [ "$(status_text)" = "Not opened: javascript:document.title='ran' (shortcuts open only http, https and file addresses)" ]; }
  within 10 told || fail "the refused shortcut was not told: $(status_text)"
  browser_window "One" >/dev/null || fail "the script shortcut changed the page"

  # A second window shows the list: the shortcuts open there from now on.
  "$program" "http://127.0.0.1:$port/three.html" >>"$XDG_CACHE_HOME/second.log" 2>&1
  w2=$(wait_window "Three" 60) || fail "the second window did not open"
  xdotool windowactivate --sync "$w2" 2>/dev/null
  within 10 active "Kestrova Vantorell - Three" || fail "the second window did not get the focus"
  xdotool key ctrl+e
  over_second() { xprop -id "$(dialog_id Favorites)" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$w2")"; }
  within 10 over_second || fail "the favorites did not move over the second window"
  [ "$(xdotool search --onlyvisible --name '^Favorites$' | wc -l)" = 1 ] || fail "a second favorites window opened"
  click_named "Favorites" "list item" "Two.url" || fail "the shortcut could not be clicked"
  xdotool key Return
  wait_window "Two" 30 >/dev/null || fail "the shortcut did not open in the second window"
  browser_window "One" >/dev/null || fail "the first window's page changed"
  click_named "Favorites" "list item" "Local.url" || fail "the local shortcut could not be clicked"
  xdotool key Return
  wait_window "Mine" 30 >/dev/null || fail "a shortcut to the user's own page did not open"
  # Closing a browser window closes the list with it.
  xdotool windowactivate --sync "$(browser_window Mine)" 2>/dev/null
  within 10 active "Kestrova Vantorell - Mine" || fail "the second window did not get the focus back"
  xdotool key ctrl+q
  within 20 no_dialog "Favorites" || fail "the favorites stayed after their window closed"
  wait_window "One" 10 >/dev/null || fail "the first window closed too"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo PASS: "$case_name"
