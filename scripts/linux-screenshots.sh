#!/usr/bin/env bash
# Takes the Linux face's screenshots in docs/: the properties window and the window of copies, in
# English and Russian, on a display of its own (Xvfb, with openbox and trayer), for a user's
# two files, one of them with a few dated copies. Needs a build of the Linux face (build/qt-debug) and the locales
# ru_RU and en_US (scripts/test-linux-face.sh makes both).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
repo=$(pwd)
program=$repo/build/qt-debug/platform/qt/kestrovane
[[ -x $program ]] || { echo "no $program: build the preset qt-debug first" >&2; exit 1; }
root=$(mktemp -d /tmp/kestrovane-shots.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$root/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export LSAN_OPTIONS="suppressions=$repo/platform/qt/lsan.supp:print_suppressions=0"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb || exit 1
openbox >"$root/openbox.log" 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
  --SetPartialStrut false --expand false >"$root/trayer.log" 2>&1 &
pids+=($!)
sleep 2

# The window `$1` with its frame, cut from the screen into `$2`.
grab() {
  local X Y W H left right top bottom
  eval "$(xwininfo -frame -id "$1" | awk '/Absolute upper-left X/{print "X="$4}
    /Absolute upper-left Y/{print "Y="$4} /Width/{print "W="$2} /Height/{print "H="$2}')"
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  import -window root -crop "$((W + left + right))x$((H + top + bottom))+$((X - left))+$((Y - top))" \
    +repage "$2"
}
# The program's visible window titled `$1` (not the docked icon, which may carry a title too).
window_titled() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app" --name "^$1\$"); do
    xwininfo -id "$w" | awk '/Width/{exit !($2 > 100)}' && { echo "$w"; return 0; }
  done
  return 1
}

# shoot LOCALE FOLDER FILE PROPERTIES_TITLE VERSIONS_TITLE PROPERTIES_PNG VERSIONS_PNG
shoot() {
  local locale=$1 docs=$root/$1/home/anna/$2 name=$3
  local config=$root/$1/config
  mkdir -p "$config/Tavrel" "$docs"
  # Two guarded files: the one whose copies are shown, and a workbook copied every 20 minutes.
  printf '%s\n' "[Kestrovane]" "Interval=45" "denCopy=0" "TipTime=3600" "CopyOnSave=1" "Shell=$docs/$name" \
    'Files\2\Interval=20' 'Files\2\denCopy=0' "Files\\2\\Shell=$docs/budget.xlsx" \
    >"$config/Tavrel/Kestrovane.conf"
  head -c 1468006 /dev/urandom >"$docs/$name"
  head -c 52000 /dev/urandom >"$docs/budget.xlsx"
  # days ago, time of day, size; the newest holds the file as it is now
  local entry days hm size copy newest=1
  # Dated from the last day whose 16:43 has passed: a copy dated later than now would be one made
  # while the clock ran ahead, listed as the oldest.
  local base
  base=$(date +%F)
  ((10#$(date +%H%M) >= 1643)) || base=$(date -d "$base -1 day" +%F)
  for entry in "0 16:25 0" "0 14:43 1363148" "0 11:43 1363148" "1 16:43 1153433" "1 13:43 1153433" \
    "2 16:43 982016" "4 16:43 655360" "9 16:43 411648"; do
    read -r days hm size <<<"$entry"
    copy="$docs/$(date -d "$base -$days days" +%d.%m.%y)(${hm/:/-})$name"
    if ((newest)); then cp "$docs/$name" "$copy"; else head -c "$size" /dev/urandom >"$copy"; fi
    touch -d "$(date -d "$base -$days days" +%F) $hm" "$copy"
    newest=0
  done
  touch -d "$base 16:25" "$docs/$name"
  env LANG="$locale" LC_ALL="$locale" LANGUAGE="${locale%%_*}" XDG_CONFIG_HOME="$config" \
    "$program" >"$root/$locale.log" 2>&1 &
  app=$!
  pids+=("$app")
  sleep 3
  XDG_CONFIG_HOME=$config "$program" --show
  wait_for 10 window_titled "$4" || { echo "no window titled $4" >&2; return 1; }
  local window
  window=$(window_titled "$4")
  sleep 1
  grab "$window" "$6"
  XDG_CONFIG_HOME=$config "$program" --quit
  wait "$app"
  # Started with the window of copies: the menu's "Копии..." the way a second start cannot.
  env LANG="$locale" LC_ALL="$locale" LANGUAGE="${locale%%_*}" XDG_CONFIG_HOME="$config" \
    "$program" >>"$root/$locale.log" 2>&1 &
  app=$!
  pids+=("$app")
  sleep 3
  local icon X Y
  icon=$(xdotool search --onlyvisible --classname '^kestrovane$' | while read -r w; do
    xwininfo -id "$w" | awk '/Width/{exit !($2 <= 32)}' && echo "$w"; done | head -1)
  eval "$(xwininfo -id "$icon" | awk '/Absolute upper-left X/{print "X="$4} /Absolute upper-left Y/{print "Y="$4}')"
  xdotool mousemove $((X + 11)) $((Y + 11)) click 3
  sleep 0.7
  # "Копии..." is a submenu of the two files: the first.
  xdotool key Down Down Down Down Right Return
  wait_for 10 window_titled "$5" || { echo "no window titled $5" >&2; return 1; }
  window=$(window_titled "$5")
  sleep 1
  xdotool windowactivate --sync "$window" key --clearmodifiers Home Down
  xdotool mousemove 0 700
  sleep 1
  grab "$window" "$7"
  XDG_CONFIG_HOME=$config "$program" --quit
  wait "$app"
}

shoot ru_RU.UTF-8 "Документы" "отчёт.doc" "Свойства: Kestrovane" "Копии — отчёт.doc" \
  docs/linux-properties.png docs/linux-versions.png
shoot en_US.UTF-8 Documents report.doc "Kestrovane Properties" "Copies — report.doc" \
  docs/linux-properties-en.png docs/linux-versions-en.png
echo "docs/linux-properties.png, docs/linux-versions.png, docs/linux-properties-en.png, docs/linux-versions-en.png taken"
