#!/usr/bin/env bash
# Checks a built package as a distribution would: lintian with no error and no warning,
# valid AppStream metadata and valid desktop entries. Usage: check-package.sh <package.deb>
set -euo pipefail
deb=$1
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
# Tags at warning level or above fail the check; information tags are only shown.
lintian --fail-on error,warning --display-info "$deb"

dpkg-deb -x "$deb" "$work/root"
echo "== appstreamcli validate"
shopt -s nullglob
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || { echo "expected one metainfo file, found ${#metainfo[@]}" >&2; exit 1; }
appstreamcli validate --no-net "${metainfo[0]}"
# The desktop matches the windows to the menu entry by one id: the metainfo's, the entry's
# file name, its window class and its icon.
id=$(basename "${metainfo[0]}" .metainfo.xml)
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "${metainfo[0]}" \
  || { echo "the metainfo does not launch $id.desktop" >&2; exit 1; }
[ -f "$work/root/usr/share/applications/$id.desktop" ] || { echo "no desktop entry named $id.desktop" >&2; exit 1; }
grep -qx "StartupWMClass=$id" "$work/root/usr/share/applications/$id.desktop" \
  || { echo "$id.desktop names no window class $id" >&2; exit 1; }
grep -qx "Icon=$id" "$work/root/usr/share/applications/$id.desktop" || { echo "$id.desktop has another icon" >&2; exit 1; }
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || { echo "no icon named $id" >&2; exit 1; }

echo "== desktop-file-validate"
entries=("$work"/root/usr/share/applications/*.desktop)
[ ${#entries[@]} -ge 1 ] || { echo "no desktop entry in the package" >&2; exit 1; }
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry"
  echo "$(basename "$entry"): valid"
done
echo "== what it installs and depends on"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The engine comes from the distribution as a shared library, so its security updates
# reach users through apt without a release of ours.
grep -q 'libwebkitgtk-6.0-4' <<<"$depends" || { echo "the package does not depend on libwebkitgtk-6.0-4" >&2; exit 1; }
! grep -qi 'libqt' <<<"$depends" || { echo "the package still depends on Qt" >&2; exit 1; }
for path in usr/lib/kestrova-vantorell/kestrova-vantorell usr/lib/kestrova-vantorell/upgrade-vantorell \
            usr/bin/kestrova-vantorell usr/share/kestrova-vantorell/Themes usr/share/kestrova-vantorell/Images \
            usr/share/kestrova-vantorell/Help/index.html usr/share/kestrova-vantorell/StartPage/start.html \
            usr/share/kestrova-vantorell/Kestrova_Banner1.html usr/share/man/man1/kestrova-vantorell.1.gz \
            usr/share/man/man1/upgrade-vantorell.1.gz usr/share/icons/hicolor/scalable/apps/org.kestrova.Vantorell.svg; do
  [ -e "$work/root/$path" ] || { echo "the package lacks /$path" >&2; exit 1; }
done
[ "$(readlink "$work/root/usr/bin/kestrova-vantorell")" = ../lib/kestrova-vantorell/kestrova-vantorell ] \
  || { echo "/usr/bin/kestrova-vantorell does not lead to the program" >&2; exit 1; }
# A web browser of the system: sensible-browser finds it through the alternatives.
[ "$(dpkg-deb -f "$deb" Provides)" = www-browser ] || { echo "the package does not provide www-browser" >&2; exit 1; }
dpkg-deb -e "$deb" "$work/control"
for name in x-www-browser gnome-www-browser; do
  grep -q "update-alternatives --install /usr/bin/$name $name /usr/bin/kestrova-vantorell" "$work/control/postinst" \
    || { echo "the package does not register as $name" >&2; exit 1; }
  grep -q "update-alternatives --remove $name /usr/bin/kestrova-vantorell" "$work/control/prerm" \
    || { echo "the package does not give up $name when it goes" >&2; exit 1; }
done
echo "package checks passed"
