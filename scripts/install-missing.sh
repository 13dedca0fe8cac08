# shellcheck shell=bash
# Sourced by the set-up scripts: install_missing PACKAGE... installs, from Debian's packages, those
# of the named packages that are not installed yet (through sudo when not run as root).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "== installing: ${missing[*]}"
  local as_root=() try
  ((EUID == 0)) || as_root=(sudo)
  # Another package manager run (a desktop's updater, cloud-init on a fresh machine) may hold the
  # locks: install waits for dpkg's lock itself; update takes the lists' lock, which no option
  # waits for, so it is tried again for as long.
  local said
  for try in $(seq 60); do
    said=$("${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq 2>&1) && break
    echo "$said" >&2
    ((try < 60)) && grep -qi 'lock' <<<"$said" || return 1
    echo "== the package lists are locked by another run; trying again in 10 s"
    sleep 10
  done
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# make_locales NAME... makes the named UTF-8 locales ("ru_RU", "en_US") that the system lacks, so
# that programs can be started under them.
make_locales() {
  install_missing locales
  local name as_root=()
  ((EUID == 0)) || as_root=(sudo)
  for name in "$@"; do
    locale -a 2>/dev/null | grep -qix "$name.utf-\?8" && continue
    echo "== making the locale $name.UTF-8"
    "${as_root[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  done
}
