#!/usr/bin/env bash
# The program against a bare WebKitGTK window, on an X server of its
# own: start-up to the first document-complete, and memory of one window and of five.
# Usage: bench/startup-memory.sh [build folder]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

source "$(dirname "$0")/own-display.sh"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
home=$(mktemp -d)
trap 'remove_home "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
page="$here/fixtures/start-page.html"
bare="$build/bench/bench_bare_webkitgtk"
ours="$build/bench/bench_startup"

startup() {
  local t0 done
  t0=$(date +%s%N)
  done=$("$@" 2>/dev/null | awk '/^complete:/ {print $2}')
  [ -n "$done" ] || { echo "no document-complete from $*" >&2; return 1; }
  echo $(( (done - t0) / 1000000 ))
}
pair_ratio() { paste -d' ' <(printf '%s\n' $2) <(printf '%s\n' $1) | awk '{print $1 / $2}' | median | awk '{printf "%.3f", $1}'; }

echo "== start-up to the first document vs a bare WebKitGTK window (15 alternating pairs)"
"$bare" "$page" >/dev/null 2>&1; "$ours" "$page" >/dev/null 2>&1 # caches warm; the first start's one-time work is not start-up
b=(); o=()
for _ in $(seq 15); do b+=("$(startup "$bare" "$page")"); o+=("$(startup "$ours" "$page")"); done
echo "to document-complete: ratio $(pair_ratio "${b[*]}" "${o[*]}") (median of the pairs' ratios; target at most 1.05); medians: bare ${#b[@]} runs $(printf '%s\n' "${b[@]}" | median) ms, ours $(printf '%s\n' "${o[@]}" | median) ms"

# Proportional memory (PSS) of a program and every process under it (web, network processes).
tree_pss() {
  local root=$1 total=0 pids p kb
  pids=$(ps -e -o pid=,ppid= | awk -v r="$root" '{c[$2]=c[$2] " " $1} END {q[1]=r; n=1; i=1; while (i<=n) {p=q[i++]; print p; split(c[p], k, " "); for (j in k) if (k[j] != "") q[++n]=k[j]}}')
  for p in $pids; do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo $((total / 1024))
}
measure() { # command... : MB of the whole tree once every window reached document-complete
  local fifo pid mb
  fifo=$(mktemp -u); mkfifo "$fifo"
  "$@" >"$fifo" 2>/dev/null &
  pid=$!
  grep -m1 -q '^complete:' <"$fifo"
  sleep 1 # the engine settles its caches after the load; memory is read once that is done
  mb=$(tree_pss "$pid")
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  rm -f "$fifo"
  echo "$mb"
}
echo "== memory (PSS of the program and its engine processes), median of 3"
mb=(); mb5=(); m1=(); m5=()
for _ in 1 2 3; do
  mb+=("$(measure "$bare" "$page" --stay)")
  mb5+=("$(measure "$bare" "$page" --stay 5)")
  m1+=("$(measure "$ours" "$page" 1 --stay)")
  m5+=("$(measure "$ours" "$page" 5 --stay)")
done
B=$(printf '%s\n' "${mb[@]}" | median); B5=$(printf '%s\n' "${mb5[@]}" | median); O1=$(printf '%s\n' "${m1[@]}" | median); O5=$(printf '%s\n' "${m5[@]}" | median)
echo "bare: one window ${B} MB, five ${B5} MB ($(awk -v a="$B5" -v b="$B" 'BEGIN {printf "%.1f", (a - b) / 4}') MB per extra window)"
echo "bare window ${B} MB; ours, one window ${O1} MB (ratio $(awk -v a="$O1" -v b="$B" 'BEGIN {printf "%.2f", a / b}'); target at most 1.1); five windows ${O5} MB, $(awk -v a="$O5" -v b="$O1" 'BEGIN {printf "%.1f", (a - b) / 4}') MB per extra window (target at most 40)"

echo "== the address bar's completion over a history of 100,000 pages (target: under 50 ms a key press)"
"$build/bench/bench_history_completion" 100000 || echo "completion is slower than the target"
