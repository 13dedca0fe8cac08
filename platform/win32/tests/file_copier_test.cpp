#include "system/file_copier.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/backup_name.h"
#include "scratch_folder.h"
#include "system/folder_files.h"
#include "system/long_path.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane {

// Failures name their cause, not four bytes.
void PrintTo(CopyResult result, std::ostream* out) {
  static const char* const names[] = {"Copied", "NotFound", "AccessDenied",      "NoSpace",
                                      "InUse",  "NotAFile", "ChangedDuringCopy", "Failed"};
  *out << names[static_cast<int>(result)];
}

namespace win32 {
namespace {

// As the backup job calls it: with the stamp of the source as it is now.
CopyResult CopyNow(FileCopier& copier, const std::string& source, const std::string& target,
                   const StopToken& stop = {}) {
  return copier.Copy(source, target, FolderFiles().Stamp(source), stop);
}
CopyResult CopyNow(FileCopier&& copier, const std::string& source, const std::string& target,
                   const StopToken& stop = {}) {
  return CopyNow(copier, source, target, stop);
}

// Each test copies inside a fresh folder of its own.
class FileCopierTest : public ScratchFolderTest {
 protected:
  FileCopierTest() : ScratchFolderTest(L"copier") {}

  FileCopier copier_;
};

TEST_F(FileCopierTest, CopiesUnderTheNewName) {
  struct Case {
    std::string source;
    std::string contents;
  };
  const Case cases[] = {
      {"report.doc", "the report"},
      {"empty.txt", ""},
      // Longer than one read, and a name the ANSI code pages cannot spell.
      {"Σχέδιο 報告.doc", std::string(3 * 65536 + 5, 'x') + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Write(c.source, c.contents);
    EXPECT_EQ(CopyNow(copier_, Path(c.source), Path("05.03.24" + c.source)), CopyResult::Copied);
    EXPECT_EQ(Read("05.03.24" + c.source), c.contents);
    EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24" + c.source, c.source}));
    RemoveTree(folder_);
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
}

// Windows takes either slash in a path; the program is handed the path as the user typed it.
TEST_F(FileCopierTest, TheBackupGoesBesideTheFileWhicheverSlashTheFolderIsWrittenWith) {
  struct StoppedClock final : Clock {
    LocalDateTime Now() override { return {2024, 3, 5, 9, 7, 0}; }
    std::int64_t SteadyMilliseconds() override { return 0; }
    bool Wait(std::int64_t, const StopToken&) override { return true; }
  } clock;
  FolderFiles files;
  BackupJob job;
  job.separators = kPathSeparators;
  Write("report.doc", "contents");
  std::string forward = Narrow(folder_);
  std::replace(forward.begin(), forward.end(), '\\', '/');
  std::string lastForward = Narrow(folder_);
  lastForward.back() = '/';
  for (const std::string& folder : {Narrow(folder_), forward, lastForward}) {
    SCOPED_TRACE(folder);
    job.source = folder + "report.doc";
    EXPECT_EQ(BackupName(job.source, kPathSeparators, clock.Now(), false),
              folder + "05.03.24(09-07)report.doc");
    EXPECT_EQ(job.Run(clock, copier_, files, {}).kind, BackupOutcome::Kind::Copied);
    EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24(09-07)report.doc", "report.doc"}));
    DeleteFileW(Widen(Path("05.03.24(09-07)report.doc")).c_str());
  }
}

TEST_F(FileCopierTest, ReplacesAnEarlierCopyOfTheSameName) {
  Write("report.doc", "new");
  Write("05.03.24report.doc", "an earlier copy, longer than the new one");
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  EXPECT_EQ(Read("05.03.24report.doc"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
}

TEST_F(FileCopierTest, AFailedCopyKeepsTheEarlierOneAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::string source;
    bool holdSource;  // another handle has it open with no sharing at all
    CopyResult cause;
  };
  const Case cases[] = {
      {"missing source", "missing.doc", false, CopyResult::NotFound},
      {"missing folder", "missing\\report.doc", false, CopyResult::NotFound},
      {"folder as source", "folder", false, CopyResult::NotAFile},
      {"source held open exclusively", "report.doc", true, CopyResult::InUse},
      {"empty source name", "", false, CopyResult::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("report.doc", "new");
    CreateDirectoryW(Widen(Path("folder")).c_str(), nullptr);
    Write("05.03.24report.doc", "old");
    const auto before = Names();
    ScopedFile holder;
    if (c.holdSource) {
      holder.Reset(CreateFileW(Widen(Path(c.source)).c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(holder);
    }
    const std::string source = c.source.empty() ? "" : Path(c.source);
    EXPECT_EQ(CopyNow(copier_, source, Path("05.03.24report.doc")), c.cause);
    EXPECT_EQ(Read("05.03.24report.doc"), "old");
    EXPECT_EQ(Names(), before);
  }
}

// Saves a new version of the source in the middle of a try (after its first chunk), as a program
// would that saves the file while it is being copied; once for each version given.
class SourceSaver final : public FileCopier::ChunkObserver {
 public:
  struct Version {
    std::string contents;
    FILETIME lastWrite;
  };

  SourceSaver(std::wstring source, std::vector<Version> versions)
      : source_(std::move(source)), versions_(std::move(versions)) {}

  void ChunkWritten(unsigned chunk) override {
    if (chunk != 0 || saved_ == versions_.size()) return;
    const Version& version = versions_[saved_++];
    // The copier shares reading and writing, as CopyFile does, so that programs can go on saving.
    ScopedFile file(CreateFileW(source_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, TRUNCATE_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), version.contents.data(),
                          static_cast<DWORD>(version.contents.size()), &written, nullptr));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &version.lastWrite));
  }

 private:
  std::wstring source_;
  std::vector<Version> versions_;
  std::size_t saved_ = 0;
};

FILETIME Day(WORD day) {
  const SYSTEMTIME time{2001, 2, 0, day, 4, 5, 6, 0};
  FILETIME result{};
  SystemTimeToFileTime(&time, &result);
  return result;
}

// The source is saved anew while it is copied: the copy holds one version whole, or none is kept.
// The size alone, or the last-write time alone, tells that the source changed. The copier tells
// the change; the backup job copies once more, as the program does.
TEST_F(FileCopierTest, ASourceSavedDuringTheCopyGivesOneVersionWholeOrNoCopy) {
  const std::size_t size = 3 * 65536 + 5;  // several chunks
  struct Case {
    const char* what;
    std::vector<SourceSaver::Version> saves;
    CopyResult result;
  };
  const Case cases[] = {
      {"saved on the first try", {{std::string(size + 1, 'b'), Day(4)}}, CopyResult::Copied},
      {"saved on the first try, same size", {{std::string(size, 'b'), Day(4)}}, CopyResult::Copied},
      // Then the part it had as the last try began is copied, when it reads the same twice.
      {"saved on both tries, not during the copy of its part",
       {{std::string(size + 1, 'b'), Day(4)}, {std::string(size + 2, 'c'), Day(5)}},
       CopyResult::Copied},
      {"saved on every try",
       {{std::string(size + 1, 'b'), Day(4)},
        {std::string(size + 2, 'c'), Day(5)},
        {std::string(size + 3, 'd'), Day(6)}},
       CopyResult::ChangedDuringCopy},
      {"saved on every try, same size",
       {{std::string(size, 'b'), Day(4)},
        {std::string(size, 'c'), Day(5)},
        {std::string(size, 'd'), Day(6)}},
       CopyResult::ChangedDuringCopy},
      {"saved on every try, same last-write time",
       {{std::string(size + 1, 'b'), Day(3)},
        {std::string(size + 2, 'c'), Day(3)},
        {std::string(size + 3, 'd'), Day(3)}},
       CopyResult::ChangedDuringCopy},
  };
  struct StoppedClock final : Clock {
    LocalDateTime Now() override { return {2024, 3, 5, 9, 7, 0}; }
    std::int64_t SteadyMilliseconds() override { return 0; }
    bool Wait(std::int64_t, const StopToken&) override { return true; }
  } clock;
  FolderFiles files;
  const BackupJob job{Path("report.doc"), true, false, 0, std::string(kPathSeparators)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("report.doc", std::string(size, 'a'));
    {
      ScopedFile file(CreateFileW(Widen(Path("report.doc")).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
      const FILETIME first = Day(3);
      ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &first));
    }
    Write("05.03.24report.doc", "the earlier copy");
    SourceSaver saver(Widen(Path("report.doc")), c.saves);
    FileCopier copier(&saver);

    const BackupOutcome outcome = job.Run(clock, copier, files, {});
    EXPECT_EQ(outcome.cause, c.result);
    EXPECT_EQ(Read("05.03.24report.doc"),
              c.result == CopyResult::Copied ? c.saves.back().contents : "the earlier copy");
    EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
  }
}

// A file never quiet (a log): the copy holds exactly the part it had as the copy began, and the
// stamp it had then, when that part reads the same twice and the file did not shrink below it. A
// part rewritten meanwhile, or a file cut below it, gives no copy and leaves the earlier one.
TEST_F(FileCopierTest, APartOfAGrowingFileIsCopiedOnlyWhenItHeld) {
  const std::string start(2 * 65536 + 7, 'a');  // several chunks
  struct Writer final : FileCopier::ChunkObserver {
    std::wstring path;
    std::function<void(HANDLE)> write;
    void ChunkWritten(unsigned chunk) override {
      if (chunk != 0 || !write) return;
      ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      write(file.Get());
      // Later than the copy's start, as any real write is, whatever the file system's grain.
      const FILETIME later = Day(4);
      ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &later));
    }
  };
  const auto writeAt = [](LONGLONG at, const std::string& text) {
    return [at, text](HANDLE file) {
      LARGE_INTEGER to{};
      to.QuadPart = at;
      ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    };
  };
  const auto cut = [](LONGLONG at) {
    return [at](HANDLE file) {
      LARGE_INTEGER to{};
      to.QuadPart = at;
      ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
      ASSERT_TRUE(SetEndOfFile(file));
    };
  };
  struct Case {
    const char* what;
    std::function<void(HANDLE)> write;
    CopyResult result;
  };
  const Case cases[] = {
      {"left alone: copied whole", nullptr, CopyResult::Copied},
      {"appended to", writeAt(static_cast<LONGLONG>(start.size()), "more\n"), CopyResult::Copied},
      {"rewritten in the middle of the part", writeAt(100, "STOPPED"),
       CopyResult::ChangedDuringCopy},
      {"rewritten at its start, and appended to",
       [&](HANDLE file) {
         writeAt(0, "b")(file);
         writeAt(static_cast<LONGLONG>(start.size()), "more\n")(file);
       },
       CopyResult::ChangedDuringCopy},
      {"cut below the part", cut(100), CopyResult::ChangedDuringCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("app.log", start);
    {
      ScopedFile file(CreateFileW(Widen(Path("app.log")).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
      const FILETIME first = Day(3);
      ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &first));
    }
    Write("05.03.24app.log", "the earlier copy");
    const std::optional<FileStamp> began = FolderFiles().Stamp(Path("app.log"));
    Writer writer;
    writer.path = Widen(Path("app.log"));
    writer.write = c.write;
    FileCopier copier(&writer);

    EXPECT_EQ(copier.CopyGrowing(Path("app.log"), Path("05.03.24app.log"), {}), c.result);

    if (c.result == CopyResult::Copied) {
      EXPECT_EQ(Read("05.03.24app.log"), start);
      // The stamp the file had as the copy began: the copy is never taken for the file later.
      EXPECT_EQ(FolderFiles().Stamp(Path("05.03.24app.log")), began);
    } else {
      EXPECT_EQ(Read("05.03.24app.log"), "the earlier copy");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24app.log", "app.log"}));
  }
}

// A copy killed or crashed half-way leaves its temporary file; the next copy into that folder
// removes it. Nothing else goes: not a name that merely looks alike, not a folder, and not a file
// that someone has open, as another instance's copy in progress has.
TEST_F(FileCopierTest, LeftoversOfKilledCopiesGoBeforeTheNextCopyAndNothingElseDoes) {
  enum class Kind { File, ReadOnlyFile, HeldSharingNothing, HeldSharingAll, Folder };
  struct Case {
    std::string name;
    Kind kind;
    bool leftover;
  };
  const Case cases[] = {
      {"~kst12-4.tmp", Kind::File, true},
      {"~kst4294967295-4294967295.tmp", Kind::File, true},
      {"~kst" + std::to_string(GetCurrentProcessId()) + "-99.tmp", Kind::File, true},
      {"~kst12-5.tmp", Kind::ReadOnlyFile, true},  // left by a copy of a read-only file
      {"~kst12-6.tmp", Kind::HeldSharingNothing, false},
      {"~kst12-7.tmp", Kind::HeldSharingAll, false},
      {"~kst12-8.tmp", Kind::Folder, false},
      {"~kst-4.tmp", Kind::File, false},
      {"~kst12-.tmp", Kind::File, false},
      {"~kst12-4-5.tmp", Kind::File, false},
      {"~kst1a-4.tmp", Kind::File, false},
      {"~kst12_9.tmp", Kind::File, false},
      {"~kst12-9.tmp.doc", Kind::File, false},
      {"~kst12-10.tmpx", Kind::File, false},  // its short name would match
      {"~KST13-4.TMP", Kind::File, false},
      {"x~kst12-11.tmp", Kind::File, false},
  };
  Write("report.doc", "new");
  std::vector<ScopedFile> holders;
  std::vector<std::string> kept = {"05.03.24report.doc", "report.doc"};
  for (const Case& c : cases) {
    const std::wstring path = Widen(Path(c.name));
    if (c.kind == Kind::Folder) {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    } else {
      Write(c.name, "a copy cut short");
    }
    if (c.kind == Kind::ReadOnlyFile) {
      ASSERT_TRUE(
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    }
    if (c.kind == Kind::HeldSharingNothing || c.kind == Kind::HeldSharingAll) {
      const DWORD sharing = c.kind == Kind::HeldSharingAll
                                ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                : 0;
      holders.emplace_back(
          CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(holders.back());
    }
    if (!c.leftover) kept.push_back(c.name);
  }
  std::sort(kept.begin(), kept.end());

  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  EXPECT_EQ(Names(), kept);
  EXPECT_EQ(Read("05.03.24report.doc"), "new");
}

// A folder that goes away during a copy (a disk unplugged, a share gone) ends the copy soon,
// not after its last chunk: the system may go on taking the writes to a file no name reaches
// any more, as Linux does under Wine. Its temporary file, out of reach then, is a leftover that
// the next copy into the folder removes once the folder is back. Windows renames no folder with
// a file open in it: a test under Wine.
TEST_F(FileCopierTest, AFolderGoneDuringTheCopyEndsItAndTheNextCopyRemovesItsLeftover) {
  struct AwayAfterTheSecondChunk final : FileCopier::ChunkObserver {
    std::wstring folder;
    std::wstring away;
    bool moved = false;
    unsigned chunks = 0;
    void ChunkWritten(unsigned chunk) override {
      ++chunks;
      if (chunk == 1) moved = MoveFileW(folder.c_str(), away.c_str());
      Sleep(50);
    }
  } observer;
  observer.folder = folder_ + L"copies";
  observer.away = folder_ + L"away";
  ASSERT_TRUE(CreateDirectoryW(observer.folder.c_str(), nullptr));
  constexpr unsigned kChunks = 64;  // of 64 KiB, 50 ms each
  Write("report.doc", std::string(kChunks * 64 * 1024, 'x'));
  const CopyResult result =
      CopyNow(FileCopier(&observer), Path("report.doc"), Path("copies\\05.03.24report.doc"));
  if (!observer.moved) GTEST_SKIP() << "this system renames no folder with a file open in it";
  EXPECT_EQ(result, CopyResult::NotFound);
  EXPECT_LT(observer.chunks, kChunks) << "ended before its last chunk";

  ASSERT_TRUE(MoveFileW(observer.away.c_str(), observer.folder.c_str()));
  const std::vector<std::string> left = Names(observer.folder + L"\\");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("~kst")) << left[0];
  // Asked for without a copy, as a backup does for the file's folder when its copies go elsewhere.
  copier_.RemoveLeftovers(Path("copies\\"));
  EXPECT_TRUE(Names(observer.folder + L"\\").empty());
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("copies\\05.03.24report.doc")),
            CopyResult::Copied);
  EXPECT_EQ(Names(observer.folder + L"\\"), (std::vector<std::string>{"05.03.24report.doc"}));
}

// A write that began before the copier opened the source has already set the time it shows; only
// the stamp that the backup job saw stay put tells it, to the last 100 ns.
TEST_F(FileCopierTest, ASourceNotAsTheJobSawItIsNotCopied) {
  Write("report.doc", "version 1");
  Write("05.03.24report.doc", "the earlier copy");
  const FileStamp now = *FolderFiles().Stamp(Path("report.doc"));
  struct Case {
    const char* what;
    std::optional<FileStamp> seen;
  };
  const Case cases[] = {
      {"written 100 ns later than seen", FileStamp{now.size, now.modified - 1}},
      {"longer than seen", FileStamp{now.size - 1, now.modified}},
      {"no file when the job looked", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(copier_.Copy(Path("report.doc"), Path("05.03.24report.doc"), c.seen, {}),
              CopyResult::ChangedDuringCopy);
  }
  EXPECT_EQ(Read("05.03.24report.doc"), "the earlier copy");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  EXPECT_EQ(Read("05.03.24report.doc"), "version 1");
}

// An office program keeps its document open all day and saves it by renaming it away and a new
// version into its name: the copier, sharing everything, never stands in its way, and copies the
// version it opened, whole.
TEST_F(FileCopierTest, TheSourceCanBeRenamedAwayWhileItIsCopied) {
  struct Saver final : FileCopier::ChunkObserver {
    std::wstring source, away, saved;
    bool replaced = false;
    void ChunkWritten(unsigned chunk) override {
      if (chunk != 0) return;
      replaced = MoveFileExW(source.c_str(), away.c_str(), 0) &&
                 MoveFileExW(saved.c_str(), source.c_str(), 0);
    }
  } saver;
  saver.source = Widen(Path("report.doc"));
  saver.away = Widen(Path("report.bak"));
  saver.saved = Widen(Path("report.new"));
  const std::string old(3 * 65536 + 5, 'a');
  Write("report.doc", old);
  Write("report.new", "the new version");

  EXPECT_EQ(CopyNow(FileCopier(&saver), Path("report.doc"), Path("05.03.24report.doc")),
            CopyResult::Copied);
  EXPECT_TRUE(saver.replaced);
  EXPECT_TRUE(Read("05.03.24report.doc") == old) << "not the version opened, whole";
  EXPECT_EQ(Read("report.doc"), "the new version");
}

// Another copy into the same folder, as another instance would make, starts while one is under
// way: the temporary file of the copy under way is not a leftover.
TEST_F(FileCopierTest, ACopyUnderWayKeepsItsTemporaryFileWhenAnotherStarts) {
  struct SecondCopy final : FileCopier::ChunkObserver {
    std::string source, target;
    CopyResult result = CopyResult::Failed;
    void ChunkWritten(unsigned chunk) override {
      if (chunk == 0) result = CopyNow(FileCopier(), source, target);
    }
  } second;
  second.source = Path("notes.txt");
  second.target = Path("05.03.24notes.txt");
  const std::string report(3 * 65536 + 5, 'r');
  Write("report.doc", report);
  Write("notes.txt", "notes");

  EXPECT_EQ(CopyNow(FileCopier(&second), Path("report.doc"), Path("05.03.24report.doc")),
            CopyResult::Copied);
  EXPECT_EQ(second.result, CopyResult::Copied);
  EXPECT_EQ(Read("05.03.24report.doc"), report);
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24notes.txt", "05.03.24report.doc",
                                               "notes.txt", "report.doc"}));
}

// Stopped from another thread (the program ending, say) between two chunks: the copy ends as a
// failed one, its temporary file gone and the earlier copy as it was.
TEST_F(FileCopierTest, AStoppedCopyLeavesNothingAndTheEarlierCopyIntact) {
  struct StopAtSecondChunk final : FileCopier::ChunkObserver {
    StopSource stop;
    unsigned chunks = 0;
    void ChunkWritten(unsigned chunk) override {
      ++chunks;
      if (chunk == 1) stop.RequestStop();
    }
  } observer;
  Write("report.doc", std::string(5 * 65536, 'r'));
  Write("05.03.24report.doc", "the earlier copy");
  EXPECT_EQ(CopyNow(FileCopier(&observer), Path("report.doc"), Path("05.03.24report.doc"),
                    observer.stop.Token()),
            CopyResult::Failed);
  EXPECT_EQ(observer.chunks, 2u);
  EXPECT_EQ(Read("05.03.24report.doc"), "the earlier copy");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
}

// MoveFileEx as Windows has it: it replaces no read-only file.
BOOL WINAPI MoveAsWindows(const wchar_t* from, const wchar_t* to, DWORD flags) {
  const DWORD attributes = GetFileAttributesW(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExW(from, to, flags);
}

// The copy of a read-only file is read-only, and Windows replaces no read-only file: the day's
// copy made again must still take the earlier one's place. The earlier copy stays read-only when
// the replace fails all the same, as when someone has it open.
TEST_F(FileCopierTest, ADailyCopyOfAReadOnlyFileReplacesItsEarlierCopy) {
  copier_.MoveWith(&MoveAsWindows);
  Write("report.doc", "first");
  const std::wstring source = Widen(Path("report.doc"));
  const std::wstring copy = Widen(Path("05.03.24report.doc"));
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  ASSERT_TRUE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY);

  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  Write("report.doc", "second");
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  EXPECT_EQ(Read("05.03.24report.doc"), "second");
  EXPECT_TRUE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY);

