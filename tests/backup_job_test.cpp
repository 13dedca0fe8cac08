// The backup job's copy of a file being written: only once the file has been quiet for a moment,
// within a bound; once more if it was rewritten during the copy, and no more; none once stopped.
// Copies made while the clock was wrong, and the old copies it removes.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

using Kind = BackupOutcome::Kind;

TEST(BackupJobTest, AFileRewrittenDuringTheCopyIsCopiedOnceMoreThenOnlyItsPartThatHeld) {
  struct Case {
    const char* what;
    std::vector<CopyResult> tries;  // what each copy of the source comes to
    std::size_t stopDuringTry;      // 0: no stop
    std::vector<bool> stopsSeen;    // by each try made
    Kind kind;
    CopyResult cause;
    std::size_t growingTries = 0;  // copies of the part the file had as the copy began
    CopyResult growing = CopyResult::ChangedDuringCopy;  // what such a copy comes to
  };
  constexpr CopyResult kCopied = CopyResult::Copied;
  constexpr CopyResult kChanged = CopyResult::ChangedDuringCopy;
  constexpr CopyResult kFailed = CopyResult::Failed;
  constexpr Kind kMade = Kind::Copied;
  constexpr Kind kNone = Kind::Failed;
  const Case cases[] = {
      {"copied at once", {kCopied}, 0, {false}, kMade, kCopied},
      {"changed once, then copied", {kChanged, kCopied}, 0, {false, false}, kMade, kCopied},
      {"changed twice: its part, refused",
       {kChanged, kChanged},
       0,
       {false, false},
       kNone,
       kChanged,
       1},
      {"changed twice: its part, copied",
       {kChanged, kChanged},
       0,
       {false, false},
       kMade,
       kCopied,
       1,
       kCopied},
      {"another failure: no second try", {CopyResult::InUse}, 0, {false}, kNone, CopyResult::InUse},
      {"stopped as a changed try ends", {kChanged, kCopied}, 1, {true}, kNone, kChanged},
      // The second try is handed the same token, and ends as a stopped copy does.
      {"stopped during the second try", {kChanged, kFailed}, 2, {false, true}, kNone, kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeClock clock;
    fake::FakeFiles files;
    fake::FakeCopier copier;
    copier.files = &files;
    copier.results = c.tries;
    copier.growingResult = c.growing;
    StopSource stop;
    copier.duringCopy = [&] {
      if (copier.copies.size() == c.stopDuringTry) stop.RequestStop();
    };
    files.files["C:\\report.doc"] = {10, 1};
    files.files["C:\\01.03.24report.doc"] = {9, 0};  // an older copy, beyond the one kept
    const BackupJob job{"C:\\report.doc", true, false, 1, "\\"};

    const BackupOutcome outcome = job.Run(clock, copier, files, stop.Token());

    EXPECT_EQ(copier.stopsSeen, c.stopsSeen);
    EXPECT_EQ(copier.growingCopies.size(), c.growingTries);
    for (const auto& [source, target] : copier.copies) {
      EXPECT_EQ(target, "C:\\05.03.24report.doc") << "the same name each try";
    }
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.cause, c.cause);
    // Old copies go only once a new one is made.
    EXPECT_EQ(files.removed.empty(), c.kind != Kind::Copied);
  }
}

