#!/usr/bin/env bash
# Downloads through the running program against curl -o, from 127.0.0.1, on an X server of
# its own under a window manager, cut off from every network but loopback:
#   - a 100 MB file, from the Save answer (after a click on a download link, and after Enter
#     on a typed address) to the complete file under its name; median of 5, alternating;
#   - the program's resident memory during a 1 GB transfer;
#   - a 1 KB file: the time over curl's for the same file;
#   - a 100 MB file saved without asking (Internet Options), from the click on its link to
#     the complete file, against curl -o; median of 5, alternating.
# Usage: bench/download.sh [build folder]   (as root: it needs unshare -n)
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "${KV_DESKTOP_INNER:-}" != 1 ]; then
  set -- "$(cd "${1:-build}" && pwd)/stage" bench
fi
source "$repo/tests/desktop/desktop-lib.sh"
set +e

site="$XDG_CACHE_HOME/site"
saved="$HOME/Saved"
mkdir -p "$site" "$saved"
head -c 100000000 /dev/urandom > "$site/big.bin"
head -c 1000 /dev/urandom > "$site/small.bin"
truncate -s 1000000000 "$site/huge.bin"
printf '<html><head><title>Links</title></head><body style="margin:0"><a href="/static/big.bin" download="big.bin" style="display:block;width:100vw;height:100vh">get</a></body></html>' > "$site/link.html"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$repo/tests/desktop/file-server.py" "$site" --port "$port" > "$XDG_CACHE_HOME/files.log" 2>&1 &
pids+=($!)
within 20 curl -sfo /dev/null "http://127.0.0.1:$port/page/link.html" || fail "the server did not start"
file=$(settings_file); mkdir -p "$(dirname "$file")"
printf '[Launch%%20Options]\nMaximized=False\n\n[System%%20Options]\nLaunch%%20Splash%%20Screen=False\n\n[Download%%20Manager%%20Options]\nQueue=False\nPrompt=False\n\n[Page%%20Source%%20Option]\nDefault%%20Save%%20Directory=%s\n' "$saved" > "$file"

