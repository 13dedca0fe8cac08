#!/usr/bin/env bash
# End to end, the worst days: a clock that is wrong by years, a disk that another program keeps
# full, and a copies' disk pulled out in the middle of a copy. The real program on its own X
# display (Xvfb, trayer, openbox), driven through its command line. Run as root (it mounts).
# Usage: e2e_worst_days.sh path/to/kestrovane (a debug build). ONLY=<part of a name> runs only the
# tests whose names hold it; KEEP=1 keeps the logs.
set -uo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../../tests/tools
root=$(mktemp -d /tmp/kestrovane-worst.XXXXXX)
export XDG_RUNTIME_DIR=$root/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# The copies' names are local times: the script and the program read the same zone.
export TZ=UTC
locale -a | grep -qix 'ru_RU.utf-\?8' ||
  { echo "no locale ru_RU.UTF-8: make it with make_locales (scripts/install-missing.sh)"; exit 1; }
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru
((EUID == 0)) || { echo "run as root: the tests mount small disks"; exit 1; }

# shellcheck source=tests/tools/stalling_fs.sh
source "$tools/stalling_fs.sh"

pids=()
mounts=()
cleanup() {
  local mount pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  stalling_fs_cleanup
  for mount in "${mounts[@]}"; do
    mountpoint -q "$mount" && { umount "$mount" 2>/dev/null || umount -l "$mount"; }
  done
  [[ -n ${KEEP:-} ]] || rm -rf "$root"
}
trap cleanup EXIT

# shellcheck source=scripts/xvfb.sh
source "$here/../../../scripts/xvfb.sh"
start_xvfb || exit 1
start_desktop || exit 1

passed=0
failed=0
skipped=0
app=""
ok() {
  echo "ok - $1"
  passed=$((passed + 1))
}
not_ok() {
  echo "not ok - $1: $2"
  failed=$((failed + 1))
  [[ -n $app ]] && sed 's/^/    | /' "$dir/program.log" | tail -20
}
skip() {
  echo "skip: $1"
  skipped=$((skipped + 1))
}

# A fresh user for each test: settings folder, scratch folder, settings file.
setup() {
  dir=$root/$1
  mkdir -p "$dir/config/Tavrel" "$dir/files"
  conf=$dir/config/Tavrel/Kestrovane.conf
  printf '%s\n' "[Kestrovane]" "${@:2}" >"$conf"
}
start() {
  XDG_CONFIG_HOME=$dir/config "$program" >"$dir/program.log" 2>&1 &
  app=$!
  pids+=("$app")
}
stop() {
  kill -TERM "$app" 2>/dev/null
  wait "$app"
  local code=$?
  app=""
  return $code
}
# The docked icon: a small window of the program's that is not its balloon.
docked_icon() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --classname '^kestrovane$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH <= 32)) && ! xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && return 0
  done
  return 1
}
# Runs the program as the user $dir is for, with the switches given; its output goes to
# $dir/command.out.
with_switches() { XDG_CONFIG_HOME=$dir/config timeout 10 "$program" "$@" >"$dir/command.out" 2>&1; }
status_says() { with_switches --status; grep -qF "$1" "$dir/command.out"; }
status_says_in_any_case() { with_switches --status; grep -qiF "$1" "$dir/command.out"; }
status() { tr '\n' ' ' <"$dir/command.out"; }
# The names in the folder $1, one a line, sorted.
names_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }
copies_in() { compgen -G "$1/??.??.??(??-??)$2" | wc -l; }

# --- A clock wrong by years ---

faketime_library=$(find /usr/lib -name libfaketimeMT.so.1 -print -quit)
postponed="Прореживание отложено: часы не сходятся с копиями"

