#!/usr/bin/env bash
# The Linux face (Qt 6): installs what it and its tests need (as root; only what is missing),
# builds it with the core under AddressSanitizer and UndefinedBehaviorSanitizer, runs every test
# through CTest, runs the core's tests and the face's tests of its threads (the background copy,
# the copier, one running program per user) again under ThreadSanitizer, then runs the real
# program end to end on a display of its own (Xvfb, with trayer as the tray, openbox as the window
# manager and xdotool as the user).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-missing.sh
install_missing cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev qt6-tools-dev qt6-l10n-tools \
  qt6-translations-l10n fonts-dejavu-core xvfb \
  trayer xdotool x11-utils openbox dbus-daemon imagemagick procps \
  python3 python3-fusepy fuse3 faketime attr acl e2fsprogs mount passwd util-linux
# The end-to-end tests run under Russian, and some under English.
make_locales ru_RU en_US

echo "== Linux face: core and peer tests (offscreen, sanitizers)"
cmake --preset qt-debug >/dev/null
cmake --build --preset qt-debug
ctest --preset qt-debug

echo "== Linux face: the core's and the face's threads (ThreadSanitizer)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

echo "== Linux face: end to end (Xvfb, trayer, openbox, xdotool)"
bash platform/qt/tests/e2e.sh build/qt-debug/platform/qt/kestrovane
bash platform/qt/tests/e2e_worst_days.sh build/qt-debug/platform/qt/kestrovane