  {
    const ScopedFile holder(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_NE(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
    EXPECT_TRUE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY) << "given back";
  }
  EXPECT_EQ(Read("05.03.24report.doc"), "second");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
}

// The copy is complete before the rename fails: the temporary file must still go.
TEST_F(FileCopierTest, ATargetNameTakenByAFolderLeavesNothingBehind) {
  Write("report.doc", "new");
  CreateDirectoryW(Widen(Path("05.03.24report.doc")).c_str(), nullptr);
  Write("05.03.24report.doc\\inside.txt", "kept");
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")),
            CopyResult::AccessDenied);
  EXPECT_EQ(Read("05.03.24report.doc\\inside.txt"), "kept");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
}

// No one may write to the system's process table, not even root, whom Wine runs as here.
TEST_F(FileCopierTest, AnUnwritableFolderFailsTheCopy) {
  Write("report.doc", "new");
  // Linux answers that the new name is not found there.
  EXPECT_NE(CopyNow(copier_, Path("report.doc"), "Z:\\proc\\05.03.24report.doc"),
            CopyResult::Copied);
  WIN32_FIND_DATAW found{};
  EXPECT_EQ(FindFirstFileW(L"Z:\\proc\\~kst*", &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"report.doc"}));
}

TEST_F(FileCopierTest, KeepsTheLastWriteTimeAndTheAttributes) {
  Write("report.doc", "contents");
  const std::wstring source = Widen(Path("report.doc"));
  const SYSTEMTIME written{2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME time{};
  ASSERT_TRUE(SystemTimeToFileTime(&written, &time));
  {
    ScopedFile file(
        CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
  }
  const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), attributes));

  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24report.doc")), CopyResult::Copied);
  WIN32_FILE_ATTRIBUTE_DATA copy{};
  ASSERT_TRUE(GetFileAttributesExW(Widen(Path("05.03.24report.doc")).c_str(), GetFileExInfoStandard,
                                   &copy));
  EXPECT_EQ(CompareFileTime(&copy.ftLastWriteTime, &time), 0);
  EXPECT_EQ(copy.dwFileAttributes & attributes, attributes);
  EXPECT_EQ(Read("05.03.24report.doc"), "contents");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24report.doc", "report.doc"}));
}