# A history of copies of report.txt as the copier leaves them: the file's content then, and its
# modification time, a little before the copy's minute. One copy an hour over the last day, two
# a day over the two weeks before. Prints the names.
make_history() {
  local now when h d name
  now=$(date +%s)
  now=$((now - now % 60))
  {
    for ((h = 1; h <= 23; h++)); do echo $((now - h * 3600)); done
    for ((d = 2; d <= 15; d++)); do
      date -d "$(date -d "@$now" +%F) -$d days 09:00" +%s
      date -d "$(date -d "@$now" +%F) -$d days 17:00" +%s
    done
  } | while read -r when; do
    name=$(date -d "@$when" +'%d.%m.%y(%H-%M)')report.txt
    echo "report.txt as it was at $name" >"$dir/files/$name"
    touch -d "@$((when - 120))" "$dir/files/$name"
    echo "$name"
  done | LC_ALL=C sort
}
# Starts the program with its clock set by faketime's $1 and asks for one copy; the files' times
# and the steady clock the schedule counts by stay real.
one_cycle_with_clock() {
  NO_FAKE_STAT=1 FAKETIME=$1 FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$faketime_library \
    ASAN_OPTIONS=verify_asan_link_order=0 start
  wait_for 15 docked_icon || return 1
  with_switches --backup-now
}
# The copies made just now: the copies of report.txt that are not in the history.
new_copies() {
  names_in "$dir/files" | grep -v '^report\.txt$' | LC_ALL=C comm -13 "$dir/history" -
}
# What thinning must leave, from tests/tools/thinning_history.py's own reading of the rule, with
# the newest new copy as "now"; an earlier copy of this run (a catch-up copy at start) counts as
# one of the history's.
expected_after_thinning() {
  local made
  made=$(new_copies)
  { cat "$dir/history"; echo "$made" | head -n -1; } | sed '/^$/d' >"$dir/prepared"
  /usr/bin/python3 "$tools/thinning_history.py" expect report.txt "$dir/prepared" <(names_in "$dir/files")
}
thinned_as_expected() {
  local expected
  expected=$(expected_after_thinning) && [[ $(names_in "$dir/files") == "$expected" ]]
}

test_a_wrong_clock_removes_nothing_the_right_clock_keeps() {
  setup clock "Interval=45" "denCopy=0" "ThinCopies=1" "Shell=$root/clock/files/report.txt"
  make_history >"$dir/history"
  echo "report.txt as it is" >"$dir/files/report.txt"
  touch -d '-1 minute' "$dir/files/report.txt"
  local clock wrong_day
  for clock in '+365d' '@2030-06-01 12:00:00' '@1970-01-01 00:05:00'; do
    case $clock in
      +365d) wrong_day=$(date -d '+365 days' +%d.%m.%y) ;;
      @2030*) wrong_day=01.06.30 ;;
      @1970*) wrong_day=01.01.70 ;;
    esac
    one_cycle_with_clock "$clock" || { not_ok clock "$clock: no icon in the tray"; return; }
    wait_for 20 status_says "$postponed" || true
    local gone
    gone=$(names_in "$dir/files" | LC_ALL=C comm -23 "$dir/history" -)
    [[ -z $gone ]] || { not_ok clock "$clock removed $(echo "$gone" | wc -l) of $(wc -l <"$dir/history") copies"; return; }
    status_says "$postponed" || { not_ok clock "$clock: --status: $(status)"; return; }
    stop
    echo "# clock $clock: thinning postponed, new copies: $(new_copies | tr '\n' ' ')"
    # A wrong-dated copy goes with the wrong clock, so that each clock meets the history alone.
    new_copies | grep -v "^$wrong_day" | grep -q . &&
      { not_ok clock "$clock: a copy named with another date: $(new_copies | tr '\n' ' ')"; return; }
    new_copies | while read -r name; do rm -f "$dir/files/$name"; done
  done

  start
  wait_for 15 docked_icon || { not_ok clock "no icon with the right clock"; return; }
  with_switches --backup-now
  wait_for 20 thinned_as_expected || {
    not_ok clock "the right clock: $(diff <(expected_after_thinning 2>&1) <(names_in "$dir/files") | head -6 | tr '\n' ' ')"
    return
  }
  status_says "$postponed" && { not_ok clock "the right clock postponed thinning too: $(status)"; return; }
  echo "# the right clock: $(names_in "$dir/files" | grep -c report) of $(($(wc -l <"$dir/history") + 2)) names left"
  ok "a clock a year ahead, in 2030 or in 1970 removes no copy and says thinning is postponed; the right clock then thins as the rule says"
}

