#!/usr/bin/env bash
# End-to-end tests of the real kestrovane.exe under Wine, driven as the shell and the user would
# drive it: settings preset in the registry, tray messages (to the application window, as the
# shell sends them) and keys posted by kvpost.exe; the tray icon read from its pixels where Wine
# docks it. Needs DISPLAY (an X server with trayer as its tray), WINEPREFIX, and a C++ compiler
# for the host (c++): a copy is slowed down from outside the program, by slow_copy.so preloaded
# into Wine, so the program tested is built exactly as the shipped one.
# Usage: e2e.sh path/to/kestrovane.exe path/to/kvpost.exe
set -euo pipefail

exe=$(realpath "$1")
post=$(realpath "$2")
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}" "${DISPLAY:?DISPLAY must name an X server}"
W=${WINE64:-/usr/lib/wine/wine64}
server=${WINESERVER:-/usr/lib/wine/wineserver}
key='HKCU\Software\Tavrel\Kestrovane'
scratch=$(mktemp -d /tmp/kestrovane-e2e.XXXXXX)
tools=$(mktemp -d /tmp/kestrovane-e2e-tools.XXXXXX)
slow_copy="$tools/slow_copy.so"
app=""
# The user's start-at-login entries, and the Run key's access list while a test narrows it.
run_key_path='Software\Microsoft\Windows\CurrentVersion\Run'
run_key="HKCU\\$run_key_path"
run_key_access=""
# The small disk of the copies' folder cases, mounted while they run, and Wine's drive letter for it.
small_disk=""
small_drive="$WINEPREFIX/dosdevices/t:"
# The disk unplugged during a copy: its image and where it is mounted while its case runs.
unplug=""

restore_run_key() {
  [[ -n $run_key_access ]] || return 0
  "$W" "$post" dacl "$run_key_path" "$run_key_access" 2>/dev/null || true
  run_key_access=""
}
# shellcheck source=tests/tools/stalling_fs.sh
source "$(dirname "$0")/../../../../tests/tools/stalling_fs.sh"
history=$(realpath "$(dirname "$0")/../../../../tests/tools/thinning_history.py")
cleanup() {
  stalling_fs_cleanup
  if [[ -n $small_disk ]]; then
    umount "$small_disk" 2>/dev/null || true
    rmdir "$small_disk" 2>/dev/null || true
    rm -f "$small_drive"
  fi
  restore_run_key
  "$W" reg delete "$run_key" /v Kestrovane /f >/dev/null 2>&1 || true
  "$server" -k 2>/dev/null || true
  if [[ -n $unplug ]]; then
    # Taken away at once even if a program still has a file open there, so that the removal
    # below never reaches into the disk.
    umount "$unplug/mnt" 2>/dev/null || umount -l "$unplug/mnt" 2>/dev/null || true
    rm -rf "$unplug"
  fi
  rm -rf "$scratch" "$tools"
}
trap cleanup EXIT
# A step that fails outside any check ends the run: say which, or the log only stops.
trap 'echo "FAILED: exit $? at line $LINENO: $BASH_COMMAND"' ERR
c++ -std=c++20 -shared -fPIC -O2 -Wall -Wextra -Werror -o "$slow_copy" \
  "$(dirname "$0")/slow_copy.cpp" -ldl

passed=0
failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
not_ok() { echo "FAILED: $*"; failed=$((failed + 1)); }
expect() {  # expect DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then ok "$what"; else not_ok "$what"; fi
}

