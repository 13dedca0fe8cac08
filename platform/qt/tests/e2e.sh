#!/usr/bin/env bash
# End to end: the real program on its own X display (Xvfb), with trayer as the notification area,
# openbox as the window manager and xdotool as the user. Every test has its own settings folder
# and scratch folder. Usage: e2e.sh path/to/kestrovane (a debug build). Slow and stuck copies come
# from a test file system mounted over the scratch folder (tests/tools/stalling_fs.py).
set -uo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/kestrovane-e2e.XXXXXX)
export XDG_RUNTIME_DIR=$root/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Qt's own libraries keep some allocations to the end of the process (the sanitized build).
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# A Russian user's system, which every test speaks but the ones of another language; the locales
# come from scripts/test-linux-face.sh (make_locales ru_RU en_US).
russian=(LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru)
# shellcheck disable=SC2034  # named by the tests of another language
english=(LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 LANGUAGE=en)
for locale_name in ru_RU en_US; do
  locale -a | grep -qix "$locale_name.utf-\?8" ||
    { echo "no locale $locale_name.UTF-8: make it with make_locales (scripts/install-missing.sh)"; exit 1; }
done
export "${russian[@]}"

# shellcheck source=tests/tools/stalling_fs.sh
source "$here/../../../tests/tools/stalling_fs.sh"

pids=()
small_mounts=()
made_users=()
cleanup() {
  stalling_fs_cleanup
  local mount
  for mount in "${small_mounts[@]}"; do umount "$mount" 2>/dev/null || umount -l "$mount"; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  local user
  for user in "${made_users[@]}"; do userdel "$user" 2>/dev/null; done
  [[ -n ${KEEP:-} ]] || rm -rf "$root"  # KEEP=1 keeps the logs and settings for a look
}
trap cleanup EXIT
# A step that fails outside any check ends the run: say which, or the log only stops.
trap 'echo "FAILED: exit $? at line $LINENO: $BASH_COMMAND"' ERR

# shellcheck source=scripts/xvfb.sh
source "$here/../../../scripts/xvfb.sh"
start_xvfb || exit 1
start_desktop || exit 1

passed=0
failed=0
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
# Ends the program (if it still runs) and gives its exit code.
stop() {
  kill -TERM "$app" 2>/dev/null
  wait "$app"
  local code=$?
  app=""
  return $code
}
setting() { sed -n "s/^$1=//p" "$conf"; }

# A visible window of the program's, not a tooltip, with the title `$1`.
window_titled() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name "^$1\$" 2>/dev/null); do
    is_tooltip "$w" || { echo "$w"; return 0; }
  done
  return 1
}

# The program's windows by what they show: the docked icon (small), the properties window, a
# notification (beside an XEmbed icon, Qt's own balloon: a tooltip window of the program's).
is_tooltip() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; }
# An error box is a dialog; its caption may be the window's own.
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
icon() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --classname '^kestrovane$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH <= 32)) && ! is_tooltip "$w" && { echo "$w"; return 0; }
  done
  return 1
}
docked_icon() { [[ -n $(icon) ]]; }
properties() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name '^Свойства: Kestrovane$' 2>/dev/null); do
    is_tooltip "$w" || is_dialog "$w" || { echo "$w"; return 0; }
  done
  return 1
}
notification() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --classname '^kestrovane$' 2>/dev/null); do
    is_tooltip "$w" && return 0
  done
  return 1
}
no_properties() { [[ -z $(properties) ]]; }
# The icon's middle on the screen.
icon_at() {
  local w
  w=$(icon)
  eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/{print "X="$4} /Absolute upper-left Y/{print "Y="$4}')"
  echo $((X + 11)) $((Y + 11))
}
double_click_icon() {
  read -r x y < <(icon_at)
  xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
}
right_click_icon() {
  read -r x y < <(icon_at)
  xdotool mousemove "$x" "$y" click 3
}
# Keys typed into the properties window, which has the keyboard on "Закрыть" when it opens.
keys_in_window() {
  xdotool windowactivate --sync "$(properties)" key --clearmodifiers "$@"
}
backup_exists() { compgen -G "$dir/files/$1" >/dev/null; }
# An error box of the program's: a window of its title larger than the icon.
error_box() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name '^Kestrovane$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH > 32)) && ! is_tooltip "$w" && return 0
  done
  return 1
}
# What the docked icon shows, from its pixels: "warning" (the program's icon with a red mark in
# its top-right part), "normal" (the program's blue, no red), or "blank".
icon_picture() {
  local w
  w=$(icon) && [[ -n $w ]] || return 1
  import -window "$w" -depth 8 txt:- 2>/dev/null | awk -F'[:,() ]+' '
    NR == 1 { split($0, size, /[:, ]+/); width = size[4]; height = size[5]; next }
    {
      x = $1; y = $2; r = $3; g = $4; b = $5
      if (x >= width / 2 && y < height / 2 && r > 170 && g < 90 && b < 90) red++
      if (b > 150 && r < 80) blue++
    }
    END { print (red >= 4 ? "warning" : (blue >= 4 ? "normal" : "blank")) }'
}
icon_shows() { [[ $(icon_picture) == "$1" ]]; }
# Chooses the tray menu's item at `position` (1: "Резервирование", 2: "Свойства...", 3: "Открыть
# папку", 4: "Копии...").
choose_from_menu() {
  right_click_icon
  sleep 0.5
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}
# The names in the scratch folder, one a line, sorted.
files_now() { find "$dir/files" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }
fewer_names_than() { (($(files_now | wc -l) < $1)); }
# The error box shown over the properties window: a dialog of the program's, captioned with its
# title or as the window.
error_box_over_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name '^(Свойства: )?Kestrovane$' 2>/dev/null); do
    is_dialog "$w" && { echo "$w"; return 0; }
  done
  return 1
}
no_error_box_over_window() { [[ -z $(error_box_over_window) ]]; }
# A box over the window of copies: a dialog of the program's captioned with its title.
error_box_over_versions() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name '^Kestrovane$' 2>/dev/null); do
    is_dialog "$w" && return 0
  done
  return 1
}
# The docked icons of every program of ours on the display, however many run.
icons_on_display() {
  local w count=0
  for w in $(xdotool search --all --onlyvisible --classname '^kestrovane$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH <= 32)) && ! is_tooltip "$w" && count=$((count + 1))
  done
  echo "$count"
}
# Our programs running now (the ones this script started).
programs_running() { pgrep -c -P $$ -x kestrovane; }
# Starts the program once more, as the same user, with the settings folder $1; waits for it to
# end, up to 5 s, and gives its exit code (124 when it still ran, and then it is killed).
start_again() {
  XDG_CONFIG_HOME=$1 "$program" >"$dir/again.log" 2>&1 &
  local again=$! code=0
  pids+=("$again")
  if ! wait_for 5 bash -c "! kill -0 $again"; then
    kill -KILL "$again"
    wait "$again" 2>/dev/null
    return 124
  fi
  wait "$again" || code=$?
  return $code
}
# Ends a program that does not end by itself, which may ignore SIGTERM.
abandon() {
  kill -KILL "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=""
}

test_docks_and_backs_up_after_the_interval() {
  setup backup "TipTime=7" "Interval=1" "denCopy=0" "Shell=\"$root/backup/files/report, 1;#.txt\""
  echo "the text" >"$dir/files/report, 1;#.txt"
  start
  wait_for 15 docked_icon || { not_ok docking "no icon in the tray"; return; }
  # 1 × 7 s: the copy comes 7 ticks after the start.
  wait_for 20 backup_exists '??.??.??(??-??)report, 1;#.txt' ||
    { not_ok backup "no copy after the interval"; return; }
  local made expected_now expected_before
  made=$(cd "$dir/files" && compgen -G '??.??.??(??-??)report, 1;#.txt')
  expected_now=$(date +'%d.%m.%y(%H-%M)')"report, 1;#.txt"
  expected_before=$(date -d '-1 minute' +'%d.%m.%y(%H-%M)')"report, 1;#.txt"
  [[ $made == "$expected_now" || $made == "$expected_before" ]] ||
    { not_ok backup "copy named '$made'"; return; }
  cmp -s "$dir/files/$made" "$dir/files/report, 1;#.txt" || { not_ok backup "copy differs"; return; }
  ok "the icon docks and a dated copy appears after the interval"
}

test_double_click_shows_and_close_box_hides_and_saves() {
  setup window "Interval=45" "denCopy=1"
  start
  wait_for 15 docked_icon || { not_ok window "no icon in the tray"; return; }
  xdotool mousemove "$(icon_at | cut -d' ' -f1)" "$(icon_at | cut -d' ' -f2)" click 1
  sleep 0.5
  [[ -z $(properties) ]] || { not_ok window "a single click showed the window"; return; }
  double_click_icon
  wait_for 10 properties || { not_ok window "a double click did not show the window"; return; }
  # Shift+Tab goes round from "Закрыть" back over "Копировать при каждом сохранении", the copies'
  # folder, "Запускать при входе в систему", "Прореживать старые копии", the number of copies and
  # "Не копировать, если файл не изменился" to the check box "Хранить только суточную копию".
  keys_in_window shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
  wait_for 5 test "$(setting denCopy)" = 1 || true
  # The window manager's close command, as its close box sends it.
  xdotool windowactivate --sync "$(properties)" key --clearmodifiers alt+F4
  wait_for 10 no_properties || { not_ok window "the close box did not hide the window"; return; }
  wait_for 5 test "$(setting denCopy)" = 0 || { not_ok window "denCopy not saved"; return; }
  [[ $(setting Left) == 200 && $(setting Top) == 100 ]] ||
    { not_ok window "position saved as $(setting Left),$(setting Top)"; return; }
  kill -0 "$app" || { not_ok window "the program ended"; return; }
  docked_icon || { not_ok window "the icon went away"; return; }
  ok "a double click shows the window; its close box hides it and saves"
  stop
}

test_menu_close_ends_and_saves() {
  setup menu "Interval=45"
  start
  wait_for 15 docked_icon || { not_ok menu "no icon in the tray"; return; }
  right_click_icon
  sleep 0.5
  xdotool key Up Return  # the last item: "Закрыть"
  local code=0
  wait_for 10 bash -c "! kill -0 $app" || { not_ok menu "the program did not end"; return; }
  wait "$app" || code=$?
  app=""
  ((code == 0)) || { not_ok menu "exit code $code"; return; }
  [[ $(setting denCopy) == 1 && $(setting Shell) == "" && -n $(setting Left) ]] ||
    { not_ok menu "settings not saved: $(cat "$conf")"; return; }
  ok "the tray menu's \"Закрыть\" ends the program with exit code 0, settings saved"
}

test_end_of_session_ends_without_saving() {
  setup session "Interval=45"
  start
  wait_for 15 docked_icon || { not_ok session "no icon in the tray"; return; }
  local code=0
  stop || code=$?
  ((code == 0)) || { not_ok session "exit code $code"; return; }
  [[ -z $(setting denCopy) ]] || { not_ok session "settings were saved"; return; }
  ok "SIGTERM ends the program with exit code 0 and saves nothing"
}

test_end_of_session_ends_the_program_inside_a_start_up_error_box() {
  # What stands at the settings file's path gives an error box at start; a pipe there once made
  # the program hang before it, deaf to SIGTERM.
  local kind code
  for kind in folder pipe; do
    setup "error-box-$kind"
    rm -f "$conf"
    case $kind in
      folder) mkdir "$conf" ;;
      pipe) mkfifo "$conf" ;;
    esac
    start
    wait_for 15 error_box || { not_ok "error box, $kind" "no error box at start"; abandon; return; }
    kill -TERM "$app"
    wait_for 10 bash -c "! kill -0 $app" ||
      { not_ok "error box, $kind" "SIGTERM did not end the program"; abandon; return; }
    code=0
    wait "$app" || code=$?
    app=""
    ((code == 0)) || { not_ok "error box, $kind" "exit code $code"; return; }
    [[ ($kind == folder && -d $conf) || ($kind == pipe && -p $conf) ]] ||
      { not_ok "error box, $kind" "the $kind at the settings path was replaced"; return; }
  done
  ok "SIGTERM ends the program with exit code 0 while a start-up error box is open"
}

