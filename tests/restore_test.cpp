// Putting a version back: the file as it is kept first as a copy of its own, never over another
// copy, then the version copied in its place; and nothing changed when either cannot be done.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

using Kind = RestoreOutcome::Kind;

// Sunday 13.12.2026, 10:00.
const LocalDateTime kNow{2026, 12, 13, 10, 0, 0};
// kYesterday is the time in the name "12.12.26(09-00)report.doc". The outcome's version time comes
// from the chosen name even when no such copy exists, as the gone-copy case shows:
// "11.12.26(09-00)" gives the 11th at 09:00.
const LocalDateTime kYesterday{2026, 12, 12, 9, 0, 0};
// A daily copy's name, "13.12.26report.doc", has no time in it, so its version time is midnight
// and the outcome also sets versionDaily.
const LocalDateTime kToday{2026, 12, 13, 0, 0, 0};

// Three different stamps let each expected map show which content ended up under which name:
// kFileNow is the file as it is now, the other two are its copies.
const FileStamp kFileNow{200, 50};
const FileStamp kYesterdays{100, 10};
const FileStamp kTodays{150, 40};

// A RestoreOutcome without a std::string: GCC 12 at -O3 takes a table of those for uninitialised.
struct Expected {
  Kind kind;
  CopyResult cause;
  const char* kept;
  LocalDateTime versionTime;
  // This defaults to false, so only the daily-copy case has to set it.
  bool versionDaily = false;
  RestoreOutcome Outcome() const { return {kind, cause, kept, versionTime, versionDaily}; }
};

// Each Case is one restore scenario. The trailing fields default to an ordinary run, so most cases
// stop after `after`.
struct Case {
  const char* what;
  const char* version;
  std::map<std::string, std::optional<FileStamp>> before;  // changes to the folder first
  Expected expected;
  std::map<std::string, std::optional<FileStamp>> after;  // what changes; the rest stays
  // These are the waits the restore is expected to ask for, one per attempt at the next minute's
  // name. Each is 60'000 here.
  std::vector<std::int64_t> waits = {};
  bool clockMoves = true;  // each wait takes the clock a minute on
  bool dailyOnly = false;
  // When set, FakeRestoring gives this result for the file itself, so it cannot be replaced.
  std::optional<CopyResult> locked = {};
  // This is the result of keeping the file as it is, before anything is replaced.
  CopyResult keepResult = CopyResult::Copied;
  // This is the copier's result when the version is copied into the file's place.
  CopyResult copyBack = CopyResult::Copied;
  // An empty value keeps the copies beside the file. The FolderAway case names a folder that
  // FakeFiles does not have.
  const char* copyFolder = "";
};

class RestoreTest : public ::testing::Test {
 protected:
  // The copy of other.doc from this morning checks that restoring report.doc touches no other
  // file's copies. `copies` is the copies' folder and ends with a separator.
  std::map<std::string, FileStamp> Folder(const std::string& copies) const {
    return {{"C:\\Data\\report.doc", kFileNow},
            {copies + "12.12.26(09-00)report.doc", kYesterdays},
            {copies + "13.12.26report.doc", kTodays},
            {copies + "13.12.26(09-00)other.doc", {7, 7}}};
  }
  // A nullopt change removes the path and a stamp adds or overwrites it. The same call applies
  // `before` to the folder and `after` to the expected folder.
  static void Apply(std::map<std::string, FileStamp>& files, const std::string& folder,
                    const std::map<std::string, std::optional<FileStamp>>& changes) {
    for (const auto& [name, stamp] : changes) {
      // The file itself is named by its own name, copies by theirs in the copies' folder.
      const std::string path = (name == "report.doc" ? "C:\\Data\\" : folder) + name;
      if (stamp) {
        files[path] = *stamp;
      } else {
        files.erase(path);
      }
    }
  }
};