TEST_F(FileCopierTest, RelativeNamesResolveAgainstTheCurrentDirectory) {
  Write("report.doc", "contents");
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  const std::string drive = Narrow(folder_.substr(0, 2));  // "C:": relative to that drive's folder
  EXPECT_EQ(CopyNow(copier_, "report.doc", "05.03.24report.doc"), CopyResult::Copied);
  EXPECT_EQ(CopyNow(copier_, drive + "report.doc", drive + "05.03.24(09-07)report.doc"),
            CopyResult::Copied);
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(Read("05.03.24report.doc"), "contents");
  EXPECT_EQ(Read("05.03.24(09-07)report.doc"), "contents");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24(09-07)report.doc", "05.03.24report.doc",
                                               "report.doc"}));
}

// A disk that the copy would leave short of room gets nothing: not even a temporary file, and an
// earlier copy of the name stays. The source is sparse: it fits in the room left, but would leave
// less than the margin RoomForCopy keeps, while taking no room itself. A copy started all the
// same is stopped at its first chunk, before it fills the disk.
TEST_F(FileCopierTest, ACopyThatWouldFillTheDiskIsNotStarted) {
  struct StopAtFirstChunk final : FileCopier::ChunkObserver {
    StopSource stop;
    unsigned chunks = 0;
    void ChunkWritten(unsigned) override {
      ++chunks;
      stop.RequestStop();
    }
  } observer;
  Write("05.03.24big.doc", "the earlier copy");
  const auto space = FolderFiles().Space(Narrow(folder_));
  ASSERT_TRUE(space.has_value());
  constexpr std::uint64_t kMiB = 1024 * 1024;
  ASSERT_GT(space->available, kMiB);
  {
    const ScopedFile file(CreateFileW(Widen(Path("big.doc")).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD returned = 0;
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(space->available - kMiB);
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  EXPECT_EQ(CopyNow(FileCopier(&observer), Path("big.doc"), Path("05.03.24big.doc"),
                    observer.stop.Token()),
            CopyResult::NoSpace);
  EXPECT_EQ(observer.chunks, 0u);
  EXPECT_EQ(Read("05.03.24big.doc"), "the earlier copy");
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24big.doc", "big.doc"}));
}

// The folder of the file backed up, as the backup job sees it: the same fresh folder per test.
using FolderFilesTest = FileCopierTest;

TEST_F(FolderFilesTest, TheCopiesFolderIsLookedAtMadeOneLevelAndMeasured) {
  FolderFiles files;
  Write("report.doc", "contents");
  const std::string folder = Narrow(folder_);  // ends in a separator, as the job's do

  // There or not, with the separator or without, either slash.
  struct Look {
    std::string path;
    bool folder;
  };
  std::string forward = folder;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const Look looks[] = {
      {folder, true},
      {folder.substr(0, folder.size() - 1), true},
      {forward, true},
      {folder.substr(0, 3), true},  // the drive's root
      {folder + "missing\\", false},
      {folder + "report.doc", false},
      {folder + "report.doc\\", false},
      {"Q:\\", false},  // a drive no disk is in
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.path);
    EXPECT_EQ(files.IsFolder(look.path), look.folder);
  }

  // One level, made or there already; never the folders above it; never over a file.
  EXPECT_EQ(files.MakeFolder(folder + "Копии\\"), std::nullopt);
  EXPECT_TRUE(files.IsFolder(folder + "Копии\\"));
  EXPECT_EQ(files.MakeFolder(folder + "Копии\\"), std::nullopt) << "there already";
  EXPECT_EQ(files.MakeFolder(folder + "Копии"), std::nullopt) << "without the separator";
  EXPECT_EQ(files.MakeFolder(folder + "a\\b\\"), CopyResult::NotFound);
  EXPECT_FALSE(files.IsFolder(folder + "a\\"));
  EXPECT_EQ(files.MakeFolder(folder + "report.doc\\"), CopyResult::AccessDenied);
  EXPECT_EQ(Read("report.doc"), "contents");
  EXPECT_EQ(Names(), (std::vector<std::string>{"report.doc", "Копии"}));

  // The room of the disk the folder is on, as the system tells it; none for a folder not there.
  const auto space = files.Space(folder);
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->total, 0u);
  EXPECT_LE(space->available, space->total);
  const auto inside = files.Space(folder + "Копии\\");
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->total, space->total);
  EXPECT_EQ(files.Space(folder + "missing\\"), std::nullopt);
}

