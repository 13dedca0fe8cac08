// The copier: a whole copy or none, the source's time and permission bits kept, an earlier backup
// untouched by a failed copy, and nothing left behind.

#include "posix_copier.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "scratch.h"

namespace kestrovane::qt {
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

  QTemporaryDir scratch;
  std::string dir;
  PosixCopier copier;
};

TEST_F(CopierTest, CopiesTheContentTimeAndPermissionBits) {
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  Write(Path("report.doc"), big);
  ASSERT_EQ(::chmod(Path("report.doc").c_str(), 0640), 0);
  const timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("report.doc").c_str(), times, 0), 0);

  ASSERT_EQ(copier.Copy(Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);

  EXPECT_EQ(Read(Path("05.03.24report.doc")), big);
  struct stat copy {};
  ASSERT_EQ(::stat(Path("05.03.24report.doc").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(Names(), (std::set<std::string>{"report.doc", "05.03.24report.doc"}));
}

TEST_F(CopierTest, ReplacesAnEarlierCopyWholeAndAnEmptyFileCopiesToo) {
  Write(Path("a.txt"), "new");
  Write(Path("copy.txt"), "an older and longer copy");
  ASSERT_EQ(copier.Copy(Path("a.txt"), Path("copy.txt")), CopyResult::Copied);
  EXPECT_EQ(Read(Path("copy.txt")), "new");

  Write(Path("empty"), "");
  ASSERT_EQ(copier.Copy(Path("empty"), Path("copy.txt")), CopyResult::Copied);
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
    EXPECT_EQ(copier.Copy(c.source, c.target), c.result) << c.source << " -> " << c.target;
  }
  EXPECT_EQ(Read(Path("backup.txt")), "earlier backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "backup.txt", "folder"}));
}

TEST_F(CopierTest, AFullDiskFailsAndKeepsTheEarlierBackup) {
  Write(Path("big.bin"), std::string(1 << 20, 'x'));
  Write(Path("backup.bin"), "earlier backup");
  {
    testing::FileSizeLimit full(64 << 10);
    EXPECT_EQ(copier.Copy(Path("big.bin"), Path("backup.bin")), CopyResult::NoSpace);
  }
  EXPECT_EQ(Read(Path("backup.bin")), "earlier backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"big.bin", "backup.bin"}));
}

TEST_F(CopierTest, ALinkInTheTargetsPlaceIsReplacedNotWrittenThrough) {
  Write(Path("a.txt"), "source");
  Write(Path("victim"), "must stay");
  fs::create_symlink(Path("victim"), Path("copy.txt"));
  ASSERT_EQ(copier.Copy(Path("a.txt"), Path("copy.txt")), CopyResult::Copied);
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
  ASSERT_EQ(copier.Copy(Path("a.txt"), Path("b.txt")), CopyResult::Copied);
  ASSERT_EQ(copier.Copy(Path("a.txt"), Path("b.txt")), CopyResult::Copied);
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

}  // namespace
}  // namespace kestrovane::qt
