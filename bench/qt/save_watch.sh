#!/usr/bin/env bash
# Figures of the save watch (kestrovane_save_watch_bench); prints them and asserts nothing:
# 200 followed files, each in a folder of its own: the inotify instances and threads they take;
# the CPU time over SECONDS while 10,000 other files a second are written in a followed file's
# folder; and the first look at a tree of 100,000 files in 10,000 folders (made once under
# /tmp/kestrovane-bench-tree and kept for later runs): how long setting its watches takes, and
# how many.
# Usage: save_watch.sh build/qt-release [seconds]
set -euo pipefail
bench=$(realpath "$1")/bench/qt/kestrovane_save_watch_bench
seconds=${2:-30}
scratch=$(mktemp -d /tmp/kestrovane-save-watch.XXXXXX)
# The busy folder on tmpfs where there is one: a disk's journal holds the writer well below
# 10,000 files a second on a small machine.
busy=$(mktemp -d /dev/shm/kestrovane-busy.XXXXXX 2>/dev/null || mktemp -d /tmp/kestrovane-busy.XXXXXX)
writer=
cleanup() {
  if [[ -n $writer ]]; then kill "$writer" 2>/dev/null || true; fi
  rm -rf "$scratch" "$busy"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

"$bench" files "$scratch/files" 200

echo "the report" >"$busy/report.txt"
echo "busy folder: $busy ($(stat -f -c %T "$busy"))"
# 10,000 files a second, each made, written and closed, over 1,000 names in turn: a small C
# writer, as an interpreter's falls short of that pace on a busy machine.
cat >"$scratch/writer.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}
int main(int argc, char** argv) {
  const double seconds = atof(argv[2]) + 2, start = Now();
  long written = 0;
  char name[4096];
  while (Now() - start < seconds) {
    for (int i = 0; i < 100; ++i) {
      snprintf(name, sizeof name, "%s/other%ld.dat", argv[1], written++ % 1000);
      const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0 && write(fd, "x", 1) == 1) close(fd);
    }
    const double ahead = (double)written / 10000 - (Now() - start);
    if (ahead > 0) usleep((useconds_t)(ahead * 1e6));
  }
  fprintf(stderr, "the writer wrote %.0f files a second\n", (double)written / (Now() - start));
  return 0;
}
C
cc -O2 -o "$scratch/writer" "$scratch/writer.c"
"$scratch/writer" "$busy" "$seconds" &
writer=$!
sleep 1
"$bench" busy "$busy/report.txt" "$seconds"
wait "$writer" || true
writer=

tree=/tmp/kestrovane-bench-tree
if [[ ! -f $tree/.complete ]]; then
  python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for folder in range(10000):
    path = os.path.join(root, f"{folder // 100:03}", f"{folder % 100:02}")
    os.makedirs(path, exist_ok=True)
    for file in range(10):
        with open(os.path.join(path, f"file{file}.txt"), "w") as f:
            f.write("text")
open(os.path.join(root, ".complete"), "w").close()
PY
fi
echo "tree: $(find "$tree" -type d | wc -l) folders, $(find "$tree" -type f ! -name .complete | wc -l) files"
"$bench" tree "$tree" -
