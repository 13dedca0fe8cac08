#!/usr/bin/env bash
# The Windows face: cross-builds the shipped 32-bit kestrovane.exe, its 64-bit twin (built alike)
# and the 64-bit build with the unit tests; runs the unit tests, and the end-to-end tests on the
# twin, under Wine on an X display of its own with a tray; and inspects the shipped .exe.
# Works on a fresh Debian 12 machine too: installs what is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
install_missing cmake ninja-build file g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 mingw-w64-tools wine64 fonts-wine xvfb trayer x11-utils \
  imagemagick xdotool python3 python3-fusepy fuse3 e2fsprogs mount
# The program speaks the language of the user's Windows, which Wine takes from the locale: the
# tests run under the Russian one, as the program's texts were written for it, and the
# end-to-end tests start it under the English one too. The build and the inspection of the .exe
# keep the tools' own messages, which the scripts read.
make_locales ru_RU en_US
russian=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru_RU)

# This kernel runs no 32-bit programs: the 64-bit loader, called directly, runs the tests.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR="/tmp/runtime-$EUID"
[[ -d $XDG_RUNTIME_DIR ]] || mkdir -m 0700 "$XDG_RUNTIME_DIR"

# An X display of our own (Xvfb picks a free number) with a tray on it: Wine needs both for the
# notification area and for timers.
xvfb_pid='' trayer_pid='' display_file=$(mktemp)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  if [[ -n $trayer_pid ]]; then kill "$trayer_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$display_file"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$display_file")"
export DISPLAY
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
trayer --edge top --align left --widthtype pixel --width 200 --height 24 \
       --SetDockType false --SetPartialStrut false --expand false >/dev/null 2>&1 &
trayer_pid=$!
echo "== display $DISPLAY, Wine prefix $WINEPREFIX"

mkdir -p build
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== creating the Wine prefix"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
fi
# The properties window is laid out in dialog units of MS Sans Serif, as on Windows. The prefix
# names the font's files but looks for them in its own Fonts folder, where Debian's Wine does not
# put them: the Western one, and the Cyrillic one that a Russian Windows (and Wine under a
# Russian locale) takes.
cp -u /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/sserifer.fon \
  "$WINEPREFIX/drive_c/windows/Fonts/"

echo "== build: win32 (the shipped program), win64-twin (its 64-bit twin), win64 (the tests)"
for preset in win32 win64-twin win64; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset
done

echo "== tests under Wine"
"${russian[@]}" ctest --preset win64
echo "== end-to-end tests, on the twin of the shipped program"
"${russian[@]}" bash platform/win32/ui/tests/e2e.sh build/win64-twin/kestrovane.exe build/win64/kvpost.exe

exe=build/win32/kestrovane.exe
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -f $exe ]] || fail "the build made no $exe"
{
  echo "== inspecting $exe"
  headers=$(i686-w64-mingw32-objdump -f -p "$exe")
  file -b "$exe" | grep -q '^PE32 executable (GUI) Intel 80386' || fail "not a PE32 i386 GUI program: $(file -b "$exe")"
  grep -q 'file format pei-i386' <<<"$headers" || fail "not pei-i386"
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not the GUI subsystem"
  i686-w64-mingw32-nm "$exe" 2>&1 | grep -q 'no symbols' || fail "not stripped"

  # Explorer shows the first icon group: the 32x32 application icon, not the 16x16 "MAIN".
  first_icon=$(awk '/Entry: ID: 0x00000e/{g=1} g && /Entry: name:/{print $NF=="" ? "" : $0; exit}' <<<"$headers" |
               sed -E 's/.*\]: ([^,]*),.*/\1/')
  [[ $first_icon == APPICON ]] || fail "the first icon group is '$first_icon', not APPICON"
  # Russian (0x0419) and English (0x0409) only; both blocks are checked against each other by the
  # unit tests.
  if grep -E 'Entry: ID: 0x[0-9a-f]+, Value: 0x[0-9a-f]{6}$' <<<"$headers" | grep -qvE 'ID: 0x0004(19|09)'; then
    fail "a resource in a language other than Russian (0x0419) and English (0x0409)"
  fi
  grep -qE 'Entry: ID: 0x000409, Value' <<<"$headers" || fail "no English resources"

  allowed=' kernel32.dll user32.dll gdi32.dll shell32.dll advapi32.dll comdlg32.dll comctl32.dll ole32.dll msvcrt.dll '
  imports=$(awk '/DLL Name:/{dll=tolower($3)} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/{print dll, $3}' <<<"$headers")
  dlls=$(awk '/DLL Name:/{print tolower($3)}' <<<"$headers")
  for dll in $dlls; do
    [[ $allowed == *" $dll "* ]] || fail "imports $dll"
  done

  # Windows XP: a Windows function the SDK's headers declare only for a later version (they are
  # read here with _WIN32_WINNT 0x0501) is missing there; so are the C run-time's "secure" *_s
  # functions and the few below, which arrived with Vista's msvcrt.dll. InitializeSRWLock, a
  # Vista function, shows that the probe tells them apart.
  probe_dir=build/xp-probe
  mkdir -p "$probe_dir"
  {
    printf '#include <windows.h>\n#include <shellapi.h>\n#include <shlobj.h>\n#include <commctrl.h>\n#include <commdlg.h>\n'
    printf 'void Probe() {\n  (void)&::InitializeSRWLock;\n'
    awk '$1 != "msvcrt.dll" {printf "  (void)&::%s;\n", $2}' <<<"$imports"
    printf '}\n'
  } >"$probe_dir/probe.cpp"
  undeclared=$({ LC_ALL=C i686-w64-mingw32-g++-posix -fsyntax-only -fmax-errors=0 -w \
                   -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -D_WIN32_IE=0x0600 -DUNICODE \
                   "$probe_dir/probe.cpp" 2>&1 || true; } |
               sed -nE "s/.*error: '::([A-Za-z0-9_]+)' has not been declared.*/\1/p" | sort -u)
  grep -qx InitializeSRWLock <<<"$undeclared" || fail "the probe for Windows XP functions does not work"
  late=$(awk 'NR == FNR {late[$1]; next} $1 != "msvcrt.dll" && $2 in late {print $2}
              $1 == "msvcrt.dll" && ($2 ~ /_s$/ || $2 ~ /^(_fseeki64|_ftelli64|_set_invalid_parameter_handler|_get_errno|_set_errno)$/) {print $2}' \
           <(echo "$undeclared") <(echo "$imports") | tr '\n' ' ')

  echo "imports:"
  awk '{a[$1] = a[$1] " " $2} END {for (d in a) print "  " d ":" a[d]}' <<<"$imports" | sort
  [[ -z ${late// /} ]] || fail "imports that Windows XP lacks: $late"
  echo "no import beyond Windows XP's; DLLs: ${dlls//$'\n'/ }"
  echo "size of $exe: $(stat -c %s "$exe") bytes; of its 64-bit twin: $(stat -c %s build/win64-twin/kestrovane.exe) bytes"
}
