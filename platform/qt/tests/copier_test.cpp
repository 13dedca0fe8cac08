// The copier: a whole copy or none, the source's time and permission bits kept, an earlier backup
// untouched by a failed copy, nothing left behind even by a copy killed midway, no copy that mixes
// two versions of a file saved meanwhile, and no waiting on a pipe or device.

#include "system/posix_copier.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_job.h"
#include "scratch.h"
#include "system/posix_files.h"
#include "system/unique_fd.h"

namespace kestrovane {

// Outcomes by name in the tests' messages.
void PrintTo(CopyResult result, std::ostream* out) {
  constexpr const char* kNames[] = {"Copied", "NotFound", "AccessDenied",      "NoSpace",
                                    "InUse",  "NotAFile", "ChangedDuringCopy", "Failed"};
  *out << kNames[static_cast<int>(result)];
}

namespace qt {
namespace {

namespace fs = std::filesystem;

class CopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    dir = scratch.path().toStdString();
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name in the folder: a failed copy must leave no temporary file.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  }

  // The names in the folder that are our temporaries.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const std::string& name : Names()) {
      if (name.starts_with(".kestrovane-")) found.push_back(name);
    }
    return found;
  }

  QTemporaryDir scratch;
  std::string dir;
  PosixCopier copier;
};

// As the backup job calls it: with the stamp of the source as it is now.
CopyResult CopyNow(PosixCopier& copier, const std::string& source, const std::string& target,
                   const StopToken& stop = {}) {
  return copier.Copy(source, target, PosixFiles().Stamp(source), stop);
}

// A copier that dies the moment it has copied the source's content, before the copy is in place:
// as a crash, a kill -9 or a power cut in the middle of a large copy.
class KilledMidwayCopier : public PosixCopier {
 protected:
  void SourceCopied() override { ::raise(SIGKILL); }
};

// Asked to stop once the first chunk is written: as the program ending during a large copy.
class StoppedMidwayCopier : public PosixCopier {
 public:
  StopSource stop;
  int chunks = 0;

 protected:
  void ChunkCopied() override {
    ++chunks;
    stop.RequestStop();
  }
};

// Stands for a program that saves the source while it is being copied: each attempt's content is
// followed by a new version written in place, "version 1 of the report", then "version 2 …".
class SavedMeanwhileCopier : public PosixCopier {
 public:
  enum class Save { Longer, SameSize, SameSizeTimeSetBack };
  SavedMeanwhileCopier(std::string path, int saves, Save how)
      : path_(std::move(path)), saves_(saves), how_(how) {}
  std::string lastVersion = "version 0 of the report";