TEST_F(RestoreTest, KeepsTheFileAsItIsThenPutsTheVersionInItsPlace) {
  const Case cases[] = {
      {"the file kept under this minute's name, then replaced with the version's stamp",
       "12.12.26(09-00)report.doc",
       {},
       {Kind::Restored, CopyResult::Copied, "13.12.26(10-00)report.doc", kYesterday},
       {{"report.doc", kYesterdays}, {"13.12.26(10-00)report.doc", kFileNow}}},
      {"copies in a folder of their own",
       "12.12.26(09-00)report.doc",
       {},
       {Kind::Restored, CopyResult::Copied, "13.12.26(10-00)report.doc", kYesterday},
       {{"report.doc", kYesterdays}, {"13.12.26(10-00)report.doc", kFileNow}},
       {},
       true,
       false,
       {},
       CopyResult::Copied,
       CopyResult::Copied,
       "Копии"},
      {"keeping fails: nothing replaced",
       "12.12.26(09-00)report.doc",
       {},
       {Kind::CurrentNotKept, CopyResult::NoSpace, "", kYesterday},
       {},
       {},
       true,
       false,
       {},
       CopyResult::NoSpace},
      {"the chosen copy gone: nothing changes",
       "11.12.26(09-00)report.doc",
       {},
       {Kind::VersionGone, CopyResult::Copied, "", {2026, 12, 11, 9, 0, 0}},
       {}},
      {"the copies' folder given is away: said so, nothing changes",
       "12.12.26(09-00)report.doc",
       {{"12.12.26(09-00)report.doc", std::nullopt}},
       {Kind::FolderAway, CopyResult::Copied, "", kYesterday},
       {},
       {},
       true,
       false,
       {},
       CopyResult::Copied,
       CopyResult::Copied,
       "E:\\Архив"},
      {"the file held open: nothing changes, no copy made",
       "12.12.26(09-00)report.doc",
       {},
       {Kind::NotReplaceable, CopyResult::InUse, "", kYesterday},
       {},
       {},
       true,
       false,
       CopyResult::InUse},
      {"one copy a day, today's chosen: kept under a timed name, today's copy untouched",
       "13.12.26report.doc",
       {},
       {Kind::Restored, CopyResult::Copied, "13.12.26(10-00)report.doc", kToday, true},
       {{"report.doc", kTodays}, {"13.12.26(10-00)report.doc", kFileNow}},
       {},
       true,
       true},
      {"a copy of this minute with the file's stamp holds it already: no new copy",
       "12.12.26(09-00)report.doc",
       {{"13.12.26(10-00)report.doc", kFileNow}},
       {Kind::Restored, CopyResult::Copied, "13.12.26(10-00)report.doc", kYesterday},
       {{"report.doc", kYesterdays}}},
      {"a copy of this minute with another stamp stays: the next minute's name",
       "12.12.26(09-00)report.doc",
       {{"13.12.26(10-00)report.doc", FileStamp{300, 60}}},
       {Kind::Restored, CopyResult::Copied, "13.12.26(10-01)report.doc", kYesterday},
       {{"report.doc", kYesterdays}, {"13.12.26(10-01)report.doc", kFileNow}},
       {60'000}},
      {"the names stay taken while the clock stands: given up, nothing replaced",
       "12.12.26(09-00)report.doc",
       {{"13.12.26(10-00)report.doc", FileStamp{300, 60}}},
       {Kind::NoNameForKept, CopyResult::Copied, "", kYesterday},
       {},
       {60'000, 60'000},
       false},
      {"the file deleted: nothing to keep, the version copied back",
       "12.12.26(09-00)report.doc",
       {{"report.doc", std::nullopt}},
       {Kind::Restored, CopyResult::Copied, "", kYesterday},
       {{"report.doc", kYesterdays}}},
      {"the version is what the file holds: it is the kept copy",
       "12.12.26(09-00)report.doc",
       {{"report.doc", kYesterdays}},
       {Kind::Restored, CopyResult::Copied, "12.12.26(09-00)report.doc", kYesterday},
       {}},
      {"copying back fails: the file as it was, and its kept copy, stay",
       "12.12.26(09-00)report.doc",
       {},
       {Kind::NotRestored, CopyResult::AccessDenied, "13.12.26(10-00)report.doc", kYesterday},
       {{"13.12.26(10-00)report.doc", kFileNow}},
       {},
       true,
       false,
       {},
       CopyResult::Copied,
       CopyResult::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This job's folder is taken from the job itself, so the cases with and without copyFolder
    // build paths the same way RestoreVersion does.
    BackupJob job{"C:\\Data\\report.doc", c.dailyOnly, false, 0, "\\"};
    job.copyFolder = c.copyFolder;
    const std::string folder = job.Destination().path;
    fake::FakeClock clock;
    clock.now = kNow;
    // With clockMoves false the clock stands still, so every wait finds the same taken name. In
    // the give-up case that means two waits, three readings and NoNameForKept.
    if (c.clockMoves) clock.duringWait = [&] { ++clock.now.minute; };
    fake::FakeFiles files;
    files.files = Folder(folder);
    Apply(files.files, folder, c.before);
    fake::FakeCopier copier;
    copier.files = &files;
    copier.result = c.copyBack;
    fake::FakeRestoring restoring(files);
    restoring.result = c.keepResult;
    if (c.locked) restoring.locked["C:\\Data\\report.doc"] = *c.locked;

    // The expected folder is captured after `before` and before the restore. Only the `after`
    // changes are laid over it.
    std::map<std::string, FileStamp> expected = files.files;
    Apply(expected, folder, c.after);

    // Take the first case as an example. The clock reads 10:00, so the file's kFileNow goes to
    // "13.12.26(10-00)report.doc", and report.doc then receives kYesterdays. In the next-minute
    // case, 10-00 already holds {300, 60}, which is not kFileNow. One wait moves the clock to
    // 10:01, and the kept copy is named 10-01.
    EXPECT_EQ(RestoreVersion(job, c.version, clock, copier, files, restoring, {}),
              c.expected.Outcome());
    EXPECT_EQ(files.files, expected);
    EXPECT_EQ(clock.waits, c.waits);
    // One reading dates the kept copy, and one more after each wait for a new minute.
    EXPECT_EQ(clock.reads, 1 + int(c.waits.size()));
    // Nothing is copied back unless the file as it was is safe, and only then.
    const bool copiedBack =
        c.expected.kind == Kind::Restored || c.expected.kind == Kind::NotRestored;
    // copier.copies records only the copy back. Keeping the file as it is goes through
    // `restoring`, so this count is 1 or 0.
    EXPECT_EQ(copier.copies.size(), copiedBack ? 1u : 0u);
    // A locked file, a gone version or a folder that is away must stop the restore before any kept
    // copy is made.
    if (c.locked || c.expected.kind == Kind::VersionGone || c.expected.kind == Kind::FolderAway) {
      EXPECT_TRUE(restoring.copies.empty());
    }
  }
}

TEST_F(RestoreTest, AStopWhileWaitingForAFreeNameReplacesNothing) {
  fake::FakeClock clock;
  clock.now = kNow;
  fake::FakeFiles files;
  files.files = Folder("C:\\Data\\");
  // This minute's name is taken under a different stamp, so the restore must wait for a new minute
  // to keep the file.
  files.files["C:\\Data\\13.12.26(10-00)report.doc"] = {300, 60};
  fake::FakeCopier copier;
  copier.files = &files;
  fake::FakeRestoring restoring(files);
  StopSource stop;
  // The stop is requested before the call, so the wait for a free name is cut short. The outcome
  // is CurrentNotKept, because the file could not be kept.
  stop.RequestStop();
  const BackupJob job{"C:\\Data\\report.doc", false, false, 0, "\\"};
  const RestoreOutcome outcome = RestoreVersion(job, "12.12.26(09-00)report.doc", clock, copier,
                                                files, restoring, stop.Token());
  EXPECT_EQ(outcome.kind, Kind::CurrentNotKept);
  EXPECT_TRUE(copier.copies.empty());
  // With nothing copied back, the file still holds the stamp it had at the start.
  EXPECT_EQ(files.files.at("C:\\Data\\report.doc"), kFileNow);
}

}  // namespace
}  // namespace kestrovane
