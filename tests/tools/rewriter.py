#!/usr/bin/env python3
"""Rewrites a file in place, the way a program that saves with one large write does, and checks
every backup copy of it that appears meanwhile: each must hold one version whole.

Each version fills the whole file with one byte value and goes in with a single os.pwrite, so a
copy that mixed two versions holds two values. Copies often take the same name (one a minute):
each new file under a copy's name is kept aside through a hard link as soon as it is seen, so that
every copy made is checked, not only the last.

Usage: rewriter.py FILE COPY_GLOB KEEP_FOLDER [SECONDS [PERIOD [MIB]]]
  FILE        the file to rewrite in place (made if missing), first with version 0
  COPY_GLOB   the copies' names, a glob in FILE's folder
  KEEP_FOLDER where the copies are kept aside: same file system, outside FILE's folder
After SECONDS (40) of writes every PERIOD (0.3) seconds, it waits up to 20 s for a copy of the
last version. It prints what it saw and exits with 1 for a torn or short copy, 2 when no copy of
the last version came.
"""

import ctypes
import glob
import os
import sys
import threading
import time


def main():
    path, pattern, keep = sys.argv[1:4]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 40.0
    period = float(sys.argv[5]) if len(sys.argv) > 5 else 0.3
    size = (int(sys.argv[6]) if len(sys.argv) > 6 else 32) << 20
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(keep, exist_ok=True)

    seen = {}  # name -> inode of the copy last kept under it
    kept = []
    stop = threading.Event()

    def watch():
        # A copy is put in place complete and never written again: a new inode under its name is
        # a new copy. Looked for more often than the program can make one.
        while not stop.is_set():
            for name in glob.glob(os.path.join(glob.escape(folder), pattern)):
                try:
                    inode = os.stat(name).st_ino
                    if seen.get(name) != inode:
                        aside = os.path.join(keep, str(len(kept)))
                        os.link(name, aside)
                        seen[name] = inode
                        kept.append(aside)
                except FileNotFoundError:
                    pass  # replaced meanwhile: seen at the next look
            stop.wait(0.02)

    # Never shorter than a whole version, not even at the start: an emptied file would be one
    # more version, and a copy of it no torn one.
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    # One buffer, filled anew for each version: a fresh 32 MiB object a time would cost more than
    # the write itself.
    buffer = bytearray(size)
    memory = (ctypes.c_char * size).from_buffer(buffer)
    os.pwrite(fd, buffer, 0)
    os.ftruncate(fd, size)
    watcher = threading.Thread(target=watch)
    watcher.start()
    version = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        version += 1
        ctypes.memset(memory, version % 255 + 1, size)
        os.pwrite(fd, buffer, 0)
        time.sleep(period)
    os.close(fd)
    del memory
    last = bytes([version % 255 + 1])
    made_while_writing = len(kept)

    def last_version_copied():
        for aside in kept[made_while_writing:]:
            with open(aside, "rb") as f:
                if f.read(1) == last:
                    return True
        return False

    deadline = time.monotonic() + 20
    while not last_version_copied() and time.monotonic() < deadline:
        time.sleep(0.1)
    stop.set()
    watcher.join()

    torn = 0
    for aside in kept:
        with open(aside, "rb") as f:
            data = f.read()
        if len(data) != size or data.count(data[:1]) != size:
            torn += 1
            print(f"torn copy {aside}: {len(data)} bytes, values {sorted(set(data[::4096]))}")
    print(
        f"{version} versions written; {made_while_writing} copies made while writing, "
        f"{len(kept) - made_while_writing} after; {torn} torn"
    )
    if torn:
        return 1
    if not last_version_copied():
        print("no copy of the last version")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
