#!/usr/bin/python3
"""A pass-through file system for the end-to-end tests: a network or removable mount that stops
answering, or answers slowly.

    stalling_fs.py BACKING MOUNTPOINT CONTROL

Serves the folder BACKING at MOUNTPOINT. The file CONTROL (outside the mount) says, one word a
line, which calls wait for as long as the word stays there ("all" for every call but statfs), and
"rate N" slows reads down to N bytes a second. It is read again on each call; an empty or missing
file lets everything through at full speed.
"""

import errno
import os
import sys
import time

try:
    from fuse import FUSE, FuseOSError, Operations
except ImportError:  # Debian's python3-fusepy
    from fusepy import FUSE, FuseOSError, Operations

POLL = 0.05


class Control:
    def __init__(self, path):
        self.path = path

    def words(self):
        try:
            with open(self.path) as control:
                return [line.split() for line in control if line.strip()]
        except OSError:
            return []

    def stalled(self, operation):
        names = {words[0] for words in self.words()}
        return operation in names or ("all" in names and operation != "statfs")

    def rate(self):
        for words in self.words():
            if words[0] == "rate" and len(words) > 1:
                return max(1, int(words[1]))
        return None

    def wait(self, operation):
        while self.stalled(operation):
            time.sleep(POLL)


class Stalling(Operations):
    def __init__(self, backing, control):
        self.backing = os.path.realpath(backing)
        self.control = control

    def _full(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def __call__(self, operation, path, *args):
        self.control.wait(operation)
        if not hasattr(self, operation):
            raise FuseOSError(errno.ENOSYS)
        try:
            return getattr(self, operation)(path, *args)
        except OSError as error:
            raise FuseOSError(error.errno or errno.EIO)

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        seen = os.lstat(self._full(path))
        keys = ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size",
                "st_uid", "st_blocks")
        attributes = {key: getattr(seen, key) for key in keys}
        for key in ("st_atime", "st_ctime", "st_mtime"):
            attributes[key] = getattr(seen, key + "_ns") / 1e9
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def statfs(self, path):
        seen = os.statvfs(self._full(path))
        return {key: getattr(seen, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._full(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._full(path), ns=None if times is None else
                 tuple(int(t * 1e9) if isinstance(t, float) else t for t in times))

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def unlink(self, path):
        os.unlink(self._full(path))

    def rename(self, old, new):
        os.rename(self._full(old), self._full(new))

    def link(self, target, source):
        os.link(self._full(source), self._full(target))

    def symlink(self, target, source):
        os.symlink(source, self._full(target))

    def readlink(self, path):
        return os.readlink(self._full(path))

    def open(self, path, flags):
        return os.open(self._full(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        rate = self.control.rate()
        if rate is not None:
            time.sleep(size / rate)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is None:
            os.truncate(self._full(path), length)
        else:
            os.ftruncate(fh, length)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        if datasync:
            os.fdatasync(fh)
        else:
            os.fsync(fh)

    def fallocate(self, path, mode, offset, length, fh):
        os.posix_fallocate(fh, offset, length)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    backing, mountpoint, control = sys.argv[1:]
    FUSE(Stalling(backing, Control(control)), mountpoint, foreground=True, nothreads=False,
         allow_other=True, use_ino=False)


if __name__ == "__main__":
    main()
