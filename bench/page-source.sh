#!/usr/bin/env bash
# The Page Source tab on generated pages of 1, 2, 4 and 8 MB and on the largest real HTML
# pages of this machine: fill and colour coding, a colouring pass alone, and the longest time
# between two turns of the main loop (filling, colouring, scrolling through the text). Fill
# and colour coding are set beside release 1.0.6 (Qt) on the same pages, as recorded in
# bench/baselines/qt-1.0.6/; at 1 MB the pass is also set against `pygmentize -l html -f rtf`
# in the same run.
# Usage: bench/page-source.sh [build folder]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/own-display.sh"
export GDK_BACKEND=x11
home=$(mktemp -d)
trap 'remove_home "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
baselines="$(cd "$(dirname "$0")" && pwd)/baselines/qt-1.0.6"
ours="$build/bench/bench_page_source"
field() { awk -v k="$2" 'index($0, k) == 1 {sub(k, ""); print $1 + 0}' <<<"$1"; }
gap() { sed -n "s/^$2.*longest time between main loop turns: \([0-9.]*\) ms.*/\1/p" <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The recorded figures of release 1.0.6 for a generated page (MB) or a real page (its path).
recorded() {
  local f
  if [[ "$1" =~ ^[0-9]+$ ]]; then cat "$baselines/colorcode-$1.txt"; return; fi
  for f in "$baselines"/colorcode-real-*.txt; do
    [ "$(head -1 "$f")" = "file: $1" ] && { cat "$f"; return; }
  done
}

compare() { # LABEL PAGE [MB]
  local label=$1 page=$2 o n old_total new_total new_fill pass bytes
  if [ -n "${3:-}" ]; then
    o=$(recorded "$3")
    n=$("$ours" "$page" "$3" 2>/dev/null) || true
  else
    o=$(recorded "$page")
    n=$("$ours" --real "$page" 2>/dev/null) || true
  fi
  new_fill=$(field "$n" "GetPageSource fills and colours the editor: ")
  pass=$(field "$n" "ColorCodeTags: ")
  bytes=$(field "$n" "page: ")
  old_total=$(awk -v f="$(field "$o" "GetPageSource fills the editor: ")" -v p="$(field "$o" "ColorCodeTags: ")" 'BEGIN {print f + p}')
  if [ -z "$new_fill" ] || [ -z "$pass" ]; then
    echo "$label: could not be measured"
    return
  fi
  if [ "$old_total" = 0 ]; then
    echo "$label ($bytes bytes): fill + colour coding ${new_fill} ms (release 1.0.6 was not recorded on this page)"
  else
    echo "$label ($bytes bytes): fill + colour coding ${new_fill} ms, release 1.0.6's fill and pass ${old_total} ms (recorded): ratio $(ratio "$new_fill" "$old_total") (target 1.2 at 8 MB)"
  fi
  echo "$label: longest time between main loop turns: filling $(gap "$n" GetPageSource) ms, scrolling $(gap "$n" scrolling) ms, colouring $(gap "$n" ColorCodeTags) ms (target under 50)"
  echo "$label: the process's first fill and scroll (untimed; the renderer's one-time set-up): longest time between main loop turns $(gap "$n" "the untimed") ms"
  echo "$label: colouring pass alone ${pass} ms, $(awk -v p="$pass" -v b="$bytes" 'BEGIN {printf "%.0f", p / (b / 1048576)}') ms per MB; fill + colour $(awk -v p="$new_fill" -v b="$bytes" 'BEGIN {printf "%.0f", p / (b / 1048576)}') ms per MB"
  last_pass=$pass
}

echo "== Page Source: generated pages, beside release 1.0.6"
for mb in 1 2 4 8; do
  compare "$mb MB" "$home/generated-$mb.html" "$mb"
  if [ "$mb" = 1 ]; then
    t0=$(date +%s%N); pygmentize -l html -f rtf "$home/generated-1.html" >/dev/null; t1=$(date +%s%N)
    py=$(( (t1 - t0) / 1000000 ))
    echo "1 MB: pygmentize -l html -f rtf ${py} ms; colouring pass / pygmentize: $(ratio "$last_pass" "$py") (target 0.05)"
  fi
done

echo "== Page Source: the largest real HTML pages on this machine (up to 10 MB)"
real=$(timeout 30 find / -xdev \( -path /proc -o -path /sys -o -path /tmp -o -path "$home" \) -prune -o \
         -type f -name '*.html' -size +1M -size -10M -printf '%s %p\n' 2>/dev/null | sort -n | tail -2 | cut -d' ' -f2- || true)
if [ -z "$real" ]; then
  echo "none on this machine"
else
  while IFS= read -r page; do compare "$page" "$page"; done <<<"$real"
fi