// A tree's walk takes the kinds from the listing.
TEST_F(FolderFilesTest, EntriesTellEachOnesKind) {
  using Kind = FolderEntry::Kind;
  FolderFiles files;
  Write("отчёт.doc", "");
  const std::string folder = Narrow(folder_);
  ASSERT_EQ(files.MakeFolder(folder + "Главы\\"), std::nullopt);
  std::vector<FolderEntry> entries = files.Entries(folder);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  EXPECT_EQ(entries,
            (std::vector<FolderEntry>{{"Главы", Kind::Folder}, {"отчёт.doc", Kind::File}}));
  EXPECT_TRUE(files.Entries(folder + "Главы\\").empty());
  EXPECT_TRUE(files.Entries(folder + "missing\\").empty());
}

// A path of 300 and more characters, which Windows refuses in its ordinary form: the copies'
// folder is made there, a copy goes in and out of it, and it is listed, stamped and removed.
TEST_F(FolderFilesTest, PathsLongerThanMaxPathWorkThroughout) {
  FolderFiles files;
  std::string deep = Narrow(folder_);
  for (const char* level : {"первая папка с длинным именем, какие бывают у проектов",
                            "second folder with a long name, as projects have them",
                            "третья папка с длинным именем, какие бывают у проектов",
                            "fourth folder with a long name, as projects have them",
                            "пятая папка с длинным именем, какие бывают у проектов", "Копии"}) {
    deep += std::string(level) + "\\";
    ASSERT_EQ(files.MakeFolder(deep), std::nullopt) << deep;
  }
  ASSERT_GT(Widen(deep).size(), 300u);
  ASSERT_TRUE(files.IsFolder(deep));
  EXPECT_TRUE(files.Space(deep).has_value());

  Write("report.doc", "contents");
  // Into the deep folder, as a folder elsewhere takes copies, and from it, as a file deep in a
  // project's folders is backed up beside itself.
  const std::string copy = deep + "05.03.24(09-07)report.doc";
  ASSERT_EQ(CopyNow(copier_, Path("report.doc"), copy), CopyResult::Copied);
  const std::string again = deep + "05.03.24(09-08)05.03.24(09-07)report.doc";
  ASSERT_EQ(CopyNow(copier_, copy, again), CopyResult::Copied);
  std::vector<std::string> names = files.Names(deep);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"05.03.24(09-07)report.doc",
                                             "05.03.24(09-08)05.03.24(09-07)report.doc"}));
  EXPECT_EQ(files.Stamp(again), files.Stamp(Path("report.doc")));
  EXPECT_TRUE(files.IsRegularFile(copy));
  EXPECT_EQ(files.Remove(copy), std::nullopt);
  EXPECT_EQ(files.Remove(again), std::nullopt);
  EXPECT_TRUE(files.Names(deep).empty());
}

