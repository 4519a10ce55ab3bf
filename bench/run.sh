#!/usr/bin/env bash
# Runs the benchmarks against their baselines. Usage: bench/run.sh [build folder]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "== settings: load + save everything vs raw QSettings"
"$build/bench/bench_settings"

echo "== download list with 10,000 rows"
"$build/bench/bench_download_list"

echo "== colour coding and filling the editor: generated pages of 1, 2, 4 and 8 MB"
for mb in 1 2 4 8; do
  page_big="$home/generated-$mb.html"
  out=$("$build/bench/bench_colorcode" "$page_big" "$mb" 2>/dev/null)
  echo "$out" | sed "s/^/$mb MB: /"
  bytes=$(echo "$out" | awk '/^page:/ {print $2}'); pass=$(echo "$out" | awk '/^ColorCodeTags:/ {print $2}')
  echo "$mb MB: colour coding $(awk -v p="$pass" -v b="$bytes" 'BEGIN {printf "%.0f", p / (b / 1048576)}') ms per MB"
  trip=$(echo "$out" | awk '/^script round trip:/ {print $4}'); fill=$(echo "$out" | awk '/^GetPageSource fills/ {print $5}')
  echo "$mb MB: filling the editor / the script round trip alone: $(awk -v f="$fill" -v t="$trip" 'BEGIN {printf "%.2f", f / t}')"
  if [ "$mb" = 1 ]; then
    t0=$(date +%s%N); pygmentize -l html -f rtf "$page_big" >/dev/null; t1=$(date +%s%N)
    py=$(( (t1 - t0) / 1000000 ))
    echo "1 MB: pygmentize -l html -f rtf: $py ms, colour coding / pygmentize: $(awk -v p="$pass" -v q="$py" 'BEGIN {printf "%.3f", p / q}')"
  fi
done

echo "== page tools on large pages"
"$build/bench/bench_pagetools" 2>/dev/null | grep -E 'entries|preview'

echo "== real pages on this machine: the HTML file nearest 2 MB and the two largest up to 10 MB"
# Whatever documentation the machine has (none on a bare system: then this is skipped).
real=$(timeout 30 find / -xdev \( -path /proc -o -path /sys -o -path /tmp -o -path "$home" \) -prune -o \
         -type f -name '*.html' -size +1M -size -10M -printf '%s %p\n' 2>/dev/null | sort -n || true)
if [ -n "$real" ]; then
  near=$(echo "$real" | awk '{d = $1 - 2097152; if (d < 0) d = -d; print d, $0}' | sort -n | head -1 | cut -d' ' -f3-)
  mapfile -t largest < <(echo "$real" | tail -2 | cut -d' ' -f2- | grep -vxF "$near")
  for page_real in "$near" "${largest[@]}"; do
    echo "$page_real"
    # A page the engine cannot take is told, and the run goes on.
    out=$("$build/bench/bench_colorcode" --real "$page_real" 2>/dev/null) || true
    bytes=$(echo "$out" | awk '/^page:/ {print $2}'); pass=$(echo "$out" | awk '/^ColorCodeTags:/ {print $2}')
    trip=$(echo "$out" | awk '/^script round trip:/ {print $4}'); fill=$(echo "$out" | awk '/^GetPageSource fills/ {print $5}')
    if [ -z "$bytes" ] || [ -z "$pass" ] || [ -z "$trip" ] || [ -z "$fill" ]; then
      echo "  could not be measured"
      continue
    fi
    echo "$out" | grep -E 'longest|fills|ColorCodeTags' | sed 's/^/  /'
    echo "  colour coding $(awk -v p="$pass" -v b="$bytes" 'BEGIN {printf "%.0f", p / (b / 1048576)}') ms per MB; filling the editor / the script round trip alone: $(awk -v f="$fill" -v t="$trip" 'BEGIN {printf "%.2f", f / t}')"
  done
  "$build/bench/bench_pagetools" --real "$near" "${largest[@]}" 2>/dev/null | sed 's/; /;\n  /g' || true
else
  echo "no HTML file of 1 to 10 MB found"
fi