kv() { "$W" "$post" "$@" 2>/dev/null; }
kv_says() { kv "$@" | tr -d '\r'; } # what kvpost prints, without the console's CRs
visible() { kv visible "$1"; }
hidden() { ! kv visible "$1"; }
exists() { kv exists "$1"; }
running() { [[ -n $app ]] && kill -0 "$app" 2>/dev/null; }
ended() { ! running; }
# poll SECONDS COMMAND...: true as soon as the command is, false when the time is up.
poll() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# Tried again: right after a fresh session, reg now and then fails to reach the new wineserver.
preset() {
  for _ in 1 2 3; do
    "$W" reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1 && return 0
    sleep 1
  done
  echo "FAILED: could not set $1"
  return 1
}
stored() {
  "$W" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { print $3 }'
}
has_setting() { [[ -n $(stored "$1") ]]; }
stored_in() {  # stored_in KEY NAME
  "$W" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }'
}
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Each case starts from a fresh Wine session without the program's settings.
fresh() {
  echo "== $*"
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  app=""
  "$W" reg delete 'HKCU\Software\Tavrel' /f >/dev/null 2>&1 || true
  "$W" reg delete "$run_key" /v Kestrovane /f >/dev/null 2>&1 || true
  rm -rf "${scratch:?}"/*
}
# The program's window exists within 20 s of its start; otherwise the run ends here, saying so.
started() { poll 20 exists TForm1 || { echo "FAILED: the program's window did not appear in 20 s"; return 1; }; }
start() {
  "$W" "$exe" &
  app=$!
  started
}
# As start, each chunk (64 KiB) of a copy taking MILLISECONDS longer to write: start_slowed
# MILLISECONDS
start_slowed() {
  LD_PRELOAD=$slow_copy KESTROVANE_SLOW_COPY_MS=$1 "$W" "$exe" &
  app=$!
  started
}
# As start, under another locale than the suite's, which Wine takes the user's language from:
# start_in LOCALE
start_in() {
  LANG=$1 LC_ALL=$1 LANGUAGE=${1%%.*} "$W" "$exe" &
  app=$!
  started
}
# As a shortcut whose start state is "minimised" starts it.
start_minimised() {
  "$W" start /min /wait /unix "$exe" &
  app=$!
  started
}
# Starts the program once more while it runs, waiting for this start to end (30 s at most);
# prints its exit code and how long it took.
start_again() {
  local code=0 began
  began=$(date +%s%N)
  timeout 30 "$W" "$exe" 2>/dev/null || code=$?
  echo "$code $((($(date +%s%N) - began) / 1000000))"
}
# The process's exit code once it has ended (it has been waited for only here).
exit_code() {
  local code=0
  wait "$app" || code=$?
  echo "$code"
}

# The tray icon as Wine docks it in trayer's panel: the window of Wine's explorer.exe inside it
# (indented deeper than the panel in the tree of windows).
tray_icon() {
  xwininfo -root -tree | awk '
    { depth = match($0, /[^ ]/) }
    panel && depth <= panel { exit }
    /\("panel" "trayer"\)/ { panel = depth }
    panel && depth > panel && /\("explorer.exe" "explorer.exe"\)/ { print $1; exit }'
}
# The icon's pixels of a colour: the warning's red mark (#D42A22), or the blue title bar of the
# document that the program's icon shows (#2458C8) and the blank one lacks.
icon_pixels() {  # icon_pixels red|blue
  local window
  window=$(tray_icon)
  [[ -n $window ]] || { echo 0; return; }
  import -window "$window" -depth 8 txt:- 2>/dev/null |
    sed -nE 's/^[0-9]+,[0-9]+: \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' |
    awk -v colour="$1" '
      colour == "red" && $1 > 150 && $2 < 100 && $3 < 100 { n++ }
      colour == "blue" && $1 < 80 && $2 > 60 && $2 < 120 && $3 > 160 { n++ }
      END { print n + 0 }'
}
tray_icon_docked() { [[ -n $(tray_icon) ]]; }
tray_icon_count() {
  xwininfo -root -tree | awk '
    { depth = match($0, /[^ ]/) }
    panel && depth <= panel { exit }
    /\("panel" "trayer"\)/ { panel = depth }
    panel && depth > panel && /\("explorer.exe" "explorer.exe"\)/ { n++ }
    END { print n + 0 }'
}
warning_icon() { (($(icon_pixels red) > 10)); }
own_icon() { (($(icon_pixels red) == 0 && $(icon_pixels blue) > 5)); }
# The program's copies of NAME in the scratch folder, dated with the time of day or daily.
copies_of() {
  compgen -G "$scratch/??.??.??(??-??)$1" || true
  compgen -G "$scratch/??.??.??$1" || true
}
count_copies() { copies_of "$1" | grep -c . || true; }
# The copies of NAME in FOLDER: copies_in FOLDER NAME
copies_in() {
  compgen -G "$1/??.??.??(??-??)$2" || true
  compgen -G "$1/??.??.??$2" || true
}
count_copies_in() { copies_in "$1" "$2" | grep -c . || true; }
# Every name under FOLDER, sorted, on one line.
everything_in() { find "$1" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '; }
has_copy() { (($(count_copies report.txt) >= 1)); }
temporary_files() { compgen -G "$scratch/~kst*.tmp" >/dev/null; }
no_temporary_files() { ! temporary_files; }
inode() { stat -c %i "$1"; }

fresh "started hidden"
if start; then
  sleep 1
  expect "the properties window exists but is not shown" hidden TForm1
  expect "no taskbar button" hidden TApplication
else
  not_ok "the program did not start"
fi

fresh "a dated copy after the interval"
source_file="$scratch/source.txt"
echo "the file to back up" >"$source_file"
preset TipTime 7
preset Interval 1
preset denCopy 0
preset Shell "$(windows_path "$source_file")"
before=$(date +%d.%m.%y\(%H-%M\))
started=$SECONDS
start
copied() { compgen -G "$scratch/??.??.??(??-??)source.txt" >/dev/null; }
if poll 15 copied; then
  echo "copy made $((SECONDS - started)) s after the start (interval: 1 unit of 7 s)"
  after=$(date +%d.%m.%y\(%H-%M\))
  name=$(basename "$(compgen -G "$scratch/??.??.??(??-??)source.txt" | head -1)")
  expect "the copy is named by date and time ($name)" \
    test "$name" = "${before}source.txt" -o "$name" = "${after}source.txt"
  expect "the copy holds the file" cmp -s "$source_file" "$scratch/$name"
else
  not_ok "no copy appeared within 15 s"
fi

fresh "the tray menu's close command ends the program and saves"
preset Shell 'C:\file.txt'
start
kv post TApplication 0x400 1 0x204
if poll 10 visible '#32768'; then
  ok "a right-button press on the icon opens the menu"
  kv keys '#32768' up return  # the last item, "Закрыть"
  if poll 15 ended; then
    expect "the program ends with exit code 0" test "$(exit_code)" = 0
    for name in Left Top Shell denCopy; do
      expect "the setting $name is saved" has_setting "$name"
    done
  else
    not_ok "the program did not end"
  fi
else
  not_ok "the menu did not open"
fi

fresh "a double click shows the window; its close box only hides it and saves"
start
kv post TApplication 0x400 1 0x203
expect "a double click on the icon shows the window" poll 10 visible TForm1
expect "with its taskbar button" visible TApplication
kv post TForm1 0x10 0 0 # WM_CLOSE, as the close box sends it
expect "the close box hides the window" poll 10 hidden TForm1
expect "and its settings are saved" poll 5 has_setting denCopy
sleep 1
expect "the program goes on" running

fresh "the end of the session ends the program at once, saving nothing"
start
kv post TApplication 0x400 1 0x203
poll 10 visible TForm1 || true
kv post TApplication 0x11 0 0 # WM_QUERYENDSESSION
kv post TApplication 0x16 1 0 # WM_ENDSESSION: the session ends
if poll 10 ended; then
  expect "the program ends with exit code 0" test "$(exit_code)" = 0
  expect "nothing is saved" test -z "$(stored Left)"
else
  not_ok "the program did not end with the session"
fi

fresh "started minimised, the window is minimised the first time it is shown"
if start_minimised; then
  kv post TApplication 0x400 1 0x203
  expect "the application is minimised to its taskbar button" poll 10 kv iconic TApplication
  expect "and the window waits behind it" hidden TForm1
  kv post TApplication 0x112 0xF120 0 # the taskbar button restores it (SC_RESTORE)
  expect "the taskbar button brings the window back" poll 10 visible TForm1
else
  not_ok "the program did not start"
fi

fresh "a missing file turns the icon to the warning, and back when the file returns"
source_file="$scratch/report.txt"
preset TipTime 3
preset Interval 1
preset denCopy 0
preset Shell "$(windows_path "$source_file")"
start
if poll 20 tray_icon_docked; then
  expect "the warning icon while the file is missing" poll 20 warning_icon
  echo "the file is back" >"$source_file"
  expect "the program's own icon once a copy is made again" poll 20 own_icon
  expect "and the copy is there" has_copy
else
  not_ok "the icon did not dock in the tray"
fi

fresh "with SkipUnchanged, an unchanged file makes no new copy and a changed one does"
source_file="$scratch/report.txt"
echo "the first version" >"$source_file"
preset TipTime 3
preset Interval 1
preset denCopy 0
preset SkipUnchanged 1
preset Shell "$(windows_path "$source_file")"
start
if poll 15 has_copy; then
  first=$(copies_of report.txt | head -1)
  first_inode=$(inode "$first")
  sleep 8 # more than two intervals
  expect "no second copy of the unchanged file" test "$(copies_of report.txt)" = "$first"
  expect "the first copy was not made again" test "$(inode "$first")" = "$first_inode"
  echo "the second version" >"$source_file"
  a_copy_holds_the_change() {
    local copy
    while read -r copy; do cmp -s "$source_file" "$copy" && return 0; done < <(copies_of report.txt)
    return 1
  }
  expect "the changed file is copied" poll 15 a_copy_holds_the_change
else
  not_ok "no first copy within 15 s"
fi

fresh "with KeepCopies=2, exactly the two newest own copies stay and nothing else goes"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
decoys=("01.01.24(10-00)other.txt" "32.01.24(10-00)report.txt" "01.01.24(10-00)report.txt.bak"
        "01.01.24(25-00)report.txt" "x01.01.24report.txt")
for name in "01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt" "03.01.24report.txt" \
            "${decoys[@]}"; do
  echo "an old copy or a decoy" >"$scratch/$name"
done
preset TipTime 5
preset Interval 1
preset denCopy 0
preset KeepCopies 2
preset Shell "$(windows_path "$source_file")"
start
today=$(date +%d.%m.%y)
made_today() { compgen -G "$scratch/${today}(??-??)report.txt" >/dev/null; }
oldest_gone() { [[ ! -e "$scratch/01.01.24(10-00)report.txt" && ! -e "$scratch/02.01.24(10-00)report.txt" ]]; }
if poll 15 made_today && poll 5 oldest_gone; then
  # The decoys with an impossible date or time have the shape of copies, but are none.
  own=$(copies_of report.txt | grep -vc -e '/32\.01\.24' -e '(25-00)' || true)
  expect "two own copies stay" test "$own" = 2
  expect "the newest of them is today's" made_today
  for name in "${decoys[@]}"; do
    expect "the decoy $name stays" test -e "$scratch/$name"
  done
  expect "the file itself stays" test -e "$source_file"
else
  not_ok "no copy, or the oldest copies stayed: $(find "$scratch" -mindepth 1 -maxdepth 1 -printf '%f ')"
fi

fresh "the tray menu opens during a long copy; Закрыть then stops it cleanly"
source_file="$scratch/big.bin"
head -c $((64 * 1024 * 60)) /dev/urandom >"$source_file" # 60 chunks, 200 ms each: 12 s
earlier="$scratch/$(date +%d.%m.%y)big.bin"
echo "the earlier copy of the day" >"$earlier"
preset Interval 60
preset denCopy 1
preset Shell "$(windows_path "$source_file")"
start_slowed 200
kv post TApplication 0x400 1 0x204
if poll 10 visible '#32768'; then
  kv keys '#32768' down return # the first item, "Резервирование"
  if poll 10 temporary_files; then
    kv post TApplication 0x400 1 0x204
    expect "the menu opens while the copy runs" poll 5 visible '#32768'
    expect "and the copy is still under way" temporary_files
    stopped_at=$SECONDS
    kv keys '#32768' up return # "Закрыть"
    if poll 10 ended; then
      echo "ended $((SECONDS - stopped_at)) s after Закрыть"
      expect "the program ends with exit code 0" test "$(exit_code)" = 0
      expect "no half-made copy stays" no_temporary_files
      expect "the earlier copy is intact" test "$(cat "$earlier")" = "the earlier copy of the day"
    else
      not_ok "the program did not end during the copy"
    fi
  else
    not_ok "no copy started"
  fi
else
  not_ok "the menu did not open"
fi

fresh "a second start shows the running program's window and ends, copying nothing"
first_file="$scratch/first.txt"
echo "the running program's file" >"$first_file"
echo "the file a second program would copy" >"$scratch/second.txt"
preset TipTime 3
preset Interval 1
preset denCopy 0
preset Shell "$(windows_path "$first_file")"
start
# Once the first copy is there the running program has read its settings; a second program that
# went on running would read the new file and copy it within the interval.
first_copied() { compgen -G "$scratch/??.??.??(??-??)first.txt" >/dev/null; }
if poll 15 first_copied; then
  preset Shell "$(windows_path "$scratch/second.txt")"
  read -r code took < <(start_again)
  echo "the second start ended after $took ms"
  expect "the second start ends with exit code 0" test "$code" = 0
  expect "the running program's window is shown" poll 10 visible TForm1
  expect "with its taskbar button" visible TApplication
  expect "the running program goes on" running
  expect "one window of the program's class" test "$(kv_says count TForm1)" = 1
  expect "one tray icon" test "$(tray_icon_count)" = 1
  sleep 5 # more than an interval
  expect "no copy of the second start's file" test "$(count_copies second.txt)" = 0
else
  not_ok "the running program made no copy within 15 s"
fi

fresh "a second start brings the open window back, also from the minimised state"
start
kv post TApplication 0x400 1 0x203
if poll 10 visible TForm1; then
  read -r code _ < <(start_again)
  expect "with the window open, the second start ends with exit code 0" test "$code" = 0
  expect "and the window stays shown" visible TForm1
  kv post TForm1 0x112 0xF020 0 # SC_MINIMIZE
  poll 10 kv iconic TApplication || true
  read -r code _ < <(start_again)
  expect "with the program minimised, the second start ends with exit code 0" test "$code" = 0
  expect "and the window is shown again" poll 10 visible TForm1
  not_minimised() { ! kv iconic TApplication; }
  expect "no longer minimised" not_minimised
  expect "the running program goes on" running
else
  not_ok "the window did not open"
fi

fresh "a start after the running program was killed runs"
start
kill -KILL "$app"
wait "$app" 2>/dev/null || true
no_window() { test "$(kv_says count TForm1)" = 0; }
poll 10 no_window || true
if start; then
  sleep 3
  expect "the new start runs on" running
  expect "and docks its icon" poll 10 tray_icon_docked
else
  not_ok "the new start has no window"
fi

fresh "the start-at-login box writes the Run value, deletes it and shows it"
exe_command="\"$(windows_path "$exe")\""
run_value() {
  "$W" reg query "$run_key" /v Kestrovane 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +Kestrovane +REG_SZ +//p'
}
run_value_is() { [[ $(run_value) == "$1" ]]; }
no_run_value() { ! "$W" reg query "$run_key" /v Kestrovane >/dev/null 2>&1; }
box_checked() { kv checked TForm1 120; } # IDC_START_AT_LOGIN
box_unchecked() { ! box_checked; }
click_box() {  # a real click in the middle of the box
  local x y
  read -r x y < <(kv_says center TForm1 120) && xdotool mousemove "$x" "$y" click 1
}
start
kv post TApplication 0x400 1 0x203
if poll 10 visible TForm1; then
  expect "the box is clear while there is no value" box_unchecked
  click_box
  expect "a click writes the program's quoted path ($exe_command)" poll 10 run_value_is "$exe_command"
  expect "and ticks the box" box_checked
  click_box
  expect "another click deletes the value" poll 10 no_run_value
  expect "and clears the box" box_unchecked

  kv post TForm1 0x10 0 0 # WM_CLOSE: hidden
  poll 10 hidden TForm1 || true
  "$W" reg add "$run_key" /v Kestrovane /t REG_SZ /d "$exe_command" /f >/dev/null 2>&1
  kv post TApplication 0x400 1 0x203
  poll 10 visible TForm1 || true
  expect "a value set meanwhile shows ticked at the next opening" box_checked

  # The Run key made read-only for everyone, as an administrator may.
  run_key_access=$(kv_says dacl "$run_key_path")
  if [[ -n $run_key_access ]] && kv dacl "$run_key_path" 'D:P(A;;KR;;;WD)'; then
    click_box
    expect "a refused change shows the error box" poll 10 visible '#32770'
    kv post '#32770' 0x111 1 0 # IDOK
    expect "which closes" poll 10 hidden '#32770'
    expect "the box stays ticked, as the value stays" box_checked
    expect "the value is unchanged" run_value_is "$exe_command"
    restore_run_key
  else
    not_ok "the Run key's access list could not be narrowed"
  fi
else
  not_ok "the window did not open"
fi

fresh "with KeepCopies=2 after the clock ran ahead: today's two copies stay, tomorrow's goes; a link and a folder named like old copies are left alone"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
today=$(date +%d.%m.%y)
tomorrow=$(date -d tomorrow +%d.%m.%y)
echo "today" >"$scratch/${today}(00-00)report.txt"
echo "made by a clock ahead" >"$scratch/${tomorrow}(10-00)report.txt"
echo "old" >"$scratch/02.01.24(10-00)report.txt"
echo "not a copy" >"$scratch/target.txt"
ln -s target.txt "$scratch/01.01.24(10-00)report.txt"
mkdir "$scratch/01.01.20(10-00)report.txt"
preset TipTime 5
preset Interval 1
preset denCopy 0
preset KeepCopies 2
preset Shell "$(windows_path "$source_file")"
start
made_now() { [[ $(compgen -G "$scratch/${today}(??-??)report.txt" | wc -l) == 2 ]]; }
old_gone() { [[ ! -e "$scratch/${tomorrow}(10-00)report.txt" && ! -e "$scratch/02.01.24(10-00)report.txt" ]]; }
if poll 15 made_now && poll 5 old_gone; then
  expect "today's earlier copy stays" test -e "$scratch/${today}(00-00)report.txt"
  expect "the link stays" test -L "$scratch/01.01.24(10-00)report.txt"
  expect "and what it points to" test "$(cat "$scratch/target.txt")" = "not a copy"
  expect "the folder stays" test -d "$scratch/01.01.20(10-00)report.txt"
  expect "the icon shows no warning" test "$(icon_pixels red)" = 0
else
  not_ok "no copy, or the copy dated tomorrow or the old one stayed: $(find "$scratch" -mindepth 1 -maxdepth 1 -printf '%f ')"
fi
rm -f "$scratch/01.01.24(10-00)report.txt"

# A program that saves its file with one large write in place, every 0.3 s for 40 s, while a copy
# falls due every second: no copy made holds two versions, and once the writes stop a copy of the
# last version comes. Whether a copy is made meanwhile depends on the machine's speed (one that
# reads the same version twice between two writes is whole), so the icon is not looked at here.
fresh "a file rewritten in place while copies fall due gives no torn copy"
source_file="$scratch/data.bin"
head -c 32M /dev/zero >"$source_file"
preset TipTime 1
preset Interval 1
preset denCopy 0
preset Shell "$(windows_path "$source_file")"
start
python3 "$(dirname "$0")/../../../../tests/tools/rewriter.py" "$source_file" '??.??.??(??-??)data.bin' \
  "$tools/kept" >"$tools/rewriter.log" 2>&1 &
writer=$!
if wait "$writer"; then
  ok "no torn copy: $(tail -1 "$tools/rewriter.log")"
else
  not_ok "$(tr '\n' ' ' <"$tools/rewriter.log")"
fi

# The command line: the program run with SWITCHES, its output in $scratch/said; its exit code.
with_switches() { timeout 30 "$W" "$exe" "$@" >"$scratch/said" 2>&1; }
said() { grep -q -e "$1" "$scratch/said"; }
code_of() { local code=0; with_switches "$@" || code=$?; echo "$code"; }
status_is() { test "$(code_of --status)" = "$1"; }

fresh "the command line drives the running program"
command_file="$scratch/report.txt"
echo "the text" >"$command_file"
preset Interval 45
preset denCopy 0
preset Shell "$(windows_path "$command_file")"
start
expect "--backup-now ends with exit code 0" test "$(code_of --backup-now)" = 0
report_copied() { test "$(count_copies report.txt)" -ge 1; }
expect "and the running program makes a copy" poll 10 report_copied
sleep 1 # time for a second copy, had one been made
expect "exactly one" test "$(count_copies report.txt)" = 1
expect "--status ends with exit code 0 after a copy" status_is 0
expect "and tells the last copy and the next" eval 'said "Последняя копия: " && said "Следующая копия: "'
rm "$command_file"
expect "--backup-now of a missing file ends with exit code 0 (delivered)" test "$(code_of --backup-now)" = 0
expect "--status then ends with exit code 1" poll 10 status_is 1
expect "and tells the cause" said "файл не найден"
expect "--help ends with exit code 0" test "$(code_of --help)" = 0
expect "and prints the switches" said "--backup-now"
expect "/? too" test "$(code_of '/?')" = 0
expect "--version ends with exit code 0" test "$(code_of --version)" = 0
expect "and prints the version" said "^kestrovane [0-9.]*"
expect "an unknown switch ends with a code not 0" test "$(code_of --bogus)" != 0
expect "and prints the usage" said "^Usage: "
expect "none of them showed the window" hidden TForm1
expect "nor stored the window's settings" test -z "$(stored Left)"
expect "one program's window" test "$(kv_says count TForm1)" = 1
expect "--quit ends with exit code 0" test "$(code_of --quit)" = 0
expect "the running program ends" poll 10 ended
expect "with exit code 0" test "$(exit_code)" = 0
expect "having stored the window's settings" has_setting Left

fresh "the command line without a running program"
command_file="$scratch/report.txt"
echo "the text" >"$command_file"
preset Interval 45
preset denCopy 0
preset Shell "$(windows_path "$command_file")"
expect "--status ends with exit code 2" status_is 2
expect "--quit ends with exit code 0" test "$(code_of --quit)" = 0
expect "--help ends with exit code 0" test "$(code_of --help)" = 0
expect "an unknown switch ends with a code not 0" test "$(code_of --bogus)" != 0
expect "none of them started the program" test "$(kv_says count TForm1)" = 0
"$W" "$exe" --backup-now &
app=$!
if started; then
  expect "--backup-now starts the program, which makes a copy" poll 10 report_copied
  expect "which runs on" running
  with_switches --quit || true
  expect "and ends on --quit" poll 10 ended
else
  not_ok "--backup-now started no program"
fi

fresh "--status with 200 files, the last one missing, two of one name in two folders"
many_file() {  # many_file N: the N-th file's Linux path
  case $1 in
    2) echo "$scratch/a/план.txt" ;;
    3) echo "$scratch/b/план.txt" ;;
    *) printf '%s/отчёт_%03d.txt\n' "$scratch" "$1" ;;
  esac
}
mkdir "$scratch/a" "$scratch/b"
for ((n = 1; n < 200; n++)); do echo "$n" >"$(many_file "$n")"; done
# One import, not 400 runs of reg: UTF-16 with its BOM, as a .reg file of version 5 is.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Interval"="45"\r\n' "HKEY_CURRENT_USER${key#HKCU}"
  printf '"Shell"="%s"\r\n' "$(windows_path "$(many_file 1)" | sed 's/\\/\\\\/g')"
  for ((n = 2; n <= 200; n++)); do
    printf '\r\n[%s\\Files\\%d]\r\n"Shell"="%s"\r\n' "HKEY_CURRENT_USER${key#HKCU}" "$n" \
      "$(windows_path "$(many_file "$n")" | sed 's/\\/\\\\/g')"
  done
} | iconv -f UTF-8 -t UTF-16 >"$scratch/many.reg"
"$W" reg import "$(windows_path "$scratch/many.reg")" >/dev/null 2>&1 || true
# reg prints names in the console's code page: that the value is there is what it tells.
stored_200th() { "$W" reg query "$key\\Files\\200" /v Shell >/dev/null 2>&1; }
expect "the 200th file is stored" stored_200th
start
expect "--status before any copy ends with exit code 0" status_is 0
expect "--backup-now naming the 200th file is delivered" test "$(code_of --backup-now "$(windows_path "$(many_file 200)")")" = 0
expect "--status then ends with exit code 1" poll 10 status_is 1
tr -d '\r' <"$scratch/said" >"$scratch/status.txt"
expect "the title and a line for each of the 200 files" test "$(wc -l <"$scratch/status.txt")" = 201
every_line() {
  local n
  for ((n = 4; n <= 200; n++)); do
    grep -q "^$(printf 'отчёт_%03d.txt' "$n") — " "$scratch/status.txt" || return 1
  done
  test "$(grep -c '^план.txt — ' "$scratch/status.txt")" = 2
}
expect "each file's name begins one of them" every_line
expect "the last tells its failure" grep -q "^отчёт_200.txt — Копия не сделана .*файл не найден" <(tail -1 "$scratch/status.txt")
expect "the answer is whole UTF-8" iconv -f UTF-8 -t UTF-8 -o /dev/null "$scratch/status.txt"
expect "--backup-now of a name two files share ends with exit code 1" test "$(code_of --backup-now план.txt)" = 1
both_paths_said() {
  said "Имя план.txt носят несколько файлов" &&
    grep -qxF "  $(windows_path "$scratch/a/план.txt")" <(tr -d '\r' <"$scratch/said") &&
    grep -qxF "  $(windows_path "$scratch/b/план.txt")" <(tr -d '\r' <"$scratch/said")
}
expect "naming both full paths" both_paths_said
plan_copies() { find "$scratch/a" "$scratch/b" -name '??.??.??(??-??)план.txt' | wc -l; }
expect "and copying neither" test "$(plan_copies)" = 0
expect "a full path is copied" test "$(code_of --backup-now "$(windows_path "$scratch/b/план.txt")")" = 0
full_path_copied() { (($(count_copies_in "$scratch/b" план.txt) == 1)); }
expect "that one alone" poll 10 full_path_copied
with_switches --quit || true
expect "the program ends on --quit" poll 10 ended
exit_code >/dev/null
find "$scratch/b" -name '??.??.??*' -delete
"$W" "$exe" --backup-now план.txt &
app=$!
if started; then
  box_names_both() {
    kv_says text '#32770' | grep -qF "$(windows_path "$scratch/a/план.txt")" &&
      kv_says text '#32770' | grep -qF "$(windows_path "$scratch/b/план.txt")"
  }
  expect "started by --backup-now of the shared name, the program's error box names both paths" poll 10 box_names_both
  expect "and neither is copied" test "$(plan_copies)" = 0
  kv post '#32770' 0x111 1 0 # IDOK
  with_switches --quit || true
  expect "the program ends on --quit" poll 10 ended
else
  not_ok "--backup-now план.txt started no program"
fi

# --- The copies' folder ---
fresh "two report.txt sharing a copies' folder, keeping two and a daily copy, one named in capitals: the later one fails visibly and touches nothing; a file after a gap in the list is copied"
mkdir -p "$scratch/a" "$scratch/b" "$scratch/copies" "$scratch/copies-b"
echo "a today" >"$scratch/a/report.txt"
echo "b today" >"$scratch/b/report.txt"
echo "c today" >"$scratch/c.txt"
today=$(date +%d.%m.%y)
yesterday=$(date -d '-1 day' +%d.%m.%y)report.txt
before=$(date -d '-2 day' +%d.%m.%y)report.txt
echo "a yesterday" >"$scratch/copies/$yesterday"
echo "a before" >"$scratch/copies/$before"
preset_in() { "$W" reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1; }
for group in "$key" "$key\\Files\\2"; do
  preset_in "$group" Interval 45
  preset_in "$group" denCopy 1
  preset_in "$group" KeepCopies 2
  preset_in "$group" CopyFolder "$(windows_path "$scratch/copies")"
done
preset Shell "$(windows_path "$scratch/a/report.txt")"
# Another case of the same name: one file on Windows, and one copy's name.
preset_in "$key\\Files\\2" Shell "$(windows_path "$scratch/b/REPORT.TXT")"
preset_in "$key\\Files\\5" denCopy 1
preset_in "$key\\Files\\5" Shell "$(windows_path "$scratch/c.txt")"
start
names_told() { test "$(code_of --status)" = 1 && said "копии легли бы под те же имена"; }
if poll 20 tray_icon_docked && poll 15 names_told; then
  ok "--status tells from the start: $(tr -d '\r' <"$scratch/said" | grep -m1 'под те же имена')"
else
  not_ok "--status: $(tr -d '\r' <"$scratch/said" | tr '\n' ' ')"
fi
expect "the icon warns" poll 10 warning_icon
c_copied() { test -f "$scratch/${today}c.txt"; }
for _ in 1 2 3; do
  code_of --backup-now >/dev/null
  poll 10 c_copied || true
  sleep 1
done
expect "the file after the gap in the list is copied" c_copied
expect "today's copy in the folder holds the first file" test "$(cat "$scratch/copies/${today}report.txt" 2>/dev/null)" = "a today"
expect "keeping two, the folder holds the first's today and yesterday only" \
  test "$(everything_in "$scratch/copies")" = "$(printf '%s\n' "${today}report.txt" "$yesterday" | LC_ALL=C sort | tr '\n' ' ')"
expect "yesterday's copy is still the first file's" test "$(cat "$scratch/copies/$yesterday")" = "a yesterday"
expect "the gap is closed up: Files\\3 holds c.txt" test "$(stored_in "$key\\Files\\3" Shell)" = "$(windows_path "$scratch/c.txt")"
quit_ends() { test "$(code_of --quit)" = 0 && poll 10 ended; }
expect "--quit ends the program" quit_ends
preset_in "$key\\Files\\2" CopyFolder "$(windows_path "$scratch/copies-b")"
start
b_copied() { test -f "$scratch/copies-b/${today}REPORT.TXT"; }
code_of --backup-now >/dev/null
expect "with a folder of its own the later one is copied there" poll 15 b_copied
expect "and holds its own file" test "$(cat "$scratch/copies-b/${today}REPORT.TXT" 2>/dev/null)" = "b today"
expect "the first's copy is untouched" test "$(cat "$scratch/copies/${today}report.txt" 2>/dev/null)" = "a today"
expect "--status is fine again" poll 10 status_is 0

fresh "copies go to a folder given in full, and none beside the file"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
mkdir "$scratch/elsewhere"
preset TipTime 3
preset Interval 1
preset denCopy 0
preset CopyFolder "$(windows_path "$scratch/elsewhere")"
preset Shell "$(windows_path "$source_file")"
start
copied_elsewhere() { (($(count_copies_in "$scratch/elsewhere" report.txt) >= 1)); }
if poll 15 copied_elsewhere; then
  expect "the copy holds the file" cmp -s "$source_file" "$(copies_in "$scratch/elsewhere" report.txt | head -1)"
  expect "no copy beside the file" test "$(count_copies report.txt)" = 0
  expect "and no temporary file anywhere" test -z "$(find "$scratch" -name '~kst*')"
else
  not_ok "no copy in the folder given within 15 s: $(find "$scratch" -mindepth 1 -printf '%P ')"
fi

fresh "a bare name is a folder beside the file, made for the first copy"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
preset TipTime 3
preset Interval 1
preset denCopy 0
preset CopyFolder 'Копии'
preset Shell "$(windows_path "$source_file")"
start
copied_inside() { (($(count_copies_in "$scratch/Копии" report.txt) >= 1)); }
if poll 15 copied_inside; then
  expect "the folder is made beside the file" test -d "$scratch/Копии"
  expect "no copy beside the file itself" test "$(count_copies report.txt)" = 0
else
  not_ok "no copy in the folder beside the file within 15 s: $(find "$scratch" -mindepth 1 -printf '%P ')"
fi

fresh "a folder given in full that is away: no copy anywhere, nothing made, a warning; a copy within a minute once it is back"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
away="$scratch/USB/Архив"
mkdir "$scratch/USB"
preset Interval 60
preset denCopy 0
preset CopyFolder "$(windows_path "$away")"
preset Shell "$(windows_path "$source_file")"
start
folder_away_told() { test "$(code_of --status)" != 0 && said "Папка для копий недоступна: Z:"; }
if poll 20 tray_icon_docked && test "$(code_of --backup-now)" = 0 && poll 15 folder_away_told; then
  ok "--status tells: $(tr -d '\r' <"$scratch/said" | grep -m1 'Папка для копий')"
  expect "the icon warns" poll 10 warning_icon
  expect "no copy beside the file" test "$(count_copies report.txt)" = 0
  expect "the folder is not made" test ! -e "$away"
  expect "nothing else is written" test "$(everything_in "$scratch")" = "USB report.txt said "
  mkdir "$away"
  back_at=$SECONDS
  copied_back() { (($(count_copies_in "$away" report.txt) >= 1)); }
  if poll 65 copied_back; then
    ok "a copy $((SECONDS - back_at)) s after the folder came back"
    expect "exactly one" test "$(count_copies_in "$away" report.txt)" = 1
    expect "and the icon is the program's own again" poll 10 own_icon
  else
    not_ok "no copy within a minute of the folder coming back"
  fi
else
  not_ok "the folder away was not told: $(tr -d '\r' <"$scratch/said" 2>/dev/null)"
fi

fresh "in a folder given in full, KeepCopies=2 and SkipUnchanged keep to the copies there and leave decoys and the copies beside the file"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
copies="$scratch/Архив"
mkdir "$copies"
decoys=("01.01.24(10-00)other.txt" "32.01.24(10-00)report.txt" "01.01.24(10-00)report.txt.bak"
        "x01.01.24report.txt")
for name in "01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt" "03.01.24report.txt" \
            "${decoys[@]}"; do
  echo "an old copy or a decoy" >"$copies/$name"
done
beside=("01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt")
for name in "${beside[@]}"; do echo "a copy beside the file" >"$scratch/$name"; done
preset TipTime 3
preset Interval 1
preset denCopy 0
preset KeepCopies 2
preset SkipUnchanged 1
preset CopyFolder "$(windows_path "$copies")"
preset Shell "$(windows_path "$source_file")"
start
today=$(date +%d.%m.%y)
made_there() { compgen -G "$copies/${today}(??-??)report.txt" >/dev/null; }
old_gone_there() { [[ ! -e "$copies/01.01.24(10-00)report.txt" && ! -e "$copies/02.01.24(10-00)report.txt" ]]; }
if poll 15 made_there && poll 5 old_gone_there; then
  first=$(compgen -G "$copies/${today}(??-??)report.txt")
  own=$(copies_in "$copies" report.txt | grep -vc -e '/32\.01\.24' || true)
  expect "two own copies stay there" test "$own" = 2
  expect "the day's copy is the other" test -e "$copies/03.01.24report.txt"
  for name in "${decoys[@]}"; do
    expect "the decoy $name stays" test -e "$copies/$name"
  done
  for name in "${beside[@]}"; do
    expect "the copy beside the file $name stays" test -e "$scratch/$name"
  done
  sleep 8 # more than two intervals
  expect "the unchanged file gets no second copy there" test "$(compgen -G "$copies/${today}(??-??)report.txt")" = "$first"
else
  not_ok "no copy, or the oldest copies stayed: $(find "$copies" -mindepth 1 -printf '%f ')"
fi

# A small disk (tmpfs, 8 MiB) that Wine sees as the drive T:. The room is what the copier checks
# first; a disk filled by someone else during the copy is what it meets while writing.
if ((EUID == 0)) && small=$(mktemp -d /tmp/kestrovane-e2e-small.XXXXXX) &&
   mount -t tmpfs -o size=8m tmpfs "$small"; then
  small_disk=$small
  ln -sfn "$small_disk" "$small_drive"
  no_space_told() { status_is 1 && said "нет места на диске"; }

  fresh "a copy larger than the room on the copies' disk is not started"
  rm -rf "${small_disk:?}"/*
  source_file="$scratch/big.bin"
  head -c 12M /dev/urandom >"$source_file"
  preset Interval 60
  preset denCopy 0
  preset CopyFolder "T:\\"
  preset Shell "$(windows_path "$source_file")"
  start
  if test "$(code_of --backup-now)" = 0 && poll 15 no_space_told; then
    ok "--status tells: $(tr -d '\r' <"$scratch/said" | grep -m1 'нет места')"
    expect "nothing is written to the small disk" test -z "$(ls -A "$small_disk")"
    expect "nor beside the file" test "$(everything_in "$scratch")" = "big.bin said "
  else
    not_ok "no space was not told: $(tr -d '\r' <"$scratch/said" 2>/dev/null)"
  fi

  fresh "a copies' disk that fills during the copy keeps no partial file"
  rm -rf "${small_disk:?}"/*
  source_file="$scratch/big.bin"
  head -c 6M /dev/urandom >"$source_file" # fits, but slowly: 96 chunks of 100 ms
  preset Interval 60
  preset denCopy 0
  preset CopyFolder "T:\\"
  preset Shell "$(windows_path "$source_file")"
  start_slowed 100
  temporary_on_small() { compgen -G "$small_disk/~kst*.tmp" >/dev/null; }
  if test "$(code_of --backup-now)" = 0 && poll 15 temporary_on_small; then
    head -c 8M /dev/zero >"$small_disk/filler" 2>/dev/null || true
    expect "the copy ends as no space" poll 30 no_space_told
    expect "leaving no partial file" test "$(ls -A "$small_disk")" = filler
  else
    not_ok "no copy started on the small disk"
  fi
  rm -f "$small_disk/filler"
else
  echo "skipped: the small disk's cases mount a tmpfs, which needs root"
fi

# A copies' disk unplugged during a copy, and put back: an ext4 image mounted through a loop
# device, taken away (a lazy unmount, as the program still writes there) while a slowed copy
# runs. The copy cannot remove its temporary from a disk that is gone; the next copy removes it
# once the disk is back.
if ((EUID == 0)) && unplug=$(mktemp -d /tmp/kestrovane-e2e-unplug.XXXXXX) &&
   truncate -s 64M "$unplug/disk.img" && mkfs.ext4 -q "$unplug/disk.img" && mkdir "$unplug/mnt" &&
   mount -o loop "$unplug/disk.img" "$unplug/mnt"; then
  fresh "a copies' disk unplugged during a copy: told away at once; back, one copy and no temporary left"
  copies="$unplug/mnt/Архив"
  mkdir "$copies"
  source_file="$scratch/big.bin"
  head -c 8M /dev/urandom >"$source_file" # 128 chunks of 100 ms
  preset Interval 60
  preset denCopy 0
  preset CopyFolder "$(windows_path "$copies")"
  preset Shell "$(windows_path "$source_file")"
  start_slowed 100
  temporary_there() { compgen -G "$copies/~kst*.tmp" >/dev/null; }
  if poll 20 tray_icon_docked && test "$(code_of --backup-now)" = 0 && poll 15 temporary_there; then
    umount -l "$unplug/mnt"
    unplugged_at=$SECONDS
    if poll 10 folder_away_told; then
      ok "the folder is told away $((SECONDS - unplugged_at)) s after the disk went"
    else
      not_ok "the folder away was not told within 10 s: $(tr -d '\r' <"$scratch/said" 2>/dev/null)"
    fi
    expect "the icon warns" poll 10 warning_icon
    # The kernel frees the disk once the program has closed its temporary there.
    released() { [[ -z $(losetup -j "$unplug/disk.img") ]]; }
    if poll 20 released && mount -o loop "$unplug/disk.img" "$unplug/mnt"; then
      expect "the disk came back with the temporary the copy could not remove" temporary_there
      back_at=$SECONDS
      copied_back() { (($(count_copies_in "$copies" big.bin) >= 1)); }
      if poll 65 copied_back; then
        ok "a copy $((SECONDS - back_at)) s after the disk came back"
        expect "exactly one, holding the file" \
          cmp -s "$source_file" "$(copies_in "$copies" big.bin)"
        expect "and no temporary left: $(everything_in "$copies")" \
          test "$(everything_in "$copies")" = "$(basename "$(copies_in "$copies" big.bin)") "
        expect "the icon is the program's own again" poll 10 own_icon
      else
        not_ok "no copy within a minute of the disk coming back: $(everything_in "$copies")"
      fi
    else
      not_ok "the disk could not be put back"
    fi
  else
    not_ok "no copy started on the disk"
  fi
else
  echo "skipped: the unplugged disk's case mounts an image through a loop device, which needs root"
fi

# --- A mount that stops answering ---
# Ended: gone, or only a thread the kernel keeps inside the stuck file system left of it.
ended_or_held() { [[ ! -e /proc/$app/status ]] || grep -q '^State:[[:space:]]*Z' "/proc/$app/status"; }
fresh "with ThinCopies, a two-year history thins to exactly the copies the rule keeps, decoys untouched"
source_file="$scratch/report.txt"
echo "the file" >"$source_file"
/usr/bin/python3 "$history" make "$scratch" report.txt >"$tools/prepared"
names_now() { find "$scratch" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }
before=$(names_now | wc -l)
preset Interval 60
preset denCopy 0
preset ThinCopies 1
preset Shell "$(windows_path "$source_file")"
start
kv post TApplication 0x400 1 0x204
if poll 10 visible '#32768'; then
  kv keys '#32768' down return # the first item, "Резервирование"
  few_left() { (($(names_now | wc -l) < before / 2)); }
  if poll 20 few_left; then
    expected=$(/usr/bin/python3 "$history" expect report.txt "$tools/prepared" <(names_now))
    exactly_expected() { [[ $(names_now) == "$expected" ]]; }
    expect "exactly the expected copies and every decoy remain ($(names_now | wc -l) of $before)" \
      poll 10 exactly_expected
  else
    not_ok "nothing thinned: $(names_now | wc -l) of $before names left"
  fi
else
  not_ok "the tray menu did not open"
fi

fresh "with the file's mount stuck, the menu answers and Закрыть ends within two seconds"
stuck=$(mktemp -d /tmp/kestrovane-e2e-mount.XXXXXX)
mkdir "$stuck/backing"
if stalling_fs_mount "$stuck/backing" "$stuck/files" "$stuck/control"; then
  echo "the text" >"$stuck/backing/report.txt"
  preset Interval 60
  preset Shell "$(windows_path "$stuck/files/report.txt")"
  start
  # Wine's server opens files itself: only the calls the program's own threads make wait.
  stalling_fs_stall "$stuck/control" read readdir
  kv post TApplication 0x400 1 0x204
  poll 10 visible '#32768' && kv keys '#32768' down return # "Резервирование": the copy waits
  sleep 1
  kv post TApplication 0x400 1 0x204
  poll 10 visible '#32768' && kv keys '#32768' down down down return # "Открыть папку": so does the look-up
  sleep 1
  kv post TApplication 0x400 1 0x204
  if poll 5 visible '#32768'; then
    ok "the menu opens with the copy and the look-up stuck"
    kv keys '#32768' up return # "Закрыть"
    # Counted once the keys are posted: kvpost's own start under Wine is not the program's.
    began=$(date +%s%N)
    if poll 5 ended_or_held; then
      took=$((($(date +%s%N) - began) / 1000000))
      echo "ended ${took} ms after Закрыть"
      expect "within two seconds" test "$took" -le 2000
      # Waited for here, not in a subshell: the kernel lets it go only once the mount answers.
      stalling_fs_release "$stuck/control"
      code=0
      wait "$app" || code=$?
      expect "with exit code 0" test "$code" = 0
      expect "leaving nothing at a copy's name" \
        test -z "$(find "$stuck/backing" -name '??.??.??(??-??)report.txt')"
    else
      not_ok "the program did not end"
    fi
  else
    not_ok "the menu did not open with the mount stuck"
  fi
else
  not_ok "no test file system"
fi
stalling_fs_cleanup
rm -rf "$stuck"

# The window of the file's copies: its list (IDC_VERSIONS_LIST) and "Восстановить"
# (IDC_VERSION_RESTORE), as resource.h numbers them.
versions_list=132
restore_button=136
# Three own copies of report.txt, a day apart, and decoys beside them; the file as it is now is
# also kept in the tools' folder, to compare with.
prepare_versions() {
  source_file="$scratch/report.txt"
  echo "the file as it is now" >"$source_file"
  cp "$source_file" "$tools/as_it_was.txt"
  for day in 01 02 03; do echo "the version of day $day" >"$scratch/$day.01.24(10-00)report.txt"; done
  for name in "01.01.24(10-00)other.txt" "02.01.24(10-00)report.txt.bak" "x03.01.24report.txt"; do
    echo "a decoy" >"$scratch/$name"
  done
  preset Interval 60
  preset denCopy 0
  preset Shell "$(windows_path "$source_file")"
}
# "Копии..." in the tray menu: the fourth item.
open_versions() {
  kv post TApplication 0x400 1 0x204
  poll 10 visible '#32768' && kv keys '#32768' down down down down return
  poll 10 visible KestrovaneVersions
}
listed_rows() { kv_says rows KestrovaneVersions "$versions_list"; }
lists_every_copy() { [[ $(listed_rows) == "$(count_copies report.txt)" ]]; }
# Chooses the second row (the second-newest copy), clicks "Восстановить" and answers Yes.
restore_second_newest() {
  kv keysto KestrovaneVersions "$versions_list" home down
  sleep 0.5
  kv post KestrovaneVersions 0x111 "$restore_button" 0
  poll 10 visible '#32770' && kv post '#32770' 0x111 6 0 # IDYES
}

fresh "Копии... lists the own copies; restoring the second-newest keeps the file first"
prepare_versions
start
if open_versions; then
  ok "the tray menu's Копии... opens the window of the copies"
  expect "it lists as many rows as the folder holds own copies ($(count_copies report.txt)), no decoy" \
    poll 10 lists_every_copy
  if restore_second_newest; then
    restored() { cmp -s "$source_file" "$scratch/02.01.24(10-00)report.txt"; }
    expect "the file is byte-identical to the second-newest copy" poll 15 restored
    kept() {
      local copy
      while read -r copy; do
        [[ $copy == "$scratch"/0[123].01.24* ]] && continue
        cmp -s "$copy" "$tools/as_it_was.txt" && return 0
      done < <(copies_of report.txt)
      return 1
    }
    expect "a new copy holds what the file held before" kept
    expect "the list shows it too ($(count_copies report.txt) rows)" poll 10 lists_every_copy
  else
    not_ok "no question before restoring"
  fi
else
  not_ok "the window of the copies did not open"
fi

# Wine keeps a file's access rules as its Unix mode, and maps the user's own entry to the user's
# and the group's bits alike: what others may do is what it keeps exactly.
fresh "a file only its user may read: the copy kept before a restore, and the file restored, are no one else's"
prepare_versions
chmod 600 "$source_file"
start
others_none() { (((8#$(stat -c %a "$1") & 8#007) == 0)); }
if open_versions && poll 10 lists_every_copy && restore_second_newest; then
  restored() { cmp -s "$source_file" "$scratch/02.01.24(10-00)report.txt"; }
  if poll 15 restored; then
    expect "the file is no one else's after the restore (mode $(stat -c %a "$source_file"))" \
      others_none "$source_file"
    kept_copy=$(copies_of report.txt | grep -v -e '/0[123]\.01\.24' | head -1)
    expect "the copy kept of it first is no one else's either (mode $(stat -c %a "$kept_copy"))" \
      others_none "$kept_copy"
  else
    not_ok "the file was not restored"
  fi
else
  not_ok "the window of the copies did not open, or asked nothing"
fi

fresh "restoring a file another program holds open against writing says why and changes nothing"
prepare_versions
start
"$W" "$post" hold "$(windows_path "$source_file")" 60 2>/dev/null &
holder=$!
sleep 2
copies_before=$(copies_of report.txt)
if open_versions && poll 10 lists_every_copy && restore_second_newest; then
  names_the_cause() { kv_says text '#32770' | grep -q "файл открыт в другой программе"; }
  expect "the message names the cause: файл открыт в другой программе" poll 15 names_the_cause
  expect "the file is as it was" cmp -s "$source_file" "$tools/as_it_was.txt"
  expect "no copy was added" test "$(copies_of report.txt)" = "$copies_before"
else
  not_ok "the window of the copies did not open, or asked nothing"
fi
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# --- Several files ---
# The properties window's list of files, "Добавить..." and "Удалить" (IDC_FILES_LIST,
# IDC_ADD_FILE, IDC_REMOVE_FILE), and the file dialog's name box: the combo box of the Explorer
# style (cmb13) or the plain edit (edt1), whichever the system's dialog has.
files_list=126
add_button=127
remove_button=128
second_key="$key\\Files\\2"
no_second_key() { ! "$W" reg query "$second_key" >/dev/null 2>&1; }
# Chooses item CHOICE of the submenu at the tray menu's fourth item, "Копии...". The submenu's
# keys wait until it is open: sent sooner, the menu below may take them.
two_menus() { (($(kv_says count '#32768') >= 2)); }
open_versions_of() {
  local keys=() i
  for ((i = 1; i < $1; i++)); do keys+=(down); done
  kv post TApplication 0x400 1 0x204
  poll 10 visible '#32768' && kv keys '#32768' down down down down return
  poll 5 two_menus && sleep 0.3
  kv keys '#32768' "${keys[@]}" return
  poll 10 visible KestrovaneVersions
}
versions_titled() { [[ $(kv_says caption KestrovaneVersions) == "$1" ]]; }
files_listed() { [[ $(kv_says rows TForm1 "$files_list") == "$1" ]]; }
second_shell_is() { [[ $(stored_in "$second_key" Shell) == "$1" ]]; }

fresh "a second file added in the window is copied at its own interval into its own folder, the first at its own; --status and Копии... name both; Удалить keeps its copies"
began_several=$SECONDS
source_file="$scratch/report.txt"
plan="$scratch/plan/plan.txt"
plan_copies="$scratch/plan-copies"
mkdir "$scratch/plan" "$plan_copies"
echo "the report" >"$source_file"
echo "the plan" >"$plan"
preset TipTime 60
preset Interval 2
preset denCopy 0
preset Shell "$(windows_path "$source_file")"
several() {
  start || { not_ok "the program did not start"; return 1; }
  kv post TApplication 0x400 1 0x203
  poll 10 visible TForm1 || { not_ok "the window did not open"; return 1; }
  kv post TForm1 0x111 "$add_button" 0
  poll 10 visible '#32770' || { not_ok "Добавить... showed no file dialog"; return 1; }
  local named=0
  kv settext '#32770' 0x47c "$(windows_path "$plan")" && named=1
  kv settext '#32770' 0x480 "$(windows_path "$plan")" && named=1
  ((named)) || { not_ok "the file dialog has no name box"; return 1; }
  kv post '#32770' 0x111 1 0 # IDOK
  expect "the file dialog closes" poll 10 hidden '#32770'
  expect "the window lists two files" poll 5 files_listed 2
  expect "Files\\2 holds the added file's Shell" poll 5 second_shell_is "$(windows_path "$plan")"
  kv post TForm1 0x10 0 0 # WM_CLOSE: hidden

  # Its own interval and folder as a user who edits the registry would set them.
  expect "--quit is answered with exit code 0" test "$(code_of --quit)" = 0
  poll 15 ended || { not_ok "the program did not end"; return 1; }
  app=""
  local name value
  for name in Interval=1 TipTime=60 denCopy=0 "CopyFolder=$(windows_path "$plan_copies")"; do
    IFS='=' read -r name value <<<"$name"
    "$W" reg add "$second_key" /v "$name" /t REG_SZ /d "$value" /f >/dev/null 2>&1
  done
  local restarted=$SECONDS
  start || { not_ok "the program did not start again"; return 1; }
  plan_copied() { (($(count_copies_in "$plan_copies" plan.txt) >= 1)); }
  poll 80 plan_copied || { not_ok "no copy of plan.txt in its folder: $(everything_in "$scratch")"; return 1; }
  ok "plan.txt copied into its own folder $((SECONDS - restarted)) s after the start"
  expect "report.txt has no copy yet" test "$(count_copies report.txt)" = 0
  expect "no copy of plan.txt beside itself" test "$(count_copies_in "$scratch/plan" plan.txt)" = 0

  with_switches --status || true
  expect "--status has a line of report.txt" grep -q '^report\.txt — ' <(tr -d '\r' <"$scratch/said")
  expect "and one of plan.txt" grep -q '^plan\.txt — ' <(tr -d '\r' <"$scratch/said")

  local choice=1
  for name in report.txt plan.txt; do
    if open_versions_of "$choice"; then
      expect "Копии... then $name opens \"Копии — $name\"" poll 5 versions_titled "Копии — $name"
      kv post KestrovaneVersions 0x10 0 0 # WM_CLOSE
      poll 10 hidden KestrovaneVersions || true
    else
      not_ok "Копии... then $name opened no window"
    fi
    choice=$((choice + 1))
  done

  report_copied() { (($(count_copies report.txt) >= 1)); }
  if poll 70 report_copied; then
    ok "report.txt copied beside itself $((SECONDS - restarted)) s after the start"
  else
    not_ok "no copy of report.txt after its 2 minutes: $(everything_in "$scratch")"
  fi
  expect "none of report.txt's copies in plan.txt's folder" \
    test -z "$(compgen -G "$plan_copies/*report.txt" || true)"

  # Removing plan.txt: its row chosen, "Удалить", the question answered Yes.
  local kept
  kept=$(everything_in "$plan_copies")
  kv post TApplication 0x400 1 0x203
  poll 10 visible TForm1 || { not_ok "the window did not open again"; return 1; }
  kv keysto TForm1 "$files_list" home down
  sleep 0.5
  kv post TForm1 0x111 "$remove_button" 0
  if poll 10 visible '#32770'; then
    kv post '#32770' 0x111 6 0 # IDYES
    expect "the window lists one file" poll 10 files_listed 1
    expect "the key Files\\2 is gone" poll 5 no_second_key
    # Copies made while the question was up may join them; none may go.
    all_kept() {
      local copy
      for copy in $kept; do [[ -e $plan_copies/$copy ]] || return 1; done
    }
    expect "every copy of plan.txt stays ($kept)" all_kept
    expect "the first file's settings stay" test "$(stored Shell) $(stored Interval) $(stored TipTime)" \
      = "$(windows_path "$source_file") 2 60"
  else
    not_ok "Удалить asked nothing"
  fi
}
several || true
echo "the case took $((SECONDS - began_several)) s"

# Copies on save: each save is followed by a copy within seconds, however often the user saves at
# most one a minute; the option off, a save waits for the interval. The interval here is an hour,
# so that every copy seen comes of a save.
# save_report TEXT: as most editors save: written beside the file, then renamed over it.
save_report() {
  printf '%s\n' "$1" >"$scratch/.report.txt.swp"
  mv -f "$scratch/.report.txt.swp" "$scratch/report.txt"
}
# holds_copy_of TEXT: a copy of report.txt holds TEXT.
holds_copy_of() {
  local copy
  while read -r copy; do grep -qxF "$1" "$copy" && return 0; done < <(copies_of report.txt)
  return 1
}
# The copies of report.txt made today, named with the time of day.
made_copies() { compgen -G "$scratch/??.??.??(??-??)report.txt" | grep -c . || true; }
has_made_copy() { (($(made_copies) >= 1)); }
for copy_on_save in 1 0; do
  fresh "CopyOnSave=$copy_on_save, an interval of 60 minutes: a save by rename"
  echo "before the saves" >"$scratch/report.txt"
  # Copied last week, as a file at rest is: one copied on save with no copy is copied at start.
  cp -p "$scratch/report.txt" "$scratch/$(date -d '7 days ago' +%d.%m.%y)report.txt"
  preset TipTime 60
  preset Interval 60
  preset denCopy 0
  preset CopyOnSave "$copy_on_save"
  preset Shell "$(windows_path "$scratch/report.txt")"
  start
  sleep 1 # the watch takes the file's first stamp
  save_report "the first save"
  saved=$SECONDS
  if ((copy_on_save == 0)); then
    sleep 10
    expect "no copy before the interval" test "$(made_copies)" = 0
    continue
  fi
  if poll 10 has_made_copy; then
    ok "a copy within 10 s ($((SECONDS - saved)) s after the save)"
    expect "it holds what was saved" holds_copy_of "the first save"
    for i in $(seq 10); do
      save_report "save $i"
      sleep 6
    done
    expect "the last of ten saves over a minute is copied" poll 15 holds_copy_of "save 10"
    more=$(($(made_copies) - 1))
    expect "ten saves over a minute gave two copies at most ($more)" test "$more" -le 2
  else
    not_ok "no copy within 10 s of the save"
  fi
done

# A save made while the program was not running (its newest copy holds another version) is copied
# within seconds of the start, not at the end of the interval.
fresh "CopyOnSave=1: a save made while the program was not running"
echo "the version copied last week" >"$scratch/report.txt"
cp -p "$scratch/report.txt" "$scratch/07.12.26(10-00)report.txt"
save_report "saved while the program was not running"
preset TipTime 60
preset Interval 60
preset denCopy 0
preset CopyOnSave 1
preset Shell "$(windows_path "$scratch/report.txt")"
if start; then
  began=$SECONDS
  if poll 10 holds_copy_of "saved while the program was not running"; then
    ok "the save is copied $((SECONDS - began)) s after the start"
  else
    not_ok "no copy within 10 s of the start: $(everything_in "$scratch")"
  fi
fi

# A file copied on save whose first copy a kill cut short has no copy at all: the next start
# copies it within seconds, whole, and nothing of the cut copy stays.
fresh "CopyOnSave=1: a first copy cut short by a kill"
head -c 1M /dev/urandom >"$scratch/big.bin"
preset TipTime 60
preset Interval 60
preset denCopy 0
preset CopyOnSave 1
preset Shell "$(windows_path "$scratch/big.bin")"
copy_begun() { compgen -G "$scratch/~kst*.tmp" >/dev/null; }
whole_copy() {
  local copy
  copy=$(compgen -G "$scratch/??.??.??(??-??)big.bin") && cmp -s "$copy" "$scratch/big.bin"
}
# The file has no copy: the start copies it, slowly (16 parts, half a second each).
if start_slowed 500 && poll 15 copy_begun; then
  kill -KILL "$app"
  wait "$app" 2>/dev/null || true
  poll 10 no_window || true
  if start; then
    began=$SECONDS
    if poll 15 whole_copy; then
      ok "the copy is made $((SECONDS - began)) s after the next start"
      expect "and nothing of the cut copy stays" \
        test "$(everything_in "$scratch")" = "$(basename "$(compgen -G "$scratch/??.??.??(??-??)big.bin")") big.bin "
    else
      not_ok "no whole copy within 15 s of the next start: $(everything_in "$scratch")"
    fi
  fi
else
  not_ok "no copy began at the first start: $(everything_in "$scratch")"
fi

# A log written ten times a second for 130 s, copied on save: a copy a minute all the same, each
# the log as far as it reached when that copy began.
fresh "CopyOnSave=1: a log written ten times a second for 130 s"
echo "started" >"$scratch/app.log"
preset TipTime 60
preset Interval 60
preset denCopy 0
preset CopyOnSave 1
preset Shell "$(windows_path "$scratch/app.log")"
two_log_copies() { (($(count_copies app.log) >= 2)); }
# Each copy of app.log holds the start of the log, byte for byte.
log_copies_are_its_start() {
  local copy
  while read -r copy; do
    cmp -s -n "$(stat -c %s "$copy")" "$copy" "$scratch/app.log" || return 1
  done < <(copies_of app.log)
}
if start; then
  for line in $(seq 1300); do
    echo "line $line of the log" >>"$scratch/app.log"
    sleep 0.1
  done
  expect "two copies or more in 130 s" poll 15 two_log_copies
  expect "each copy is the start of the log" log_copies_are_its_start
fi

# The program's language: the user's Windows' (Wine's locale) unless the stored Language says
# otherwise. Each case: the locale, the stored Language (none when empty), and the window's
# caption and file label then.
language_cases=(
  "en_US.UTF-8||Kestrovane Properties|Chosen file"
  "ru_RU.UTF-8||Свойства: Kestrovane|Выбранный файл"
  "ru_RU.UTF-8|en|Kestrovane Properties|Chosen file"
  "en_US.UTF-8|ru|Свойства: Kestrovane|Выбранный файл"
)
for language_case in "${language_cases[@]}"; do
  IFS='|' read -r locale language caption label <<<"$language_case"
  fresh "under $locale, Language ${language:-unset}: the window reads \"$caption\""
  preset Shell 'C:\file.txt'
  [[ -z $language ]] || preset Language "$language"
  if start_in "$locale"; then
    kv post TApplication 0x400 1 0x203
    if poll 10 visible TForm1; then
      expect "the caption is \"$caption\"" test "$(kv_says caption TForm1)" = "$caption"
      expect "the file's label is \"$label\"" grep -qxF "$label" <(kv_says text TForm1)
    else
      not_ok "the window did not show"
    fi
  else
    not_ok "the program did not start"
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
