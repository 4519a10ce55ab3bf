#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: asks apt only for what is missing, and runs `apt-get update` only then.
# Usage: install-deps.sh [run|test]
#   run   what building and running the browser needs (`make run`)
#   test  that, and what the tests, benchmarks, fuzzers and package checks need (the default)
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake pkg-config
  libgtkmm-4.0-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libsqlite3-dev libepoxy-dev libssl-dev
  libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  librsvg2-common libgl1-mesa-dri
  dbus dbus-x11
  xvfb xauth fonts-dejavu-core
  desktop-file-utils xdg-utils shared-mime-info
)
TEST_PACKAGES=(
  openssl curl
  libgtest-dev
  clang libclang-rt-14-dev
  openbox xdotool x11-utils iproute2 weston
  at-spi2-core python3 python3-pyatspi python3-gi sqlite3 gnome-keyring libsecret-tools
  python3-pygments poppler-utils
  lintian appstream dpkg-dev file
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
