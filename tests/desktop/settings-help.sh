#!/usr/bin/env bash
# Settings and Preferences and the help in the GTK program, as a person meets them: Ctrl+B
# opens the dialog on its first tabs, Cancel keeps nothing, Save Settings stores what was
# chosen, bad input is told and keeps the dialog; F1 opens the help at the topic of the
# window in front, the help takes clicks while the modal dialog that asked for it is open,
# and the index opens with its search box ready. State is read from X, the accessibility
# tree and the stored settings.
#   settings-help.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

# ini_value SECTION KEY: a value of the stored options, as written (blanks stored as %20).
ini_value() {
  python3 - "$(settings_file)" "$1" "$2" <<'PY'
import sys
path, section, key = sys.argv[1], sys.argv[2].replace(" ", "%20"), sys.argv[3].replace(" ", "%20")
current = None
for line in open(path, encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("["):
        current = line[1:-1]
    elif current == section and line.split("=", 1)[0] == key:
        print(line.split("=", 1)[1])
PY
}
# The contents entry the help shows as its current topic.
help_topic() { KV_A11Y_WINDOW="Kestrova Vantorell Help" a11y dump | sed -n 's/^ *list item | \([^|]*\) | [^|]*selected.*/\1/p' | head -1 | sed 's/ *$//'; }
topic_is() { [ "$(help_topic)" = "$1" ]; }
click() { within 10 click_named "$@" || fail "\"$3\" could not be clicked in \"$1\""; } # a search that meets a closing window gives up: again
settings="Settings and Preferences"
# The dialog's own message boxes carry its title: one window of that name is the dialog alone.
dialog_alone() { [ "$(xdotool search --onlyvisible --name "^$settings\$" 2>/dev/null | wc -l)" = 1 ]; }
store_options "Maximized=False"

case "$case_name" in
every-window-reads-plainly-to-a-screen-reader)
  # The window and the dialogs, as a screen reader reads them: every control has a name, no
  # name is said twice or is the toolkit's class, each tab is named after its caption, and
  # options read as options; at the desktop's smallest and largest fonts alike.
  plain() { # WINDOW-TITLE
    local faults
    faults=$(KV_A11Y_WINDOW="$1" a11y faults 2>&1) || fail "\"$1\" reads wrongly: $(paste -sd';' <<<"$faults")"
  }
  heights=()
  for points in 9 18; do
    mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
    printf '[Settings]\ngtk-font-name=Sans %s\n' "$points" > "$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
    start_program "$page"
    w=$(wait_window "First page" 60) || fail "the first window did not open"
    within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
    plain "Kestrova Vantorell - First page"
    within 20 sh -c "KV_A11Y_WINDOW='Kestrova Vantorell - First page' /usr/bin/python3 '$here/a11y.py' box label 'Document complete.' >/dev/null" \
      || fail "the page did not complete at $points pt"
    read -r _ _ _ status_height <<<"$(KV_A11Y_WINDOW="Kestrova Vantorell - First page" a11y box label "Document complete.")"
    heights+=("${status_height:-0}")
    KV_A11Y_WINDOW="Kestrova Vantorell - First page" a11y find "page tab" "Download Manager" || fail "the tool tabs are not named after their captions: $(a11y dump | grep -i 'tab ' | head -8 | paste -sd';')"
    xdotool key ctrl+b
    within 20 find_window "$settings" || fail "Ctrl+B did not open the settings"
    within 10 active "$settings" || fail "the settings did not get the focus"
    within 10 a11y find "check box" "Toggle Sounds On/Off" || fail "the dialog did not open on General Settings / System"
    plain "$settings"
    for tab in "Page Source" "Launch Options" "Download Manager" "Themes"; do
      click "$settings" "page tab" "$tab"
      within 10 sh -c "KV_A11Y_WINDOW='$settings' /usr/bin/python3 '$here/a11y.py' faults >/dev/null" || plain "$settings"
    done
    click "$settings" "page tab" "Download Manager"
    within 10 a11y find "radio button" "Never queue downloads" || fail "the queue options do not read as options"
    xdotool key Escape
    within 10 no_dialog "$settings" || fail "Esc did not close the settings"
    xdotool key F1
    within 20 has_dialog "Kestrova Vantorell Help" || fail "F1 did not open the help"
    within 10 a11y find "page tab" "Index" || fail "the help's tabs are not named"
    plain "Kestrova Vantorell Help"
    xdotool windowactivate --sync "$w" key ctrl+d
    within 20 has_dialog "Add Favorite" || fail "Ctrl+D did not open Add Favorite"
    within 10 active "Add Favorite" || fail "Add Favorite did not get the focus"
    plain "Add Favorite"
    xdotool key alt+f
    within 20 has_dialog "New Folder" || fail "Alt+F did not ask for a new folder"
    within 10 active "New Folder" || fail "the folder name was not asked with the focus"
    plain "New Folder"
    xdotool key Escape Escape
    xdotool windowactivate --sync "$w" key ctrl+q
    within 30 program_ended || fail "Ctrl+Q did not end the program at $points pt"
  done
  [ "${heights[1]}" -gt "${heights[0]}" ] || fail "the font size did not change the window (its status line ${heights[*]} px high)"
  ;;