# --- A disk that another program keeps full ---

mib=$((1 << 20))
# Appends to the file $1 whatever room its disk has, at once, until killed.
start_grabbing_room() {
  /usr/bin/python3 -c '
import errno, os, sys, time
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
chunk = bytes(65536)
while True:
    try:
        os.write(fd, chunk)
    except OSError as e:
        if e.errno != errno.ENOSPC:
            raise
        time.sleep(0.001)
' "$1" &
  grabber=$!
  pids+=("$grabber")
}
# Notes the number of copies of big.bin on the disk every 50 ms until $dir/sampled.stop appears.
start_sampling() {
  while [[ ! -e $dir/sampled.stop ]]; do
    copies_in "$dir/disk" big.bin >>"$dir/sampled"
    sleep 0.05
  done &
  sampler=$!
  pids+=("$sampler")
}

test_a_full_disk_never_leaves_zero_copies() {
  setup full "Interval=45" "denCopy=0" "KeepCopies=1" "CopyFolder=$root/full/disk" \
    "Shell=$root/full/files/big.bin"
  mkdir "$dir/disk"
  mount -t tmpfs -o size=16m,mode=0700 kestrovane-full "$dir/disk" || { not_ok full "no small disk"; return; }
  mounts+=("$dir/disk")
  head -c $((6 * mib)) /dev/urandom >"$dir/files/big.bin"
  local old
  old=$(date -d '-1 day' +'%d.%m.%y(10-00)')big.bin
  # The old version was larger: the room its copy frees is more than a new copy needs.
  head -c $((7 * mib)) /dev/urandom >"$dir/disk/$old"
  touch -d '-1 day' "$dir/disk/$old"
  # Another program's file leaves a megabyte: room for the file only once the old copy goes.
  local room
  room=$(df --output=avail -B1 "$dir/disk" | tail -1)
  fallocate -l $((room - mib)) "$dir/disk/other.bin" || { not_ok full "could not fill the disk"; return; }
  start
  wait_for 15 docked_icon || { not_ok full "no icon in the tray"; return; }
  with_switches --backup-now
  wait_for 20 status_says "нет места на диске" || { not_ok full "--status: $(status)"; return; }
  local expected
  expected=$(printf '%s\n' "$old" other.bin | LC_ALL=C sort)
  [[ $(names_in "$dir/disk") == "$expected" ]] ||
    { not_ok full "on the disk: $(names_in "$dir/disk" | tr '\n' ' ')"; return; }

  # The fault run's race: whatever room appears, another writer takes at once.
  start_grabbing_room "$dir/disk/other.bin"
  start_sampling
  local i
  for i in 1 2 3; do
    with_switches --backup-now
    sleep 3
  done
  : >"$dir/sampled.stop"
  wait "$sampler"
  kill "$grabber" 2>/dev/null
  wait "$grabber" 2>/dev/null
  local fewest
  fewest=$(sort -n "$dir/sampled" | head -1)
  echo "# $(wc -l <"$dir/sampled") samples of the copies during three copy cycles, the fewest: $fewest"
  ((fewest >= 1)) || { not_ok full "no copy at some moment; at the end: $(names_in "$dir/disk" | tr '\n' ' ')"; return; }
  (($(copies_in "$dir/disk" big.bin) >= 1)) ||
    { not_ok full "no copy at the end: $(names_in "$dir/disk" | tr '\n' ' ')"; return; }
  status_says "нет места на диске" || { not_ok full "--status after the race: $(status)"; return; }
  ok "keeping 1 on a full disk: the old copy stays, no new one, the tip says \"нет места на диске\"; with a writer grabbing any freed room there is never no copy"
}

