#!/usr/bin/env bash
# The Page Source tab in the GTK program, as a person meets it: the strip's buttons clicked
# with the mouse, the desktop's own file and print dialogs answered with keys. Results are
# read from the files the program writes (RTF with its colours, PDF with its pages), from the
# accessibility tree (the editor's text and selection) and from the page itself.
#   page-source.sh <stage folder> <case>
source "$(dirname "$0")/desktop-lib.sh"

a11y() { /usr/bin/python3 "$here/a11y.py" "$@"; }
status_text() { a11y status; }
active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
dialogs() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
has_dialog() { [ "$(dialogs "$1")" -ge 1 ]; }
no_dialog() { [ "$(dialogs "$1")" -eq 0 ]; }
editor_text() { a11y text text "Page source"; }
editor_is() { [ "$(editor_text)" = "$1" ]; }
# Clicks the middle of a named object of the window (or dialog) with that title.
# The strip's buttons take clicks once long work (fetching, colouring) is over.
command_button() {
  within 120 a11y ready "push button" "$1" 2>/dev/null || { echo "the button \"$1\" is not there or takes no input: $(a11y dump | grep "push button | $1")"; return 1; }
  click_named "$window" "push button" "$1" || { echo "the button \"$1\" could not be clicked; windows: $(xdotool search --onlyvisible --name . getwindowname %@ | tr '\n' ' ')"; return 1; }
}
# Answers the desktop's file dialog with a full path.
answer_file_dialog() { # TITLE PATH
  within 30 has_dialog "$1" || fail "no \"$1\" dialog"
  within 10 active "$1" || fail "the \"$1\" dialog did not get the focus"
  xdotool key ctrl+l
  xdotool type --delay 5 "$2"
  xdotool key Return
  within 10 no_dialog "$1" || fail "the \"$1\" dialog did not take $2"
}
answer_prompt() { # TITLE TEXT (typed over the offered answer, or nothing to take it)
  within 30 has_dialog "$1" || fail "no \"$1\" prompt"
  within 10 active "$1" || fail "the \"$1\" prompt did not get the focus"
  if [ -n "${2:-}" ]; then xdotool key ctrl+a; xdotool type --delay 5 "$2"; fi
  xdotool key Return
  within 10 no_dialog "$1" || fail "the \"$1\" prompt did not close"
}
# Our RTF as "colour<TAB>text" runs, one per line (newlines in text as \n).
rtf_runs() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], encoding="latin-1").read()
colours = [None] + ["%02x%02x%02x" % tuple(int(v) for v in m) for m in re.findall(r"\\red(\d+)\\green(\d+)\\blue(\d+);", data.split("{\\colortbl", 1)[1].split("}", 1)[0])]
body = data.split("\\fs20 ", 1)[1].rsplit("}", 1)[0]
runs, colour, text, i = [], None, "", 0
def flush():
    global text
    if text: runs.append((colour, text))
    text = ""
while i < len(body):
    c = body[i]
    if c == "\\":
        m = re.match(r"\\([a-z]+)(-?\d+)? ?|\\([\\{}])", body[i:])
        word, number, literal = m.group(1), m.group(2), m.group(3)
        i += m.end()
        if literal: text += literal
        elif word == "cf": flush(); colour = colours[int(number)]
        elif word == "par": text += "\n"; i += body[i:i+1] == "\n"
        elif word == "tab": text += "\t"
        elif word == "u": text += chr(int(number) % 65536); i += 1
        continue
    if c not in "\r\n":
        text += c
    i += 1
flush()
for c, t in runs:
    print(f"{c}\t{t!r}")
PY
}

# The colour of every character of TEXT's first place in the saved runs (one colour or "mixed").
colour_of() { # RUNS TEXT
  python3 -c '
import ast, sys
runs = [(l.split("\t", 1)[0], ast.literal_eval(l.split("\t", 1)[1])) for l in sys.argv[1].splitlines()]
chars = [c for colour, text in runs for c in [colour] * len(text)]
whole = "".join(text for _, text in runs)
at = whole.find(sys.argv[2])
found = set(chars[at:at + len(sys.argv[2])]) if at >= 0 else {"absent"}
print(found.pop() if len(found) == 1 else "mixed")' "$1" "$2"
}

