#!/usr/bin/env bash
# Resident cost: CPU seconds over 60 s of ticking with the window hidden, and resident memory,
# of kestrovane beside a bare Qt program with one tray icon and one hidden window, both running
# at the same time on one display of their own (Xvfb with trayer). Prints figures only.
# With "save" the files are copied on save too, and with "save-fuse" they lie on a FUSE mount
# (tests/tools/stalling_fs.py, passing everything through), which gives no change notifications.
# Usage: resident.sh build/qt-release [seconds] [guarded files] [save|save-fuse]
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-60}
files=${3:-1}
mode=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-resident.XXXXXX)
# shellcheck source=tests/tools/stalling_fs.sh
source "$here/../../tests/tools/stalling_fs.sh"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stalling_fs_cleanup
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Tavrel" "$root/files"
if [[ $mode == save-fuse ]]; then
  mkdir "$root/backing"
  stalling_fs_mount "$root/backing" "$root/files" "$root/control"
fi
onSave=0
[[ -n $mode ]] && onSave=1
# The guarded files, each hourly: the first under the program's own names, the others in their
# groups.
{
  echo "[Kestrovane]"
  for ((i = 1; i <= files; i++)); do
    echo "text $i" >"$root/files/file $i.txt"
    # Copied before, as a file is at rest: a file copied on save with no copy is copied at start.
    cp -p "$root/files/file $i.txt" "$root/files/$(date -d '7 days ago' +%d.%m.%y)file $i.txt"
    prefix=""
    ((i == 1)) || prefix="Files\\$i\\"
    printf '%sInterval=60\n%sTipTime=3600\n%sCopyOnSave=%s\n%sShell=%s\n' "$prefix" "$prefix" \
      "$prefix" "$onSave" "$prefix" "$root/files/file $i.txt"
  done
} >"$XDG_CONFIG_HOME/Tavrel/Kestrovane.conf"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

for ((n = 800 + $$ % 100; n < 1000; n++)); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
trayer --edge top --align left --widthtype pixel --width 200 --height 24 --SetDockType false \
  --SetPartialStrut false --expand false >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$build/platform/qt/kestrovane" &
ours=$!
pids+=("$ours")
"$build/bench/qt/kestrovane_bare_tray" &
bare=$!
pids+=("$bare")
sleep 3  # both started and docked

# The scheduler's count of time on a CPU, in nanoseconds, summed over the process's threads:
# finer than the 10 ms steps of /proc/<pid>/stat.
cpu() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {print ns / 1e9}'; }
rss() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }
ours0=$(cpu "$ours")
bare0=$(cpu "$bare")
sleep "$seconds"
ours1=$(cpu "$ours")
bare1=$(cpu "$bare")
printf 'over %s s, window hidden, %s file(s) %s  kestrovane   bare Qt tray\n' "$seconds" "$files" "$mode"
printf 'CPU seconds                  %10.3f   %12.3f\n' "$(awk "BEGIN{print $ours1 - $ours0}")" \
  "$(awk "BEGIN{print $bare1 - $bare0}")"
printf 'resident memory (KiB)        %10d   %12d\n' "$(rss "$ours")" "$(rss "$bare")"