test_a_missing_file_shows_the_warning_icon_until_it_comes_back() {
  setup warning "TipTime=2" "Interval=1" "denCopy=0" "Shell=$root/warning/files/report.txt"
  start
  wait_for 15 docked_icon || { not_ok warning "no icon in the tray"; return; }
  wait_for 20 icon_shows warning || { not_ok warning "no warning icon: $(icon_picture)"; return; }
  wait_for 5 notification || { not_ok warning "no notification"; return; }
  echo "the text" >"$dir/files/report.txt"
  wait_for 20 icon_shows normal || { not_ok warning "the warning icon stayed"; return; }
  backup_exists '??.??.??(??-??)report.txt' || { not_ok warning "no copy"; return; }
  ok "a missing file turns the icon to its warning variant with a notification, and back when the file returns"
}

test_an_unchanged_file_is_not_copied_again_and_a_changed_one_is() {
  setup unchanged "TipTime=2" "Interval=1" "denCopy=0" "SkipUnchanged=1" \
    "Shell=$root/unchanged/files/report.txt"
  echo "version 1" >"$dir/files/report.txt"
  touch -d '2024-01-01 10:00:00.123456789' "$dir/files/report.txt"
  cp -p "$dir/files/report.txt" "$dir/files/01.01.24(10-00)report.txt"  # its copy, made then
  local before
  before=$(files_now)
  start
  wait_for 15 docked_icon || { not_ok unchanged "no icon in the tray"; return; }
  sleep 7  # three intervals
  [[ $(files_now) == "$before" ]] || { not_ok unchanged "copied unchanged: $(files_now)"; return; }
  echo "version 2, longer" >"$dir/files/report.txt"
  wait_for 20 backup_exists "$(date +%d.%m.%y)(??-??)report.txt" ||
    { not_ok unchanged "no copy of the changed file"; return; }
  local made
  made=$(cd "$dir/files" && compgen -G "$(date +%d.%m.%y)(??-??)report.txt" | head -1)
  wait_for 5 cmp -s "$dir/files/$made" "$dir/files/report.txt" ||
    { not_ok unchanged "the copy differs"; return; }
  ok "with \"Не копировать, если файл не изменился\" an unchanged file makes no copy; a changed one does"
}