// The file is looked at across quiet spells of the clock's waiting; `writes` gives the stamp the
// file takes during each wait, or nothing for a wait in which it is left alone.
TEST(BackupJobTest, AFileIsCopiedOnlyOnceItKeptItsStampAcrossAQuietSpell) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::int64_t>> writes;  // the time written during each wait
    std::size_t waits;
    std::size_t copies;
    CopyResult cause;
  };
  constexpr CopyResult kCopied = CopyResult::Copied;
  constexpr CopyResult kChanged = CopyResult::ChangedDuringCopy;
  const std::vector<std::optional<std::int64_t>> neverQuiet{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const Case cases[] = {
      {"quiet: one wait, then the copy", {}, 1, 1, kCopied},
      {"written during the first wait: it waits again", {2}, 2, 1, kCopied},
      {"written during three waits", {2, 3, 4}, 4, 1, kCopied},
      // The ninth spell sees a change, the tenth is quiet: the last within the bound.
      {"quiet in the last spell", {2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 1, kCopied},
      // Then the copier is asked for the part the file has as the copy begins, which it refuses
      // here (see below).
      {"never quiet: no whole copy after the bound", neverQuiet, 10, 0, kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeClock clock;
    fake::FakeFiles files;
    fake::FakeCopier copier;
    copier.files = &files;
    copier.growingResult = CopyResult::ChangedDuringCopy;
    files.files["C:\\report.doc"] = {10, 1};
    clock.duringWait = [&] {
      const std::size_t wait = clock.waits.size() - 1;
      if (wait < c.writes.size() && c.writes[wait])
        files.files["C:\\report.doc"].modified = *c.writes[wait];
    };
    const BackupJob job{"C:\\report.doc", true, false, 0, "\\"};

    const BackupOutcome outcome = job.Run(clock, copier, files, {});

    EXPECT_EQ(clock.waits.size(), c.waits);
    for (const std::int64_t wait : clock.waits) EXPECT_EQ(wait, 1000);
    EXPECT_EQ(copier.copies.size(), c.copies);
    EXPECT_EQ(outcome.cause, c.cause);
    if (c.copies == 1) {
      // The copier compares the file with the stamp it kept through the last spell.
      EXPECT_EQ(copier.seenStamps.front(), files.files["C:\\report.doc"]);
      EXPECT_EQ(files.files.count("C:\\05.03.24report.doc"), 1U);
    }
  }
}

// A file never left alone for a second (a log written ten times a second, or a file rewritten in
// place as often): after the quiet spells, only the part it had as the copy began is copied, which
// the copier makes when that part reads the same twice and the file did not shrink below it. The
// copy made is the newest, so "unchanged" and the number kept count it; one refused leaves no copy
// and the earlier ones as they were, and the outcome says the file keeps changing.
TEST(BackupJobTest, AFileNeverQuietGetsACopyOfThePartItHadOnlyWhenThatPartHeld) {
  struct Case {
    const char* what;
    std::int64_t growBy;    // bytes written at each spell's end; 0: rewritten in place, same size
    CopyResult copierSays;  // of the part: Copied, or refused as it did not read the same twice
    Kind kind;
    CopyResult cause;
    bool oldCopyRemoved;
  };
  const Case cases[] = {
      {"grows during the copy: its part is copied", 100, CopyResult::Copied, Kind::Copied,
       CopyResult::Copied, true},
      {"rewritten in place without pause: refused", 0, CopyResult::ChangedDuringCopy, Kind::Failed,
       CopyResult::ChangedDuringCopy, false},
      {"grew, then shrank below the part: refused", 100, CopyResult::ChangedDuringCopy,
       Kind::Failed, CopyResult::ChangedDuringCopy, false},
      {"gone meanwhile", 100, CopyResult::NotFound, Kind::Failed, CopyResult::NotFound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeClock clock;
    fake::FakeFiles files;
    fake::FakeCopier copier;
    copier.files = &files;
    copier.growingResult = c.copierSays;
    files.files["C:\\app.log"] = {1000, 1};
    files.files["C:\\04.03.24(09-07)app.log"] = {500, 0};  // beyond the one copy kept
    clock.duringWait = [&] {
      FileStamp& log = files.files["C:\\app.log"];
      log.size += c.growBy;
      ++log.modified;
    };
    const BackupJob job{"C:\\app.log", false, false, 1, "\\"};

    const BackupOutcome outcome = job.Run(clock, copier, files, {});

    EXPECT_EQ(clock.waits.size(), 10U);
    EXPECT_TRUE(copier.copies.empty()) << "never quiet: never copied whole";
    EXPECT_EQ(copier.growingCopies, (std::vector<std::pair<std::string, std::string>>{
                                        {"C:\\app.log", "C:\\05.03.24(09-07)app.log"}}));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.cause, c.cause);
    EXPECT_EQ(files.files.contains("C:\\04.03.24(09-07)app.log"), !c.oldCopyRemoved);
    EXPECT_EQ(files.files.contains("C:\\05.03.24(09-07)app.log"), c.kind == Kind::Copied);
  }
}

// A write that starts as the quiet spell ends, before the copier's first look, and lasts through
// the copy, leaves the file's stamp as it was at its start: the copier sees the change only
// against the stamp the job kept. The copy is then made once more after a new quiet spell.
TEST(BackupJobTest, TheCopierComparesTheFileWithTheStampOfTheQuietSpell) {
  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
  copier.files = &files;
  files.files["C:\\report.doc"] = {10, 1};
  copier.duringCopy = [&] {
    if (copier.copies.size() == 1) files.files["C:\\report.doc"].modified = 2;
  };
  const BackupJob job{"C:\\report.doc", true, false, 0, "\\"};

  const BackupOutcome outcome = job.Run(clock, copier, files, {});

  EXPECT_EQ(outcome.cause, CopyResult::Copied);
  EXPECT_EQ(copier.seenStamps,
            (std::vector<std::optional<FileStamp>>{FileStamp{10, 1}, FileStamp{10, 2}}));
  EXPECT_EQ(clock.waits.size(), 2U) << "a quiet spell before each copy";
}

// Nothing regular to look at (no such file, a folder, a pipe): no wait, and the copier tells why.
TEST(BackupJobTest, NoFileToLookAtIsHandedToTheCopierAtOnce) {
  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
  copier.result = CopyResult::NotFound;
  const BackupJob job{"C:\\report.doc", true, false, 0, "\\"};

  EXPECT_EQ(job.Run(clock, copier, files, {}).cause, CopyResult::NotFound);
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(copier.seenStamps, (std::vector<std::optional<FileStamp>>{std::nullopt}));
}

TEST(BackupJobTest, AStopDuringTheQuietSpellEndsTheJobAtOnceWithNoCopy) {
  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
  copier.files = &files;
  files.files["C:\\report.doc"] = {10, 1};
  StopSource stop;
  int changes = 0;
  clock.duringWait = [&] {
    files.files["C:\\report.doc"].modified = ++changes + 1;  // never quiet: it would wait on
    if (clock.waits.size() == 2) stop.RequestStop();
  };
  const BackupJob job{"C:\\report.doc", true, false, 0, "\\"};

  const BackupOutcome outcome = job.Run(clock, copier, files, stop.Token());

  EXPECT_EQ(clock.waits.size(), 2U);
  EXPECT_TRUE(copier.copies.empty());
  EXPECT_EQ(outcome.kind, Kind::Failed);
}

// The names left beside the file after a run.
std::vector<std::string> Left(const fake::FakeFiles& files) {
  std::vector<std::string> names;
  for (const auto& [path, stamp] : files.files) {
    if (path != "C:\\report.doc") names.push_back(path.substr(3));
  }
  return names;
}

TEST(BackupJobTest, CopiesMadeWhileTheClockWasWrongNeverCountAsTheNewest) {
  struct Case {
    const char* what;
    LocalDateTime now;
    bool dailyOnly;
    bool skipUnchanged;
    int keep;
    std::map<std::string, FileStamp> copies;  // beside the file, whose stamp is {10, 2}
    Kind kind;
    LocalDateTime when;
    std::vector<std::string> left;
  };
  const LocalDateTime morning{2024, 3, 5, 9, 7, 0};
  const LocalDateTime repeated{2026, 10, 25, 1, 15, 0, true};  // 01:15 the second time
  const Case cases[] = {
      {"set back: unchanged since the newest copy up to now",
       morning,
       false,
       true,
       0,
       {{"06.03.24(10-00)report.doc", {10, 1}}, {"05.03.24(09-00)report.doc", {10, 2}}},
       Kind::Unchanged,
       {2024, 3, 5, 9, 0, 0},
       {"05.03.24(09-00)report.doc", "06.03.24(10-00)report.doc"}},
      {"set back: a copy ahead that looks like the file is no reason to skip",
       morning,
       false,
       true,
       0,
       {{"06.03.24(10-00)report.doc", {10, 2}}, {"05.03.24(09-00)report.doc", {10, 1}}},
       Kind::Copied,
       morning,
       {"05.03.24(09-00)report.doc", "05.03.24(09-07)report.doc", "06.03.24(10-00)report.doc"}},
      {"set back, two kept: the copy ahead goes first",
       morning,
       false,
       false,
       2,
       {{"05.03.24(08-00)report.doc", {1, 1}},
        {"05.03.24(09-00)report.doc", {1, 1}},
        {"06.03.24(10-00)report.doc", {1, 1}}},
       Kind::Copied,
       morning,
       {"05.03.24(09-00)report.doc", "05.03.24(09-07)report.doc"}},
      {"a start at 1970, two kept",
       {2026, 12, 13, 10, 0, 0},
       false,
       false,
       2,
       {{"01.01.70(00-05)report.doc", {1, 1}},
        {"01.01.70(00-10)report.doc", {1, 1}},
        {"13.12.26(09-00)report.doc", {1, 1}}},
       Kind::Copied,
       {2026, 12, 13, 10, 0, 0},
       {"13.12.26(09-00)report.doc", "13.12.26(10-00)report.doc"}},
      {"the repeated hour: the copy made an hour before under this name stays",
       repeated,
       false,
       false,
       0,
       {{"25.10.26(01-15)report.doc", {9, 9}}},
       Kind::NameTaken,
       repeated,
       {"25.10.26(01-15)report.doc"}},
      {"the repeated hour, five kept: the minutes still ahead go, the newest stay",
       repeated,
       false,
       false,
       5,
       {{"25.10.26(00-50)report.doc", {1, 1}},
        {"25.10.26(01-00)report.doc", {1, 1}},
        {"25.10.26(01-10)report.doc", {1, 1}},
        {"25.10.26(01-20)report.doc", {1, 1}},
        {"25.10.26(01-30)report.doc", {1, 1}},
        {"25.10.26(01-40)report.doc", {1, 1}},
        {"25.10.26(01-50)report.doc", {1, 1}}},
       Kind::Copied,
       repeated,
       {"25.10.26(00-50)report.doc", "25.10.26(01-00)report.doc", "25.10.26(01-10)report.doc",
        "25.10.26(01-15)report.doc", "25.10.26(01-50)report.doc"}},
      {"the repeated hour, one a day: the day's copy is replaced as always",
       repeated,
       true,
       false,
       0,
       {{"25.10.26report.doc", {9, 9}}},
       Kind::Copied,
       repeated,
       {"25.10.26report.doc"}},
      {"any other hour: a second copy in a minute replaces the first",
       morning,
       false,
       false,
       0,
       {{"05.03.24(09-07)report.doc", {9, 9}}},
       Kind::Copied,
       morning,
       {"05.03.24(09-07)report.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeClock clock;
    clock.now = c.now;
    fake::FakeFiles files;
    fake::FakeCopier copier;
    copier.files = &files;
    files.files["C:\\report.doc"] = {10, 2};
    for (const auto& [name, stamp] : c.copies) files.files["C:\\" + name] = stamp;
    const BackupJob job{"C:\\report.doc", c.dailyOnly, c.skipUnchanged, c.keep, "\\"};

    const BackupOutcome outcome = job.Run(clock, copier, files, {});

    EXPECT_EQ(outcome, (BackupOutcome{c.kind, c.when, CopyResult::Copied}));
    EXPECT_EQ(Left(files), c.left);
    EXPECT_EQ(copier.copies.size(), c.kind == Kind::Copied ? 1u : 0u);
    EXPECT_EQ(clock.reads, 1) << "one reading of the clock";
  }
}

TEST(BackupJobTest, ALinkOrAFolderNamedLikeACopyIsNoCopy) {
  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
  copier.files = &files;
  files.files = {{"C:\\report.doc", {10, 2}},
                 {"C:\\05.03.24(09-00)report.doc", {10, 1}},
                 {"C:\\05.03.24(09-05)report.doc", {10, 2}},  // a link to the file itself
                 {"C:\\01.01.24(10-00)report.doc", {0, 0}}};  // a folder
  files.notFiles = {"C:\\05.03.24(09-05)report.doc", "C:\\01.01.24(10-00)report.doc"};
  const BackupJob job{"C:\\report.doc", false, true, 1, "\\"};

  const BackupOutcome outcome = job.Run(clock, copier, files, {});

  EXPECT_EQ(outcome, (BackupOutcome{Kind::Copied, clock.now, CopyResult::Copied}))
      << "the link is not the newest copy, unchanged";
  EXPECT_EQ(files.removed, std::vector<std::string>{"C:\\05.03.24(09-00)report.doc"});
}

TEST(BackupJobTest, AnOldCopyThatCannotBeRemovedIsNamedAndTheOthersStillGo) {
  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
  copier.files = &files;
  files.files = {{"C:\\report.doc", {10, 2}},
                 {"C:\\01.01.24(10-00)report.doc", {1, 1}},
                 {"C:\\02.01.24(10-00)report.doc", {1, 1}},
                 {"C:\\03.01.24(10-00)report.doc", {1, 1}},
                 {"C:\\04.01.24report.doc", {1, 1}}};
  files.refused = {{"C:\\01.01.24(10-00)report.doc", CopyResult::AccessDenied},
                   {"C:\\03.01.24(10-00)report.doc", CopyResult::InUse}};
  const BackupJob job{"C:\\report.doc", false, false, 1, "\\"};

  const BackupOutcome outcome = job.Run(clock, copier, files, {});

  EXPECT_EQ(outcome, (BackupOutcome{Kind::OldCopyKept, clock.now, CopyResult::AccessDenied,
                                    "01.01.24(10-00)report.doc"}));
  EXPECT_EQ(Left(files),
            (std::vector<std::string>{"01.01.24(10-00)report.doc", "03.01.24(10-00)report.doc",
                                      "05.03.24(09-07)report.doc"}));
}

}  // namespace
}  // namespace kestrovane