# --- A copies' disk pulled out during a copy ---

used_on() { df --output=used -B1 "$1" | tail -1; }
more_used_than() { (($(used_on "$1") > $2)); }
image_free() { [[ -z $(losetup -j "$1") ]]; }
copy_in() { compgen -G "$1/??.??.??(??-??)$2" >/dev/null; }

test_a_disk_pulled_out_during_a_copy_is_away_and_gets_one_copy_when_back() {
  setup pulled "Interval=45" "denCopy=0" "CopyFolder=$root/pulled/disk/Копии" \
    "Shell=$root/pulled/files/big.bin"
  mkdir -p "$dir/backing" "$dir/disk"
  stalling_fs_mount "$dir/backing" "$dir/files" "$dir/control" || { not_ok pulled "no test file system"; return; }
  head -c 48M /dev/urandom >"$dir/backing/big.bin"
  local image=$dir/disk.img
  { truncate -s 128M "$image" && mkfs.ext4 -q "$image" && mount -o loop "$image" "$dir/disk"; } ||
    { not_ok pulled "no disk image"; return; }
  mounts+=("$dir/disk")
  mkdir "$dir/disk/Копии"
  # Read at 8 MiB/s, the copy takes six seconds.
  stalling_fs_slow "$dir/control" $((8 * mib))
  start
  wait_for 15 docked_icon || { not_ok pulled "no icon in the tray"; return; }
  local used
  used=$(used_on "$dir/disk")
  with_switches --backup-now
  wait_for 10 more_used_than "$dir/disk" $((used + 4 * mib)) ||
    { not_ok pulled "no copy under way"; return; }
  umount -l "$dir/disk" || { not_ok pulled "could not unmount"; return; }
  # Told as the tip's first line or as the cause of a copy not made.
  wait_for 30 status_says_in_any_case "папка для копий недоступна" || { not_ok pulled "--status: $(status)"; return; }
  grep -qF "файл не найден" "$dir/command.out" && { not_ok pulled "--status: $(status)"; return; }
  # The image is free once the program has let go of the unmounted disk; only then it is mounted
  # again, or two mounts would write one image.
  wait_for 20 image_free "$image" || { not_ok pulled "the disk is still held"; return; }
  stalling_fs_release "$dir/control"
  mount -o loop "$image" "$dir/disk" || { not_ok pulled "could not mount again"; return; }
  local began=$SECONDS
  # The program looks for a folder that is away every 30 s; the interval is 45 minutes.
  wait_for 45 copy_in "$dir/disk/Копии" big.bin ||
    { not_ok pulled "no copy once the disk was back: $(status)"; return; }
  echo "# the copy came $((SECONDS - began)) s after the disk"
  sleep 2  # time for a second copy, had one been made
  local made
  made=$(names_in "$dir/disk/Копии")
  [[ $(copies_in "$dir/disk/Копии" big.bin) == 1 && $(echo "$made" | wc -l) == 1 ]] ||
    { not_ok pulled "in the folder: $(echo "$made" | tr '\n' ' ')"; return; }
  cmp -s "$dir/disk/Копии/$made" "$dir/backing/big.bin" || { not_ok pulled "the copy differs"; return; }
  local left
  left=$(find "$dir/disk" -name '.kestrovane-*')
  [[ -z $left ]] || { not_ok pulled "left on the disk: $left"; return; }
  ok "a copies' disk pulled out during a copy: the tip says the folder is away; back again, one whole copy comes well before the interval, no temporary left"
}

# --- Two files of one name, and a list with a gap ---