test_keep_two_leaves_the_two_newest_own_copies_and_every_decoy() {
  setup keep "Interval=45" "denCopy=0" "KeepCopies=2" "Shell=$root/keep/files/report.txt"
  local f
  for f in report.txt "01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt" "03.01.24report.txt" \
    "01.01.24(10-00)other.txt" "32.01.24(10-00)report.txt" "01.01.24(10-00)report.txt.bak" \
    "01.01.24(10-0)report.txt" "01.01.24(10-00)Report.txt"; do
    echo "$f" >"$dir/files/$f"
  done
  start
  wait_for 15 docked_icon || { not_ok keep "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  wait_for 15 backup_exists "$(date +%d.%m.%y)(??-??)report.txt" ||
    { not_ok keep "no copy made"; return; }
  local made expected
  made=$(cd "$dir/files" && compgen -G "$(date +%d.%m.%y)(??-??)report.txt")
  expected=$(printf '%s\n' report.txt "$made" "03.01.24report.txt" "01.01.24(10-00)other.txt" \
    "32.01.24(10-00)report.txt" "01.01.24(10-00)report.txt.bak" "01.01.24(10-0)report.txt" \
    "01.01.24(10-00)Report.txt" | LC_ALL=C sort)
  wait_for 10 test "$(files_now)" = "$expected" ||
    { not_ok keep "left: $(files_now | tr '\n' ' ')"; return; }
  ok "keeping 2 leaves the two newest own copies; other files' copies and near misses stay"
}

# The scratch folder as a mount of the test file system over $dir/backing, its control $dir/control.
mount_files() {
  mkdir -p "$dir/backing"
  stalling_fs_mount "$dir/backing" "$dir/files" "$dir/control"
}
# Reads at 8 MiB/s through the mount: a copy of 48 MiB takes several seconds.
slow_copy_rate=$((8 << 20))

test_the_tray_menu_answers_during_a_long_copy() {
  setup slow "Interval=45" "denCopy=0" "Shell=$root/slow/files/big.bin"
  mount_files || { not_ok slow "no test file system"; return; }
  head -c 48M /dev/urandom >"$dir/backing/big.bin"
  stalling_fs_slow "$dir/control" $slow_copy_rate
  start
  wait_for 15 docked_icon || { not_ok slow "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  sleep 1
  choose_from_menu 2  # "Свойства..."
  wait_for 3 properties || { not_ok slow "the menu did not answer during the copy"; return; }
  backup_exists '??.??.??(??-??)big.bin' && { not_ok slow "the copy was not slow"; return; }
  wait_for 30 backup_exists '??.??.??(??-??)big.bin' || { not_ok slow "no copy"; return; }
  local made
  made=$(cd "$dir/files" && compgen -G '??.??.??(??-??)big.bin')
  cmp -s "$dir/files/$made" "$dir/files/big.bin" || { not_ok slow "the copy differs"; return; }
  ok "the tray menu and the window answer while a copy of several seconds runs"
}

test_close_during_a_copy_ends_at_once_and_leaves_the_earlier_copy() {
  setup abandon "Interval=45" "denCopy=1" "Shell=$root/abandon/files/big.bin"
  mount_files || { not_ok abandon "no test file system"; return; }
  head -c 48M /dev/urandom >"$dir/backing/big.bin"
  local earlier
  earlier="$(date +%d.%m.%y)big.bin"  # today's copy, which a daily copy replaces
  echo "earlier copy" >"$dir/backing/$earlier"
  stalling_fs_slow "$dir/control" $slow_copy_rate
  start
  wait_for 15 docked_icon || { not_ok abandon "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  sleep 1.5
  right_click_icon
  sleep 0.5
  xdotool key Up Return  # "Закрыть"
  wait_for 3 bash -c "! kill -0 $app" || { not_ok abandon "the program did not end at once"; return; }
  local code=0
  wait "$app" || code=$?
  app=""
  ((code == 0)) || { not_ok abandon "exit code $code"; return; }
  [[ $(cat "$dir/files/$earlier") == "earlier copy" ]] ||
    { not_ok abandon "the earlier copy was replaced"; return; }
  [[ $(files_now) == $(printf '%s\n' "$earlier" big.bin | LC_ALL=C sort) ]] ||
    { not_ok abandon "left behind: $(files_now | tr '\n' ' ')"; return; }
  ok "\"Закрыть\" during a copy ends the program at once; nothing is left, the earlier copy stays"
}

# A second user's settings for a second start: a copy every second, had it run.
setup_second_start() {
  mkdir -p "$dir/second/Tavrel"
  printf '%s\n' "[Kestrovane]" "TipTime=1" "Interval=1" "denCopy=0" "Shell=$dir/files/second.txt" \
    >"$dir/second/Tavrel/Kestrovane.conf"
  echo "the second's file" >"$dir/files/second.txt"
  cp "$dir/second/Tavrel/Kestrovane.conf" "$dir/second.before"
}

test_a_second_start_shows_the_first_ones_window_and_ends() {
  setup again "Interval=45"
  setup_second_start
  start
  wait_for 15 docked_icon || { not_ok again "no icon in the tray"; return; }
  no_properties || { not_ok again "the window showed at start"; return; }
  local code=0
  start_again "$dir/second" || code=$?
  ((code == 0)) || { not_ok again "the second start ended with code $code"; return; }
  wait_for 10 properties || { not_ok again "the first one's window did not show"; return; }
  sleep 2  # time for the second's copy, had it made one
  [[ $(icons_on_display) == 1 ]] || { not_ok again "$(icons_on_display) icons in the tray"; return; }
  [[ $(programs_running) == 1 ]] || { not_ok again "$(programs_running) programs run"; return; }
  backup_exists '??.??.??(??-??)second.txt' && { not_ok again "the second start made a copy"; return; }
  cmp -s "$dir/second.before" "$dir/second/Tavrel/Kestrovane.conf" ||
    { not_ok again "the second start wrote its settings"; return; }
  ok "a second start ends with code 0 and the first one's window shows; one icon, one program, no copy"
}

test_a_second_start_brings_the_open_window_back_to_the_front() {
  setup front "Interval=45"
  start
  wait_for 15 docked_icon || { not_ok front "no icon in the tray"; return; }
  double_click_icon
  wait_for 10 properties || { not_ok front "a double click did not show the window"; return; }
  local window code=0
  window=$(properties)
  xdotool windowminimize --sync "$window"
  wait_for 5 no_properties || { not_ok front "the window did not minimise"; return; }
  start_again "$dir/config" || code=$?
  ((code == 0)) || { not_ok front "the second start ended with code $code"; return; }
  wait_for 10 properties || { not_ok front "the minimised window did not come back"; return; }
  [[ $(properties) == "$window" ]] || { not_ok front "another window showed"; return; }
  wait_for 5 test "$(xdotool getactivewindow)" = "$window" ||
    { not_ok front "the window is not the active one"; return; }
  [[ $(programs_running) == 1 ]] || { not_ok front "$(programs_running) programs run"; return; }
  ok "a second start brings the open, minimised window back to the front"
}

test_a_socket_left_by_a_killed_program_does_not_stop_a_new_start() {
  setup stale "Interval=45"
  start
  wait_for 15 docked_icon || { not_ok stale "no icon in the tray"; return; }
  abandon
  [[ -S $XDG_RUNTIME_DIR/kestrovane/kestrovane.socket ]] || { not_ok stale "the killed program left no socket"; return; }
  start
  wait_for 15 docked_icon || { not_ok stale "the new start did not run"; return; }
  local code=0
  start_again "$dir/config" || code=$?
  ((code == 0)) || { not_ok stale "a later start ended with code $code"; return; }
  wait_for 10 properties || { not_ok stale "the new start did not hear the later one"; return; }
  ok "a socket left by a killed program does not stop a new start, which a later start then finds"
}

# Opens the window of a freshly started program and gives the keyboard to "Запускать при входе в
# систему": the keyboard starts on "Закрыть", and the box is just before the copies' folder and
# "Копировать при каждом сохранении".
open_at_start_at_login() {
  start
  wait_for 15 docked_icon || return 1
  double_click_icon
  wait_for 10 properties || return 1
  keys_in_window shift+Tab shift+Tab shift+Tab
}

test_start_at_login_follows_the_box_and_the_box_the_entry() {
  setup login "Interval=45"
  local entry=$dir/config/autostart/kestrovane.desktop
  open_at_start_at_login || { not_ok login "the window did not open"; return; }
  keys_in_window space
  wait_for 5 test -f "$entry" || { not_ok login "ticking wrote no entry"; return; }
  { grep -qxF "Exec=\"$program\"" "$entry" && grep -qxF "TryExec=$program" "$entry"; } ||
    { not_ok login "the entry starts another file: $(grep Exec "$entry")"; return; }
  keys_in_window space
  wait_for 5 test ! -e "$entry" || { not_ok login "unticking left the entry"; return; }
  stop

  # Made by hand before the window opens: the box shows it ticked, so a press unticks it.
  printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=Kestrovane" "Exec=$program" >"$entry"
  open_at_start_at_login || { not_ok login "the window did not open again"; return; }
  keys_in_window space
  wait_for 5 test ! -e "$entry" || { not_ok login "a hand-made entry did not show ticked"; return; }
  stop

  # Refused: a file where the autostart folder should be. The error box shows, and the box stays
  # unticked, so that the next press, once the folder can be made, ticks it.
  rmdir "$dir/config/autostart"
  echo "not a folder" >"$dir/config/autostart"
  open_at_start_at_login || { not_ok login "the window did not open a third time"; return; }
  keys_in_window space
  wait_for 10 error_box_over_window || { not_ok login "no error box"; return; }
  xdotool windowactivate --sync "$(error_box_over_window)" key --clearmodifiers Return
  wait_for 5 no_error_box_over_window || { not_ok login "the error box stayed"; return; }
  [[ -f $dir/config/autostart ]] || { not_ok login "the file in the folder's place went"; return; }
  rm "$dir/config/autostart"
  keys_in_window space
  wait_for 5 test -f "$entry" || { not_ok login "the box did not stay unticked after the error"; return; }
  ok "start at login: the box writes and removes the entry, shows one made by hand, and a refused change shows an error and the real state"
}

# Copies made while the clock was wrong, and entries named like copies that are none.
test_keep_two_drops_a_copy_dated_tomorrow_and_leaves_links_and_folders_alone() {
  setup clockahead "Interval=45" "denCopy=0" "KeepCopies=2" "Shell=$root/clockahead/files/report.txt"
  local today tomorrow
  today=$(date +%d.%m.%y)
  tomorrow=$(date -d tomorrow +%d.%m.%y)
  echo "report" >"$dir/files/report.txt"
  echo "today" >"$dir/files/$today(00-00)report.txt"
  echo "made by a clock ahead" >"$dir/files/$tomorrow(10-00)report.txt"
  echo "old" >"$dir/files/02.01.24(10-00)report.txt"
  echo "not a copy" >"$dir/files/target.txt"
  ln -s target.txt "$dir/files/01.01.24(10-00)report.txt"
  mkdir "$dir/files/01.01.20(10-00)report.txt"
  start
  wait_for 15 docked_icon || { not_ok clockahead "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  wait_for 15 test ! -e "$dir/files/$tomorrow(10-00)report.txt" ||
    { not_ok clockahead "the copy dated tomorrow stayed: $(files_now | tr '\n' ' ')"; return; }
  local made expected
  made=$(cd "$dir/files" && compgen -G "$today(??-??)report.txt" | grep -v '(00-00)')
  expected=$(printf '%s\n' report.txt target.txt "$today(00-00)report.txt" "$made" \
    "01.01.24(10-00)report.txt" "01.01.20(10-00)report.txt" | LC_ALL=C sort)
  wait_for 10 test "$(files_now)" = "$expected" ||
    { not_ok clockahead "left: $(files_now | tr '\n' ' ')"; return; }
  [[ -L "$dir/files/01.01.24(10-00)report.txt" && $(cat "$dir/files/target.txt") == "not a copy" &&
    -d "$dir/files/01.01.20(10-00)report.txt" ]] ||
    { not_ok clockahead "the link, its target or the folder changed"; return; }
  icon_shows normal || { not_ok clockahead "the icon shows $(icon_picture)"; return; }
  ok "keeping 2 after the clock ran ahead: today's two copies stay, tomorrow's goes; a link and a folder named like old copies are left alone, the link's target too"
}

# The night summer time ends in London: 01:00-02:00 comes twice. faketime runs the program's clock
# (not the files' times) 60 times as fast from 01:58 BST: a copy a second, named by the minute.
faketime_library=$(find /usr/lib -name libfaketimeMT.so.1 -print -quit)
test_the_repeated_hour_keeps_the_copies_made_an_hour_before_and_the_newest() {
  setup summer "TipTime=60" "Interval=1" "denCopy=0" "KeepCopies=5" \
    "Shell=$root/summer/files/report.txt"
  echo "second pass" >"$dir/files/report.txt"
  # The copies of 01:00 and 01:01 the first time round, an hour before.
  echo "first pass" >"$dir/files/25.10.26(01-00)report.txt"
  echo "first pass" >"$dir/files/25.10.26(01-01)report.txt"
  local offset
  offset=$(printf %+d $(($(date -d "2026-10-25 00:58:00 UTC" +%s) - $(date +%s))))
  TZ=Europe/London NO_FAKE_STAT=1 FAKETIME="$offset x60" LD_PRELOAD=$faketime_library \
    ASAN_OPTIONS=verify_asan_link_order=0 start
  wait_for 30 backup_exists "25.10.26(01-04)report.txt" ||
    { not_ok summer "no copy at 01:04 the second time: $(files_now | tr '\n' ' ')"; return; }
  stop
  # Left: the five newest, in real time: the second pass's last minutes, and the first pass's
  # 01:00 and 01:01 while among them, as they were; its 01:58 and 01:59 went first.
  local copies last k expected="" made
  copies=$(files_now | grep -v '^report.txt$')
  last=$(echo "$copies" | sed -n 's/^25\.10\.26(01-0\([4-9]\))report\.txt$/\1/p' | tail -1)
  [[ -n $last ]] || { not_ok summer "left: $(echo "$copies" | tr '\n' ' ')"; return; }
  for ((k = last - 4; k <= last; k++)); do expected+="25.10.26(01-0$k)report.txt"$'\n'; done
  [[ $copies == "${expected%$'\n'}" ]] ||
    { not_ok summer "left: $(echo "$copies" | tr '\n' ' ')"; return; }
  for ((k = last - 4; k <= last; k++)); do
    made=$( ((k <= 1)) && echo "first pass" || echo "second pass")
    [[ $(cat "$dir/files/25.10.26(01-0$k)report.txt") == "$made" ]] ||
      { not_ok summer "01:0$k holds $(cat "$dir/files/25.10.26(01-0$k)report.txt")"; return; }
  done
  ok "in the hour repeated when summer time ends, the copies made an hour before stay and the newest copies are never removed"
}

# A program that saves its file with one large write in place, every 0.3 s for 40 s, while a copy
# falls due every second: no copy made holds two versions, and once the writes stop a copy of the
# last version comes. Whether a copy is made meanwhile depends on the machine's speed (one that
# reads the same version twice between two writes is whole), so the icon is not looked at here.
test_a_file_rewritten_in_place_never_gives_a_torn_copy() {
  setup torn "TipTime=1" "Interval=1" "denCopy=0" "Shell=$root/torn/files/data.bin"
  head -c 32M /dev/zero >"$dir/files/data.bin"
  start
  wait_for 15 docked_icon || { not_ok torn "no icon in the tray"; return; }
  python3 "$here/../../../tests/tools/rewriter.py" "$dir/files/data.bin" '??.??.??(??-??)data.bin' \
    "$dir/kept" >"$dir/rewriter.log" 2>&1 &
  local writer=$! code=0
  wait "$writer" || code=$?
  ((code == 0)) || { not_ok torn "$(tr '\n' ' ' <"$dir/rewriter.log")"; return; }
  ok "a file rewritten in place while copies fall due gives no torn copy: $(tail -1 "$dir/rewriter.log")"
}

# The command line. Runs the program as the user $dir is for, with the switches given; its output
# goes to $dir/command.out, and its exit code is the function's.
with_switches() { XDG_CONFIG_HOME=$dir/config timeout 10 "$program" "$@" >"$dir/command.out" 2>&1; }
copies_of() { compgen -G "$dir/files/??.??.??(??-??)$1" | wc -l; }
status_fails() { with_switches --status; (($? == 1)); }

test_command_line_drives_the_running_program() {
  setup cmd "Interval=45" "denCopy=0" "Shell=$root/cmd/files/report.txt"
  echo "the text" >"$dir/files/report.txt"
  start
  wait_for 15 docked_icon || { not_ok cmd "no icon in the tray"; return; }
  local code=0
  with_switches --backup-now || code=$?
  ((code == 0)) || { not_ok cmd "--backup-now ended with code $code"; return; }
  wait_for 10 backup_exists '??.??.??(??-??)report.txt' || { not_ok cmd "--backup-now made no copy"; return; }
  sleep 1  # time for a second copy, had one been made
  [[ $(copies_of report.txt) == 1 ]] || { not_ok cmd "$(copies_of report.txt) copies"; return; }
  with_switches --status || { not_ok cmd "--status after a copy ended with code $?"; return; }
  { grep -q "Последняя копия: " "$dir/command.out" && grep -q "Следующая копия: " "$dir/command.out"; } ||
    { not_ok cmd "--status printed: $(cat "$dir/command.out")"; return; }

  rm "$dir/files/report.txt"
  with_switches --backup-now || { not_ok cmd "the second --backup-now ended with code $?"; return; }
  wait_for 10 status_fails || { not_ok cmd "--status after a failed copy: $(cat "$dir/command.out")"; return; }
  grep -q "файл не найден" "$dir/command.out" || { not_ok cmd "no cause: $(cat "$dir/command.out")"; return; }

  cp "$conf" "$dir/conf.before"
  files_now >"$dir/files.before"
  for switches in --help --version "--bogus" "--status --quit"; do
    code=0
    # shellcheck disable=SC2086  # one or two switches
    with_switches $switches || code=$?
    case $switches in
      --help) ((code == 0)) && grep -q -- "--backup-now" "$dir/command.out" ;;
      --version) ((code == 0)) && grep -qx "kestrovane [0-9.]*" "$dir/command.out" ;;
      *) ((code != 0)) && grep -q "^Usage: " "$dir/command.out" ;;
    esac || { not_ok cmd "$switches ended with code $code: $(cat "$dir/command.out")"; return; }
  done
  cmp -s "$conf" "$dir/conf.before" || { not_ok cmd "a switch changed the settings"; return; }
  [[ $(files_now) == "$(cat "$dir/files.before")" ]] || { not_ok cmd "a switch changed the files"; return; }
  [[ $(programs_running) == 1 ]] || { not_ok cmd "$(programs_running) programs run"; return; }
  no_properties || { not_ok cmd "a switch showed the window"; return; }

  with_switches --quit || { not_ok cmd "--quit ended with code $?"; return; }
  wait_for 10 bash -c "! kill -0 $app" || { not_ok cmd "--quit did not end the program"; return; }
  code=0
  wait "$app" || code=$?
  app=""
  ((code == 0)) || { not_ok cmd "the program ended with code $code"; return; }
  [[ -n $(setting Left) && $(setting Shell) == "$dir/files/report.txt" ]] ||
    { not_ok cmd "settings not saved: $(cat "$conf")"; return; }
  ok "the command line: --backup-now makes one copy, --status tells a failure with exit code 1, --help, --version and mistakes change nothing, --quit ends and saves"
}

test_command_line_without_a_running_program() {
  setup nocmd "Interval=45" "denCopy=0" "Shell=$root/nocmd/files/report.txt"
  echo "the text" >"$dir/files/report.txt"
  local code=0 switches
  for switches in --status --quit --help --version --bogus; do
    code=0
    with_switches "$switches" || code=$?
    case $switches in
      --status) ((code == 2)) ;;
      --bogus) ((code != 0)) ;;
      *) ((code == 0)) ;;
    esac || { not_ok nocmd "$switches ended with code $code: $(cat "$dir/command.out")"; return; }
  done
  [[ $(programs_running) == 0 && ! -S $XDG_RUNTIME_DIR/kestrovane/kestrovane.socket ]] ||
    { not_ok nocmd "a switch started a program"; return; }
  [[ $(files_now) == report.txt && $(setting Left) == "" ]] || { not_ok nocmd "a switch changed something"; return; }
  XDG_CONFIG_HOME=$dir/config "$program" --backup-now >"$dir/program.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_for 15 docked_icon || { not_ok nocmd "--backup-now started no program"; return; }
  wait_for 10 backup_exists '??.??.??(??-??)report.txt' || { not_ok nocmd "the program it started made no copy"; return; }
  with_switches --status || { not_ok nocmd "--status ended with code $?"; return; }
  ok "without a running program: --status exits 2, --quit, --help, --version exit 0 and a mistake non-zero, starting nothing; --backup-now starts one that makes a copy"
}

