#!/usr/bin/env bash
# The Page Tools tab on generated pages, beside release 1.0.6 (Qt) on the same pages as
# recorded in bench/baselines/qt-1.0.6/, and beside each target: the all-elements listing of about 70,000 elements, the links
# listing of 20,000 links, and on a page of about 8 MB and 180,000 elements the
# all-elements listing and the preview of its root element.
# Usage: bench/page-tools.sh [build folder]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/own-display.sh"
export GDK_BACKEND=x11
home=$(mktemp -d)
trap 'remove_home "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
old=$(cat "$(cd "$(dirname "$0")" && pwd)/baselines/qt-1.0.6/pagetools.txt")
new=$("$build/bench/bench_page_tools" 2>/dev/null)
ms() { sed -n "s/^$2.* in \([0-9.]*\) ms$/\1/p; s/^$2.*: \([0-9.]*\) ms$/\1/p" <<<"$1" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "$new"
line() { # LABEL KEY TARGET_MS
  local o n
  o=$(ms "$old" "$2"); n=$(ms "$new" "$2")
  echo "$1: ${n} ms, release 1.0.6 ${o} ms (recorded): ratio $(ratio "$n" "$o"); $(ratio "$n" "$3") of the target ($3 ms)"
}
line "links listing, 20,000 links" "links" 300
line "all elements, about 70,000" "all elements" 1500
line "all elements of the 8 MB page" "big page" 1500
line "root preview of the 8 MB page" "preview of the root element" 1000