dialog() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_dialog() { [ -n "$(dialog "$1")" ]; }
no_dialog() { [ -z "$(dialog "$1")" ]; }
# Keys go to the window that has the focus: wait until the dialog has it.
active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
# Presses Return in the Save dialog and times until the file lies complete under its name:
# prints the time from the key and the time from the transfer's start (its partial file
# appearing, before it connects) to the complete file.
timed_save() { # TARGET SIZE
  python3 - "$1" "$2" <<'PY'
import os, subprocess, sys, time
target, size = sys.argv[1], int(sys.argv[2])
t0 = time.monotonic()
started = None
subprocess.run(["xdotool", "key", "Return"])
while not (os.path.exists(target) and os.path.getsize(target) == size):
    if started is None and os.path.exists(target + ".kvpart"):
        started = time.monotonic()
    if time.monotonic() - t0 > 120: sys.exit("timed out")
    time.sleep(0.0005)
end = time.monotonic()
print(f"{(end - t0) * 1000:.1f} {(end - (started or t0)) * 1000:.1f}")
PY
}
# Starts a download the way given, answers Save with the offered name, and times it.
program_run() { # how NAME FILE SIZE
  local how=$1 name=$2 file=$3 size=$4
  if [ "$how" = link ]; then
    read -r x y w h <<<"$(outer_geometry "$window")"
    xdotool mousemove $((x + w / 2)) $((y + h * 2 / 3)) click 1
  else
    xdotool windowactivate --sync "$window" key ctrl+l; xdotool type --delay 2 "http://127.0.0.1:$port/static/$file"; xdotool key Return
  fi
  within 30 has_dialog "File Download" || fail "no download dialog"
  within 10 active "File Download" || fail "the download dialog did not get the focus"
  xdotool key alt+s
  within 30 has_dialog "Save As" || fail "no Save dialog"
  within 10 active "Save As" || fail "the Save dialog did not get the focus"
  timed_save "$saved/$name" "$size"
  within 10 active "File Download" || fail "the finished download's dialog did not get the focus"
  xdotool key Escape
  within 10 no_dialog "File Download" || fail "the finished download's dialog did not close"
  rm -f "$saved/$name"
}
curl_run() { # FILE
  python3 - "http://127.0.0.1:$port/static/$1" "$saved/curl.out" <<'PY'
import subprocess, sys, time
t0 = time.monotonic()
subprocess.run(["curl", "-s", "-o", sys.argv[2], sys.argv[1]], check=True)
print(f"{(time.monotonic() - t0) * 1000:.1f}")
PY
  rm -f "$saved/curl.out"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

start_program "http://127.0.0.1:$port/page/link.html"
window=$(wait_window "Links" 60) || fail "the page did not open"
curl_run big.bin >/dev/null
for how in link typed; do
  c=(); a=(); t=()
  for i in $(seq ${KV_BENCH_RUNS:-5}); do
    c+=("$(curl_run big.bin)")
    read -r answer transfer <<<"$(program_run "$how" big.bin big.bin 100000000)"
    a+=("$answer"); t+=("$transfer")
  done
  cm=$(printf '%s\n' "${c[@]}" | median); am=$(printf '%s\n' "${a[@]}" | median); tm=$(printf '%s\n' "${t[@]}" | median)
  echo "100 MB, $how: curl ${cm} ms; the program's transfer ${tm} ms (speed $(awk -v c="$cm" -v p="$tm" 'BEGIN {printf "%.2f", c / p}')x curl, target >= 0.8); from the Save answer ${am} ms ($(awk -v c="$cm" -v p="$am" 'BEGIN {printf "%.2f", c / p}')x)"
done

c=(); a=(); t=()
for i in $(seq ${KV_BENCH_RUNS:-5}); do
  c+=("$(curl_run small.bin)")
  read -r answer transfer <<<"$(program_run typed small.bin small.bin 1000)"
  a+=("$answer"); t+=("$transfer")
done
cm=$(printf '%s\n' "${c[@]}" | median); am=$(printf '%s\n' "${a[@]}" | median); tm=$(printf '%s\n' "${t[@]}" | median)
echo "1 KB: curl ${cm} ms; the program's transfer ${tm} ms (over curl: $(awk -v c="$cm" -v p="$tm" 'BEGIN {printf "%.1f", p - c}') ms, target < 30); from the Save answer ${am} ms"

rss() { awk '/VmRSS/ {print $2}' "/proc/$program_pid/status"; }
before=$(rss)
( peak=0; while kill -0 "$program_pid" 2>/dev/null && [ ! -f "$XDG_CACHE_HOME/stop" ]; do r=$(rss); [ "${r:-0}" -gt "$peak" ] && peak=$r && echo "$peak" > "$XDG_CACHE_HOME/peak"; sleep 0.05; done ) &
pids+=($!)
read -r t _ <<<"$(program_run typed huge.bin huge.bin 1000000000)"
touch "$XDG_CACHE_HOME/stop"
peak=$(cat "$XDG_CACHE_HOME/peak")
echo "1 GB in ${t} ms: resident memory ${before} kB before, at most ${peak} kB during: grew $(( (peak - before) / 1024 )) MB (target < 50)"

# Saving without asking: the program starts again with the switch on; from the click on the
# link to the complete file under its name, nothing asked.
xdotool windowactivate --sync "$window" key ctrl+q
within 30 program_ended || fail "Ctrl+Q did not end the program"
mkdir -p "$XDG_CONFIG_HOME/kestrova-vantorell"
printf '[General]\nSaveWithoutAsking=1\n' > "$XDG_CONFIG_HOME/kestrova-vantorell/Internet Options.ini"
start_program "http://127.0.0.1:$port/page/link.html"
window=$(wait_window "Links" 60) || fail "the page did not open again"
timed_click() { # TARGET SIZE
  read -r x y w h <<<"$(outer_geometry "$window")"
  xdotool mousemove $((x + w / 2)) $((y + h * 2 / 3))
  python3 - "$1" "$2" <<'PY'
import os, subprocess, sys, time
target, size = sys.argv[1], int(sys.argv[2])
t0 = time.monotonic()
subprocess.run(["xdotool", "click", "1"])
while not (os.path.exists(target) and os.path.getsize(target) == size):
    if time.monotonic() - t0 > 120: sys.exit("timed out")
    time.sleep(0.0005)
print(f"{(time.monotonic() - t0) * 1000:.1f}")
PY
}
c=(); q=()
for i in $(seq ${KV_BENCH_RUNS:-5}); do
  c+=("$(curl_run big.bin)")
  q+=("$(timed_click "$saved/big.bin" 100000000)")
  no_dialog "File Download" || fail "saving without asking asked"
  rm -f "$saved/big.bin"
done
cm=$(printf '%s\n' "${c[@]}" | median); qm=$(printf '%s\n' "${q[@]}" | median)
echo "100 MB saved without asking, from the click: ${qm} ms; curl ${cm} ms: $(awk -v c="$cm" -v p="$qm" 'BEGIN {printf "%.2f", p / c}')x curl (target <= 1.3)"
