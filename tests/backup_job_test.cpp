// The backup job's copy of a file being written: only once the file has been quiet for a moment,
// within a bound; once more if it was rewritten during the copy, and no more; none once stopped.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "backup/backup_job.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

using Kind = BackupOutcome::Kind;

TEST(BackupJobTest, AFileRewrittenDuringTheCopyIsCopiedOnceMoreThenLeftToTheNextInterval) {
  struct Case {
    const char* what;
    std::vector<CopyResult> tries;  // what each copy of the source comes to
    std::size_t stopDuringTry;      // 0: no stop
    std::vector<bool> stopsSeen;    // by each try made
    Kind kind;
    CopyResult cause;
  };
  constexpr CopyResult kCopied = CopyResult::Copied;
  constexpr CopyResult kChanged = CopyResult::ChangedDuringCopy;
  constexpr CopyResult kFailed = CopyResult::Failed;
  constexpr Kind kMade = Kind::Copied;
  constexpr Kind kNone = Kind::Failed;
  const Case cases[] = {
      {"copied at once", {kCopied}, 0, {false}, kMade, kCopied},
      {"changed once, then copied", {kChanged, kCopied}, 0, {false, false}, kMade, kCopied},
      {"changed twice", {kChanged, kChanged, kCopied}, 0, {false, false}, kNone, kChanged},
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
    StopSource stop;
    copier.duringCopy = [&] {
      if (copier.copies.size() == c.stopDuringTry) stop.RequestStop();
    };
    files.files["C:\\report.doc"] = {10, 1};
    files.files["C:\\01.03.24report.doc"] = {9, 0};  // an older copy, beyond the one kept
    const BackupJob job{"C:\\report.doc", true, false, 1, "\\"};

    const BackupOutcome outcome = job.Run(clock, copier, files, stop.Token());

    EXPECT_EQ(copier.stopsSeen, c.stopsSeen);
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
      {"never quiet: no copy after the bound", neverQuiet, 10, 0, kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeClock clock;
    fake::FakeFiles files;
    fake::FakeCopier copier;
    copier.files = &files;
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

}  // namespace
}  // namespace kestrovane