# 200 files, the last one missing, two of them of one name in two folders.
test_status_tells_every_one_of_200_files_and_a_shared_name_is_refused() {
  # Each with its interval, as the window stores a file it adds.
  local lines=("Interval=45" "Shell=$root/many/files/отчёт_001.txt") n
  for ((n = 2; n <= 200; n++)); do
    lines+=("Files\\$n\\Interval=45")
    case $n in
      2) lines+=("Files\\2\\Shell=$root/many/files/a/план.txt") ;;
      3) lines+=("Files\\3\\Shell=$root/many/files/b/план.txt") ;;
      *) lines+=("Files\\$n\\Shell=$root/many/files/$(printf 'отчёт_%03d.txt' "$n")") ;;
    esac
  done
  setup many "${lines[@]}"
  mkdir -p "$dir/files/a" "$dir/files/b"
  echo "plan a" >"$dir/files/a/план.txt"
  echo "plan b" >"$dir/files/b/план.txt"
  for ((n = 1; n < 200; n++)); do echo "$n" >"$dir/files/$(printf 'отчёт_%03d.txt' "$n")"; done
  start
  wait_for 15 docked_icon || { not_ok many "no icon in the tray"; return; }
  local code=0 started=${EPOCHREALTIME/,/.} took
  with_switches --status || code=$?
  took=$(LC_ALL=C awk -v a="$started" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.2f", b - a }')
  ((code == 0)) || { not_ok many "--status before any copy ended with code $code"; return; }
  with_switches --backup-now "$dir/files/отчёт_200.txt" || { not_ok many "--backup-now FILE ended with code $?"; return; }
  wait_for 10 status_fails || { not_ok many "--status after the last file failed: $(tail -3 "$dir/command.out")"; return; }
  local out=$dir/command.out
  [[ $(wc -l <"$out") == 201 && $(grep -c ' — .*Следующая копия: ' "$out") == 200 ]] ||
    { not_ok many "$(wc -l <"$out") lines: $(tail -2 "$out")"; return; }
  for ((n = 4; n <= 200; n++)); do
    grep -q "^$(printf 'отчёт_%03d.txt' "$n") — " "$out" || { not_ok many "no line of file $n"; return; }
  done
  [[ $(grep -c '^план.txt — ' "$out") == 2 ]] || { not_ok many "not two lines of план.txt"; return; }
  tail -1 "$out" | grep -q "^отчёт_200.txt — Копия не сделана .*файл не найден" ||
    { not_ok many "the last line: $(tail -1 "$out")"; return; }
  iconv -f UTF-8 -t UTF-8 "$out" >/dev/null || { not_ok many "the answer is not whole UTF-8"; return; }

  code=0
  with_switches --backup-now план.txt || code=$?
  { ((code == 1)) && grep -q "Имя план.txt носят несколько файлов" "$out" &&
    grep -qx "  $dir/files/a/план.txt" "$out" && grep -qx "  $dir/files/b/план.txt" "$out"; } ||
    { not_ok many "--backup-now of a shared name ended with code $code: $(cat "$out")"; return; }
  with_switches --backup-now "$dir/files/b/план.txt" || { not_ok many "--backup-now of a full path ended with code $?"; return; }
  wait_for 10 backup_exists 'b/??.??.??*план.txt' || { with_switches --status; not_ok many "the full path made no copy: $(grep план "$out")"; return; }
  backup_exists 'a/??.??.??*план.txt' && { not_ok many "the other план.txt was copied"; return; }

  # Started by the command: the error box, and no copy of either.
  with_switches --quit || { not_ok many "--quit ended with code $?"; return; }
  wait "$app"
  rm -f "$dir"/files/b/??.??.??*
  XDG_CONFIG_HOME=$dir/config "$program" --backup-now план.txt >"$dir/program.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_for 15 error_box || { not_ok many "no error box when the command started the program"; return; }
  sleep 1
  backup_exists '?/??.??.??*план.txt' && { not_ok many "the program it started copied a план.txt"; return; }
  ok "--status prints all 200 files' lines (the first in ${took} s), exit code 1 for the last one's failure; a name two files share is refused listing both paths, running or started by the command"
}