TEST_F(FolderFilesTest, StampsNamesAndRemovals) {
  FolderFiles files;
  Write("report.doc", "contents");
  Write("Σχέδιο 報告.doc", "");
  CreateDirectoryW(Widen(Path("05.03.24report.doc")).c_str(), nullptr);

  // A copy has the stamp of its file; a changed file has another.
  ASSERT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24(09-07)report.doc")),
            CopyResult::Copied);
  const auto stamp = files.Stamp(Path("report.doc"));
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, 8);
  EXPECT_EQ(files.Stamp(Path("05.03.24(09-07)report.doc")), stamp);
  Write("report.doc", "contents");  // the same size, written again: another time
  const FILETIME later = Day(9);
  {
    const ScopedFile file(CreateFileW(Widen(Path("report.doc")).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &later));
  }
  EXPECT_NE(files.Stamp(Path("report.doc")), stamp);
  EXPECT_EQ(files.Stamp(Path("missing.doc")), std::nullopt);
  EXPECT_EQ(files.Stamp(Path("05.03.24report.doc")), std::nullopt) << "a folder";

  // The long names of the files, not the folder; "" is the current folder.
  const std::vector<std::string> expected{"05.03.24(09-07)report.doc", "report.doc",
                                          "Σχέδιο 報告.doc"};
  std::vector<std::string> names = files.Names(Narrow(folder_));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  names = files.Names("");
  SetCurrentDirectoryW(previous);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(files.Names(Path("missing\\")).empty());

  // Removed, read-only too; a file already gone is no failure; one held open stays.
  const std::wstring copy = Widen(Path("05.03.24(09-07)report.doc"));
  ASSERT_TRUE(SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    const ScopedFile holder(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(files.Remove(Path("05.03.24(09-07)report.doc")), CopyResult::InUse);
    EXPECT_TRUE(GetFileAttributesW(copy.c_str()) & FILE_ATTRIBUTE_READONLY) << "kept";
  }
  EXPECT_EQ(files.Remove(Path("05.03.24(09-07)report.doc")), std::nullopt);
  EXPECT_EQ(files.Remove(Path("05.03.24(09-07)report.doc")), std::nullopt);
  EXPECT_EQ(files.Remove(Path("missing\\report.doc")), std::nullopt);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"05.03.24report.doc", "report.doc", "Σχέδιο 報告.doc"}));
}

