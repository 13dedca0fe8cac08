#!/usr/bin/env bash
# The event loop while the copies' folder is looked for on a share that stopped answering: runs
# kestrovane_folder_look_bench over a test file system (tests/tools/stalling_fs.py) that first
# answers that the folder is not there and then answers nothing. Prints figures only.
# Usage: folder_look.sh build/qt-release [seconds]
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-65}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-folder-look.XXXXXX)
# shellcheck source=tests/tools/stalling_fs.sh
source "$here/../../tests/tools/stalling_fs.sh"
cleanup() {
  stalling_fs_cleanup
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root/backing"
stalling_fs_mount "$root/backing" "$root/share" "$root/control"
echo "the text" >"$root/report.txt"
QT_QPA_PLATFORM=offscreen "$build/bench/qt/kestrovane_folder_look_bench" "$root/report.txt" \
  "$root/share/Архив" "$root/control" "$seconds"
