// The backup job's copy of a file rewritten meanwhile: once more, and no more; and none once
// stopped.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrovane
