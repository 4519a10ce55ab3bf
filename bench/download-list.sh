#!/usr/bin/env bash
# The Download Manager at the length years of use leave it, through the running program on
# an X server of its own under a window manager: how long the window keeps the user waiting
# (the time until it answers the window manager's _NET_WM_PING again, bench_window_ping),
# from the key or the click, with 50,000 stored entries beside an empty list:
#   - Ctrl+F3, the tab shown;
#   - a click on a link to a queued file type (the entry added while the tab is hidden), and
#     the tab shown again;
#   - Ctrl+E, the Favorites window, after the long list was shown.
# Median of 5 rounds each (KV_BENCH_RUNS); KV_BENCH_ENTRIES sets the long list's length.
# Usage: bench/download-list.sh [build folder]
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "${KV_DESKTOP_INNER:-}" != 1 ]; then
  build=$(cd "${1:-build}" && pwd)
  export KV_BENCH_PING="$build/bench/bench_window_ping"
  set -- "$build/stage" bench
fi
source "$repo/tests/desktop/desktop-lib.sh"
set +e
[ -n "${KV_BENCH_TRACE:-}" ] && set -x

site="$XDG_CACHE_HOME/site"
mkdir -p "$site"
printf '<html><head><title>Links</title></head><body style="margin:0"><a href="/file/one.zip" style="display:block;width:100vw;height:100vh">get</a></body></html>' > "$site/link.html"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$repo/tests/desktop/file-server.py" "$site" --port "$port" > "$XDG_CACHE_HOME/files.log" 2>&1 &
pids+=($!)
within 20 curl -sfo /dev/null "http://127.0.0.1:$port/page/link.html" || fail "the server did not start"
list="$(dirname "$(settings_file)")/Download List.ini"
stored_list() { # ENTRIES
  mkdir -p "$(dirname "$list")"
  printf '[Launch%%20Options]\nMaximized=False\n\n[System%%20Options]\nLaunch%%20Splash%%20Screen=False\n\n[Download%%20Manager%%20Options]\nQueue=True\nPrompt=False\nNumber%%20of%%20File%%20Types=1\nFile%%20Type%%200=.zip\n' > "$(settings_file)"
  python3 - "$list" "$1" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write(f"[Download%20List]\nNumber%20of%20Items={n}\n\n[Priority]\n")
    f.writelines(f"%20{i}={1 + i % 5}\n" for i in range(1, n + 1))
    f.write("\n[URL]\n")
    f.writelines(f"%20{i}=http://127.0.0.1/files/{i:06d}/a-file-queued-long-ago.zip\n" for i in range(1, n + 1))
    f.write("\n[Date%20and%20Time]\n")
    f.writelines(f"%20{i}=12/16/26 -- 11:{i % 60:02d}:00\n" for i in range(1, n + 1))
    f.write("\n[Date%20and%20Time%20Attempt]\n")
    f.writelines(f"%20{i}={'12/17/26 - 09:00:00' if i % 3 == 0 else ''}\n" for i in range(1, n + 1))
PY
}
held() { "$KV_BENCH_PING" "$window" 1500 "$@" | sed -n 's/.*held at most \([0-9.]*\) ms.*/\1/p'; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
round() { # ENTRIES: notes the tab's, the queue's, the tab's again and the Favorites' waits
  stored_list "$1"
  start_program "http://127.0.0.1:$port/page/link.html"
  window=$(wait_window "Links" 60) || fail "the page did not open"
  xdotool windowactivate --sync "$window"
  local tab queue again favorites
  tab=$(held xdotool key ctrl+F3)
  xdotool key ctrl+F1
  read -r x y w h <<<"$(outer_geometry "$window")"
  xdotool mousemove $((x + w / 2)) $((y + h * 2 / 3))
  queue=$(held xdotool click 1)
  again=$(held xdotool key ctrl+F3)
  favorites=$(held xdotool key ctrl+e)
  within 20 has_window Favorites || fail "Ctrl+E did not open Favorites"
  xdotool windowactivate --sync "$window" key ctrl+q
  within 30 program_ended || fail "Ctrl+Q did not end the program"
  grep -q "^Number%20of%20Items=$(($1 + 1))$" "$list" || echo "(round of $1: the queued file was not stored: $(grep Number "$list"))"
  echo "$tab $queue $again $favorites" >> "$XDG_CACHE_HOME/rounds.$1"
}
has_window() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" ]; }
long=${KV_BENCH_ENTRIES:-50000}
for n in 0 "$long"; do
  : > "$XDG_CACHE_HOME/rounds.$n"
done
for i in $(seq ${KV_BENCH_RUNS:-5}); do
  for n in 0 "$long"; do round "$n"; done
done
figure() { awk -v c="$2" '{print $c}' "$XDG_CACHE_HOME/rounds.$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
column=0
for what in "Ctrl+F3, the tab shown" "a file queued from the page" "Ctrl+F3 again, one entry more" "Ctrl+E, Favorites, after the long list was shown"; do
  column=$((column + 1))
  held_long=$(figure "$long" $column); empty=$(figure 0 $column)
  echo "$what: $long entries ${held_long} ms, empty list ${empty} ms (ratio $(ratio "$held_long" "$empty")); $(ratio "$held_long" 50) of the target (50 ms)"
done
