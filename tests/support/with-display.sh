#!/bin/sh
# Runs a test program on an X server of its own (Xvfb), cut off from every network but
# loopback where it may be (as root), so the engine under test reaches nothing outside.
set -u
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
if [ "$(id -u)" -eq 0 ] && [ "${KV_NETNS_INNER:-}" != 1 ] && command -v unshare >/dev/null; then
  KV_NETNS_INNER=1 exec unshare -n sh "$0" "$@"
fi
[ "${KV_NETNS_INNER:-}" = 1 ] && ip link set lo up 2>/dev/null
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
