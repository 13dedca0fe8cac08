// What a restore asks of Linux: a copy that never replaces anything, with or without unnamed
// files; one file under two names; read-only copies for viewing and their removal; whether a file
// may be replaced; its modification time.

#include "system/posix_restoring.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "scratch.h"
#include "system/posix_files.h"
#include "system/replacement_file.h"

namespace kestrovane::qt {
namespace {

namespace fs = std::filesystem;

class RestoringTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> Names(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }
  static std::optional<FileStamp> Stamp(const std::string& path) {
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
    return StampOf(seen);
  }

  QTemporaryDir scratch;
  std::string dir = scratch.path().toStdString();
  PosixRestoring restoring{dir + "/runtime/kestrovane"};
};

// What is at the target's name before the copy as new.
enum class Before { Nothing, File, DanglingLink };

TEST_F(RestoringTest, ACopyAsNewNeverReplacesAndLeavesNothingBehind) {
  struct Case {
    Before before;
    bool unnamedFiles;  // the file system has O_TMPFILE
  };
  const Case cases[] = {{Before::Nothing, true},      {Before::Nothing, false},
                        {Before::File, true},         {Before::File, false},
                        {Before::DanglingLink, true}, {Before::DanglingLink, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before) * 2 + (c.unnamedFiles ? 0 : 1));
    fs::remove_all(dir + "/case");
    fs::create_directory(dir + "/case");
    const std::string source = Path("case/report.doc");
    const std::string target = Path("case/13.12.26(10-00)report.doc");
    Write(source, "as it is now");
    if (c.before == Before::File) Write(target, "an earlier copy");
    if (c.before == Before::DanglingLink) fs::create_symlink(Path("case/elsewhere"), target);
    // In a child: a file system without unnamed files cannot be undone.
    const testing::ChildEnd end = testing::RunInChild([&] {
      if (!c.unnamedFiles && !testing::RefuseUnnamedFiles()) return 2;
      const auto result = restoring.CopyAsNew(source, target, Stamp(source), StopToken());
      if (c.before == Before::Nothing) return result == CopyResult::Copied ? 0 : 1;
      return result ? 1 : 0;
    });
    EXPECT_EQ(end.exitCode, 0);
    if (c.before == Before::Nothing) {
      EXPECT_EQ(Read(target), "as it is now");
      EXPECT_EQ(Stamp(target)->modified, Stamp(source)->modified);
    } else if (c.before == Before::File) {
      EXPECT_EQ(Read(target), "an earlier copy");
    } else {
      EXPECT_TRUE(fs::is_symlink(target));
      EXPECT_FALSE(fs::exists(Path("case/elsewhere")));
    }
    EXPECT_EQ(Names(dir + "/case"),
              (std::set<std::string>{"report.doc", "13.12.26(10-00)report.doc"}));
  }
}

// The name may be taken between the look before the copy and its last step: the last step
// never replaces either, and its temporary goes.
TEST_F(RestoringTest, TheLastStepOfACopyAsNewRefusesANameTakenMeanwhile) {
  for (const bool unnamedFiles : {true, false}) {
    SCOPED_TRACE(unnamedFiles);
    fs::remove_all(dir + "/case");
    fs::create_directory(dir + "/case");
    const std::string target = Path("case/copy");
    const testing::ChildEnd end = testing::RunInChild([&] {
      if (!unnamedFiles && !testing::RefuseUnnamedFiles()) return 2;
      {
        ReplacementFile file;
        if (!file.Open(dir + "/case", 0600) || ::write(file.fd(), "new", 3) != 3) return 3;
        Write(target, "there meanwhile");
        if (file.PlaceAsNew(target) || errno != EEXIST) return 1;
      }
      return 0;
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(Read(target), "there meanwhile");
    EXPECT_EQ(Names(dir + "/case"), std::set<std::string>{"copy"});
  }
}

TEST_F(RestoringTest, ACopyAsNewOfAFileChangedSinceItWasSeenIsNone) {
  const std::string source = Path("report.doc");
  Write(source, "as seen");
  const auto seen = Stamp(source);
  Write(source, "rewritten since");
  EXPECT_EQ(restoring.CopyAsNew(source, Path("copy"), seen, StopToken()),
            CopyResult::ChangedDuringCopy);
  EXPECT_EQ(restoring.CopyAsNew(Path("missing"), Path("copy"), std::nullopt, StopToken()),
            CopyResult::NotFound);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"report.doc"}));
}

