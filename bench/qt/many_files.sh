#!/usr/bin/env bash
# A hand-made list of many guarded files, each in a folder of its own and half of them copied on
# save: the time from the program's start to the first answer of `--status` (which comes only once
# every file is read), that answer's own time, and the time from `--show` to the window on the
# screen. Median of a few runs. Prints figures only.
# Usage: many_files.sh build/qt-release [files] [runs]
set -euo pipefail
build=$(realpath "$1")
files=${2:-500}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-many-files.XXXXXX)
pids=()
# shellcheck source=scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Tavrel"
{
  echo "[Kestrovane]"
  for ((i = 1; i <= files; i++)); do
    mkdir -p "$root/files/$i"
    echo "text $i" >"$root/files/$i/report.txt"
    # Copied before, as a file is at rest: a file copied on save with no copy is copied at start.
    cp -p "$root/files/$i/report.txt" "$root/files/$i/$(date -d '7 days ago' +%d.%m.%y)report.txt"
    prefix=""
    ((i == 1)) || prefix="Files\\$i\\"
    printf '%sInterval=45\n%sTipTime=60\n%sdenCopy=0\n%sCopyOnSave=%d\n%sShell=%s\n' \
      "$prefix" "$prefix" "$prefix" "$prefix" $((i % 2)) "$prefix" "$root/files/$i/report.txt"
  done
} >"$XDG_CONFIG_HOME/Tavrel/Kestrovane.conf"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

start_xvfb
trayer --edge top --align left --widthtype pixel --width 200 --height 24 --SetDockType false \
  --SetPartialStrut false --expand false >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

program=$build/platform/qt/kestrovane
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
starts=() answers=() windows=()
for ((run = 1; run <= runs; run++)); do
  begun=$(date +%s%N)
  "$program" &
  pid=$!
  # 2: none runs yet; 3: it runs but has not read every file yet.
  until "$program" --status >"$root/status" 2>/dev/null || (($? == 1)); do sleep 0.01; done
  starts+=("$(ms_since "$begun")")
  lines=$(($(wc -l <"$root/status") - 1))
  ((lines == files)) || echo "the status told $lines files of $files"
  begun=$(date +%s%N)
  "$program" --status >/dev/null || true
  answers+=("$(ms_since "$begun")")
  begun=$(date +%s%N)
  "$program" --show
  until xdotool search --onlyvisible --pid "$pid" --name . >/dev/null 2>&1; do sleep 0.01; done
  windows+=("$(ms_since "$begun")")
  "$program" --quit
  wait "$pid"
done
printf '%d files, median of %d runs: start to the first --status %s ms; --status %s ms; ' \
  "$files" "$runs" "$(printf '%s\n' "${starts[@]}" | median)" \
  "$(printf '%s\n' "${answers[@]}" | median)"
printf -- '--show to the window %s ms\n' "$(printf '%s\n' "${windows[@]}" | median)"