// Under Wine, a link the user made on the Unix side shows through Z: as the file it points to,
// attributes and all; removing it the usual way removes that file.
TEST_F(FolderFilesTest, LinksAndFoldersNamedLikeCopiesAreNoFilesAndStay) {
  const std::wstring unixFolder = UnixPath(folder_);
  if (unixFolder.empty()) GTEST_SKIP() << "not under Wine";
  FolderFiles files;
  Write("target.doc", "kept");
  Write("05.03.24report.doc", "a copy");
  ASSERT_TRUE(CreateDirectoryW(Widen(Path("06.03.24report.doc")).c_str(), nullptr));
  const auto present = [this](const char* name) {
    return [path = Widen(Path(name))] {
      return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
  };
  ASSERT_TRUE(RunUnix(L"Z:\\bin\\ln -s target.doc \"" + unixFolder + L"04.03.24report.doc\"",
                      present("04.03.24report.doc")));
  ASSERT_TRUE(RunUnix(L"Z:\\bin\\ln -s . \"" + unixFolder + L"03.03.24report.doc\"",
                      present("03.03.24report.doc")));

  EXPECT_TRUE(files.IsRegularFile(Path("05.03.24report.doc")));
  EXPECT_TRUE(files.IsRegularFile(Narrow(folder_) + "." + "\\target.doc"));
  EXPECT_FALSE(files.IsRegularFile(Path("missing.doc")));
  for (const char* entry : {"04.03.24report.doc", "03.03.24report.doc", "06.03.24report.doc"}) {
    EXPECT_FALSE(files.IsRegularFile(Path(entry))) << entry;
    EXPECT_EQ(files.Remove(Path(entry)), CopyResult::NotAFile) << entry;
  }
  EXPECT_EQ(Read("target.doc"), "kept") << "never what a link points to";
  EXPECT_EQ(files.Remove(Path("05.03.24report.doc")), std::nullopt);
  EXPECT_EQ(Names(), (std::vector<std::string>{"03.03.24report.doc", "04.03.24report.doc",
                                               "06.03.24report.doc", "target.doc"}));
  const auto gone = present("04.03.24report.doc");
  EXPECT_TRUE(RunUnix(L"Z:\\bin\\rm \"" + unixFolder + L"04.03.24report.doc\" \"" + unixFolder +
                          L"03.03.24report.doc\"",
                      [&] { return !gone(); }));
}

// Sets the DACL of `path` from its text form (SDDL); "P" after "D:" protects it.
bool SetDacl(const std::string& path, const wchar_t* text) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return false;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  std::wstring wide = Widen(path);
  const DWORD result = SetNamedSecurityInfoW(
      wide.data(), SE_FILE_OBJECT,
      DACL_SECURITY_INFORMATION |
          ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                              : UNPROTECTED_DACL_SECURITY_INFORMATION),
      nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  return result == ERROR_SUCCESS;
}