TEST_F(RestoringTest, OneFileIsKnownUnderEveryNameItHas) {
  fs::create_directory(Path("sub"));
  Write(Path("report.doc"), "a");
  Write(Path("other.doc"), "a");
  fs::create_hard_link(Path("report.doc"), Path("hard.doc"));
  fs::create_symlink(Path("report.doc"), Path("soft.doc"));
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {Path("report.doc"), Path("report.doc"), true},
      {Path("report.doc"), Path("hard.doc"), true},
      {Path("soft.doc"), Path("report.doc"), true},
      {Path("report.doc"), dir + "/./sub/../report.doc", true},
      {Path("report.doc"), dir + "//report.doc", true},
      {Path("report.doc"), Path("other.doc"), false},  // the same content is not the same file
      {Path("report.doc"), Path("missing.doc"), false},
      {Path("missing.doc"), Path("missing.doc"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoring.SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

TEST_F(RestoringTest, CopiesForViewingAreReadOnlyInAPrivateFolderUntilRemoved) {
  const std::string version = Path("13.12.26(10-00)report.doc");
  Write(version, "the version");
  const auto copy = restoring.CopyForViewing(version);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy.path, dir + "/runtime/kestrovane/view/13.12.26(10-00)report.doc");
  EXPECT_EQ(Read(copy.path), "the version");
  struct stat seen {};
  ASSERT_EQ(::stat(copy.path.c_str(), &seen), 0);
  EXPECT_EQ(seen.st_mode & 07777, 0444u);
  for (const std::string& folder :
       {dir + "/runtime/kestrovane", dir + "/runtime/kestrovane/view"}) {
    ASSERT_EQ(::stat(folder.c_str(), &seen), 0);
    EXPECT_EQ(seen.st_mode & 0777, 0700u) << folder;
  }

  // Viewed again after a change (a version does not change, but a daily copy does): afresh.
  Write(version, "the daily copy later");
  ASSERT_EQ(restoring.CopyForViewing(version), copy);
  EXPECT_EQ(Read(copy.path), "the daily copy later");
  Write(Path("other"), "b");
  ASSERT_TRUE(restoring.CopyForViewing(Path("other")));
  EXPECT_FALSE(restoring.CopyForViewing(Path("missing")));
  EXPECT_FALSE(restoring.CopyForViewing(dir));  // a folder is no version

  restoring.RemoveViewingCopies();
  EXPECT_TRUE(Names(dir + "/runtime/kestrovane/view").empty());
  EXPECT_EQ(Read(version), "the daily copy later");  // the version itself stays
  restoring.RemoveViewingCopies();                   // nothing to remove: nothing happens
}

// Another user may have made the folder, or be able to swap what is in it: then no copy for
// viewing is made there and nothing is removed from it, nor from any folder a link leads to.
TEST_F(RestoringTest, AViewingFolderNotTheUsersOwnIsNeverUsed) {
  enum class Planted { OpenParent, OpenFolder, ViewIsALink, FolderIsALink, OthersFolder };
  Write(Path("version"), "v");
  for (const Planted planted : {Planted::OpenParent, Planted::OpenFolder, Planted::ViewIsALink,
                                Planted::FolderIsALink, Planted::OthersFolder}) {
    SCOPED_TRACE(static_cast<int>(planted));
    fs::remove_all(Path("case"));
    fs::create_directories(Path("case/base/kestrovane/view"));
    fs::create_directories(Path("case/documents"));
    Write(Path("case/documents/letter.odt"), "the user's");
    Write(Path("case/base/kestrovane/view/old"), "a copy viewed before");
    const std::string folder = Path("case/base/kestrovane");
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(folder + "/view", fs::perms::owner_all);
    switch (planted) {
      case Planted::OpenParent:
        fs::permissions(Path("case/base"), fs::perms::all);  // anyone may put a link in it
        break;
      case Planted::OpenFolder:
        fs::permissions(folder, fs::perms::all);
        break;
      case Planted::ViewIsALink:
        fs::remove_all(folder + "/view");
        fs::create_directory_symlink(Path("case/documents"), folder + "/view");
        break;
      case Planted::FolderIsALink:
        fs::remove_all(folder);
        fs::create_directory_symlink(Path("case/documents"), folder);
        break;
      case Planted::OthersFolder:
        if (::geteuid() != 0) continue;  // only root can give a folder away
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        break;
    }
    PosixRestoring foreign(folder);
    EXPECT_EQ(foreign.CopyForViewing(Path("version")).cause, CopyResult::AccessDenied);
    foreign.RemoveViewingCopies();
    EXPECT_EQ(Names(Path("case/documents")), std::set<std::string>{"letter.odt"});
    if (planted != Planted::ViewIsALink && planted != Planted::FolderIsALink) {
      EXPECT_EQ(Names(folder + "/view"), std::set<std::string>{"old"});
    }
  }
}

// The clean-up and the copy run while another user swaps the view folder and a link to the user's
// documents back and forth in one step: nothing of the documents goes, and no copy lands there.
TEST_F(RestoringTest, AViewFolderSwappedForALinkMeanwhileLeadsNowhere) {
  Write(Path("version"), "v");
  fs::create_directories(Path("documents"));
  const std::string folder = Path("runtime/kestrovane");
  ASSERT_TRUE(restoring.CopyForViewing(Path("version")));
  fs::create_directory_symlink(Path("documents"), folder + "/swap");
  const std::string view = folder + "/view";
  const std::string swap = folder + "/swap";
  for (int i = 0; i < 3; ++i) Write(Path("documents/doc" + std::to_string(i)), "kept");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, view.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
  });
  // The gap between a look and a use is narrow: many rounds, so that a swap falls into it.
  for (int round = 0; round < 5000; ++round) {
    restoring.RemoveViewingCopies();
    if (round % 50 == 0) static_cast<void>(restoring.CopyForViewing(Path("version")));
  }
  done = true;
  swapper.join();
  EXPECT_EQ(Names(Path("documents")), (std::set<std::string>{"doc0", "doc1", "doc2"}));
}

