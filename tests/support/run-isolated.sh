#!/bin/sh
# Runs one test program in a throwaway home, so no test touches the user's settings,
# desktop registrations or favorites.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/kv-test-XXXXXX")
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
# Temporary files too: whatever a test leaves there goes with the home.
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
       XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
unset DBUS_SESSION_BUS_ADDRESS # no test talks to the session of whoever runs it
"$@"
