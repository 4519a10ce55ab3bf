#!/usr/bin/env bash
# Every benchmark in one run, each figure beside its baseline and its target:
#   start-up and memory against a bare WebKitGTK window, and the address bar's completion;
#   Page Source against release 1.0.6 (recorded, bench/baselines/) and pygmentize;
#   downloads through the running program against curl (needs root for unshare -n);
#   the Download Manager with 50,000 entries against an empty list (needs root too);
#   Page Tools against release 1.0.6 (recorded) and its targets;
#   the upgrade downloader against curl;
#   the snow screen saver's processor time against its target and release 1.0.6 (recorded).
# Usage: bench/run.sh [build folder]. A part that cannot run here says so and the rest go on.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
status=0
part() { # TITLE SCRIPT
  echo
  echo "######## $1"
  bash "$here/$2" "$build" || { echo "($2 ended with status $?)"; status=1; }
}
part "Start-up, memory and address completion" startup-memory.sh
part "Page Source" page-source.sh
part "Downloads" download.sh
part "Download Manager" download-list.sh
part "Page Tools" page-tools.sh
part "Upgrade downloader" upgrade.sh
part "Snow screen saver" snow-cpu.sh
exit $status
