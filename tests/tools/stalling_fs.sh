# shellcheck shell=bash
# Sourced by the end-to-end scripts: a mount that stops answering (stalling_fs.py) in a scratch
# folder, always released and unmounted on the way out, so that a failed test never leaves a
# hung mount behind.

stalling_fs_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stalling_fs_mounts=()
stalling_fs_pids=()

# Serves the folder $1 at the folder $2 (made if missing), with the control file $3.
stalling_fs_mount() {
  mkdir -p "$2"
  : >"$3"
  /usr/bin/python3 "$stalling_fs_here/stalling_fs.py" "$1" "$2" "$3" >"$3.log" 2>&1 &
  stalling_fs_pids+=($!)
  stalling_fs_mounts+=("$2:$3")
  local i
  for ((i = 0; i < 100; i++)); do
    mountpoint -q "$2" && return 0
    sleep 0.1
  done
  echo "the test file system did not mount at $2:" >&2
  cat "$3.log" >&2
  return 1
}

# The calls named (read, readdir, getattr, open, ... or all) wait until released.
stalling_fs_stall() {
  local control=$1
  shift
  printf '%s\n' "$@" >"$control"
}
# Reads at $2 bytes a second.
stalling_fs_slow() { printf 'rate %s\n' "$2" >"$1"; }
stalling_fs_release() { : >"$1"; }

# Releases every call, unmounts and ends the servers; for the scripts' exit trap.
stalling_fs_cleanup() {
  local entry pid
  for entry in "${stalling_fs_mounts[@]}"; do
    : >"${entry#*:}"
  done
  for entry in "${stalling_fs_mounts[@]}"; do
    fusermount -u "${entry%%:*}" 2>/dev/null || fusermount -uz "${entry%%:*}" 2>/dev/null
  done
  for pid in "${stalling_fs_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stalling_fs_mounts=()
  stalling_fs_pids=()
  return 0
}
