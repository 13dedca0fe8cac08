#!/usr/bin/env bash
# End-to-end tests of the real kestrovane.exe under Wine, driven as the shell and the user would
# drive it: settings preset in the registry, tray messages and keys posted by kvpost.exe (built
# beside the program). Needs DISPLAY (an X server with a tray) and WINEPREFIX set.
# Usage: e2e.sh path/to/kestrovane.exe
set -euo pipefail

exe=$(realpath "$1")
post="$(dirname "$exe")/kvpost.exe"
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}" "${DISPLAY:?DISPLAY must name an X server}"
W=${WINE64:-/usr/lib/wine/wine64}
server=${WINESERVER:-/usr/lib/wine/wineserver}
key='HKCU\Software\Tavrel\Kestrovane'
scratch=$(mktemp -d /tmp/kestrovane-e2e.XXXXXX)
app=""

cleanup() {
  "$server" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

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

preset() { "$W" reg add "$key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
stored() {
  "$W" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { print $3 }'
}
has_setting() { [[ -n $(stored "$1") ]]; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Each case starts from a fresh Wine session without the program's settings.
fresh() {
  echo "== $*"
  "$server" -k 2>/dev/null || true
  "$server" -w 2>/dev/null || true
  app=""
  "$W" reg delete 'HKCU\Software\Tavrel' /f >/dev/null 2>&1 || true
  rm -rf "${scratch:?}"/*
}
start() {
  "$W" "$exe" &
  app=$!
  poll 20 exists TForm1
}
# As a shortcut whose start state is "minimised" starts it.
start_minimised() {
  "$W" start /min /wait /unix "$exe" &
  app=$!
  poll 20 exists TForm1
}
# The process's exit code once it has ended (it has been waited for only here).
exit_code() {
  local code=0
  wait "$app" || code=$?
  echo "$code"
}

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
kv post TForm1 0x400 1 0x204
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
kv post TForm1 0x400 1 0x203
expect "a double click on the icon shows the window" poll 10 visible TForm1
expect "with its taskbar button" visible TApplication
kv post TForm1 0x10 0 0 # WM_CLOSE, as the close box sends it
expect "the close box hides the window" poll 10 hidden TForm1
expect "and its settings are saved" poll 5 has_setting denCopy
sleep 1
expect "the program goes on" running

fresh "the end of the session ends the program at once, saving nothing"
start
kv post TForm1 0x400 1 0x203
poll 10 visible TForm1 || true
kv post TForm1 0x11 0 0 # WM_QUERYENDSESSION
kv post TForm1 0x16 1 0 # WM_ENDSESSION: the session ends
if poll 10 ended; then
  expect "the program ends with exit code 0" test "$(exit_code)" = 0
  expect "nothing is saved" test -z "$(stored Left)"
else
  not_ok "the program did not end with the session"
fi

fresh "started minimised, the window is minimised the first time it is shown"
if start_minimised; then
  kv post TForm1 0x400 1 0x203
  expect "the application is minimised to its taskbar button" poll 10 kv iconic TApplication
  expect "and the window waits behind it" hidden TForm1
  kv post TApplication 0x112 0xF120 0 # the taskbar button restores it (SC_RESTORE)
  expect "the taskbar button brings the window back" poll 10 visible TForm1
else
  not_ok "the program did not start"
fi

echo "$passed passed, $failed failed"
((failed == 0))