echo "== banner cycles with the network unreachable"
"$build/bench/bench_banner_stall" 2>/dev/null | grep cycles

echo "== one snow tick on a 1920 x 1080 screen"
"$build/bench/bench_snow" 2>/dev/null | grep BM_
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  echo "== the snow screen saver running full screen under Xvfb"
  "$here/snow-cpu.sh" "$build" || true
fi

echo "== a 30 MB upgrade from 127.0.0.1 vs curl (median of 5, alternating)"
serve="$home/serve"; mkdir -p "$serve"
head -c 31457280 /dev/urandom > "$serve/release.bin"
openssl genpkey -algorithm ed25519 -out "$home/key.pem" 2>/dev/null
# Signed as a maker signs a release: a statement of name, version, size and SHA-256.
printf 'program: kestrova-vantorell\nversion: %s\nsize: %s\nsha256: %s\n' 99.0.0 \
       "$(stat -c %s "$serve/release.bin")" "$(sha256sum "$serve/release.bin" | cut -d' ' -f1)" > "$serve/release.bin.statement"
openssl pkeyutl -sign -rawin -inkey "$home/key.pem" -in "$serve/release.bin.statement" -out "$serve/release.bin.sig"
pub=$(openssl pkey -in "$home/key.pem" -pubout -outform DER 2>/dev/null | tail -c 32 | od -An -tx1 | tr -d ' \n')
port=$(( 20000 + RANDOM % 20000 ))
(cd "$serve" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
url="http://127.0.0.1:$port/release.bin"
# The server answers before the first measured request (a fixed pause once was too short).
for _ in $(seq 100); do curl -s -o /dev/null -r 0-0 "$url" && break; sleep 0.1; done
# Transfer against transfer: curl's own time for the request (connection included) and the
# downloader's, from the click on Download! to the last byte (connection included); the
# whole runs (start-up, signature check, writing to disk) are shown beside them.
ours=(); theirs=(); ours_whole=(); theirs_whole=()
for _ in 1 2 3 4 5; do
  t0=$(date +%s%N)
  theirs+=("$(curl -s -o "$home/curl.bin" -w '%{time_total}' "$url" | awk '{printf "%d", $1 * 1000}')")
  t1=$(date +%s%N)
  line=$("$build/bench/bench_upgrade_download" "$url" "$pub" "$home/program" 2>&1 | grep '^transfer:')
  t2=$(date +%s%N)
  ours+=("$(echo "$line" | awk '{print $5}')")
  theirs_whole+=("$(( (t1 - t0) / 1000000 ))"); ours_whole+=("$(( (t2 - t1) / 1000000 ))")
done
c=$(printf '%s\n' "${theirs[@]}" | median); o=$(printf '%s\n' "${ours[@]}" | median)
cw=$(printf '%s\n' "${theirs_whole[@]}" | median); ow=$(printf '%s\n' "${ours_whole[@]}" | median)
cmp -s "$home/program" "$serve/release.bin" && echo "the written program matches the release"
echo "transfer: curl ${c} ms, upgrader ${o} ms, upgrader throughput / curl's: $(awk -v o="$o" -v c="$c" 'BEGIN {printf "%.2f", c / o}')"
echo "whole runs: curl ${cw} ms, upgrader ${ow} ms (with start-up, the signature check and a synced write)"
/usr/bin/time -f "upgrader peak memory: %M KB" "$build/bench/bench_upgrade_download" "$url" "$pub" "$home/program" 2>&1 | grep -E 'transfer|peak' || true

echo "== a 100 MB file through the download dialog vs curl (median of 5, alternating)"
head -c 104857600 /dev/urandom > "$serve/big.bin"
big="http://127.0.0.1:$port/big.bin"
# The engine saving the file by itself, with no dialog, is shown beside them: it is the
# ceiling for anything built on the engine's downloads.
ours=(); theirs=(); engine=()
for _ in 1 2 3 4 5; do
  theirs+=("$(curl -s -o "$home/curl-big.bin" -w '%{time_total}' "$big" | awk '{printf "%d", $1 * 1000}')")
  ours+=("$("$build/bench/bench_download_dialog" "$big" "$home/dialog-big.bin" 2>/dev/null | awk '/^dialog:/ {print $2}')")
  engine+=("$("$build/bench/bench_download_dialog" "$big" "$home/engine-big.bin" bare 2>/dev/null | awk '/^engine:/ {print $2}')")
  rm -f "$home/curl-big.bin" "$home/engine-big.bin"
done
c=$(printf '%s\n' "${theirs[@]}" | median); o=$(printf '%s\n' "${ours[@]}" | median); e=$(printf '%s\n' "${engine[@]}" | median)
cmp -s "$home/dialog-big.bin" "$serve/big.bin" && echo "the saved file matches the served one"
echo "transfer: curl ${c} ms, download dialog ${o} ms, engine alone ${e} ms"
echo "dialog throughput / curl's: $(awk -v o="$o" -v c="$c" 'BEGIN {printf "%.2f", c / o}'), engine alone / curl's: $(awk -v e="$e" -v c="$c" 'BEGIN {printf "%.2f", c / e}')"
rm -f "$home/dialog-big.bin" "$serve/big.bin"
kill "$server"

echo "== start-up to the first document vs a bare engine window (21 alternating pairs)"
sync # the files written above go to disk now, not during the timings below
page="$here/fixtures/start-page.html"
# From the moment the process is started to the document-complete it prints (the wall clock
# then), and to its exit; the target is the first.
startup() {
  local t0 t1 done
  t0=$(date +%s%N)
  done=$("$@" 2>/dev/null | awk '/^complete:/ {print $2}')
  t1=$(date +%s%N)
  [ -n "$done" ] || { echo "no document-complete from $*" >&2; return 1; }
  echo "$(( (done - t0) / 1000000 )) $(( (t1 - t0) / 1000000 ))"
}
# The ratio is taken pair by pair (each start of ours against the bare start just before
# it) and the median of those given: a pair is close enough in time that the machine's
# drifting speed weighs on both alike. The medians of either side are shown beside it.
pair_ratio() { # two lists of times, as strings
  paste -d' ' <(printf '%s\n' $2) <(printf '%s\n' $1) | awk '{print $1 / $2}' | median | awk '{printf "%.3f", $1}'
}
"$build/bench/bench_browser_startup" --splash off 2>/dev/null
# Both start once untimed: the caches warm, and our first start's one-time work (the
# engine's store made, the desktop's file types registered) is not counted as start-up.
"$build/bench/bench_minimal_webengine" "$page" >/dev/null 2>&1
"$build/bench/bench_browser_startup" "$page" >/dev/null 2>&1
base=(); ours=(); base_whole=(); ours_whole=()
for _ in $(seq 21); do
  read -r c w < <(startup "$build/bench/bench_minimal_webengine" "$page"); base+=("$c"); base_whole+=("$w")
  read -r c w < <(startup "$build/bench/bench_browser_startup" "$page"); ours+=("$c"); ours_whole+=("$w")
done
b=$(printf '%s\n' "${base[@]}" | median); o=$(printf '%s\n' "${ours[@]}" | median)
bw=$(printf '%s\n' "${base_whole[@]}" | median); ow=$(printf '%s\n' "${ours_whole[@]}" | median)
echo "to document-complete: ratio $(pair_ratio "${base[*]}" "${ours[*]}") (median of the pairs' ratios); medians: bare engine window ${b} ms, kestrova-vantorell ${o} ms"
echo "whole runs, exit included: ratio $(pair_ratio "${base_whole[*]}" "${ours_whole[*]}"); medians: bare engine window ${bw} ms, kestrova-vantorell ${ow} ms"
"$build/bench/bench_browser_startup" --splash on 2>/dev/null
splash=()
for _ in 1 2 3 4 5; do read -r c w < <(startup "$build/bench/bench_browser_startup" "$page"); splash+=("$c"); done
s=$(printf '%s\n' "${splash[@]}" | median)
echo "with the splash screen on: first document complete after ${s} ms (the splash shows 3000 ms)"

echo "== the new program on GTK 4 and WebKitGTK"
"$here/next/run.sh" "$build"
