#!/usr/bin/env bash
# Builds and starts Kestrovane on this Linux desktop (Debian 12): installs what is missing with
# apt-get (through sudo when not run as root), builds the release program and starts it in the
# background; it appears in the notification area.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "== installing: ${missing[*]}"
  as_root=()
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset qt-release >/dev/null
cmake --build --preset qt-release --target kestrovane
[[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] || { echo "no desktop to show the program on" >&2; exit 1; }
setsid -f build/qt-release/platform/qt/kestrovane >/dev/null 2>&1
echo "Kestrovane runs in the notification area; its menu's \"Закрыть\" ends it."