 protected:
  void SourceCopied() override {
    if (saved_ == saves_) return;
    // Later than the copy's start by more than a tick of a file system's coarse clock, as any real
    // save is: within one tick, a rewrite of the same size cannot be seen in the file's times.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    struct stat old {};
    ::stat(path_.c_str(), &old);
    lastVersion = "version " + std::to_string(++saved_) + " of the report";
    if (how_ == Save::Longer) lastVersion += ", longer";
    std::ofstream(path_, std::ios::binary) << lastVersion;
    if (how_ == Save::SameSizeTimeSetBack) {
      const timespec times[2] = {old.st_atim, old.st_mtim};
      ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
  }

 private:
  std::string path_;
  int saves_;
  Save how_;
  int saved_ = 0;
};

TEST_F(CopierTest, CopiesTheContentTimeAndPermissionBits) {
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  Write(Path("report.doc"), big);
  ASSERT_EQ(::chmod(Path("report.doc").c_str(), 0640), 0);
  const timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("report.doc").c_str(), times, 0), 0);

  ASSERT_EQ(CopyNow(copier, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);

  EXPECT_EQ(Read(Path("05.03.24report.doc")), big);
  struct stat copy {};
  ASSERT_EQ(::stat(Path("05.03.24report.doc").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(Names(), (std::set<std::string>{"report.doc", "05.03.24report.doc"}));
}

// An ACL entry as the kernel keeps it in system.posix_acl_access: read for the owner and
// `reader`, nothing for the group and others. Set on a 0600 file it makes the mode 0640, the mask
// showing in the group's bits.
std::string AclWithReader(uid_t reader) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);  // the format's version
  const std::uint32_t entries[][3] = {
      {0x01, 6, 0xffffffff},  // the owner: rw
      {0x02, 4, reader},      // a named user: r
      {0x04, 0, 0xffffffff},  // the group
      {0x10, 4, 0xffffffff},  // the mask
      {0x20, 0, 0xffffffff},  // others
  };
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return bytes;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
  std::string value(256, '\0');
  const ssize_t size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// A restore copies a version over the file: the file keeps its own mode, owner, group and
// attributes, the ACL's among them, whatever the version's; a copy under a new name gets the
// source's permission bits but never its set-id bits.
TEST_F(CopierTest, AReplacedFileKeepsItsAccessRulesAndANewCopyGetsTheSourcesBits) {
  fs::create_directory(Path("copies"));
  const std::string file = Path("report.doc");
  const std::string version = Path("copies/13.12.26(10-00)report.doc");
  Write(file, "as it is now");
  Write(version, "the version");
  ASSERT_EQ(::chmod(version.c_str(), 0664), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  if (::lsetxattr(version.c_str(), "user.version", "v", 1, 0) != 0 ||
      ::lsetxattr(file.c_str(), "user.test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  const std::string acl = AclWithReader(65534);
  const bool acls =
      ::lsetxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  // The group a file gets in a folder without setgid is the user's; one of another group keeps it,
  // and as root its owner too.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  } else {
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
      if (groups[i] != ::getegid()) {
        ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), groups[i]), 0);
        break;
      }
    }
  }
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  ASSERT_EQ(CopyNow(copier, version, file), CopyResult::Copied);
  EXPECT_EQ(Read(file), "the version");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // new content put in place, not written into the file
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(after.st_mode & 07777, acls ? 0640u : 0600u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(Attribute(file, "user.test"), "kept");
  EXPECT_EQ(Attribute(file, "user.version"), std::nullopt);
  if (acls) {
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
  }

  // Copies under new names: a 0600 file's copy is 0600, a set-id program's copy no program.
  struct Case {
    mode_t source, copy;
  };
  for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{04755, 0755}, Case{02750, 0750}}) {
    const std::string copy = Path("copies/copy" + std::to_string(c.source));
    ASSERT_EQ(::chmod(file.c_str(), c.source), 0);
    ASSERT_EQ(CopyNow(copier, file, copy), CopyResult::Copied);
    struct stat made {};
    ASSERT_EQ(::stat(copy.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, c.copy) << std::oct << c.source;
  }
}

// Our leftovers go from the folder the copy goes to: the copies' folder at a backup, the file's
// own at a restore; a copy whose folder is gone midway (unmounted, renamed) fails and leaves
// nothing there either.
TEST_F(CopierTest, ARestoreRemovesOurLeftoversBesideTheFile) {
  fs::create_directory(Path("copies"));
  Write(Path("report.doc"), "as it is now");
  Write(Path("copies/13.12.26(10-00)report.doc"), "the version");
  Write(Path(".kestrovane-Ab12Cd"), "left by a kill");
  Write(Path("copies/.kestrovane-Cd34Ef"), "left by a kill");
  ASSERT_EQ(CopyNow(copier, Path("copies/13.12.26(10-00)report.doc"), Path("report.doc")),
            CopyResult::Copied);
  EXPECT_EQ(Names(), (std::set<std::string>{"copies", "report.doc"}));
  EXPECT_TRUE(fs::exists(Path("copies/.kestrovane-Cd34Ef")));  // not where this copy went
  // Asked for by a backup into another folder, as no copy goes beside the file then.
  copier.RemoveLeftovers(Path("copies/"));
  EXPECT_FALSE(fs::exists(Path("copies/.kestrovane-Cd34Ef")));
  EXPECT_TRUE(fs::exists(Path("copies/13.12.26(10-00)report.doc")));
}

