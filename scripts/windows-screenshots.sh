#!/usr/bin/env bash
# Takes the Windows face's screenshots in docs/: the properties window and the window of a file's
# copies, in Russian (windows-properties.png, windows-versions.png) and in English (the same with
# -en), from the 64-bit twin of the shipped program under Wine, on an X display of its own with
# openbox drawing the title bars. The files and copies are a user's: "отчёт.doc" with four dated
# copies in C:\Документы, and a second guarded file beside it, "смета.xls".
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
install_missing cmake ninja-build g++-mingw-w64-x86-64 wine64 fonts-wine xvfb openbox x11-utils \
  xdotool imagemagick
make_locales ru_RU en_US

W=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
# A prefix of its own, so that a test run's is never disturbed.
export WINEPREFIX="$PWD/build/wine-screenshots" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR="/tmp/runtime-$EUID"
[[ -d $XDG_RUNTIME_DIR ]] || mkdir -m 0700 "$XDG_RUNTIME_DIR"

root=$(mktemp -d /tmp/kestrovane-wshots.XXXXXX)
pids=()
cleanup() {
  "$server" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb || exit 1
openbox >/dev/null 2>&1 &
pids+=($!)

for preset in win64-twin win64; do cmake --preset $preset >/dev/null; done
cmake --build --preset win64-twin
cmake --build --preset win64 --target kvpost
exe=build/win64-twin/kestrovane.exe
post=build/win64/kvpost.exe

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$W" wineboot -i >/dev/null 2>&1
  "$server" -w
fi
cp -u /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/sserifer.fon \
  "$WINEPREFIX/drive_c/windows/Fonts/"

kv() { "$W" "$post" "$@" 2>/dev/null; }
wait_window() {  # wait_window kvpost-COMMAND CLASS: up to 15 s
  for _ in $(seq 50); do kv "$1" "$2" && return 0; sleep 0.3; done
  echo "no window $2" >&2
  return 1
}
# The largest visible window whose title has TEXT.
largest() {
  xdotool search --onlyvisible --name "$1" | while read -r window; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$((WIDTH * HEIGHT)) $window"
  done | sort -n | tail -1 | cut -d' ' -f2
}

folder="$WINEPREFIX/drive_c/Документы"
key='HKCU\Software\Tavrel\Kestrovane'
preset() { "$W" reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
# The second file's settings, in the subkey Files\2.
preset_second() { "$W" reg add "$key\\Files\\2" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }

# shoot LOCALE SUFFIX
shoot() {
  local locale=$1 suffix=$2 name when size window
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  "$W" reg delete 'HKCU\Software\Tavrel' /f >/dev/null 2>&1 || true
  rm -rf "$folder"
  mkdir -p "$folder"
  head -c 1468006 /dev/urandom >"$folder/отчёт.doc"
  touch -d '2026-12-12 23:46' "$folder/отчёт.doc"
  for copy in "05.12.26(09-07)|2026-12-05 09:07|1310720" "09.12.26(14-30)|2026-12-09 14:30|1395000" \
              "11.12.26(10-15)|2026-12-11 10:15|1450000" "12.12.26(23-46)|2026-12-12 23:46|"; do
    IFS='|' read -r name when size <<<"$copy"
    if [[ -z $size ]]; then
      cp "$folder/отчёт.doc" "$folder/${name}отчёт.doc"  # as the file is now
    else
      head -c "$size" /dev/urandom >"$folder/${name}отчёт.doc"
    fi
    touch -d "$when" "$folder/${name}отчёт.doc"
  done
  preset Shell 'C:\Документы\отчёт.doc'
  preset Interval 30
  preset TipTime 30
  preset KeepCopies 30
  preset SkipUnchanged 1
  preset denCopy 0
  preset CopyOnSave 1
  head -c 240640 /dev/urandom >"$folder/смета.xls"
  touch -d '2026-12-12 18:20' "$folder/смета.xls"
  preset_second Shell 'C:\Документы\смета.xls'
  preset_second Interval 2
  preset_second TipTime 3600
  preset_second KeepCopies 10
  preset_second SkipUnchanged 1
  preset_second denCopy 0

  LANG=$locale LC_ALL=$locale LANGUAGE=${locale%%.*} "$W" "$exe" &
  wait_window exists TForm1
  sleep 2
  kv post TApplication 0x400 1 0x203  # a double click on the tray icon
  wait_window visible TForm1
  sleep 2
  window=$(largest Kestrovane)
  import -frame -window "$window" "docs/windows-properties$suffix.png"
  kv post TForm1 0x10 0 0  # its close box
  sleep 1
  kv post TApplication 0x400 1 0x204  # the tray menu's "Копии...", then its first file
  wait_window visible '#32768'
  kv keys '#32768' down down down down return return
  wait_window visible KestrovaneVersions
  sleep 2
  kv keysto KestrovaneVersions 132 home down  # the second-newest copy chosen
  sleep 1
  window=$(largest 'отчёт.doc')
  import -frame -window "$window" "docs/windows-versions$suffix.png"
  "$server" -k 2>/dev/null || true
  echo "docs/windows-properties$suffix.png, docs/windows-versions$suffix.png"
}

shoot ru_RU.UTF-8 ''
shoot en_US.UTF-8 -en
