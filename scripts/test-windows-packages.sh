#!/usr/bin/env bash
# The Windows packages of the shipped 32-bit program (build/win32): builds the installer (wixl)
# and the portable zip (CPack), reads their contents, and under Wine, in a prefix of its own,
# installs the installer, upgrades it twice, is refused a downgrade, removes it, and installs it
# without the login entry. This kernel runs no 32-bit program, so the installed 32-bit program is
# compared byte for byte; the same WiX source built for the 64-bit twin of the shipped program
# (build/win64-twin, built alike) is installed and its program started and seen at work. Works on
# a fresh Debian 12 machine too: installs what is missing (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

source scripts/install-missing.sh
install_missing cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  mingw-w64-tools googletest wine64 wixl msitools unzip xvfb x11-utils

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() { echo "ok - $*"; }

echo "== packages: build"
cmake --preset win32 >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
exe=build/win32/kestrovane.exe
msi=build/win32/kestrovane-$version-win32.msi
zip=build/win32/kestrovane-$version-win32.zip
rm -f "$msi" "$zip"
cmake --build --preset win32 --target msi
(cd build/win32 && cpack -G ZIP >/dev/null)
[[ -f $msi ]] || fail "no $msi"
[[ -f $zip ]] || fail "no $zip"
echo "$msi: $(stat -c %s "$msi") bytes; $zip: $(stat -c %s "$zip") bytes"
# Both packages carry the licence as LICENSE.txt, in Windows' line ends.
license=build/win32/LICENSE.crlf
sed 's/$/\r/' LICENSE >"$license"

# The same package under other versions, made by the same script as the build's: the next build
# number (equal for Windows Installer, which compares three numbers) and the next release.
IFS=. read -r major minor patch build <<<"$version"
build=${build:-0}
next_build=$major.$minor.$patch.$((build + 1))
next_release=$major.$minor.$((patch + 1)).0
scratch=build/win32/package-test
rm -rf "$scratch"
mkdir -p "$scratch"
for v in "$next_build" "$next_release"; do
  cmake -D EXE="$exe" -D VERSION="$v" -D ARCH=x86 -D OUTPUT="$scratch/kestrovane-$v-win32.msi" \
    -P packaging/windows/make_msi.cmake
done