site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
files="$HOME/files"
mkdir -p "$files"
store_options "Maximized=False"
# Tags red (255), other text green (32768), as the settings keep colours (0x00BBGGRR).
printf '\n[Page%%20Source%%20Option]\nColor%%20Code=True\nTag%%20Color=255\nFont%%20Color=32768\n' >> "$(settings_file)"
serve pages "$site"
cd "$HOME" || fail "no home"
window=""
# Starts the program on a page and shows the Page Source tab.
open_tab() { # PAGE TITLE
  start_program "http://127.0.0.1:$port/$1"
  wait_window "$2" 60 >/dev/null || fail "the page did not open; status: $(status_text)"
  window="Kestrova Vantorell - $2"
  within 10 active "$window" || fail "the window did not get the focus"
  xdotool key ctrl+F2
  within 10 a11y find text "Page source" || fail "Ctrl+F2 did not show the Page Source tab"
}

case "$case_name" in
get-source-is-coloured-and-saved-as-rtf)
  # The root element's markup (not the bytes sent: the doctype goes), tags red, the rest
  # and scripts green; saved through the Save dialog as RTF with those colours, and as text.
  printf '<!DOCTYPE html><html><head><title>Src</title></head><body><b>bold</b> there<script>if (a<b) x();</script></body></html>' > "$site/src.html"
  open_tab src.html Src
  command_button "Get the source code" || fail "no Get source button"
  expected='<head><title>Src</title></head><body><b>bold</b> there<script>if (a<b) x();</script></body>'
  within 30 editor_is "$expected" || fail "the editor does not hold the page's markup: $(editor_text)"

  command_button "Save the content to a file" || fail "no Save button"
  answer_file_dialog "Save File As..." "$files/source.rtf"
  within 10 test -s "$files/source.rtf" || fail "nothing was saved"
  runs=$(rtf_runs "$files/source.rtf")
  [ "$(colour_of "$runs" "<b>")" = ff0000 ] || fail "the <b> tag is not red: $runs"
  [ "$(colour_of "$runs" "bold")" = 008000 ] || fail "the text is not green: $runs"
  [ "$(colour_of "$runs" "<script>if (a<b) x();</script>")" = 008000 ] || fail "the script did not keep its colour: $runs"
  joined=$(python3 -c 'import sys, ast; print("".join(ast.literal_eval(l.split("\t", 1)[1]) for l in sys.stdin.read().splitlines()), end="")' <<<"$runs")
  [ "$joined" = "$expected" ] || fail "the RTF's text differs: $joined"

  command_button "Save the content to a file" || fail "no Save button"
  answer_file_dialog "Save File As..." "$files/source.html"
  within 10 test -s "$files/source.html" || fail "nothing was saved as text"
  [ "$(cat "$files/source.html")" = "$expected" ] || fail "the text file differs: $(head -c 200 "$files/source.html")"
  ;;
