#!/usr/bin/env bash
# The Windows program (the 64-bit twin, under Wine) with a hand-made list of many guarded files,
# each in a folder of its own and half of them copied on save: the time from the program's start
# to the first answer of `--status` (which comes only once every file is read), that answer's own
# time, and the time `--show` takes to be answered, the window shown. Each command is a Wine
# process of its own, which takes about 0.1-0.2 s to start with the Wine server kept running.
# Median of a few runs. Prints figures only.
# Usage: many_files.sh build/win64-twin [files] [runs]
set -euo pipefail
build=$(realpath "$1")
files=${2:-500}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-many-files.XXXXXX)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
pids=()
# shellcheck source=scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
export WINEPREFIX=$root/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_xvfb
trayer --edge top --align left --widthtype pixel --width 200 --height 24 --SetDockType false \
  --SetPartialStrut false --expand false >/dev/null 2>&1 &
pids+=($!)
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w

key='HKEY_CURRENT_USER\Software\Tavrel\Kestrovane'
win_root=Z:${root//\//\\}
reg_root=${win_root//\\/\\\\} # backslashes doubled, as a .reg file writes them
value() { printf '"%s"="%s"\r\n' "$1" "$2"; }
{
  printf 'Windows Registry Editor Version 5.00\r\n'
  for ((i = 1; i <= files; i++)); do
    mkdir -p "$root/files/$i"
    echo "text $i" >"$root/files/$i/report.txt"
    # Copied before, as a file is at rest: a file copied on save with no copy is copied at start.
    cp -p "$root/files/$i/report.txt" "$root/files/$i/$(date -d '7 days ago' +%d.%m.%y)report.txt"
    if ((i == 1)); then printf '\r\n[%s]\r\n' "$key"; else printf '\r\n[%s\\Files\\%d]\r\n' "$key" "$i"; fi
    value Interval 45
    value TipTime 60
    value denCopy 0
    value CopyOnSave $((i % 2))
    value Shell "$reg_root\\\\files\\\\$i\\\\report.txt"
  done
} | iconv -f UTF-8 -t UTF-16 >"$root/files.reg"
"$wine" regedit /S "$win_root\\files.reg"
"$wineserver" -p 600 || true # kept running, as on Windows the system is

program=$build/kestrovane.exe
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
starts=() answers=() windows=()
for ((run = 1; run <= runs; run++)); do
  begun=$(date +%s%N)
  "$wine" "$program" >/dev/null 2>&1 &
  pid=$!
  until "$wine" "$program" --status >"$root/status" 2>/dev/null || (($? == 1)); do sleep 0.01; done
  starts+=("$(ms_since "$begun")")
  lines=$(($(tr -d '\r' <"$root/status" | wc -l) - 1))
  ((lines == files)) || echo "the status told $lines files of $files"
  begun=$(date +%s%N)
  "$wine" "$program" --status >/dev/null || true
  answers+=("$(ms_since "$begun")")
  begun=$(date +%s%N)
  "$wine" "$program" --show
  windows+=("$(ms_since "$begun")")
  "$wine" "$program" --quit
  wait "$pid"
done
printf '%d files under Wine, median of %d runs: start to the first --status %s ms; ' "$files" \
  "$runs" "$(printf '%s\n' "${starts[@]}" | median)"
printf -- '--status %s ms; --show %s ms\n' "$(printf '%s\n' "${answers[@]}" | median)" \
  "$(printf '%s\n' "${windows[@]}" | median)"