# Iconic, as the window manager keeps a minimised window.
properties_minimized() {
  local w
  for w in $(xdotool search --all --pid "$app" --name '^Свойства: Kestrovane$' 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' &&
      xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN && return 0
  done
  return 1
}

test_without_a_tray_the_window_minimises_and_its_close_box_ends() {
  setup notray "TipTime=7" "Interval=1" "denCopy=1" "Shell=$root/notray/files/report.txt"
  echo "the text" >"$dir/files/report.txt"
  kill "$tray_pid"
  wait "$tray_pid" 2>/dev/null
  start
  wait_for 15 properties || { not_ok notray "the window did not show at start"; start_tray; return; }
  local round
  for round in Escape Закрыть; do
    if [[ $round == Escape ]]; then
      keys_in_window Escape
    else
      with_switches --show || { not_ok notray "--show ended with code $?"; start_tray; return; }
      wait_for 10 properties || { not_ok notray "--show did not bring the window back"; start_tray; return; }
      # The keyboard starts on "Закрыть".
      keys_in_window space
    fi
    wait_for 10 properties_minimized || { not_ok notray "$round did not minimise the window"; start_tray; return; }
    kill -0 "$app" || { not_ok notray "$round ended the program"; start_tray; return; }
  done
  [[ $(setting denCopy) == 1 && -n $(setting Left) ]] || { not_ok notray "not saved: $(cat "$conf")"; start_tray; return; }
  rm -f "$dir"/files/??.??.??*
  wait_for 20 backup_exists '??.??.??report.txt' || { not_ok notray "no copy while minimised"; start_tray; return; }
  with_switches --show || { not_ok notray "--show ended with code $?"; start_tray; return; }
  wait_for 10 properties || { not_ok notray "--show did not bring the window back"; start_tray; return; }
  keys_in_window shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
  xdotool windowactivate --sync "$(properties)" key --clearmodifiers alt+F4
  local code=0
  wait_for 10 bash -c "! kill -0 $app" || { not_ok notray "the close box did not end the program"; start_tray; return; }
  wait "$app" || code=$?
  app=""
  start_tray
  ((code == 0)) || { not_ok notray "exit code $code"; return; }
  [[ $(setting denCopy) == 0 ]] || { not_ok notray "the close box did not save: $(cat "$conf")"; return; }
  ok "without a tray the window shows at start, Esc and \"Закрыть\" minimise it while copies go on, and its close box ends the program, settings saved"
}

# --- A mount that stops answering; one instance that cannot be ensured ---

# Ends the program with $1 ("menu": the tray menu's "Закрыть"; "term": SIGTERM) and checks that it
# is gone within two seconds with exit code 0; says why not, if not.
ends_within_two_seconds() {
  local began code=0
  if [[ $1 == menu ]]; then
    right_click_icon
    sleep 0.5
    began=$(date +%s%N)
    xdotool key Up Return  # "Закрыть"
  else
    began=$(date +%s%N)
    kill -TERM "$app"
  fi
  # Ended: gone, or only a thread the kernel keeps inside the stuck file system left of it.
  wait_for 5 bash -c "[[ ! -e /proc/$app/status ]] || grep -q '^State:[[:space:]]*Z' /proc/$app/status" ||
    { echo "still running after 5 s"; return 1; }
  local took=$((($(date +%s%N) - began) / 1000000))
  echo "${took} ms"
  ((took <= 2000))
}
# Gives the exit code of a program that ended with a thread in the stuck mount, once released.
released_exit_code() {
  stalling_fs_release "$dir/control"
  local code=0
  wait "$app" || code=$?
  app=""
  return $code
}

test_a_mount_that_stops_answering_keeps_the_menu_and_ends_within_two_seconds() {
  setup stuck "Interval=45" "denCopy=0" "CopyOnSave=1" "Shell=$root/stuck/files/report.txt"
  mount_files || { not_ok stuck "no test file system"; return; }
  echo "the text" >"$dir/backing/report.txt"
  copied_last_week "$dir/backing/report.txt"
  start
  wait_for 15 docked_icon || { not_ok stuck "no icon in the tray"; return; }
  stalling_fs_stall "$dir/control" all
  choose_from_menu 1  # "Резервирование": the copy waits on the mount
  sleep 0.5
  choose_from_menu 3  # "Открыть папку": so does the look-up for the newest copy
  sleep 0.5
  choose_from_menu 3  # a second click while it waits
  sleep 0.5
  choose_from_menu 2  # "Свойства..."
  wait_for 3 properties || { not_ok stuck "the menu did not answer with the mount stuck"; return; }
  local said
  said=$(ends_within_two_seconds menu) || { not_ok stuck "\"Закрыть\": $said"; return; }
  echo "# \"Закрыть\" with the copy and the look-up stuck: $said"
  local code=0
  released_exit_code || code=$?
  ((code == 0)) || { not_ok stuck "\"Закрыть\": exit code $code"; return; }
  [[ -n $(setting Left) ]] || { not_ok stuck "\"Закрыть\" saved nothing"; return; }

  start
  wait_for 15 docked_icon || { not_ok stuck "no icon at the second start"; return; }
  stalling_fs_stall "$dir/control" all
  choose_from_menu 1
  sleep 0.5
  said=$(ends_within_two_seconds term) || { not_ok stuck "SIGTERM: $said"; return; }
  echo "# SIGTERM with the copy stuck: $said"
  released_exit_code || code=$?
  ((code == 0)) || { not_ok stuck "SIGTERM: exit code $code"; return; }
  backup_exists '??.??.??(??-??)report.txt' && { not_ok stuck "a copy was left at a copy's name"; return; }
  ok "with the file's mount stuck the menu answers; \"Закрыть\" and SIGTERM end within two seconds"
}

# Without $XDG_RUNTIME_DIR (a start from cron, a session without one) and without /run/user/<uid>
# (none here): the program's own folder is in the user's cache, never in the temporary folder,
# where another user may have made one first. The program, $TMPDIR, the cache and the settings of
# such a user; runs what follows.
without_runtime() {
  TMPDIR=$dir/tmp XDG_RUNTIME_DIR='' XDG_CACHE_HOME=${cache:-$dir/cache} XDG_CONFIG_HOME=$dir/config "$@"
}
# A temporary folder for everyone, where another user ($1) made the folder that older versions
# met in, with `view` in it a link to the user's documents.
plant_foreign_folder() {
  mkdir -p "$dir/tmp" "$dir/documents"
  chmod 1777 "$dir/tmp"
  chmod o+x "$root" "$dir"
  runuser -u "$1" -- mkdir -m 0777 "$dir/tmp/kestrovane-$(id -u)"
  runuser -u "$1" -- ln -s "$dir/documents" "$dir/tmp/kestrovane-$(id -u)/view"
}
# Its pid is the program's own, as the tests find its windows by it.
start_without_runtime() {
  TMPDIR=$dir/tmp XDG_RUNTIME_DIR='' XDG_CACHE_HOME=${cache:-$dir/cache} XDG_CONFIG_HOME=$dir/config \
    "$program" >"$dir/program.log" 2>&1 &
  app=$!
  pids+=("$app")
}

test_without_a_runtime_folder_the_program_meets_in_its_cache_never_in_tmp() {
  setup foreign "Interval=45"
  plant_foreign_folder nobody
  # A cache that others may write into: no folder of its own there either; told once, it runs.
  mkdir -m 0777 "$dir/open-cache"
  chmod 0777 "$dir/open-cache"
  cache=$dir/open-cache start_without_runtime
  wait_for 15 docked_icon || { not_ok foreign "no icon in the tray"; return; }
  wait_for 5 notification || { not_ok foreign "no notification"; return; }
  [[ -z $(ls -A "$dir/open-cache") ]] || { not_ok foreign "it made a folder in an open cache"; return; }
  stop

  start_without_runtime
  wait_for 15 docked_icon || { not_ok foreign "no icon in the tray with the user's cache"; return; }
  [[ -S $dir/cache/kestrovane/kestrovane.socket && $(stat -c %a "$dir/cache/kestrovane") == 700 ]] ||
    { not_ok foreign "no private folder in the cache: $(names_in "$dir/cache/kestrovane" 2>&1 | tr '\n' ' ')"; return; }
  local code=0
  without_runtime timeout 10 "$program" --status >"$dir/command.out" 2>&1 || code=$?
  ((code != 2)) || { not_ok foreign "--status did not find the running program"; return; }
  [[ -z $(find "$dir/tmp" -name 'kestrovane.*') ]] || { not_ok foreign "it met others in the temporary folder"; return; }
  ok "without a runtime folder the program meets later starts in a 0700 folder in its cache, never in the temporary folder; with no cache of its own it runs and says so once"
}

# Another user made the old fallback folder first and swaps its `view`, a link to the user's
# documents, with a folder of its own in one step, again and again, while the user starts and ends
# the program (which removes copies for viewing at both) without a runtime folder.
test_another_user_swapping_the_view_folder_for_a_link_deletes_no_document() {
  setup swap "Interval=45"
  local other=kv-e2e-$$ i
  useradd --no-create-home --shell /usr/sbin/nologin "$other" || { not_ok swap "useradd failed"; return; }
  made_users+=("$other")
  plant_foreign_folder "$other"
  for i in 1 2 3 4 5; do echo "document $i" >"$dir/documents/doc$i.odt"; done
  local sums
  sums=$(cd "$dir/documents" && md5sum ./*)
  local planted
  planted=$dir/tmp/kestrovane-$(id -u)
  runuser -u "$other" -- mkdir -m 0777 "$planted/real"
  runuser -u "$other" -- python3 -c '
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
a, b, stop = (p.encode() for p in sys.argv[1:4])
AT_FDCWD, RENAME_EXCHANGE = -100, 2
while not os.path.exists(stop):
    libc.syscall(316, AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE)
' "$planted/view" "$planted/real" "$dir/swapped-enough" &
  local swapper=$!
  pids+=("$swapper")
  local round
  for round in 1 2 3; do
    start_without_runtime
    wait_for 15 docked_icon || { not_ok swap "round $round: no icon in the tray"; touch "$dir/swapped-enough"; return; }
    stop
  done
  touch "$dir/swapped-enough"
  wait "$swapper"
  [[ $(cd "$dir/documents" && md5sum ./*) == "$sums" ]] ||
    { not_ok swap "the documents changed: $(names_in "$dir/documents" | tr '\n' ' ')"; return; }
  [[ $(stat -c %a "$dir/cache/kestrovane") == 700 ]] || { not_ok swap "no private folder in the cache"; return; }
  ok "another user's fallback folder, its view swapped for a link to the documents, costs no document"
}

# --- The copies' folder ---

# The names in the folder $1, one a line, sorted.
names_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }
copy_in() { compgen -G "$1/??.??.??(??-??)$2" >/dev/null; }
todays_copy_in() { compgen -G "$1/$(date +%d.%m.%y)(??-??)$2" >/dev/null; }
status_says() { with_switches --status; grep -qF "$1" "$dir/command.out"; }

test_copies_go_to_the_folder_named_and_a_bare_name_is_made_beside_the_file() {
  setup folder "Interval=45" "denCopy=0" "CopyFolder=$root/folder/elsewhere" \
    "Shell=$root/folder/files/report.txt"
  echo "the text" >"$dir/files/report.txt"
  mkdir "$dir/elsewhere"
  start
  wait_for 15 docked_icon || { not_ok folder "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  wait_for 15 copy_in "$dir/elsewhere" report.txt ||
    { not_ok folder "no copy in the folder named: $(names_in "$dir/elsewhere")"; return; }
  local made
  made=$(cd "$dir/elsewhere" && compgen -G '??.??.??(??-??)report.txt')
  cmp -s "$dir/elsewhere/$made" "$dir/files/report.txt" || { not_ok folder "the copy differs"; return; }
  [[ $(files_now) == report.txt ]] || { not_ok folder "beside the file: $(files_now | tr '\n' ' ')"; return; }
  stop

  sed -i 's/^CopyFolder=.*/CopyFolder=Копии/' "$conf"
  start
  wait_for 15 docked_icon || { not_ok folder "no icon at the second start"; return; }
  choose_from_menu 1
  wait_for 15 copy_in "$dir/files/Копии" report.txt ||
    { not_ok folder "no copy in the bare name's folder: $(files_now | tr '\n' ' ')"; return; }
  [[ -d $dir/files/Копии && $(files_now) == "$(printf '%s\n' report.txt Копии | LC_ALL=C sort)" ]] ||
    { not_ok folder "beside the file: $(files_now | tr '\n' ' ')"; return; }
  ok "copies go to the folder named and not beside the file; a bare name is a folder beside the file, made for the copy"
}

test_a_missing_folder_gives_no_copy_and_a_copy_comes_once_it_is_there() {
  setup away "Interval=45" "denCopy=0" "CopyFolder=$root/away/stick/Архив" \
    "Shell=$root/away/files/report.txt"
  echo "the text" >"$dir/files/report.txt"
  start
  wait_for 15 docked_icon || { not_ok away "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  wait_for 15 status_says "Папка для копий недоступна: $dir/stick/Архив" ||
    { not_ok away "--status: $(cat "$dir/command.out")"; return; }
  wait_for 10 icon_shows warning || { not_ok away "no warning icon: $(icon_picture)"; return; }
  [[ ! -e $dir/stick && $(files_now) == report.txt ]] ||
    { not_ok away "something was made: $(files_now | tr '\n' ' ') $(ls -d "$dir/stick" 2>/dev/null)"; return; }
  # The stick comes back: the program looks every 30 s and copies once.
  mkdir -p "$dir/stick/Архив"
  local began=$SECONDS
  wait_for 45 copy_in "$dir/stick/Архив" report.txt || { not_ok away "no copy once the folder was there"; return; }
  echo "# the copy came $((SECONDS - began)) s after the folder"
  wait_for 10 icon_shows normal || { not_ok away "the warning icon stayed: $(icon_picture)"; return; }
  sleep 2  # time for a second copy, had one been made
  [[ $(compgen -G "$dir/stick/Архив/*" | wc -l) == 1 && $(files_now) == report.txt ]] ||
    { not_ok away "copies: $(names_in "$dir/stick/Архив" | tr '\n' ' ')"; return; }
  ok "a missing folder: no copy anywhere, nothing made, a warning; one copy within a minute of the folder coming back"
}

test_keep_two_and_skip_unchanged_count_the_copies_in_the_copies_folder() {
  setup keepthere "Interval=45" "denCopy=0" "KeepCopies=2" "SkipUnchanged=1" \
    "CopyFolder=$root/keepthere/copies" "Shell=$root/keepthere/files/report.txt"
  mkdir "$dir/copies"
  echo "version 1" >"$dir/files/report.txt"
  touch -d '2024-01-03 10:00:00.5' "$dir/files/report.txt"
  local f
  # The newest copy in the copies' folder is the file as it is; the copies beside the file are
  # none of the program's business now, and decoys are never copies.
  cp -p "$dir/files/report.txt" "$dir/copies/03.01.24(10-00)report.txt"
  for f in "01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt" "01.01.24(10-00)other.txt" \
    "01.01.24(10-00)report.txt.bak" "01.01.24(10-0)report.txt"; do
    echo "$f" >"$dir/copies/$f"
  done
  for f in "01.01.24(10-00)report.txt" "02.01.24(10-00)report.txt" "02.01.24report.txt"; do
    echo "$f" >"$dir/files/$f"
  done
  local beside before
  beside=$(files_now)
  before=$(names_in "$dir/copies")
  start
  wait_for 15 docked_icon || { not_ok keepthere "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование": the file has not changed since its copy there
  wait_for 10 status_says "Файл не изменился" || { not_ok keepthere "--status: $(cat "$dir/command.out")"; return; }
  [[ $(names_in "$dir/copies") == "$before" ]] ||
    { not_ok keepthere "an unchanged file was copied: $(names_in "$dir/copies" | tr '\n' ' ')"; return; }
  echo "version 2, longer" >"$dir/files/report.txt"
  choose_from_menu 1
  local made expected
  wait_for 15 todays_copy_in "$dir/copies" report.txt || { not_ok keepthere "no copy of the changed file"; return; }
  made=$(cd "$dir/copies" && compgen -G "$(date +%d.%m.%y)(??-??)report.txt")
  expected=$(printf '%s\n' "$made" "03.01.24(10-00)report.txt" "01.01.24(10-00)other.txt" \
    "01.01.24(10-00)report.txt.bak" "01.01.24(10-0)report.txt" | LC_ALL=C sort)
  wait_for 10 test "$(names_in "$dir/copies")" = "$expected" ||
    { not_ok keepthere "left: $(names_in "$dir/copies" | tr '\n' ' ')"; return; }
  [[ $(files_now) == "$beside" ]] || { not_ok keepthere "beside the file: $(files_now | tr '\n' ' ')"; return; }
  ok "in the copies' folder an unchanged file makes no copy, and keeping 2 leaves the two newest own copies there, every decoy and every file beside the file"
}

test_a_disk_too_small_gets_no_partial_copy_and_says_so() {
  ((EUID == 0)) || { echo "# skipped: mounting a small disk needs root"; return; }
  setup small "Interval=45" "denCopy=0" "CopyFolder=$root/small/disk" \
    "Shell=$root/small/files/big.bin"
  mkdir "$dir/disk"
  mount -t tmpfs -o size=8m,mode=0700 kestrovane-small "$dir/disk" ||
    { not_ok small "no small disk"; return; }
  small_mounts+=("$dir/disk")
  head -c 12M /dev/urandom >"$dir/files/big.bin"
  start
  wait_for 15 docked_icon || { not_ok small "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  wait_for 15 status_says "нет места на диске" || { not_ok small "--status: $(cat "$dir/command.out")"; return; }
  [[ -z $(names_in "$dir/disk") ]] || { not_ok small "left on the disk: $(names_in "$dir/disk" | tr '\n' ' ')"; return; }
  local used
  used=$(df --output=used -B1 "$dir/disk" | tail -1)
  ((used < 1 << 20)) || { not_ok small "$used bytes used on the disk"; return; }
  wait_for 10 icon_shows warning || { not_ok small "no warning icon: $(icon_picture)"; return; }
  ok "a copies' disk smaller than the file gets no partial copy and the tip says \"нет места на диске\""
}

test_thinning_leaves_exactly_the_copies_the_rule_keeps() {
  setup thin "Interval=45" "denCopy=0" "ThinCopies=1" "Shell=$root/thin/files/report.txt"
  echo "the file" >"$dir/files/report.txt"
  /usr/bin/python3 "$here/../../../tests/tools/thinning_history.py" make "$dir/files" report.txt >"$dir/prepared"
  local before
  before=$(files_now | wc -l)
  start
  wait_for 15 docked_icon || { not_ok thin "no icon in the tray"; return; }
  choose_from_menu 1  # "Резервирование"
  # Thinning comes after the copy: the folder then holds far fewer names than it was given.
  wait_for 20 fewer_names_than $((before / 2)) || { not_ok thin "nothing thinned: $(files_now | wc -l) of $before left"; return; }
  local expected
  expected=$(/usr/bin/python3 "$here/../../../tests/tools/thinning_history.py" expect report.txt "$dir/prepared" \
    <(files_now)) || { not_ok thin "$expected"; return; }
  wait_for 10 test "$(files_now)" = "$expected" ||
    { not_ok thin "$(diff <(echo "$expected") <(files_now) | head -5 | tr '\n' ' ')"; return; }
  echo "# thinning left $(files_now | wc -l) of $before names"
  ok "thinning leaves exactly the copies of the last day, days, weeks and months, and every decoy"
}

# --- The window of copies and a restore ---

# The window of copies of the file $1.
versions_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name "^Копии — $1\$" 2>/dev/null); do
    is_tooltip "$w" || { echo "$w"; return 0; }
  done
  return 1
}
no_versions_window() { [[ -z $(versions_window report.txt) ]]; }
# Keys typed into the window of copies of report.txt; its list has the keyboard when it opens.
keys_in_versions() {
  xdotool windowactivate --sync "$(versions_window report.txt)" key --clearmodifiers "$@"
}
opened_more_than() { [[ -f $dir/opened.log ]] && (($(wc -l <"$dir/opened.log") > $1)); }

# A file's mode, owner, group, the attribute user.test and its ACL entries, one a line.
access_rules() {
  stat -c '%a %U %G' "$1"
  getfattr --only-values -n user.test "$1" 2>&1
  echo
  getfacl -cp "$1" 2>&1
}

test_the_window_of_copies_lists_the_own_copies_and_restores_one_keeping_the_file() {
  setup versions "Interval=45" "denCopy=0" "Shell=$root/versions/files/report.txt"
  # Documents open with "xdg-open": here one that notes what it was given.
  mkdir -p "$dir/bin"
  cat >"$dir/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$dir/opened.log"
EOF
  chmod +x "$dir/bin/xdg-open"
  local day name
  local own=()
  for day in 5 4 3 2 1; do
    name=$(date -d "-$day days" +'%d.%m.%y(10-00)')report.txt
    echo "version $day days ago" >"$dir/files/$name"
    touch -d "-$day days" "$dir/files/$name"
    own+=("$name")
  done
  echo "the file as it is" >"$dir/files/report.txt"
  local sums
  sums=$(cd "$dir/files" && md5sum "${own[@]}")
  # Decoys: another file's copy, a near miss, a folder and a link named like copies.
  echo "x" >"$dir/files/$(date -d '-1 days' +'%d.%m.%y(10-00)')other.txt"
  echo "x" >"$dir/files/$(date -d '-1 days' +'%d.%m.%y(10-00)')report.txt.bak"
  mkdir "$dir/files/$(date -d '-6 days' +'%d.%m.%y(10-00)')report.txt"
  ln -s report.txt "$dir/files/$(date -d '-7 days' +'%d.%m.%y(10-00)')report.txt"
  # The file's own access rules, which a restore keeps: private, with an attribute and an ACL entry
  # (the mask keeps the mode 0600).
  chmod 0600 "$dir/files/report.txt"
  setfattr -n user.test -v kept "$dir/files/report.txt"
  setfacl -m u:nobody:r,m::- "$dir/files/report.txt"
  local rules
  rules=$(access_rules "$dir/files/report.txt")
  [[ $rules == "600 "* && $rules == *user:nobody:r--* ]] || { not_ok versions "no rules to keep: $rules"; return; }
  PATH=$dir/bin:$PATH start
  wait_for 15 docked_icon || { not_ok versions "no icon in the tray"; return; }
  # The properties window open first, when the program's title is the window's caption: the
  # window of copies has its own title all the same.
  choose_from_menu 2  # "Свойства..."
  wait_for 5 properties || { not_ok versions "no properties window"; return; }
  sleep 2
  choose_from_menu 4  # "Копии..."
  wait_for 10 versions_window report.txt ||
    { not_ok versions "\"Копии...\" showed no window"; return; }
  sleep 1  # the list is read beside the windows' thread
  local title
  title=$(xdotool getwindowname "$(versions_window report.txt)")
  [[ $title == "Копии — report.txt" ]] || { not_ok versions "the window of copies is titled: $title"; return; }

  # Each row opened in turn, from the top, and past the last: each names its copy once.
  local i
  keys_in_versions Home Return
  for ((i = 0; i < ${#own[@]} + 1; i++)); do
    wait_for 5 opened_more_than "$i" || { not_ok versions "row $((i + 1)) did not open"; return; }
    keys_in_versions Down Return
  done
  wait_for 5 opened_more_than $((${#own[@]} + 1)) || true
  local listed expected
  listed=$(sed 's|^file://||; s|.*/||' "$dir/opened.log" | LC_ALL=C sort -u)
  expected=$(printf '%s\n' "${own[@]}" | LC_ALL=C sort)
  [[ $listed == "$expected" ]] ||
    { not_ok versions "listed $(echo "$listed" | wc -l) of ${#own[@]}: $(echo "$listed" | tr '\n' ' ')"; return; }
  # Opened as read-only copies in the program's own folder, never the copies themselves.
  local first
  first=$(head -1 "$dir/opened.log")
  [[ $first == "file://$XDG_RUNTIME_DIR/kestrovane/view/${own[4]}" ]] || { not_ok versions "opened $first"; return; }

  # The second-newest: the top row and one down; "Восстановить" is the fourth button; "Да", which
  # Qt's Russian gives the question, by its key (Д; "y" answers nothing there).
  keys_in_versions Home Down Tab Tab Tab Tab space
  wait_for 5 error_box_over_versions || { not_ok versions "no question"; return; }
  xdotool key y
  sleep 0.5
  error_box_over_versions || { not_ok versions "\"y\" answered a Russian question"; return; }
  xdotool key Cyrillic_de
  wait_for 10 cmp -s "$dir/files/report.txt" "$dir/files/${own[3]}" ||
    { not_ok versions "the file holds: $(cat "$dir/files/report.txt")"; return; }
  local kept
  kept=$(cd "$dir/files" && compgen -G "$(date +%d.%m.%y)(??-??)report.txt" | xargs -d '\n' grep -lx "the file as it is")
  [[ -n $kept ]] || { not_ok versions "the file as it was is in no new copy: $(files_now | tr '\n' ' ')"; return; }
  [[ $(cd "$dir/files" && md5sum "${own[@]}") == "$sums" ]] || { not_ok versions "a copy changed"; return; }
  [[ $(access_rules "$dir/files/report.txt") == "$rules" ]] ||
    { not_ok versions "the restored file's rules: $(access_rules "$dir/files/report.txt" | tr '\n' ' ')"; return; }
  [[ $(stat -c %a "$dir/files/$kept") == 600 ]] || { not_ok versions "the 0600 file's copy is $(stat -c %a "$dir/files/$kept")"; return; }
  echo "# restored ${own[3]}; the file as it was kept as $(basename "$kept")"
  # Just after the restore's notification the window may not have the keyboard back yet on a busy
  # machine: a second Esc, as a user would press it, then goes to it.
  local try
  for try in 1 2; do
    keys_in_versions Escape 2>/dev/null || true
    wait_for 5 no_versions_window && break
    echo "# Esc, try $try, did not hide the window"
  done
  no_versions_window || { not_ok versions "Esc did not hide the window"; return; }
  ok "\"Копии...\" lists exactly the own copies; a restore of the second-newest keeps the file as it was first, and its mode, attribute and ACL entry; the 0600 file's copy is 0600"
}

# The language of everything shown: the system's, unless the setting Language names one. Read
# through what X tells of the windows: the properties window's title (the core's text), the save
# dialog's title (the face's own) and the tip as --status prints it (the core's again).
test_the_language_is_the_systems_unless_the_setting_names_one() {
  local case system language title save status
  # system, Language=, the window's title, the save dialog's, the start of the status
  local cases=(
    "english||Kestrovane Properties|Save As|Last copy: "
    "russian|en|Kestrovane Properties|Save As|Last copy: "
    "english|ru|Свойства: Kestrovane|Сохранить как|Последняя копия: "
  )
  for case in "${cases[@]}"; do
    IFS='|' read -r system language title save status <<<"$case"
    setup "language-$system-$language" "Interval=45" "denCopy=0" "Language=$language" \
      "Shell=$root/language-$system-$language/files/report.txt"
    echo "the text" >"$dir/files/report.txt"
    echo "old" >"$dir/files/$(date -d '-1 days' +'%d.%m.%y(10-00)')report.txt"
    echo "older" >"$dir/files/$(date -d '-2 days' +'%d.%m.%y(10-00)')report.txt"
    local -n environment=$system
    env "${environment[@]}" XDG_CONFIG_HOME="$dir/config" "$program" >"$dir/program.log" 2>&1 &
    app=$!
    pids+=("$app")
    wait_for 15 docked_icon || { not_ok language "$case: no icon in the tray"; return; }
    with_switches --backup-now
    wait_for 10 backup_exists "$(date +%d.%m.%y)(??-??)report.txt" || { not_ok language "$case: no copy"; return; }
    with_switches --status
    grep -qF "$status" "$dir/command.out" || { not_ok language "$case: --status printed $(cat "$dir/command.out")"; return; }
    with_switches --show
    wait_for 10 window_titled "$title" || { not_ok language "$case: no window titled $title"; return; }
    # The menu's fourth item opens the window of copies; its third button is "Save As...".
    choose_from_menu 4
    wait_for 10 xdotool search --onlyvisible --pid "$app" --name '^(Copies|Копии) — report.txt$' ||
      { not_ok language "$case: no window of copies"; return; }
    # The list is read in the background, and the buttons work once a row is chosen: the second.
    sleep 1
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$app" --name '^(Copies|Копии) — report.txt$' | head -1)" \
      key --clearmodifiers Home Down Tab Tab Tab space
    wait_for 10 window_titled "$save" || { not_ok language "$case: no save dialog titled $save: $(for w in $(xdotool search --onlyvisible --pid "$app" --name .); do xdotool getwindowname "$w"; done | tr "\n" ,)"; return; }
    stop
  done
  ok "the system's language, or the one the setting Language names, in the windows, the choosers and the tip"
}

# ONLY=<part of a name> runs only the tests whose names hold it.
# --- Several files ---

# A dialog of the program's over its windows: the file chooser, a question.
program_dialog() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --name '.' 2>/dev/null); do
    is_dialog "$w" && { echo "$w"; return 0; }
  done
  return 1
}
no_program_dialog() { [[ -z $(program_dialog) ]]; }
copies_in() { compgen -G "$1/??.??.??(??-??)$2" | wc -l; }
# stored_as NAME TEXT: the settings file holds TEXT for NAME (empty: none), looked at anew.
stored_as() { [[ $(setting "$1") == "$2" ]]; }
# at_least N DIR NAME: N or more copies of NAME in DIR, looked at anew at each call.
at_least() { (($(copies_in "$2" "$3") >= $1)); }
# Chooses item `2` of the submenu at the tray menu's item `1` (3: "Открыть папку", 4: "Копии...").
choose_from_submenu() {
  right_click_icon
  sleep 0.5
  local keys=() i
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  keys+=(Right)
  for ((i = 1; i < $2; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

test_a_second_file_has_its_own_copies_and_removing_it_keeps_them() {
  # report.txt every 2 minutes beside itself; plan.txt, added in the window, every minute into a
  # folder of its own.
  setup several "TipTime=60" "Interval=2" "denCopy=0" "Shell=$root/several/files/report.txt"
  echo "the report" >"$dir/files/report.txt"
  echo "the plan" >"$dir/files/plan.txt"
  mkdir "$dir/plan-copies"
  start
  wait_for 15 docked_icon || { not_ok several "no icon in the tray"; return; }
  double_click_icon
  wait_for 10 properties || { not_ok several "no window"; return; }
  # From "Закрыть", Tab goes round to the list of files, then to "Добавить...".
  keys_in_window Tab Tab space
  wait_for 10 program_dialog || { not_ok several "\"Добавить...\" showed no file dialog"; return; }
  xdotool windowactivate --sync "$(program_dialog)" key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$dir/files/plan.txt"
  xdotool key Return
  wait_for 10 no_program_dialog || { not_ok several "the file dialog stayed"; return; }
  keys_in_window Escape
  wait_for 10 no_properties || { not_ok several "Esc did not hide the window"; return; }
  wait_for 5 stored_as 'Files\\2\\Shell' "$dir/files/plan.txt" ||
    { not_ok several "the second file is not stored: $(cat "$conf")"; return; }
  [[ $(setting Shell) == "$dir/files/report.txt" ]] || { not_ok several "the first file changed: $(cat "$conf")"; return; }
  # Its interval and folder as a user who edits the settings would set them.
  with_switches --quit
  wait_for 10 bash -c "! kill -0 $app" || { not_ok several "--quit did not end the program"; return; }
  app=""
  printf '%s\n' 'Files\2\TipTime=60' 'Files\2\Interval=1' 'Files\2\denCopy=0' \
    "Files\\2\\CopyFolder=$dir/plan-copies" >>"$conf"
  start
  wait_for 15 docked_icon || { not_ok several "no icon after the restart"; return; }
  wait_for 75 at_least 1 "$dir/plan-copies" plan.txt ||
    { not_ok several "no copy of plan.txt in its folder: $(names_in "$dir/plan-copies")"; return; }
  [[ $(copies_in "$dir/files" report.txt) == 0 && $(copies_in "$dir/files" plan.txt) == 0 ]] ||
    { not_ok several "report.txt was copied before its time, or plan.txt beside itself: $(files_now | tr '\n' ' ')"; return; }
  wait_for 70 at_least 1 "$dir/files" report.txt ||
    { not_ok several "no copy of report.txt after its 2 minutes: $(files_now | tr '\n' ' ')"; return; }
  # Both fell due in that second: plan.txt's copy follows report.txt's.
  wait_for 10 at_least 2 "$dir/plan-copies" plan.txt
  [[ $(copies_in "$dir/plan-copies" plan.txt) -ge 2 && -z $(compgen -G "$dir/plan-copies/*report.txt") ]] ||
    { not_ok several "plan.txt's folder: $(names_in "$dir/plan-copies" | tr "\n" " ")"; return; }

  with_switches --status
  { grep -q "^report.txt — Последняя копия: " "$dir/command.out" &&
    grep -q "^plan.txt — Последняя копия: " "$dir/command.out"; } ||
    { not_ok several "--status printed: $(cat "$dir/command.out")"; return; }

  # "Копии..." is a submenu of the files, each giving its own window of copies.
  local name position=1
  for name in report.txt plan.txt; do
    choose_from_submenu 4 "$position"
    wait_for 10 window_titled "Копии — $name" || { not_ok several "no window of $name's copies"; return; }
    xdotool windowactivate --sync "$(window_titled "Копии — $name")" key --clearmodifiers Escape
    wait_for 10 bash -c "! xdotool search --onlyvisible --pid $app --name '^Копии — $name\$'" || true
    position=$((position + 1))
  done

  # Removing the second file: chosen in the list (its last row), then "Удалить" (after
  # "Добавить..." and "Добавить папку..."), after the question.
  local kept
  kept=$(names_in "$dir/plan-copies")
  double_click_icon
  wait_for 10 properties || { not_ok several "no window to remove the file in"; return; }
  keys_in_window Tab End Tab Tab Tab space
  wait_for 10 program_dialog || { not_ok several "\"Удалить\" asked nothing"; return; }
  xdotool key Cyrillic_de
  wait_for 10 no_program_dialog || { not_ok several "the question stayed"; return; }
  wait_for 5 stored_as 'Files\\2\\Shell' "" || { not_ok several "the second file is still stored: $(cat "$conf")"; return; }
  [[ $(names_in "$dir/plan-copies") == "$kept" ]] || { not_ok several "plan.txt's copies changed: $(names_in "$dir/plan-copies" | tr "\n" " ")"; return; }
  [[ $(setting Shell) == "$dir/files/report.txt" ]] || { not_ok several "the first file changed: $(cat "$conf")"; return; }
  ok "a second file added in the window is copied at its own interval into its own folder, the first at its own; --status and \"Копии...\" name both; removing it keeps its copies"
}

# --- Copies on save ---

# Saves file $1 with the text $2 as most editors do: written beside it, then renamed over it.
save_by_rename() { printf '%s\n' "$2" >"$1.saving" && mv "$1.saving" "$1"; }
# A copy of $1 beside it that holds the text $2.
copy_holding() {
  local copy
  while read -r copy; do [[ $(cat "$copy") == "$2" ]] && return 0; done \
    < <(compgen -G "$dir/files/??.??.??(??-??)$1")
  return 1
}
# A file copied on save with no copy is copied at start: the file $1 as it was copied last week,
# in a daily copy beside it that the tests' counts of copies made now leave out.
copied_last_week() {
  cp -p "$1" "$(dirname "$1")/$(date -d '7 days ago' +%d.%m.%y)$(basename "$1")"
}
# Each copy of report.txt seen now, one a line: a copy made again under the same minute's name
# is another file, with the time of another version.
copies_seen() {
  compgen -G "$dir/files/??.??.??(??-??)report.txt" | while read -r copy; do
    stat -c '%i %.9Y %n' "$copy"
  done
}

# report.txt is copied on save, plan.txt is not; both every 60 minutes, so any copy in the minute
# the test takes is one for a save. Ten saves of each, six seconds apart.
test_copy_on_save_copies_a_save_in_seconds_and_at_most_once_a_minute() {
  setup onsave "TipTime=60" "Interval=60" "denCopy=0" "CopyOnSave=1" \
    "Shell=$root/onsave/files/report.txt" 'Files\2\TipTime=60' 'Files\2\Interval=60' \
    'Files\2\denCopy=0' "Files\\2\\Shell=$root/onsave/files/plan.txt"
  echo "the report" >"$dir/files/report.txt"
  echo "the plan" >"$dir/files/plan.txt"
  copied_last_week "$dir/files/report.txt"
  start
  wait_for 15 docked_icon || { not_ok onsave "no icon in the tray"; return; }
  local first=$SECONDS save
  for save in $(seq 10); do
    until ((SECONDS >= first + 6 * (save - 1))); do
      copies_seen >>"$dir/copies.seen"
      sleep 0.2
    done
    save_by_rename "$dir/files/report.txt" "report, save $save"
    save_by_rename "$dir/files/plan.txt" "plan, save $save"
    if ((save == 1)); then
      wait_for 10 copy_holding report.txt "report, save 1" ||
        { not_ok onsave "no copy of the first save within 10 s: $(files_now | tr '\n' ' ')"; return; }
    fi
  done
  sleep 2
  copies_seen >>"$dir/copies.seen"
  local made
  made=$(sort -u "$dir/copies.seen" | wc -l)
  ((made <= 2)) || { not_ok onsave "$made copies for ten saves in a minute: $(sort -u "$dir/copies.seen" | tr '\n' ' ')"; return; }
  [[ $(copies_in "$dir/files" plan.txt) == 0 ]] ||
    { not_ok onsave "a file without the option was copied on save: $(files_now | tr '\n' ' ')"; return; }
  ok "with \"Копировать при каждом сохранении\" a save by rename is copied within seconds and ten saves in a minute make at most two copies; without it a save makes none"
}

# FUSE tells of no write made behind the mount's back, as a share tells of none made by another
# machine: such a save is seen by the looks every 3 seconds.
test_a_save_behind_a_mounts_back_is_copied_through_the_looks() {
  setup fusesave "TipTime=60" "Interval=60" "denCopy=0" "CopyOnSave=1" \
    "Shell=$root/fusesave/files/report.txt"
  mount_files || { not_ok fusesave "no test file system"; return; }
  echo "the report" >"$dir/backing/report.txt"
  copied_last_week "$dir/backing/report.txt"
  start
  wait_for 15 docked_icon || { not_ok fusesave "no icon in the tray"; return; }
  sleep 1  # the file's first look
  save_by_rename "$dir/backing/report.txt" "saved behind the mount's back"
  wait_for 15 copy_holding report.txt "saved behind the mount's back" ||
    { not_ok fusesave "no copy of the save: $(files_now | tr '\n' ' ')"; return; }
  ok "a save on a FUSE mount that the mount does not tell of is copied through the looks every 3 s"
}

# A log written ten times a second for 130 s, copied on save: a copy a minute all the same, each
# the log as far as it reached when that copy began, never a line that is not in the log.
test_a_log_written_without_pause_gets_a_copy_a_minute_each_a_part_of_it() {
  setup log "TipTime=60" "Interval=60" "denCopy=0" "CopyOnSave=1" "Shell=$root/log/files/app.log"
  echo "started" >"$dir/files/app.log"
  start
  wait_for 15 docked_icon || { not_ok log "no icon in the tray"; return; }
  local line
  for line in $(seq 1300); do
    echo "line $line of the log" >>"$dir/files/app.log"
    sleep 0.1
  done
  wait_for 15 test "$(copies_of app.log)" -ge 2 ||
    { not_ok log "$(copies_of app.log) copies of a log written for 130 s: $(files_now | tr '\n' ' ')"; return; }
  local copy size
  while read -r copy; do
    size=$(stat -c %s "$copy")
    cmp -s -n "$size" "$copy" "$dir/files/app.log" ||
      { not_ok log "$(basename "$copy") is not the start of the log"; return; }
  done < <(compgen -G "$dir/files/??.??.??(??-??)app.log")
  ok "a log written ten times a second got $(copies_of app.log) copies in 130 s, each the start of the log"
}

# A save made while the program was not running (its newest copy holds another version) is copied
# within seconds of the start, not at the end of the interval.
test_a_save_made_while_the_program_was_not_running_is_copied_at_start() {
  setup missed "TipTime=60" "Interval=60" "denCopy=0" "CopyOnSave=1" \
    "Shell=$root/missed/files/report.txt"
  echo "the version copied last week" >"$dir/files/report.txt"
  cp -p "$dir/files/report.txt" "$dir/files/07.12.26(10-00)report.txt"
  save_by_rename "$dir/files/report.txt" "saved while the program was not running"
  start
  local began=$SECONDS
  wait_for 10 copy_holding report.txt "saved while the program was not running" ||
    { not_ok missed "no copy within 10 s of the start: $(files_now | tr '\n' ' ')"; return; }
  ok "a save made while the program was not running is copied $((SECONDS - began)) s after the start"
}

# Whether the one copy of $1 beside it holds the file whole.
whole_copy_of() {
  local copy
  copy=$(compgen -G "$dir/files/??.??.??(??-??)$1") && cmp -s "$copy" "$dir/files/$1"
}
# A file copied on save whose first copy a kill cut short has no copy at all: the next start
# copies it within seconds, whole, and nothing of the cut copy stays.
test_a_first_copy_cut_short_by_a_kill_is_made_at_the_next_start() {
  setup cutshort "TipTime=60" "Interval=60" "denCopy=0" "CopyOnSave=1" \
    "Shell=$root/cutshort/files/big.bin"
  mount_files || { not_ok cutshort "no test file system"; return; }
  head -c 48M /dev/urandom >"$dir/backing/big.bin"
  stalling_fs_slow "$dir/control" $slow_copy_rate
  start
  # The file has no copy: the start copies it, slowly, through a temporary of its own.
  wait_for 15 compgen -G "$dir/files/.kestrovane-*" >/dev/null ||
    { not_ok cutshort "no copy began: $(files_now | tr '\n' ' ')"; return; }
  kill -KILL "$app"
  wait "$app"
  app=""
  stalling_fs_release "$dir/control"
  start
  local began=$SECONDS copy
  wait_for 15 whole_copy_of big.bin || { not_ok cutshort "no whole copy: $(files_now | tr '\n' ' ')"; return; }
  copy=$(compgen -G "$dir/files/??.??.??(??-??)big.bin")
  [[ $(files_now) == $(printf '%s\n' big.bin "$(basename "$copy")" | LC_ALL=C sort) ]] ||
    { not_ok cutshort "left: $(files_now | tr '\n' ' ')"; return; }
  ok "a first copy cut short by a kill is made $((SECONDS - began)) s after the next start, and nothing of it stays"
}

for test in \
  test_docks_and_backs_up_after_the_interval \
  test_double_click_shows_and_close_box_hides_and_saves \
  test_menu_close_ends_and_saves \
  test_end_of_session_ends_without_saving \
  test_end_of_session_ends_the_program_inside_a_start_up_error_box \
  test_a_missing_file_shows_the_warning_icon_until_it_comes_back \
  test_an_unchanged_file_is_not_copied_again_and_a_changed_one_is \
  test_keep_two_leaves_the_two_newest_own_copies_and_every_decoy \
  test_the_tray_menu_answers_during_a_long_copy \
  test_close_during_a_copy_ends_at_once_and_leaves_the_earlier_copy \
  test_a_second_start_shows_the_first_ones_window_and_ends \
  test_a_second_start_brings_the_open_window_back_to_the_front \
  test_a_socket_left_by_a_killed_program_does_not_stop_a_new_start \
  test_start_at_login_follows_the_box_and_the_box_the_entry \
  test_keep_two_drops_a_copy_dated_tomorrow_and_leaves_links_and_folders_alone \
  test_the_repeated_hour_keeps_the_copies_made_an_hour_before_and_the_newest \
  test_a_file_rewritten_in_place_never_gives_a_torn_copy \
  test_command_line_drives_the_running_program \
  test_command_line_without_a_running_program \
  test_status_tells_every_one_of_200_files_and_a_shared_name_is_refused \
  test_without_a_tray_the_window_minimises_and_its_close_box_ends \
  test_a_mount_that_stops_answering_keeps_the_menu_and_ends_within_two_seconds \
  test_without_a_runtime_folder_the_program_meets_in_its_cache_never_in_tmp \
  test_another_user_swapping_the_view_folder_for_a_link_deletes_no_document \
  test_copies_go_to_the_folder_named_and_a_bare_name_is_made_beside_the_file \
  test_a_missing_folder_gives_no_copy_and_a_copy_comes_once_it_is_there \
  test_keep_two_and_skip_unchanged_count_the_copies_in_the_copies_folder \
  test_a_disk_too_small_gets_no_partial_copy_and_says_so \
  test_thinning_leaves_exactly_the_copies_the_rule_keeps \
  test_the_window_of_copies_lists_the_own_copies_and_restores_one_keeping_the_file \
  test_the_language_is_the_systems_unless_the_setting_names_one \
  test_a_second_file_has_its_own_copies_and_removing_it_keeps_them \
  test_copy_on_save_copies_a_save_in_seconds_and_at_most_once_a_minute \
  test_a_save_behind_a_mounts_back_is_copied_through_the_looks \
  test_a_save_made_while_the_program_was_not_running_is_copied_at_start \
  test_a_first_copy_cut_short_by_a_kill_is_made_at_the_next_start \
  test_a_log_written_without_pause_gets_a_copy_a_minute_each_a_part_of_it; do
  [[ $test == *"${ONLY:-}"* ]] || continue
  $test
  [[ -n $app ]] && stop
done

echo "$passed passed, $failed failed"
((failed == 0))