an-htm-file-opens-coloured-find-walks-and-erase-asks)
  # Colour coding is off, yet an .HTM file is coloured on opening; Find walks through the
  # matches case-insensitively and stops at the last; Erase asks, Cancel keeps the text.
  sed -i 's/^Color%20Code=True/Color%20Code=False/' "$(settings_file)"
  printf '<html><head><title>Empty</title></head><body></body></html>' > "$site/empty.html"
  printf '<i>xABCyabc</i>' > "$files/Page.HTM"
  open_tab empty.html Empty
  command_button "Open a file" || fail "no Open button"
  answer_file_dialog "Find File to Open" "$files/Page.HTM"
  within 10 editor_is '<i>xABCyabc</i>' || fail "the file is not in the editor: $(editor_text)"
  command_button "Save the content to a file" || fail "no Save button"
  answer_file_dialog "Save File As..." "$files/page.rtf"
  within 10 test -s "$files/page.rtf" || fail "nothing was saved"
  runs=$(rtf_runs "$files/page.rtf")
  [ "$(colour_of "$runs" "<i>")" = ff0000 ] || fail "the .HTM file was not coloured: $runs"
  [ "$(colour_of "$runs" "xABCyabc")" = None ] || fail "the text between the tags was coloured: $runs"

  selection_is() { [ "$(a11y selection text "Page source")" = "$1" ]; }
  command_button "Find a string in the current file"
  answer_prompt "Find a string" "abc"
  within 10 selection_is "4 7" || fail "the first match is not selected: $(a11y selection text "Page source")"
  command_button "Find a string in the current file"
  answer_prompt "Find a string" # the offered ABC finds the next
  within 10 selection_is "8 11" || fail "the next match is not selected: $(a11y selection text "Page source")"
  command_button "Find a string in the current file"
  answer_prompt "Find a string"
  no_dialog "Find a string" || fail "a message came for no more matches"
  selection_is "8 11" || fail "the selection moved although nothing more was found: $(a11y selection text "Page source")"

  erase_answering() { # KEY
    command_button "Erase the content" || fail "no Erase button"
    within 30 has_dialog "Clear all text" || fail "Erase did not ask"
    within 10 active "Clear all text" || fail "the question did not get the focus"
    xdotool key "$1"
  }
  erase_answering Escape
  within 10 no_dialog "Clear all text" || fail "Esc did not close the question"
  editor_is '<i>xABCyabc</i>' || fail "Cancel lost the text"
  # The question starts on Cancel: Enter alone neither clears nor asks where to save.
  erase_answering Return
  within 10 no_dialog "Clear all text" || fail "Enter did not close the question"
  holds 2 no_dialog "Save File As..." || fail "Enter alone answered Yes (save, then clear)"
  editor_is '<i>xABCyabc</i>' || fail "Enter alone lost the text"
  erase_answering alt+n
  within 10 editor_is '' || fail "No did not clear the text: $(editor_text)"
  ;;
prints-to-a-pdf-inside-the-margins-with-copies-and-pages)
  # Through the desktop's print dialog to a PDF file: the first word lies inside the 15 mm
  # margins, three copies give three times the pages, "Pages: 2" gives one.
  printf '<html><head><title>Empty</title></head><body></body></html>' > "$site/empty.html"
  for i in $(seq 1 200); do echo "line $i"; done > "$files/lines.txt"
  open_tab empty.html Empty
  command_button "Open a file"
  answer_file_dialog "Find File to Open" "$files/lines.txt"
  within 10 a11y shown "line 200" || fail "the file is not in the editor"
  # The Print button is drawn as the others are, not in the white and grey of a disabled one.
  read -r bx by bw bh <<<"$(KV_A11Y_WINDOW="$window" a11y box "push button" "Print the content")" || fail "no Print button"
  read -r wx wy <<<"$(window_origin "$(xdotool search --onlyvisible --name "^$window\$" | head -1)")"
  darkest=$(/usr/bin/python3 "$here/screen-pixels.py" darkest $((wx + bx + bw / 2 - 10)) $((wy + by + bh / 2 - 10)) 20 20)
  [ "${darkest:-255}" -lt 120 ] || fail "the Print button's picture has no dark part (darkest $darkest): it looks disabled"
  print_with() { # KEYS... (typed into the dialog before Print)
    command_button "Print the content" || fail "no Print button"
    within 30 has_dialog "Print" || fail "no print dialog"
    within 20 click_named "Print" label "Print to File" || fail "the print dialog offers no Print to File"
    within 10 a11y shown "~/output.pdf" || fail "Print to File does not write ~/output.pdf"
    "$@"
    xdotool key alt+p
    within 10 no_dialog "Print" || fail "the print dialog did not close"
    within 30 test -s "$HOME/output.pdf" || fail "no PDF was written"
    within 10 pdfinfo "$HOME/output.pdf" >/dev/null 2>&1 || fail "the PDF is not whole"
  }
  pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
  print_with true
  mv "$HOME/output.pdf" "$files/one.pdf"
  one=$(pages "$files/one.pdf")
  [ "$one" -gt 1 ] || fail "200 lines took $one page"
  # The first word's box, in points from the paper's top left corner: 15 mm is 42.5 pt.
  read -r word x y <<<"$(pdftotext -bbox -f 1 -l 1 "$files/one.pdf" - | sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)".*>\(.*\)<\/word>/\3 \1 \2/p' | head -1)"
  [ "$word" = line ] || fail "the first printed word is \"$word\""
  awk -v x="$x" -v y="$y" 'BEGIN {exit !(x >= 42 && y >= 42)}' || fail "the first word lies at $x, $y pt: inside the 15 mm margin"
  print_with xdotool key alt+s ctrl+a type 3
  mv "$HOME/output.pdf" "$files/three.pdf"
  [ "$(pages "$files/three.pdf")" = $((3 * one)) ] || fail "three copies gave $(pages "$files/three.pdf") pages for $one"
  # The dialog offers the last print's choices again: one copy this time, of page 2.
  one_copy_of_page_two() { xdotool key alt+s ctrl+a type 1; xdotool key alt+e type 2; }
  print_with one_copy_of_page_two
  mv "$HOME/output.pdf" "$files/two.pdf"
  [ "$(pages "$files/two.pdf")" = 1 ] || fail "\"Pages: 2\" gave $(pages "$files/two.pdf") pages"
  text=$(pdftotext "$files/two.pdf" -) || fail "pdftotext could not read the printed page"
  ! grep -qx "line 1" <<<"$text" || fail "page 2 holds the first line"
  ;;
