#!/usr/bin/env bash
# Builds and starts Kestrovane on this Linux desktop (Debian 12): installs what is missing with
# apt-get (through sudo when not run as root), builds the release program and starts it in the
# background; it appears in the notification area.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
# qt6-tools-dev and qt6-l10n-tools compile the Russian texts; qt6-translations-l10n is Qt's own.
install_missing cmake ninja-build g++ qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
  libgtest-dev libgmock-dev libbenchmark-dev

cmake --preset qt-release >/dev/null
cmake --build --preset qt-release --target kestrovane
[[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] || { echo "no desktop to show the program on" >&2; exit 1; }
setsid -f build/qt-release/platform/qt/kestrovane >/dev/null 2>&1
echo "Kestrovane runs in the notification area; its menu's \"Закрыть\" ends it."
