#!/usr/bin/env bash
# The Debian package: builds the release program and its .deb with CPack, has lintian find no
# error in it, checks its files, installs it with dpkg (its dependencies through apt-get), starts
# the installed program on a display of its own (Xvfb, with trayer as the tray) until its icon is
# docked, ends it with SIGTERM, and removes the package. It installs packages: as root, or through
# sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
install_missing cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev \
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
  dpkg-dev lintian man-db xvfb trayer xdotool x11-utils appstream

echo "== Debian package: build"
cmake --preset qt-release >/dev/null
cmake --build --preset qt-release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/qt-release/CMakeCache.txt)
deb=build/qt-release/kestrovane_${version}_amd64.deb
rm -f "$deb"
(cd build/qt-release && cpack -G DEB >/dev/null)
[[ -f $deb ]] || { echo "no $deb"; exit 1; }

echo "== Debian package: lintian"
lintian_report=$(lintian --fail-on error "$deb") || { echo "$lintian_report"; exit 1; }
echo "$lintian_report"
# Every program in /usr/bin has its manual page, and lintian finds nothing to say about them.
! grep -E 'no-manual-page|manpage|groff' <<<"$lintian_report" || { echo "lintian: the manual pages"; exit 1; }

echo "== Debian package: AppStream metainfo"
metainfo=usr/share/metainfo/io.github.tavrel.kestrovane.metainfo.xml
metainfo_copy=$(mktemp --suffix=.metainfo.xml)
dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$metainfo" >"$metainfo_copy"
# Offline: the validator checks what the file says, not whether its addresses answer.
appstreamcli validate --no-net "$metainfo_copy" || { rm -f "$metainfo_copy"; exit 1; }
rm -f "$metainfo_copy"

echo "== Debian package: contents"
contents=$(dpkg-deb -c "$deb")
for path in /usr/bin/kestrovane /usr/share/applications/kestrovane.desktop \
  /usr/share/icons/hicolor/16x16/apps/kestrovane.png /usr/share/icons/hicolor/32x32/apps/kestrovane.png \
  /usr/share/doc/kestrovane/copyright /usr/share/man/man1/kestrovane.1.gz \
  /usr/share/man/ru/man1/kestrovane.1.gz /$metainfo; do
  grep -q " \.$path\$" <<<"$contents" || { echo "the package lacks $path"; exit 1; }
done
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || { echo "the package's version is not $version"; exit 1; }
# Qt's own Russian texts, for its dialogs in Russian, come from a package no library pulls in.
grep -q 'qt6-translations-l10n' <<<"$(dpkg-deb -f "$deb" Depends)" ||
  { echo "the package does not depend on qt6-translations-l10n"; exit 1; }
# The copyright file carries LICENSE's terms, in Debian's form: each line indented, "." for an
# empty one.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kestrovane/copyright)
terms=$(awk 'p; /^License: Expat$/ && blank { p = 1 } { blank = $0 == "" }' <<<"$copyright" |
  sed 's/^ //; s/^\.$//')
[[ $terms == "$(sed -n '/^Permission/,$p' LICENSE)" ]] ||
  { echo "the copyright file's licence is not LICENSE's"; exit 1; }
grep -qx 'Copyright: 2026 Tavrel' <<<"$copyright" || { echo "the copyright file names no holder"; exit 1; }

as_root=()
((EUID == 0)) || as_root=(sudo)
root=$(mktemp -d /tmp/kestrovane-deb.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # A failed run leaves no package behind.
  if dpkg-query -W -f='${Status}' kestrovane 2>/dev/null | grep -q 'install ok installed'; then
    "${as_root[@]}" dpkg -r kestrovane >/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT

echo "== Debian package: the manual pages render without a warning"
for page in man1 ru/man1; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/man/$page/kestrovane.1.gz" >"$root/page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/page.1.gz" 2>&1 >"$root/page.txt")
  [[ -z $warnings ]] || { echo "man -l $page: $warnings"; exit 1; }
  grep -q -- "--backup-now" "$root/page.txt" || { echo "the $page page lists no switch"; exit 1; }
done

echo "== Debian package: install"
if ! "${as_root[@]}" dpkg -i "$deb"; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq
fi
dpkg -s kestrovane | grep -q '^Status: install ok installed$' || { echo "kestrovane is not installed"; exit 1; }
[[ -x /usr/bin/kestrovane ]] || { echo "/usr/bin/kestrovane is missing"; exit 1; }

echo "== Debian package: the installed program docks its icon and ends on SIGTERM"
source scripts/xvfb.sh
start_xvfb || exit 1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$root/runtime XDG_CONFIG_HOME=$root/config
mkdir -m 0700 "$XDG_RUNTIME_DIR"
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
  --SetPartialStrut false --expand false >"$root/trayer.log" 2>&1 &
pids+=($!)
wait_for 10 xdotool search --onlyvisible --classname '^panel$' ||
  { echo "trayer did not start"; cat "$root/trayer.log"; exit 1; }

/usr/bin/kestrovane >"$root/program.log" 2>&1 &
app=$!
pids+=("$app")
# The docked icon: a small visible window of the program's own class.
docked_icon() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app" --classname '^kestrovane$'); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH <= 32)) && return 0
  done
  return 1
}
wait_for 15 docked_icon || { echo "no docked icon within 15 s"; cat "$root/program.log"; exit 1; }
kill -TERM "$app"
code=0
wait "$app" || code=$?
((code == 0)) || { echo "the program ended with code $code"; cat "$root/program.log"; exit 1; }
echo "ok - the installed program docked its icon and ended with code 0"

echo "== Debian package: remove"
"${as_root[@]}" dpkg -r kestrovane
[[ ! -e /usr/bin/kestrovane ]] || { echo "/usr/bin/kestrovane is still there"; exit 1; }
echo "ok - the Debian package builds, installs, runs and is removed"