TEST_F(RestoringTest, AFileMayBeReplacedWhenThisUserMayWriteItAndItsFolder) {
  Write(Path("report.doc"), "a");
  EXPECT_EQ(restoring.Replaceable(Path("report.doc")), std::nullopt);
  EXPECT_EQ(restoring.Replaceable(Path("missing.doc")), std::nullopt);  // nothing to keep
  EXPECT_EQ(restoring.Replaceable(dir), CopyResult::NotAFile);

  // Another program holding it open, even locked, does not stop a rename on Linux.
  const testing::ChildEnd end = testing::RunInChild([&] {
    const int fd = ::open(Path("report.doc").c_str(), O_RDWR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 2;
    const bool forked = ::fork() == 0;
    if (forked) {
      PosixRestoring other(dir + "/runtime/kestrovane");
      ::_exit(other.Replaceable(Path("report.doc")) ? 1 : 0);
    }
    int status = 0;
    ::wait(&status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  });
  EXPECT_EQ(end.exitCode, 0);
}

TEST_F(RestoringTest, AFileThisUserMayNotWriteOrNotRenameIsNotReplaceable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  fs::create_directory(Path("shut"));
  Write(Path("shut/report.doc"), "a");
  Write(Path("readonly.doc"), "a");
  fs::permissions(Path("readonly.doc"), fs::perms::owner_read);
  fs::permissions(Path("shut"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(restoring.Replaceable(Path("readonly.doc")), CopyResult::AccessDenied);
  EXPECT_EQ(restoring.Replaceable(Path("shut/report.doc")), CopyResult::AccessDenied);
  fs::permissions(Path("shut"), fs::perms::owner_all);
}

TEST_F(RestoringTest, TheModificationTimeIsLocal) {
  Write(Path("report.doc"), "a");
  tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 12;
  local.tm_hour = 23;
  local.tm_min = 46;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&local), 500'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("report.doc").c_str(), times, 0), 0);
  const auto modified = restoring.ModifiedAt(Path("report.doc"));
  ASSERT_TRUE(modified);
  EXPECT_EQ(*modified, (LocalDateTime{2026, 12, 12, 23, 46, 7}));
  EXPECT_EQ(restoring.ModifiedAt(Path("missing.doc")), std::nullopt);
}

}  // namespace
}  // namespace kestrovane::qt
