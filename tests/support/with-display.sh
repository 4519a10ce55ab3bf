#!/bin/sh
# Runs a test program on an X server of its own (Xvfb). As root it runs cut off from every
# network but loopback, with a folder of X sockets of its own (isolate.sh), so the engine
# under test reaches nothing outside and no other test's display.
set -u
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
if [ "$(id -u)" -eq 0 ] && [ "${KV_DISPLAY_INNER:-}" != 1 ] && command -v unshare >/dev/null; then
  KV_DISPLAY_INNER=1 exec sh "$(dirname "$0")/isolate.sh" sh "$0" "$@"
fi
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT INT TERM
i=0
while ! grep -q '[0-9]' "$displayfile"; do
  i=$((i + 1)); [ $i -le 300 ] || { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(tr -dc 0-9 <"$displayfile")"
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none
"$@"