typed-text-goes-up-into-the-page)
  # Text typed into the editor goes into the page's body as markup; a script in it never runs.
  # The page's own script tells its server what heading the page shows once it has one (the
  # editor holds the same words, so the page is not read through the accessibility tree).
  cat > "$site/target.html" <<'HTML'
<html><head><title>Target</title><script>
setInterval(() => { const h = document.querySelector("h1"); if (h && !window.told) { window.told = true; new Image().src = "/shown?" + encodeURIComponent(h.textContent); } }, 100);
</script></head><body><p>before</p></body></html>
HTML
  open_tab target.html Target
  click_named "$window" text "Page source" || fail "no editor to click"
  xdotool type --delay 5 '<h1>Typed here</h1><script>document.title="ran"</script>'
  within 10 a11y shown "Typed here" || fail "the typed text is not in the editor"
  command_button "Upload the source code to the current web browser" || fail "no Upload button"
  xdotool key ctrl+F1
  within 20 grep -q "GET /shown?Typed%20here" "$XDG_CACHE_HOME/pages.log" || fail "the page does not show the typed heading"
  browser_window Target >/dev/null || fail "the page's script ran (its title changed)"
  ;;
upload-into-a-frameset-says-it-cannot-and-leaves-the-page)
  # A page of frames has no body to take the source: Upload says so, and the frames and the
  # address stay as they were.
  printf '<html><head><title>Frame %s</title></head><body>%s</body></html>' left left > "$site/left.html"
  printf '<html><head><title>Frame %s</title></head><body>%s</body></html>' right right > "$site/right.html"
  printf '<html><head><title>Frames</title></head><frameset cols="50%%,50%%"><frame src="left.html"><frame src="right.html"></frameset></html>' > "$site/frames.html"
  open_tab frames.html Frames
  within 20 grep -q "GET /right.html" "$XDG_CACHE_HOME/pages.log" || fail "the frames were not loaded"
  click_named "$window" text "Page source" || fail "no editor to click"
  xdotool key ctrl+a; xdotool type --delay 5 '<p>one</p><p>two</p><p>three</p>'
  command_button "Upload the source code to the current web browser" || fail "no Upload button"
  within 20 a11y shown "The page has no body to take the source." || fail "Upload did not say it cannot: $(a11y dump | grep -i label | tail -3)"
  xdotool key Return
  xdotool key ctrl+F1
  bar_says() { [ "$(KV_A11Y_WINDOW="$window" a11y text text Address)" = "http://127.0.0.1:$port/frames.html" ]; }
  within 10 bar_says || fail "the address bar went to: $(KV_A11Y_WINDOW="$window" a11y text text Address)"
  [ "$(grep -c "GET /left.html" "$XDG_CACHE_HOME/pages.log")" = 1 ] || fail "the frames were loaded again"
  ;;
