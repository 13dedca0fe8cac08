#!/usr/bin/env bash
# The time from a save to its copy, on a local disk: files copied on save, each saved once by
# writing a temporary beside it and renaming it over the file (as editors do), one after the
# other, each timed until its copy is there. Prints figures only.
# Usage: save_copy.sh build/qt-release [saves]
set -euo pipefail
build=$(realpath "$1")
saves=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-save-copy.XXXXXX)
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
mkdir -p "$XDG_CONFIG_HOME/Tavrel" "$root/files"
# One file a save, so that the once-a-minute rule for one file's saves does not enter the figure.
{
  echo "[Kestrovane]"
  for ((i = 1; i <= saves; i++)); do
    echo "text $i" >"$root/files/file $i.txt"
    # Copied before, as a file is at rest: a file copied on save with no copy is copied at start.
    cp -p "$root/files/file $i.txt" "$root/files/$(date -d '7 days ago' +%d.%m.%y)file $i.txt"
    prefix=""
    ((i == 1)) || prefix="Files\\$i\\"
    printf '%sInterval=60\n%sTipTime=3600\n%sdenCopy=0\n%sCopyOnSave=1\n%sShell=%s\n' \
      "$prefix" "$prefix" "$prefix" "$prefix" "$prefix" "$root/files/file $i.txt"
  done
} >"$XDG_CONFIG_HOME/Tavrel/Kestrovane.conf"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

start_xvfb
trayer --edge top --align left --widthtype pixel --width 200 --height 24 --SetDockType false \
  --SetPartialStrut false --expand false >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$build/platform/qt/kestrovane" &
pids+=($!)
sleep 3 # started, docked and following the files

copied() { compgen -G "$root/files/??.??.??(??-??)file $1.txt" >/dev/null; }
latencies=()
for ((i = 1; i <= saves; i++)); do
  file="$root/files/file $i.txt"
  printf 'saved %s\n' "$i" >"$file.new"
  start=$(date +%s%N)
  mv "$file.new" "$file"
  deadline=$((SECONDS + 30))
  until copied "$i"; do
    ((SECONDS < deadline)) || {
      echo "no copy of file $i within 30 s"
      exit 1
    }
    sleep 0.02
  done
  latencies+=("$((($(date +%s%N) - start) / 1000000))")
  sleep 1
done
printf '%s\n' "${latencies[@]}" | sort -n | awk '
  { ms[NR] = $1 }
  END {
    median = NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2
    printf "save to copy, %d saves by rename, local disk: median %.2f s, worst %.2f s\n",
      NR, median / 1000, ms[NR] / 1000
  }'
