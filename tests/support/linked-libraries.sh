#!/usr/bin/env bash
# The built programs load GTK 4 and WebKitGTK 6.0 and no Qt library, directly or through
# another library; the upgrade downloader loads no web engine at all (it fetches a file).
# The core and the transfers call no toolkit or engine function at all.
# Usage: linked-libraries.sh <stage folder> [<kvcore library> <kvnet library>]
set -uo pipefail
stage=$1
status=0
for library in "${@:2}"; do
  calls=$(nm -u "$library" 2>/dev/null | grep -oE '\b_?(gtk|gdk|gsk|webkit|jsc|Gtk|Gdk)[A-Za-z0-9_]*' | sort -u | head -5)
  if [ -n "$calls" ]; then
    echo "FAIL: $(basename "$library") calls the toolkit or the engine: $(tr '\n' ' ' <<<"$calls")"
    status=1
  fi
done
for program in kestrova-vantorell upgrade-vantorell; do
  libraries=$(ldd "$stage/$program") || { echo "FAIL: ldd could not read $stage/$program"; exit 1; }
  if grep -qi 'libQt' <<<"$libraries"; then
    echo "FAIL: $program loads Qt: $(grep -i 'libQt' <<<"$libraries" | awk '{print $1}' | tr '\n' ' ')"
    status=1
  fi
  if grep -q 'not found' <<<"$libraries"; then
    echo "FAIL: $program needs libraries this system lacks: $(grep 'not found' <<<"$libraries" | awk '{print $1}' | tr '\n' ' ')"
    status=1
  fi
  if [ "$program" = upgrade-vantorell ] && grep -qE 'libwebkitgtk|libjavascriptcoregtk|libgstreamer' <<<"$libraries"; then
    echo "FAIL: the downloader loads the web engine: $(grep -E 'libwebkitgtk|libjavascriptcoregtk' <<<"$libraries" | awk '{print $1}' | tr '\n' ' ')"
    status=1
  fi
  for needed in libgtk-4.so libwebkitgtk-6.0.so; do
    [ "$program" = upgrade-vantorell ] && [ "$needed" = libwebkitgtk-6.0.so ] && continue
    grep -q "$needed" <<<"$libraries" || { echo "FAIL: $program does not load $needed"; status=1; }
  done
done
[ $status -ne 0 ] || echo "both programs load GTK 4, the browser alone WebKitGTK 6.0, and neither loads Qt"
exit $status
