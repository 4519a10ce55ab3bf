#!/usr/bin/env bash
# The upgrade downloader against curl on a 30 MB release served from 127.0.0.1: whole
# runs, alternating (farm-bench), and the downloader's peak memory against the release's
# size + 50 MB. The downloader's window runs on an X server of its own.
# Usage: bench/upgrade.sh [build folder]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source "$(dirname "$0")/own-display.sh"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
home=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; remove_home "$home"' EXIT
serve="$home/serve"; mkdir -p "$serve"
head -c 31457280 /dev/urandom > "$serve/release.bin"
openssl genpkey -algorithm ed25519 -out "$home/key.pem" 2>/dev/null
# Signed as a maker signs a release: a statement of name, version, size and SHA-256.
printf 'program: kestrova-vantorell\nversion: 99.0.0\nsize: %s\nsha256: %s\n' \
       "$(stat -c %s "$serve/release.bin")" "$(sha256sum "$serve/release.bin" | cut -d' ' -f1)" > "$serve/release.bin.statement"
openssl pkeyutl -sign -rawin -inkey "$home/key.pem" -in "$serve/release.bin.statement" -out "$serve/release.bin.sig"
pub=$(openssl pkey -in "$home/key.pem" -pubout -outform DER 2>/dev/null | tail -c 32 | od -An -tx1 | tr -d ' \n')
port=$(( 20000 + RANDOM % 20000 ))
(cd "$serve" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
url="http://127.0.0.1:$port/release.bin"
for _ in $(seq 100); do curl -s -o /dev/null -r 0-0 "$url" && break; sleep 0.1; done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Transfer against transfer: from the press on Download! (once the window shows) to the
# release's last byte, and curl's own time for the same request; 5 alternating runs.
o=(); c=()
for _ in 1 2 3 4 5; do
  o+=("$("$build/bench/bench_upgrade" "$url" 30720 "$pub" "$home/program" | awk '/^transfer:/ {print $2}')")
  c+=("$(curl -s -o "$home/curl.bin" -w '%{time_total}' "$url" | awk '{printf "%d", $1 * 1000}')")
done
om=$(printf '%s\n' "${o[@]}" | median); cm=$(printf '%s\n' "${c[@]}" | median)
echo "== transfer of the 30 MB release: downloader ${om} ms, curl ${cm} ms (medians of 5); downloader speed / curl's: $(awk -v o="$om" -v c="$cm" 'BEGIN {printf "%.2f", c / o}') (target 0.8)"

ours="$build/bench/bench_upgrade $url 30720 $pub $home/program"
theirs="curl -s -o $home/curl.bin $url -o $home/curl.statement $url.statement -o $home/curl.sig $url.sig"
"$build/bench/bench_upgrade" "$url" 30720 "$pub" "$home/program" || { echo "the bench download was refused" >&2; exit 1; }
echo "== a 30 MB upgrade from 127.0.0.1: the downloader's whole run (window, transfer, signature check, synced write) vs curl fetching the same three files"
farm-bench -n 5 --timeout 600 --vs "$theirs" -- $ours
echo "(time ratio A/B; the downloader's speed against curl's is its inverse. Its limit: peak memory under $((30 + 50)) MB)"