the-keyboard-works-the-settings)
  # The dialog opens with the focus on its first setting and no file type chosen (the stored
  # ones are listed at their full ten characters); a file
  # type goes with the Delete key the hint names; Alt+S saves (each control has an access key).
  file=$(settings_file)
  printf '\n[Download%%20Manager%%20Options]\nNumber%%20of%%20File%%20Types=2\nFile%%20Type%%200=".zip      "\nFile%%20Type%%201=".iso      "\n' >> "$file"
  start_program "$page"
  w=$(wait_window "First page" 60) || fail "the first window did not open"
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
  xdotool key ctrl+b
  within 20 find_window "$settings" || fail "Ctrl+B did not open the settings"
  within 10 active "$settings" || fail "the settings did not get the focus"
  within 10 sh -c "/usr/bin/python3 '$here/a11y.py' focus | grep -qx 'push button | \[ctrl+n\] key combination'" \
    || fail "the first focus is not the first setting: $(a11y focus)"
  click "$settings" "page tab" "Download Manager"
  within 10 a11y find "list item" ".iso      " || fail "the file types are not listed"
  ! KV_A11Y_WINDOW="$settings" a11y dump | grep -q "list item | \.[a-z]* *|.*selected" || fail "a file type is chosen before the user chose one"
  click "$settings" "list item" ".iso      "
  xdotool key Delete
  within 10 a11y_lacks find "list item" ".iso      " || fail "the Delete key did not delete the chosen file type"
  a11y find "list item" ".zip      " || fail "Delete took another file type too"
  xdotool key alt+s
  within 10 no_dialog "$settings" || fail "Alt+S did not save and close the settings"
  within 10 sh -c "grep -q '^Number%20of%20File%20Types=1$' '$file'" || fail "the file types were not stored: $(grep 'File%20Type' "$file")"
  grep -q '^File%20Type%200=".zip      "$' "$file" || fail "the wrong file type was deleted: $(grep 'File%20Type' "$file")"
  ;;