a-long-page-comes-whole)
  # 1.4 MB of markup comes from the page in several pieces and goes into the editor in
  # slices: letters beyond 16 bits (split in two in the page's own text) are never cut, and
  # the saved text is the page's markup to the byte.
  python3 - "$site/long.html" <<'PY'
import sys
head = '<head><meta charset="utf-8"><title>Long</title></head><body>'
# The page comes in pieces of 524,288 UTF-16 units: a letter beyond 16 bits stands right
# across the first boundary, at the end of a line of two-byte letters longer than a slice
# of the editor's fill.
short = ("a" * 99 + "\n") * ((524287 - len(head) - 20000) // 100)
filler = short + "\u00e9" * (524287 - len(head) - len(short))
lines = "".join(f"<div><span>line {i} \u00e9{'' if i % 64 else chr(0x1F600)}</span></div>\n" for i in range(40000))
open(sys.argv[1], "w", encoding="utf-8").write(f"<html>{head}{filler}{chr(0x1F600)}\n{lines}</body></html>")
PY
  python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-8").read(); sys.stdout.write(t[len("<html>"):-len("</html>")])' "$site/long.html" > "$files/expected.txt"
  open_tab long.html Long
  command_button "Get the source code" || fail "no Get source button"
  # The strip takes clicks again once the text is all in.
  command_button "Save the content to a file" || fail "no Save button"
  answer_file_dialog "Save File As..." "$files/long.txt"
  within 20 test -s "$files/long.txt" || fail "nothing was saved"
  cmp "$files/expected.txt" "$files/long.txt" || fail "the text in the editor differs from the page's markup"
  ;;
a-long-line-is-coloured-whole)
  # A minified page: one line of 22 KB with hundreds of tags, some of them across the
  # pieces the editor shows and colours a long line in. (A longer line takes long under the
  # sanitizers.) Filled and coloured, then coloured again by a pass: each time the saved
  # text is the page's markup to the byte (no line break of the editor's own is in it) and
  # every tag, and nothing else, is red.
  python3 - "$site/minified.html" <<'PY'