# a/report.txt and b/report.txt give their copies one folder, keeping two and a daily copy each;
# the settings were written by hand, with c.txt after a gap in the numbers.
test_two_files_of_one_name_lose_no_copy_and_a_gap_hides_none() {
  setup names "Interval=45" "denCopy=1" "KeepCopies=2" "CopyFolder=$root/names/copies" \
    "Shell=$root/names/files/a/report.txt" \
    'Files\2\Interval=45' 'Files\2\denCopy=1' 'Files\2\KeepCopies=2' \
    "Files\\2\\CopyFolder=$root/names/copies" "Files\\2\\Shell=$root/names/files/b/report.txt" \
    'Files\5\denCopy=1' "Files\\5\\Shell=$root/names/files/c.txt"
  mkdir -p "$dir/files/a" "$dir/files/b" "$dir/copies"
  echo "a today" >"$dir/files/a/report.txt"
  echo "b today" >"$dir/files/b/report.txt"
  echo "c today" >"$dir/files/c.txt"
  # a's history: yesterday's daily copy, and one of the day before.
  local yesterday before today
  yesterday=$(date -d '-1 day' +%d.%m.%y)report.txt
  before=$(date -d '-2 day' +%d.%m.%y)report.txt
  today=$(date +%d.%m.%y)report.txt
  echo "a yesterday" >"$dir/copies/$yesterday"
  echo "a before" >"$dir/copies/$before"
  start
  wait_for 15 docked_icon || { not_ok names "no icon in the tray"; return; }
  # The later report.txt fails from the start, before any copy, and says why.
  wait_for 10 status_says "копии легли бы под те же имена, что копии" ||
    { not_ok names "--status: $(status)"; return; }
  with_switches --status && { not_ok names "--status says every file is fine"; return; }
  local i
  for i in 1 2 3; do
    with_switches --backup-now
    wait_for 10 test -f "$dir/files/$(date +%d.%m.%y)c.txt" ||
      { not_ok names "the file after the gap was not copied: $(status)"; return; }
    sleep 1
  done
  [[ $(cat "$dir/copies/$today") == "a today" ]] ||
    { not_ok names "today's copy holds: $(cat "$dir/copies/$today")"; return; }
  # Keeping two, a's own copies: today's and yesterday's; the one before went, as a's.
  [[ $(names_in "$dir/copies") == "$(printf '%s\n' "$today" "$yesterday" | LC_ALL=C sort)" ]] ||
    { not_ok names "in the folder: $(names_in "$dir/copies" | tr '\n' ' ')"; return; }
  [[ $(cat "$dir/copies/$yesterday") == "a yesterday" ]] ||
    { not_ok names "yesterday's copy holds: $(cat "$dir/copies/$yesterday")"; return; }
  stop

  # A folder of its own for b, and b is copied there; a's copies stay a's.
  sed -i "s|^Files\\\\2\\\\CopyFolder=.*|Files\\\\2\\\\CopyFolder=$dir/copies-b|" "$conf"
  mkdir "$dir/copies-b"
  start
  wait_for 15 docked_icon || { not_ok names "no icon in the tray once more"; return; }
  with_switches --backup-now
  wait_for 10 test -f "$dir/copies-b/$today" || { not_ok names "b not copied: $(status)"; return; }
  [[ $(cat "$dir/copies-b/$today") == "b today" && $(cat "$dir/copies/$today") == "a today" ]] ||
    { not_ok names "the copies mixed"; return; }
  wait_for 10 with_switches --status || { not_ok names "still failing: $(status)"; return; }
  grep -q '^Files\\3\\Shell=.*/c.txt$' "$conf" ||
    { not_ok names "the gap was not closed up: $(grep Shell "$conf" | tr '\n' ' ')"; return; }
  ok "two report.txt sharing a copies' folder, keeping two and a daily copy: the later one fails visibly and touches nothing until it has a folder of its own; a file after a gap in the list is copied"
}

for test in \
  test_a_wrong_clock_removes_nothing_the_right_clock_keeps \
  test_a_full_disk_never_leaves_zero_copies \
  test_a_disk_pulled_out_during_a_copy_is_away_and_gets_one_copy_when_back \
  test_two_files_of_one_name_lose_no_copy_and_a_gap_hides_none; do
  [[ $test == *"${ONLY:-}"* ]] || continue
  $test
  [[ -n $app ]] && stop
done

echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