// The DACL of `path` in its text form; empty when it cannot be read.
std::wstring DaclOf(const std::string& path) {
  std::wstring wide = Widen(path);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t* text = nullptr;
  std::wstring dacl;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    dacl = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return dacl;
}

// The user this test runs as, in the text form of SIDs.
std::wstring CurrentUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const ScopedHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  wchar_t* text = nullptr;
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return {};
  }
  std::wstring user = text;
  LocalFree(text);
  return user;
}

// A file that only its user (and the system) may open: its copies are so too, not as open as
// the folder, and a restore leaves it so, whatever the version restored allowed. Under Wine the
// rules are the file's Unix mode, and a restore used to open it to everyone.
TEST_F(FileCopierTest, CopiesTakeTheFilesOwnAccessRulesAndAReplacedFileKeepsItsOwn) {
  const std::wstring user = CurrentUser();
  ASSERT_NE(user, L"");
  Write("report.doc", "version 1");
  const auto everyone = [this] {
    return DaclOf(Path("report.doc")).find(L";WD)") != std::wstring::npos;
  };
  // Wine keeps no rule but those the mode tells, and the mode only the Unix side sets exactly.
  if (const std::wstring unixFolder = UnixPath(folder_); !unixFolder.empty()) {
    ASSERT_TRUE(RunUnix(L"Z:\\bin\\chmod 600 \"" + unixFolder + L"report.doc\"",
                        [&] { return !everyone(); }));
  } else {
    const std::wstring own = L"D:P(A;;FA;;;SY)(A;;FA;;;" + user + L")";
    ASSERT_TRUE(SetDacl(Path("report.doc"), own.c_str()));
  }
  const std::wstring rules = DaclOf(Path("report.doc"));
  ASSERT_FALSE(everyone()) << Narrow(rules);
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24(09-07)report.doc")),
            CopyResult::Copied);
  EXPECT_EQ(DaclOf(Path("05.03.24(09-07)report.doc")), rules);

  // Restored from a version that everyone may read, read-only or not.
  Write("05.03.24(10-07)report.doc", "");
  const std::wstring open = DaclOf(Path("05.03.24(10-07)report.doc"));
  ASSERT_NE(open, rules);
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
    SCOPED_TRACE(attributes);
    ASSERT_TRUE(SetFileAttributesW(Widen(Path("report.doc")).c_str(), attributes));
    Write("05.03.24(10-07)report.doc", attributes == FILE_ATTRIBUTE_NORMAL ? "v2" : "v3");
    EXPECT_EQ(CopyNow(copier_, Path("05.03.24(10-07)report.doc"), Path("report.doc")),
              CopyResult::Copied);
    EXPECT_EQ(Read("report.doc"), Read("05.03.24(10-07)report.doc"));
    EXPECT_EQ(GetFileAttributesW(Widen(Path("report.doc")).c_str()) & FILE_ATTRIBUTE_READONLY,
              attributes & FILE_ATTRIBUTE_READONLY);
    // Under Wine the attribute is the mode's writing bit, and so part of the rules.
    ASSERT_TRUE(SetFileAttributesW(Widen(Path("report.doc")).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(DaclOf(Path("report.doc")), rules);
  }
  EXPECT_EQ(DaclOf(Path("05.03.24(10-07)report.doc")), open) << "the version as it was";
  EXPECT_EQ(Names(), (std::vector<std::string>{"05.03.24(09-07)report.doc",
                                               "05.03.24(10-07)report.doc", "report.doc"}));
}