// Moves the copies' folder away once the content is copied: a disk unplugged in the middle.
class FolderGoneCopier : public PosixCopier {
 public:
  FolderGoneCopier(std::string folder, std::string away)
      : folder_(std::move(folder)), away_(std::move(away)) {}

 protected:
  void SourceCopied() override { ::rename(folder_.c_str(), away_.c_str()); }

 private:
  std::string folder_, away_;
};

TEST_F(CopierTest, ACopyWhoseFolderGoesMidwayFailsAndLeavesNothing) {
  Write(Path("report.doc"), std::string(1 << 20, 'x'));
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
    fs::remove_all(Path("copies"));
    fs::remove_all(Path("away"));
    fs::create_directory(Path("copies"));
    Write(Path("copies/earlier"), "an earlier copy");
    const testing::ChildEnd end = testing::RunInChild([&] {
      if (!unnamedFiles && !testing::RefuseUnnamedFiles()) return 100;
      FolderGoneCopier goneMidway(Path("copies"), Path("away"));
      return static_cast<int>(CopyNow(goneMidway, Path("report.doc"), Path("copies/copy.doc")));
    });
    if (end.exitCode == 100) GTEST_SKIP() << "no seccomp filter on this machine";
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.exitCode, static_cast<int>(CopyResult::NotFound));
    EXPECT_FALSE(fs::exists(Path("copies")));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(Path("away"))) {
      left.insert(entry.path().filename());
    }
    EXPECT_EQ(left, std::set<std::string>{"earlier"});
  }
}

TEST_F(CopierTest, ReplacesAnEarlierCopyWholeAndAnEmptyFileCopiesToo) {
  Write(Path("a.txt"), "new");
  Write(Path("copy.txt"), "an older and longer copy");
  ASSERT_EQ(CopyNow(copier, Path("a.txt"), Path("copy.txt")), CopyResult::Copied);
  EXPECT_EQ(Read(Path("copy.txt")), "new");

  Write(Path("empty"), "");
  ASSERT_EQ(CopyNow(copier, Path("empty"), Path("copy.txt")), CopyResult::Copied);
  EXPECT_EQ(Read(Path("copy.txt")), "");
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "copy.txt", "empty"}));
}

TEST_F(CopierTest, FailuresLeaveTheEarlierCopyAndNoTemporaryFile) {
  Write(Path("a.txt"), "source");
  Write(Path("backup.txt"), "earlier backup");
  fs::create_directory(Path("folder"));
  struct Case {
    std::string source, target;
    CopyResult result;
  };
  const Case cases[] = {
      {Path("missing.txt"), Path("backup.txt"), CopyResult::NotFound},
      {Path("folder"), Path("backup.txt"), CopyResult::NotAFile},
      {"", Path("backup.txt"), CopyResult::NotFound},
      {Path("a.txt"), Path("no/such/dir/copy.txt"), CopyResult::NotFound},
      {Path("a.txt"), Path("folder"), CopyResult::Failed},  // a folder in the target's place
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyNow(copier, c.source, c.target), c.result) << c.source << " -> " << c.target;
  }
  EXPECT_EQ(Read(Path("backup.txt")), "earlier backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "backup.txt", "folder"}));
}

