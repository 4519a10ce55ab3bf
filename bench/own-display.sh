# Sourced first by the bench scripts: the script runs again on an Xvfb display
# of its own, which goes when it ends.
if [ -z "${KV_BENCH_DISPLAY_INNER:-}" ]; then
  command -v Xvfb >/dev/null || { echo "Xvfb is needed"; exit 1; }
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
  until grep -q '[0-9]' "$displayfile"; do sleep 0.1; done
  DISPLAY=":$(tr -dc 0-9 <"$displayfile")" KV_BENCH_DISPLAY_INNER=1 "$0" "$@"
  exit $?
fi

# Removes a throwaway home, first letting go of what was mounted in it (the desktop's
# document portal mounts a folder of its own there): what cannot go is left, and the
# script's own status stands.
remove_home() {
  local mount
  awk -v h="$1" 'index($2, h) == 1 {print $2}' /proc/mounts | sort -r | while read -r mount; do
    fusermount -uz "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  rm -rf "$1" 2>/dev/null || true
}