ctrl-b-cancel-keeps-nothing-save-stores-and-bad-input-is-told)
  start_program "$page"
  w=$(wait_window "First page" 60) || fail "the first window did not open"
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
  # What the window's Refresh button shows, as the X server has it (the theme draws it), with
  # the pointer away from it.
  read -r bx by bw bh <<<"$(KV_A11Y_WINDOW="Kestrova Vantorell - First page" a11y box "push button" "Refresh the current page")" \
    || fail "no Refresh button in the window"
  read -r wx wy <<<"$(window_origin "$w")"
  refresh_pixels() { xdotool mousemove 5 5; /usr/bin/python3 "$here/screen-pixels.py" digest $((wx + bx)) $((wy + by)) "$bw" "$bh"; }
  first_theme=$(refresh_pixels) || fail "the screen could not be read"
  xdotool key ctrl+b
  within 20 find_window "$settings" || fail "Ctrl+B did not open the settings"
  d=$found
  xprop -id "$d" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the settings are not modal"
  within 10 active "$settings" || fail "the settings did not get the focus"
  within 10 a11y find "check box" "Toggle Sounds On/Off" || fail "the dialog did not open on General Settings / System"
  before=$(md5sum < "$(settings_file)")
  # Cancel stores nothing, whatever was changed.
  click "$settings" label "Download Manager"
  click "$settings" "radio button" "Never queue downloads"
  xdotool key Escape
  within 10 no_dialog "$settings" || fail "Esc did not close the settings"
  [ "$(md5sum < "$(settings_file)")" = "$before" ] || fail "Cancel stored the settings"

  # Save Settings stores the queue mode, a new file type and the theme.
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus back"
  xdotool key ctrl+b
  within 20 active "$settings" || fail "the settings did not open again"
  within 10 a11y find "check box" "Toggle Sounds On/Off" || fail "the dialog did not open on its first tab again"
  click "$settings" label "Download Manager"
  click "$settings" "radio button" "Do not prompt but queue downloads"
  click "$settings" "text" "File type to add"
  xdotool type ".iso"
  xdotool key Return
  within 10 a11y find "list item" ".iso" || fail "Enter did not add the file type"
  xdotool type "elevenchars"
  xdotool key Return
  within 20 has_dialog "Add File Type" || fail "a file type of 11 characters was taken"
  within 10 a11y shown "The length of the file type cannot be greater that 10." || fail "the length message is not shown"
  xdotool key Return
  within 10 no_dialog "Add File Type" || fail "the message did not close"
  click "$settings" label "Themes"
  click "$settings" "list item" "Space Theme"
  # A launch place that fits on no screen is refused and nothing is stored.
  click "$settings" label "General Settings"
  click "$settings" label "Launch Options"
  click "$settings" "radio button" "Always launch browser at this position"
  click "$settings" "text" "X:"
  xdotool key ctrl+a
  xdotool type "2000"
  click "$settings" "push button" "Save Settings"
  within 20 has_dialog "Settings and Preferences" || fail "the settings closed"
  within 10 a11y shown "fits on no screen of this desktop." || fail "the place off the screens was not refused"
  [ "$(md5sum < "$(settings_file)")" = "$before" ] || fail "a refused place stored the settings"
  xdotool key Return
  within 10 dialog_alone || fail "the message did not close"
  # A number that will not go in 16 bits of twips is told too.
  click "$settings" "text" "X:"
  xdotool key ctrl+a
  xdotool type "5000"
  click "$settings" "push button" "Save Settings"
  within 10 a11y shown "The X box needs a number of pixels that fits on a screen." || fail "a place beyond 16 bits was not refused"
  xdotool key Return
  within 10 dialog_alone || fail "the message did not close"
  click "$settings" "text" "X:"
  xdotool key ctrl+a
  xdotool type "10"
  click "$settings" "push button" "Save Settings"
  within 10 no_dialog "$settings" || fail "Save Settings did not close the dialog"
  [ "$(ini_value "Download Manager Options" "Prompt")" = False ] && [ "$(ini_value "Download Manager Options" "Queue")" = True ] || fail "the queue mode was not stored: $(cat "$(settings_file)")"
  grep -q '^File%20Type%200=".iso      "$' "$(settings_file)" || fail "the file type was not stored: $(cat "$(settings_file)")"
  [ "$(ini_value "System Options" "Theme")" = 1 ] || fail "the theme was not stored"
  other_theme() { [ "$(refresh_pixels)" != "$first_theme" ]; }
  within 10 other_theme || fail "the window still shows the first theme's Refresh button"
  [ "$(ini_value "Launch Options" "X Position")" = 150 ] || fail "the X position was not stored in twips: $(ini_value "Launch Options" "X Position")"
  ;;