TEST_F(CopierTest, AFullDiskFailsAndKeepsTheEarlierBackup) {
  Write(Path("big.bin"), std::string(1 << 20, 'x'));
  Write(Path("backup.bin"), "earlier backup");
  {
    testing::FileSizeLimit full(64 << 10);
    EXPECT_EQ(CopyNow(copier, Path("big.bin"), Path("backup.bin")), CopyResult::NoSpace);
  }
  EXPECT_EQ(Read(Path("backup.bin")), "earlier backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"big.bin", "backup.bin"}));
}

// Whether this folder's file system can share a file's blocks with a copy, which takes no room.
bool ClonesIn(const std::string& folder) {
  const std::string a = folder + "/clone-probe-a", b = folder + "/clone-probe-b";
  std::ofstream(a) << "probe";
  const UniqueFd from(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
  const UniqueFd to(::open(b.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  const bool clones = from && to && ::ioctl(to.get(), FICLONE, from.get()) == 0;
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  return clones;
}

// A sparse file takes no room however large it says it is: larger than the room left, its copy
// is refused before the first byte, where a write would fill the disk for every other program. A
// clone, where the file system makes one, takes no room and is made.
TEST_F(CopierTest, ACopyLargerThanTheRoomLeftIsRefusedBeforeAByteIsWrittenUnlessCloned) {
  const bool clones = ClonesIn(dir);
  struct statvfs volume {};
  ASSERT_EQ(::statvfs(dir.c_str(), &volume), 0);
  const std::uint64_t room = std::uint64_t{volume.f_bavail} * volume.f_frsize;
  Write(Path("backup.bin"), "earlier backup");
  struct Case {
    const char* name;
    std::uint64_t size;
  };
  // Larger than the room, and near it: the 1 % or 100 MiB the disk keeps free.
  const Case cases[] = {{"huge.bin", room + (std::uint64_t{1} << 30)}, {"near.bin", room}};
  for (const Case& c : cases) {
    const UniqueFd file(::open(Path(c.name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file);
    ASSERT_EQ(::ftruncate(file.get(), static_cast<off_t>(c.size)), 0) << c.name;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(CopyNow(copier, Path(c.name), Path("backup.bin")),
              clones ? CopyResult::Copied : CopyResult::NoSpace)
        << c.name;
  }
  if (clones) {
    EXPECT_EQ(fs::file_size(Path("backup.bin")), room);
  } else {
    EXPECT_EQ(Read(Path("backup.bin")), "earlier backup");
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"huge.bin", "near.bin", "backup.bin"}));
  const std::optional<DiskSpace> after = PosixFiles().Space(dir);
  ASSERT_TRUE(after);
  EXPECT_GT(after->available + (std::uint64_t{64} << 20), room) << "no room was taken";
}

TEST_F(CopierTest, ALinkInTheTargetsPlaceIsReplacedNotWrittenThrough) {
  Write(Path("a.txt"), "source");
  Write(Path("victim"), "must stay");
  fs::create_symlink(Path("victim"), Path("copy.txt"));
  ASSERT_EQ(CopyNow(copier, Path("a.txt"), Path("copy.txt")), CopyResult::Copied);
  EXPECT_FALSE(fs::is_symlink(Path("copy.txt")));
  EXPECT_EQ(Read(Path("copy.txt")), "source");
  EXPECT_EQ(Read(Path("victim")), "must stay");
}

TEST_F(CopierTest, TheTemporaryNameIsNewAndUnguessableEachTime) {
  // A name that could be guessed could be taken first by a link to another file.
  Write(Path("a.txt"), "source");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
  ASSERT_EQ(CopyNow(copier, Path("a.txt"), Path("b.txt")), CopyResult::Copied);
  ASSERT_EQ(CopyNow(copier, Path("a.txt"), Path("b.txt")), CopyResult::Copied);
  alignas(inotify_event) char buffer[4096];
  const ssize_t n = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  std::vector<std::string> created;
  for (ssize_t at = 0; at < n;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    created.emplace_back(event->name);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  ASSERT_EQ(created.size(), 2u);
  EXPECT_NE(created[0], created[1]);
  for (const std::string& name : created) {
    EXPECT_THAT(name, ::testing::MatchesRegex("\\.kestrovane-[A-Za-z0-9]{6}"));
  }
}

TEST_F(CopierTest, ANonRegularSourceIsRefusedAtOnceWithoutWaitingForAWriter) {
  Write(Path("backup.txt"), "earlier backup");
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_symlink(Path("pipe"), Path("link-to-pipe"));
  fs::create_symlink("/dev/null", Path("link-to-device"));
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* source : {"pipe", "link-to-pipe", "socket", "link-to-device"}) {
    // In a child process: a copier that waits for a writer shows as one that hung.
    const testing::ChildEnd end = testing::RunInChild(
        [&] { return static_cast<int>(CopyNow(copier, Path(source), Path("backup.txt"))); });
    EXPECT_FALSE(end.hung) << source;
    EXPECT_EQ(end.exitCode, static_cast<int>(CopyResult::NotAFile)) << source;
  }
  ::close(listening);
  EXPECT_EQ(Read(Path("backup.txt")), "earlier backup");
  EXPECT_THAT(Temporaries(), ::testing::IsEmpty());
}

TEST_F(CopierTest, ACopyKilledMidwayLeavesNothingOrTheNextCopyRemovesIt) {
  struct Case {
    bool unnamedFiles;  // whether the file system offers them
    std::size_t leftAfterKill;
  };
  const Case cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unnamedFiles ? "unnamed files" : "no unnamed files");
    Write(Path("big.bin"), std::string(1 << 20, 'x'));
    Write(Path("backup.bin"), "earlier backup");
    const testing::ChildEnd end = testing::RunInChild([&] {
      if (!c.unnamedFiles && !testing::RefuseUnnamedFiles()) return 100;
      KilledMidwayCopier dying;
      return static_cast<int>(CopyNow(dying, Path("big.bin"), Path("backup.bin")));
    });
    if (end.exitCode == 100) GTEST_SKIP() << "no seccomp filter on this machine";
    ASSERT_EQ(end.signal, SIGKILL);
    EXPECT_EQ(Read(Path("backup.bin")), "earlier backup");
    EXPECT_EQ(Temporaries().size(), c.leftAfterKill);

    ASSERT_EQ(CopyNow(copier, Path("big.bin"), Path("next.bin")), CopyResult::Copied);
    EXPECT_THAT(Temporaries(), ::testing::IsEmpty());
  }
}

TEST_F(CopierTest, AStoppedCopyEndsAtTheNextChunkAndLeavesNothing) {
  if (ClonesIn(dir)) GTEST_SKIP() << "a clone is one step, with no chunks to stop between";
  Write(Path("big.bin"), std::string(24 << 20, 'x'));  // some chunks long
  Write(Path("backup.bin"), "earlier backup");
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
    // In a child process: the file system without unnamed files cannot be undone.
    const testing::ChildEnd end = testing::RunInChild([&] {
      if (!unnamedFiles && !testing::RefuseUnnamedFiles()) return 100;
      StoppedMidwayCopier stopped;
      const CopyResult result =
          CopyNow(stopped, Path("big.bin"), Path("backup.bin"), stopped.stop.Token());
      return result != CopyResult::Copied && stopped.chunks == 1 ? 0 : 1;
    });
    if (end.exitCode == 100) GTEST_SKIP() << "no seccomp filter on this machine";
    EXPECT_EQ(end.exitCode, 0) << "copied on, or stopped late";
    EXPECT_EQ(Read(Path("backup.bin")), "earlier backup");
    EXPECT_EQ(Names(), (std::set<std::string>{"big.bin", "backup.bin"}));
  }
}

TEST_F(CopierTest, OnlyLeftoversThatAreCertainlyOursAreRemoved) {
  Write(Path("a.txt"), "source");
  Write(Path("victim"), "must stay");
  struct Planted {
    std::string name;
    enum Kind { File, LockedFile, Link, Folder, Pipe, OthersFile } kind;
    bool removed;
  };
  const Planted planted[] = {
      {".kestrovane-Ab12Cd", Planted::File, true},
      {".kestrovane-Run1ng", Planted::LockedFile, false},  // a running program's
      {".kestrovane-Ln12Ab", Planted::Link, false},
      {".kestrovane-Fo12Ld", Planted::Folder, false},
      {".kestrovane-Pi12Pe", Planted::Pipe, false},
      {".kestrovane-Ot12Hr", Planted::OthersFile, false},
      {".kestrovane-abc", Planted::File, false},
      {".kestrovane-abc1234", Planted::File, false},
      {".kestrovane-ab_123", Planted::File, false},
      {"kestrovane-abc123", Planted::File, false},
      {".kestrovane-abc123.doc", Planted::File, false},
  };
  std::vector<UniqueFd> locks;
  std::set<std::string> expected = {"a.txt", "victim", "copy.txt"};
  for (const Planted& p : planted) {
    const std::string path = Path(p.name);
    switch (p.kind) {
      case Planted::File:
      case Planted::LockedFile:
      case Planted::OthersFile:
        Write(path, "planted");
        break;
      case Planted::Link:
        fs::create_symlink(Path("victim"), path);
        break;
      case Planted::Folder:
        fs::create_directory(path);
        break;
      case Planted::Pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    }
    if (p.kind == Planted::LockedFile) {
      locks.emplace_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(locks.back().get(), LOCK_EX), 0);
    }
    const uid_t someoneElse = ::geteuid() + 1;
    if (p.kind == Planted::OthersFile && ::chown(path.c_str(), someoneElse, someoneElse) != 0) {
      fs::remove(path);  // only root can give a file away
      continue;
    }
    if (!p.removed) expected.insert(p.name);
  }
  ASSERT_EQ(CopyNow(copier, Path("a.txt"), Path("copy.txt")), CopyResult::Copied);
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Read(Path("victim")), "must stay");
}