// What a file inherited from its folder is the copy's folder's to decide: only the file's own
// entries go along. Wine keeps no inherited entry on a file (its rules are the Unix mode).
TEST_F(FileCopierTest, ACopyTakesNoEntryTheFileInherited) {
  Write("report.doc", "version 1");
  ASSERT_TRUE(SetDacl(Path("report.doc"), L"D:(A;;FA;;;WD)(A;;FR;;;BG)(A;ID;FR;;;BU)"));
  if (DaclOf(Path("report.doc")).find(L";BU)") == std::wstring::npos) {
    GTEST_SKIP() << "this system keeps no inherited entry on a file";
  }
  EXPECT_EQ(CopyNow(copier_, Path("report.doc"), Path("05.03.24(09-07)report.doc")),
            CopyResult::Copied);
  const std::wstring copied = DaclOf(Path("05.03.24(09-07)report.doc"));
  EXPECT_NE(copied.find(L"(A;;FR;;;BG)"), std::wstring::npos) << Narrow(copied);
  EXPECT_EQ(copied.find(L";BU)"), std::wstring::npos) << Narrow(copied);
  EXPECT_EQ(copied.find(L"D:P"), std::wstring::npos) << Narrow(copied);
}

}  // namespace
}  // namespace win32
}  // namespace kestrovane