f1-opens-the-topic-in-front-and-the-help-works-over-a-modal-dialog)
  start_program "$page"
  w=$(wait_window "First page" 60) || fail "the first window did not open"
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
  xdotool key F1
  within 20 has_dialog "Kestrova Vantorell Help" || fail "F1 did not open the help"
  within 20 topic_is "The Web Browser tab" || fail "F1 in the browser window opened \"$(help_topic)\""
  xdotool key Escape
  within 10 no_dialog "Kestrova Vantorell Help" || fail "Esc did not close the help"

  # From the modal settings: F1 and its Help button; the help takes clicks meanwhile.
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus back"
  xdotool key ctrl+b
  within 20 active "$settings" || fail "the settings did not open"
  click "$settings" label "Themes"
  xdotool key F1
  within 20 has_dialog "Kestrova Vantorell Help" || fail "F1 in the settings did not open the help"
  within 20 topic_is "The Settings and Preferences dialog" || fail "F1 in the settings opened \"$(help_topic)\""
  click "Kestrova Vantorell Help" "list item" "Keys"
  within 10 topic_is "Keys" || fail "one click on a contents entry did not open it while the settings are open: \"$(help_topic)\""
  has_dialog "$settings" || fail "the settings closed"
  xdotool windowactivate --sync "$(dialog_id "$settings")" 2>/dev/null
  within 10 active "$settings" || fail "the settings did not come back in front of the help"
  click "$settings" "push button" "Help"
  within 20 topic_is "The Settings and Preferences dialog" || fail "the Help button did not open the settings' topic"
  [ "$(xdotool search --onlyvisible --name '^Kestrova Vantorell Help$' | wc -l)" = 1 ] || fail "a second help window opened"
  xdotool windowactivate --sync "$(dialog_id "$settings")" 2>/dev/null
  within 10 active "$settings" || fail "the settings did not get the focus back"
  xdotool key Escape
  within 10 no_dialog "$settings" || fail "Esc did not close the settings"

  # Help > Index: the search box has the focus and Enter opens the first keyword found.
  xdotool windowactivate --sync "$w" 2>/dev/null
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus for the menu"
  xdotool key alt+p i
  within 10 active "Kestrova Vantorell Help" || fail "Help > Index did not bring up the help"
  within 10 sh -c "/usr/bin/python3 '$here/a11y.py' focus | grep -q 'Type in the keyword to find'" || fail "the search box has no focus: $(a11y focus)"
  xdotool type "Add Fav"
  xdotool key Return
  within 10 topic_is "Favorites" || fail "Enter in the index did not open the keyword's topic: \"$(help_topic)\""
  ;;
going-through-the-tabs-changes-no-setting)
  # Looking at the tabs changes nothing: after "Launch Options" and then "Themes", the stored
  # theme is still the one selected, and Save Settings keeps it.
  store_options "Maximized=False"
  start_program "$page"
  wait_window "First page" 60 >/dev/null || fail "the first window did not open"
  within 10 active "Kestrova Vantorell - First page" || fail "the window did not get the focus"
  selected_theme() { KV_A11Y_WINDOW="$settings" a11y dump | sed -n 's/^ *list item | \([^|]*\) | [^|]*selected.*/\1/p' | grep Theme | sed 's/ *$//'; }
  for tab in "Launch Options" "Page Source"; do
    xdotool key ctrl+b
    within 20 active "$settings" || fail "Ctrl+B did not open the settings"
    click "$settings" label "$tab"
    click "$settings" label "Themes"
    shows_beach() { [ "$(selected_theme)" = "Beach Theme [Default]" ]; }
    within 10 shows_beach || fail "after $tab the Themes tab selects \"$(selected_theme)\", not the stored Beach Theme"
    holds 2 shows_beach || fail "after $tab the Themes tab went to \"$(selected_theme)\""
    click "$settings" "push button" "Save Settings"
    within 10 no_dialog "$settings" || fail "Save Settings did not close the settings"
    [ "$(ini_value "System%20Options" Theme)" = 0 ] || fail "after $tab Save Settings stored theme $(ini_value "System%20Options" Theme)"
  done
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