// A write that began before the copier first looks at the source has already set the times the
// copier sees; only the stamp that the backup job saw stay put tells it, to the nanosecond.
TEST_F(CopierTest, ASourceNotAsTheJobSawItIsNotCopied) {
  Write(Path("report.doc"), "version 1");
  Write(Path("05.03.24report.doc"), "earlier backup");
  const FileStamp now = *PosixFiles().Stamp(Path("report.doc"));
  struct Case {
    const char* what;
    std::optional<FileStamp> seen;
  };
  const Case cases[] = {
      {"modified a nanosecond later than seen", FileStamp{now.size, now.modified - 1}},
      {"longer than seen", FileStamp{now.size - 1, now.modified}},
      {"no file when the job looked", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(copier.Copy(Path("report.doc"), Path("05.03.24report.doc"), c.seen, {}),
              CopyResult::ChangedDuringCopy);
  }
  // Rewritten in place, same size, after the look: later by more than a tick of the file
  // system's coarse clock, as any real write is.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Write(Path("report.doc"), "version 2");
  EXPECT_EQ(copier.Copy(Path("report.doc"), Path("05.03.24report.doc"), now, {}),
            CopyResult::ChangedDuringCopy);
  EXPECT_EQ(Read(Path("05.03.24report.doc")), "earlier backup");
  EXPECT_THAT(Temporaries(), ::testing::IsEmpty());

  EXPECT_EQ(CopyNow(copier, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  EXPECT_EQ(Read(Path("05.03.24report.doc")), "version 2");
}

// Stands for a file written to while its part is copied: once the part has been read, `write`
// acts on the file (appends, rewrites in place, truncates).
class WrittenMeanwhileCopier : public PosixCopier {
 public:
  explicit WrittenMeanwhileCopier(std::function<void()> write) : write_(std::move(write)) {}

 protected:
  void SourceCopied() override {
    // Later than the copy's start by more than a tick of a coarse clock, as in SavedMeanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (write_) write_();
  }

 private:
  std::function<void()> write_;
};

// A file never quiet: the copy holds exactly the part it had as the copy began, and the stamp it
// had then, when that part reads the same twice and the file did not shrink below it. A part
// rewritten meanwhile, or a file cut below it, gives no copy and leaves the earlier one.
TEST_F(CopierTest, APartOfAGrowingFileIsCopiedOnlyWhenItHeld) {
  const std::string log = Path("app.log");
  const std::string start = "09:07:01 started\n09:07:02 working\n";
  const auto inPlace = [&log](off_t at, const std::string& text) {
    const UniqueFd fd(::open(log.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::pwrite(fd.get(), text.data(), text.size(), at), ssize_t(text.size()));
  };
  const auto append = [&] { std::ofstream(log, std::ios::app) << "09:07:03 more\n"; };
  struct Case {
    const char* what;
    std::function<void()> write;
    CopyResult result;
  };
  const Case cases[] = {
      {"left alone: copied whole", nullptr, CopyResult::Copied},
      {"appended to", append, CopyResult::Copied},
      {"appended to many times",
       [&] {
         for (int i = 0; i < 100; ++i) append();
       },
       CopyResult::Copied},
      {"rewritten in the middle of the part", [&] { inPlace(12, "STOPPED"); },
       CopyResult::ChangedDuringCopy},
      {"rewritten in the middle and appended to",
       [&] {
         inPlace(3, "11");
         append();
       },
       CopyResult::ChangedDuringCopy},
      {"cut below the part", [&] { ::truncate(log.c_str(), 10); }, CopyResult::ChangedDuringCopy},
      {"cut, then written longer with the same start",
       [&] {
         ::truncate(log.c_str(), 0);
         std::ofstream(log, std::ios::app) << start << "09:07:09 again\n";
       },
       CopyResult::Copied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(log, start);
    Write(Path("05.03.24app.log"), "earlier copy");
    const std::optional<FileStamp> began = PosixFiles().Stamp(log);
    WrittenMeanwhileCopier writtenMeanwhile(c.write);

    EXPECT_EQ(writtenMeanwhile.CopyGrowing(log, Path("05.03.24app.log"), {}), c.result);

    if (c.result == CopyResult::Copied) {
      EXPECT_EQ(Read(Path("05.03.24app.log")), start);
      // The stamp the file had as the copy began: the copy is never taken for the file later.
      EXPECT_EQ(PosixFiles().Stamp(Path("05.03.24app.log")), began);
    } else {
      EXPECT_EQ(Read(Path("05.03.24app.log")), "earlier copy");
    }
    EXPECT_THAT(Temporaries(), ::testing::IsEmpty());
  }
}

// The copier reports the change; the backup job copies once more, then the part the file had as
// that copy began, as the program does.
TEST_F(CopierTest, ASourceSavedDuringTheCopyIsCopiedAgainAndNeverMixed) {
  using Save = SavedMeanwhileCopier::Save;
  struct Case {
    int saves;  // during the first attempt, and during the second
    Save how;
    CopyResult result;
  };
  const Case cases[] = {
      {1, Save::Longer, CopyResult::Copied},
      {1, Save::SameSize, CopyResult::Copied},
      {1, Save::SameSizeTimeSetBack, CopyResult::Copied},
      // Changed during both whole copies and during the copy of its part: never mixed.
      {3, Save::SameSize, CopyResult::ChangedDuringCopy},
  };
  struct StoppedClock final : Clock {
    LocalDateTime Now() override { return {2024, 3, 5, 9, 7, 0}; }
    std::int64_t SteadyMilliseconds() override { return 0; }
    bool Wait(std::int64_t, const StopToken&) override { return true; }
  } clock;
  PosixFiles files;
  BackupJob job{Path("report.doc"), true, false, 0, "/"};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.saves << " saves, kind " << static_cast<int>(c.how));
    SavedMeanwhileCopier savedMeanwhile(Path("report.doc"), c.saves, c.how);
    Write(Path("report.doc"), savedMeanwhile.lastVersion);
    Write(Path("05.03.24report.doc"), "earlier backup");
    const BackupOutcome outcome = job.Run(clock, savedMeanwhile, files, {});
    ASSERT_EQ(outcome.cause, c.result);
    EXPECT_EQ(Read(Path("05.03.24report.doc")),
              c.result == CopyResult::Copied ? savedMeanwhile.lastVersion : "earlier backup");
    EXPECT_THAT(Temporaries(), ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace qt
}  // namespace kestrovane