import sys
cells = "".join(f'<span class="c{i % 7}" title="{"x" * (i % 40)}">{i}\u00e9</span>' + ("</p><p>" if i % 10 == 9 else "") for i in range(400))
open(sys.argv[1], "w", encoding="utf-8").write(f'<html><head><meta charset="utf-8"><title>Minified</title></head><body><p>{cells}</p></body></html>')
PY
  python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-8").read(); sys.stdout.write(t[len("<html>"):-len("</html>")])' "$site/minified.html" > "$files/expected.txt"
  [ "$(wc -l < "$files/expected.txt")" -eq 0 ] && [ "$(wc -c < "$files/expected.txt")" -gt 16000 ] || fail "the page is not one long line"
  # Each character's colour as the markup says: tags red, the rest green.
  expected_runs() {
    python3 -c '
import re, sys
t = open(sys.argv[1], encoding="utf-8").read()
c = ["008000"] * len(t)
for m in re.finditer(r"<[^>]*>", t):
    c[m.start():m.end()] = ["ff0000"] * (m.end() - m.start())
sys.stdout.write("".join("R" if x == "ff0000" else "G" for x in c))' "$files/expected.txt"
  }
  saved_colours() { # RTF
    rtf_runs "$1" | python3 -c '
import ast, sys
runs = [(l.split("\t", 1)[0], ast.literal_eval(l.split("\t", 1)[1])) for l in sys.stdin.read().splitlines()]
sys.stdout.write("".join(("R" if c == "ff0000" else "G" if c == "008000" else "?") * len(t) for c, t in runs))'
  }
  saved_text() { # RTF
    rtf_runs "$1" | python3 -c '
import ast, sys
sys.stdout.write("".join(ast.literal_eval(l.split("\t", 1)[1]) for l in sys.stdin.read().splitlines()))'
  }
  expected_runs > "$files/expected.colours"
  open_tab minified.html Minified
  command_button "Get the source code" || fail "no Get source button"
  for round in fill pass; do
    if [ "$round" = pass ]; then
      command_button "Color code the html source" || fail "no Color code button"
    fi
    command_button "Save the content to a file" || fail "no Save button after the $round"
    answer_file_dialog "Save File As..." "$files/$round.rtf"
    within 20 test -s "$files/$round.rtf" || fail "nothing was saved after the $round"
    saved_text "$files/$round.rtf" > "$files/$round.txt"
    cmp "$files/expected.txt" "$files/$round.txt" || fail "after the $round the editor's text differs from the page's markup"
    saved_colours "$files/$round.rtf" > "$files/$round.colours"
    cmp "$files/expected.colours" "$files/$round.colours" || fail "after the $round the colours are not the tags'"
  done
  # The editor shows the line in pieces on lines of its own; Find still finds a string across
  # the place where one piece ends, 4096 characters into the line, and selects just that
  # string.
  needle=$(python3 -c '
import sys
t = open(sys.argv[1], encoding="utf-8").read()
cut = 4096
found = [t[s:e] for n in range(12, 31) for s in range(cut - n + 1, cut) for e in [s + n]
         if t[s:e].isascii() and t.lower().count(t[s:e].lower()) == 1]
print(found[0] if found else "")' "$files/expected.txt")
  [ -n "$needle" ] || fail "no string of the page stands alone across its 4096th character"
  command_button "Find a string in the current file" || fail "no Find button"
  answer_prompt "Find a string" "$needle"
  selected() { [ "$(a11y selected text "Page source")" = "$needle" ]; }
  within 10 selected || fail "Find did not select \"$needle\" across the piece's end: selected \"$(a11y selected text "Page source")\""
  # A letter typed into the line makes its piece longer: a pass colours the line around the
  # breaks that stand, and the saved text is the markup with just that letter more,
  # coloured as its tags say.
  click_named "$window" text "Page source" || fail "no editor to click"
  xdotool type Z
  command_button "Color code the html source" || fail "no Color code button after typing"
  command_button "Save the content to a file" || fail "no Save button after typing"
  answer_file_dialog "Save File As..." "$files/typed.rtf"
  within 20 test -s "$files/typed.rtf" || fail "nothing was saved after typing"
  saved_text "$files/typed.rtf" > "$files/typed.txt"
  [ "$(tr -cd Z < "$files/typed.txt")" = Z ] && cmp "$files/expected.txt" <(tr -d Z < "$files/typed.txt") \
    || fail "the text with a letter typed in is not the markup with that letter"
  # (The letter itself is red inside a tag and keeps the editor's own colour outside one.)
  saved_colours "$files/typed.rtf" > "$files/typed.colours"
  cp "$files/typed.txt" "$files/expected.txt"
  expected_runs > "$files/typed.expected-colours"
  python3 -c '
import sys
text, want, got = (open(f, encoding="utf-8").read() for f in sys.argv[1:4])
z = text.index("Z")
letter = got[z] == "R" if want[z] == "R" else got[z] in "G?"
sys.exit(not (len(want) == len(got) and want[:z] == got[:z] and want[z + 1:] == got[z + 1:] and letter))' \
    "$files/typed.txt" "$files/typed.expected-colours" "$files/typed.colours" || fail "after typing and a pass the colours are not the tags'"
  ;;
*) fail "no such case: $case_name" ;;
esac
echo "PASS: $case_name"