echo "== installer: tables"
# A table's rows, without the three header lines.
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
property() { table "$msi" Property | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
[[ $(property ProductVersion) == "$version" ]] || fail "ProductVersion is '$(property ProductVersion)', not $version"
# Fixed once: a new UpgradeCode would install beside the older versions instead of replacing them.
[[ $(property UpgradeCode) == '{F1CBD099-9D80-476A-A953-A1F93C897559}' ]] || fail "UpgradeCode changed: $(property UpgradeCode)"
[[ $(property ProductName) == Kestrovane ]] || fail "ProductName is '$(property ProductName)'"
[[ $(property Manufacturer) == Tavrel ]] || fail "Manufacturer is '$(property Manufacturer)'"
[[ $(property ALLUSERS) == 1 ]] || fail "not a per-machine package"
[[ $(property STARTATLOGIN) == 1 ]] || fail "STARTATLOGIN is not on by default"
[[ $(property ARPPRODUCTICON) == kestrovane.ico ]] || fail "ARPPRODUCTICON is '$(property ARPPRODUCTICON)'"
msiinfo suminfo "$msi" | grep -q '^Template: Intel;' || fail "not a 32-bit package"
table "$msi" File | awk -F'\t' -v size="$(stat -c %s "$exe")" '$3 == "kestrovane.exe" && $4 == size { found = 1 } END { exit !found }' ||
  fail "the File table holds no kestrovane.exe of $(stat -c %s "$exe") bytes"
table "$msi" File | awk -F'\t' -v size="$(stat -c %s "$license")" '$3 == "LICENSE.txt" && $4 == size { found = 1 } END { exit !found }' ||
  fail "the File table holds no LICENSE.txt of $(stat -c %s "$license") bytes"
table "$msi" Shortcut | awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "Kestrovane" && $5 == "[#kestrovane.exe]" { found = 1 } END { exit !found }' ||
  fail "no Start-menu shortcut Kestrovane to kestrovane.exe"
msiinfo extract "$msi" Icon.kestrovane.ico >"$scratch/icon.ico"
cmp -s "$scratch/icon.ico" resources/mainicon.ico || fail "the product's icon is not resources/mainicon.ico"
table "$msi" LaunchCondition | grep -q 'более новая версия Kestrovane' || fail "the downgrade message is not the Russian one"
ok "version $version, UpgradeCode, Tavrel, per machine, the program, the licence, its shortcut, the icon"

echo "== zip"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[[ $listing == 'LICENSE.txt README.txt kestrovane.exe ' ]] || fail "the zip holds: $listing"
unzip -p "$zip" kestrovane.exe | cmp -s - "$exe" || fail "the zip's kestrovane.exe is not the built one"
unzip -p "$zip" LICENSE.txt | cmp -s - "$license" || fail "the zip's LICENSE.txt is not LICENSE with CRLF"
readme=$scratch/README.txt
unzip -p "$zip" README.txt >"$readme"
[[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "README.txt does not start with a UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "README.txt is not UTF-8"
lines=$(grep -c '' "$readme")
[[ $(grep -c $'\r$' "$readme") == "$lines" ]] || fail "README.txt has lines without CRLF"
[[ $(tr -cd '\r' <"$readme" | wc -c) == "$lines" ]] || fail "README.txt has a lone CR"
for text in "Kestrovane $version" kestrovane.exe 'Резервирование' 'Свойства...' 'Открыть папку' 'Закрыть' \
  'Запускать при входе в систему' 'HKEY_CURRENT_USER\Software\Tavrel\Kestrovane' LICENSE.txt \
  'Back Up Now' 'Properties...' 'Start at login' 'Exit'; do
  grep -qF "$text" "$readme" || fail "README.txt does not mention '$text'"
done
ok "the zip holds kestrovane.exe byte for byte, README.txt in UTF-8 with a BOM and CRLF, and LICENSE.txt"

echo "== installer under Wine"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$PWD/build/wine-packages" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
root=$(mktemp -d /tmp/kestrovane-packages.XXXXXX)
pids=()
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
# Wine needs an X display for the program's tray and timers, from its first process on: the
# session's desktop process, which the first one starts, keeps the display it found.
source scripts/xvfb.sh
start_xvfb || exit 1
# A run that stopped half-way may have left a package installed: such a prefix is made anew.
if [[ ! -f $WINEPREFIX/.finished ]]; then
  rm -rf "$WINEPREFIX"
fi
rm -f "$WINEPREFIX/.finished"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== creating the Wine prefix"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
fi
"$wineserver" -p # one server for all the calls below; stopped by cleanup

drive_c=$WINEPREFIX/drive_c
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
msiexec() { "$wine" msiexec "$@" >/dev/null 2>&1; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Tavrel\Kestrovane'
# The data of a registry value; fails when it is missing.
reg_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_[A-Z_]*    //p" | grep ''
}
# "<version> <install location>" of each installed Kestrovane, from an Uninstall key.
installed() {
  { "$wine" reg query "$1" /s 2>/dev/null || true; } | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "Kestrovane") print version, location; name = version = location = "" }
    { sub(/^    /, "") }
    $1 == "DisplayName" { name = $3 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "InstallLocation" { location = $0; sub(/^InstallLocation +REG_SZ +/, "", location) }
    END { if (name == "Kestrovane") print version, location }'
}
uninstall_x86='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_x64='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# shellcheck disable=SC1003  # a Windows path: its backslashes, the last one too, are literal
x86_dir='C:\Program Files (x86)\Kestrovane\'
x86_exe="$drive_c/Program Files (x86)/Kestrovane/kestrovane.exe"
login_entry="\"${x86_dir}kestrovane.exe\""
# Wine puts the shortcuts of a per-machine package in the user's Start menu; Windows in the
# common one.
shortcut() {
  compgen -G "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrovane.lnk" ||
    compgen -G "$drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kestrovane.lnk"
}
# Exactly one Kestrovane is installed, of this version, with the program and its shortcut in place.
expect_installed() {
  local version=$1 products lnk
  products=$(installed "$uninstall_x86")
  [[ $products == "$version $x86_dir" ]] || fail "installed: '$products', not one Kestrovane $version in $x86_dir"
  cmp -s "$x86_exe" "$exe" || fail "the installed kestrovane.exe is not the built one"
  cmp -s "${x86_exe%/*}/LICENSE.txt" "$license" || fail "no LICENSE.txt beside the installed program"
  lnk=$(shortcut) || fail "no Kestrovane shortcut in the Start menu"
  grep -aqF "${x86_dir}kestrovane.exe" "$lnk" || fail "the shortcut does not start ${x86_dir}kestrovane.exe"
}
expect_login_entry() {
  local entry
  entry=$(reg_value "$run_key" Kestrovane) || fail "no login entry"
  [[ $entry == "$login_entry" ]] || fail "the login entry is '$entry', not '$login_entry'"
}
expect_no_login_entry() { ! reg_value "$run_key" Kestrovane >/dev/null || fail "a login entry is left: $*"; }
# The user's own: settings and a copy made earlier; no package touches them.
data=$drive_c/data
expect_users_data() {
  [[ $(reg_value "$settings_key" Shell) == 'C:\data\report.txt' ]] || fail "the user's settings are gone"
  [[ -f "$data/01.02.26(10-00)report.txt" ]] || fail "the user's copy is gone"
}
expect_removed() {
  [[ -z $(installed "$uninstall_x86") ]] || fail "still in Programs and Features"
  [[ ! -e $drive_c/Program\ Files\ \(x86\)/Kestrovane ]] || fail "the program's folder is left"
  ! shortcut >/dev/null || fail "the shortcut is left"
  expect_no_login_entry "after removal"
  expect_users_data
}

mkdir -p "$data"
echo "the user's report" >"$data/report.txt"
echo "a copy made earlier" >"$data/01.02.26(10-00)report.txt"
# Settings with a copy every 3 s (TipTime is the unit in seconds), for the program started below.
for setting in 'Shell C:\data\report.txt' 'TipTime 3' 'Interval 1' 'denCopy 0'; do
  "$wine" reg add "$settings_key" /v "${setting%% *}" /t REG_SZ /d "${setting#* }" /f >/dev/null 2>&1
done
"$wine" reg delete "$run_key" /v Kestrovane /f >/dev/null 2>&1 || true

msiexec /i "$(windows_path "$PWD/$msi")" /qn || fail "msiexec /i $msi ended with $?"
expect_installed "$version"
expect_login_entry
# Wine keeps the product's icon (ARPPRODUCTICON) where Windows does, and names it in the product's
# registration; Programs and Features shows it from there.
# shellcheck disable=SC1003  # '\\' is the backslash, escaped for sed and tr
icon=$("$wine" reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
  sed -n 's/^    ProductIcon    REG_SZ    C:\\//p' | tr '\\' /) || true
{ [[ -n $icon ]] && cmp -s "$drive_c/$icon" resources/mainicon.ico; } || fail "no product icon, or not resources/mainicon.ico: '$icon'"
ok "installed: $x86_dir with LICENSE.txt, the shortcut, Programs and Features (Kestrovane $version, its icon), the login entry"

# The user unticks "Запускать при входе в систему": the upgrade keeps it so.
"$wine" reg delete "$run_key" /v Kestrovane /f >/dev/null 2>&1
msiexec /i "$(windows_path "$PWD/$scratch/kestrovane-$next_build-win32.msi")" /qn || fail "the upgrade to $next_build ended with $?"
expect_installed "$next_build"
expect_no_login_entry "the upgrade brought back the entry the user had removed"
ok "$next_build replaces $version and keeps the login entry off as the user left it"

# ... and ticks it again, as the program writes it.
"$wine" reg add "$run_key" /v Kestrovane /t REG_SZ /d "$login_entry" /f >/dev/null 2>&1
msiexec /i "$(windows_path "$PWD/$scratch/kestrovane-$next_release-win32.msi")" /qn || fail "the upgrade to $next_release ended with $?"
expect_installed "$next_release"
expect_login_entry
ok "$next_release replaces $next_build and keeps the login entry on"

# Windows Installer ends with 1603 (Wine's exit code holds its low byte, 67).
code=0
msiexec /i "$(windows_path "$PWD/$msi")" /qn || code=$?
((code != 0)) || fail "the older $version installed over $next_release"
expect_installed "$next_release"
ok "the older $version is refused (exit code $code)"

msiexec /x "$(windows_path "$PWD/$scratch/kestrovane-$next_release-win32.msi")" /qn || fail "msiexec /x ended with $?"
expect_removed
ok "removed: the program, its folder, the shortcut, the entry and the login entry; the settings and copies stay"

msiexec /i "$(windows_path "$PWD/$msi")" /qn STARTATLOGIN=0 || fail "msiexec /i STARTATLOGIN=0 ended with $?"
expect_installed "$version"
expect_no_login_entry "STARTATLOGIN=0"
msiexec /x "$(windows_path "$PWD/$msi")" /qn || fail "msiexec /x ended with $?"
expect_removed
ok "STARTATLOGIN=0 installs no login entry"

echo "== the 64-bit twin: installed and started"
cmake --preset win64-twin >/dev/null
msi64=build/win64-twin/kestrovane-$version-win64.msi
rm -f "$msi64"
cmake --build --preset win64-twin --target msi
msiinfo suminfo "$msi64" | grep -q '^Template: x64;' || fail "$msi64 is not a 64-bit package"
msiexec /i "$(windows_path "$PWD/$msi64")" /qn || fail "msiexec /i $msi64 ended with $?"
products=$(installed "$uninstall_x64")
[[ $products == "$version C:\\Program Files\\Kestrovane\\" ]] || fail "installed: '$products'"
cmp -s "$drive_c/Program Files/Kestrovane/kestrovane.exe" build/win64-twin/kestrovane.exe ||
  fail "the installed 64-bit kestrovane.exe is not the built one"
cmp -s "$drive_c/Program Files/Kestrovane/LICENSE.txt" "$license" || fail "no LICENSE.txt beside the 64-bit program"

"$wine" 'C:\Program Files\Kestrovane\kestrovane.exe' >"$root/program.log" 2>&1 &
program=$!
pids+=("$program")
new_copy() { compgen -G "$data/??.??.??(??-??)report.txt" | grep -qv '01\.02\.26(10-00)'; }
wait_for 20 new_copy || { cat "$root/program.log"; fail "the installed program made no copy within 20 s"; }
kill -0 "$program" 2>/dev/null || fail "the installed program ended"
kill "$program"
wait "$program" 2>/dev/null || true
ok "the installed 64-bit program runs and copies the file its settings name"
msiexec /x "$(windows_path "$PWD/$msi64")" /qn || fail "msiexec /x $msi64 ended with $?"
[[ -z $(installed "$uninstall_x64") ]] || fail "the 64-bit package is still in Programs and Features"
[[ ! -e $drive_c/Program\ Files/Kestrovane ]] || fail "the 64-bit program's folder is left"
expect_users_data

touch "$WINEPREFIX/.finished"
ok "the Windows packages build, install, upgrade and remove ($((SECONDS - started)) s)"
