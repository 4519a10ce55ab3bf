#!/bin/sh
# isolate.sh COMMAND...: runs COMMAND (as root) cut off from every network but loopback, with
# the folders an X server writes by its display number to itself. In a network namespace of
# its own every Xvfb takes :0; with a private /tmp/.X11-unix nothing started inside reaches
# another's server and a server's exit removes only its own socket, and with a private
# /var/lib/xkb two servers starting at once do not write the same compiled keymap
# (server-0.xkm) under each other. So tests with displays run side by side.
set -eu
if [ "${KV_ISOLATE_INNER:-}" != 1 ]; then
  KV_ISOLATE_INNER=1 exec unshare --net --mount --propagation private sh "$0" "$@"
fi
unset KV_ISOLATE_INNER
ip link set lo up
mkdir -p -m 1777 /tmp/.X11-unix # as X itself makes it, should none be there yet
mount -t tmpfs -o mode=1777,size=1m kv-x11 /tmp/.X11-unix
if [ -d /var/lib/xkb ]; then mount -t tmpfs -o mode=755,size=4m kv-xkb /var/lib/xkb; fi
exec "$@"
