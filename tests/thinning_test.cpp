// Thinning old copies: every copy of the last day, then the newest of each day for a month, of
// each week for a year, of each month for ever; and the job that applies it after each copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/thinning.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// Sunday 13.12.2026, 10:00: its week runs from Monday 07.12.
const LocalDateTime kNow{2026, 12, 13, 10, 0, 0};

struct Dated {
  const char* name;
  bool stays;
  const char* why;
};

// Two years of copies of report.doc, timed and daily names mixed, each with what the rule does to
// it on kNow, oldest first.
const Dated kHistory[] = {
    {"28.02.24(10-00)report.doc", false, "February 2024 has a newer copy, on its leap day"},
    {"29.02.24(10-00)report.doc", true, "newest of February 2024 (a leap day)"},
    {"01.03.24report.doc", false, "a daily copy; March 2024 has a newer one"},
    {"31.03.24(10-00)report.doc", true, "newest of March 2024"},
    {"07.12.25(10-00)report.doc", false, "371 days back: neither its week nor its month"},
    {"12.12.25(10-00)report.doc", false, "364 days back, but its week has a newer copy"},
    {"14.12.25(10-00)report.doc", true, "364 days back, the newest of its week"},
    {"31.12.25(23-59)report.doc", true, "newest of December 2025, though not of its week"},
    {"02.01.26(10-00)report.doc", true, "newest of a week across the new year"},
    {"28.09.26(10-00)report.doc", false, "its week and its month have newer copies"},
    {"29.09.26(10-00)report.doc", true, "newest of September, though not of its week"},
    {"02.10.26(10-00)report.doc", true, "newest of a week across two months"},
    {"03.11.26(09-00)report.doc", false, "its week has a newer copy"},
    {"05.11.26(09-00)report.doc", true, "newest of its week, 38 days back"},
    {"12.11.26(12-00)report.doc", false, "31 days back: its day no longer counts"},
    {"13.11.26(12-00)report.doc", true, "30 days back, the newest of its day"},
    {"01.12.26(12-00)report.doc", true, "newest of its day"},
    {"11.12.26report.doc", false, "a daily copy counts from midnight: not its day's newest"},
    {"11.12.26(08-00)report.doc", false, "its day has a newer copy"},
    {"11.12.26(18-00)report.doc", true, "newest of its day"},
    {"12.12.26(09-00)report.doc", false, "25 hours back, and its day has a newer copy"},
    {"12.12.26(10-00)report.doc", false, "24 hours back exactly, and its day has a newer copy"},
    {"12.12.26(10-01)report.doc", true, "less than 24 hours back"},
    {"13.12.26(08-00)report.doc", true, "less than 24 hours back"},
    {"13.12.26(09-00)report.doc", true, "less than 24 hours back"},
    {"14.12.26(10-00)report.doc", true, "dated tomorrow by a clock set back: its time is unknown"},
};

// Files near a copy's name that are not this file's copies: never touched.
const char* const kDecoys[] = {"13.11.26(11-00)report.doc.bak", "12.11.26(12-00)other.doc",
                               "report.doc~", "32.11.26report.doc"};

std::vector<std::string> Names(bool withDecoys) {
  std::vector<std::string> names;
  for (const Dated& copy : kHistory) names.push_back(copy.name);
  if (withDecoys) names.insert(names.end(), std::begin(kDecoys), std::end(kDecoys));
  return names;
}

TEST(ThinningTest, KeepsTheLastDayThenOneADayWeekAndMonth) {
  std::vector<std::string> expected;
  for (const Dated& copy : kHistory) {
    if (!copy.stays) expected.push_back(copy.name);
  }
  const std::vector<std::string> thinned = CopiesThinned(Names(true), "report.doc", kNow);
  EXPECT_THAT(thinned, ElementsAreArray(expected));  // oldest first
  for (const Dated& copy : kHistory) {
    const bool gone = std::find(thinned.begin(), thinned.end(), copy.name) != thinned.end();
    EXPECT_EQ(gone, !copy.stays) << copy.name << ": " << copy.why;
  }
}

TEST(ThinningTest, TheSameDayCopiesTellApartByTheirTimeAlone) {
  // A daily copy and a copy made at midnight share a minute: exactly one is the day's newest.
  const std::vector<std::string> names = {"01.11.26report.doc", "01.11.26(00-00)report.doc"};
  EXPECT_EQ(CopiesThinned(names, "report.doc", kNow).size(), 1u);
  // A day a year old keeps only its month's newest.
  EXPECT_THAT(
      CopiesThinned({"10.06.25(10-00)report.doc", "20.06.25(10-00)report.doc"}, "report.doc", kNow),
      ElementsAreArray({"10.06.25(10-00)report.doc"}));
}

TEST(ThinningTest, AClockFarFromTheCopiesAndTheFileDisagrees) {
  // The newest copy dated up to kNow is 13.12.26 09:00; the file was saved at 09:30.
  const LocalDateTime saved{2026, 12, 13, 9, 30, 0};
  constexpr std::int64_t kSlack = 24 * 60;  // minutes
  struct Case {
    const char* what;
    LocalDateTime now;
    std::optional<LocalDateTime> modified;
    bool agrees;
  };
  const Case cases[] = {
      {"the right clock", kNow, saved, true},
      {"after a night off: the file saved late last evening",
       {2026, 12, 14, 8, 0, 0},
       LocalDateTime{2026, 12, 13, 23, 50, 0},
       true},
      {"after a week off: one cycle waits", {2026, 12, 20, 10, 0, 0}, saved, false},
      {"two days ahead", {2026, 12, 15, 22, 0, 0}, saved, false},
      {"a year ahead", {2027, 12, 13, 10, 0, 0}, saved, false},
      {"in 2030", {2030, 6, 1, 12, 0, 0}, saved, false},
      {"a year ahead, the file unknown", {2027, 12, 13, 10, 0, 0}, std::nullopt, false},
      {"ahead, but the file was saved by it",
       {2030, 6, 1, 12, 0, 0},
       LocalDateTime{2030, 6, 1, 11, 0, 0},
       true},
      {"reset to 1970", {1970, 1, 1, 0, 5, 0}, saved, false},
      {"a month behind", {2026, 11, 13, 10, 0, 0}, saved, false},
      {"an hour behind (summer time)", {2026, 12, 13, 9, 0, 0}, saved, true},
  };
  std::vector<std::string> names = Names(true);
  for (const Case& c : cases) {
    EXPECT_EQ(ClockAgrees(names, "report.doc", c.now, c.modified, kSlack), c.agrees) << c.what;
  }
  // Only the copy made while the clock ran ahead is later: the clock has been set right.
  names.push_back("01.06.30(12-00)report.doc");
  EXPECT_TRUE(ClockAgrees(names, "report.doc", kNow, saved, kSlack));
  // No copy yet: nothing to thin, nothing to wait for.
  EXPECT_TRUE(ClockAgrees({}, "report.doc", {2030, 6, 1, 12, 0, 0}, saved, kSlack));
}

class ThinningJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.now = kNow;
    copier.files = &files;
    files.files["C:\\Data\\report.doc"] = {100, 7};
    for (const std::string& name : Names(true)) files.files["C:\\Data\\" + name] = {100, 1};
  }
  BackupOutcome Run(int keep, const std::optional<LocalDateTime>& modified = std::nullopt) {
    BackupJob job{"C:\\Data\\report.doc", false, false, keep, "\\"};
    job.thinCopies = true;
    job.intervalSeconds = 45 * 60;
    return job.Run(clock, copier, files, {}, modified);
  }
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& [path, stamp] : files.files) names.push_back(path.substr(8));
    return names;
  }

  fake::FakeClock clock;
  fake::FakeFiles files;
  fake::FakeCopier copier;
};

TEST_F(ThinningJobTest, ThinsAfterTheCopyThenKeepsTheNumberFromWhatRemains) {
  struct Case {
    const char* what;
    int keep;                          // the copy just made among them
    std::vector<std::string> ownLeft;  // besides the copy just made
  };
  std::vector<std::string> survivors;
  for (const Dated& copy : kHistory) {
    if (copy.stays) survivors.push_back(copy.name);
  }
  const Case cases[] = {
      {"all kept", 0, survivors},
      // The copy dated ahead counts as the oldest, so it goes first.
      {"five kept",
       5,
       {"11.12.26(18-00)report.doc", "12.12.26(10-01)report.doc", "13.12.26(08-00)report.doc",
        "13.12.26(09-00)report.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const BackupOutcome outcome = Run(c.keep);
    EXPECT_EQ(outcome.kind, BackupOutcome::Kind::Copied);
    std::vector<std::string> expected = c.ownLeft;
    expected.push_back("13.12.26(10-00)report.doc");
    expected.push_back("report.doc");
    expected.insert(expected.end(), std::begin(kDecoys), std::end(kDecoys));
    EXPECT_THAT(Left(), UnorderedElementsAreArray(expected));
  }
}

TEST_F(ThinningJobTest, ACycleWithAWrongClockRemovesNoneOfTheHistory) {
  const LocalDateTime saved{2026, 12, 13, 9, 30, 0};
  const LocalDateTime wrong[] = {
      {2027, 12, 13, 10, 0, 0}, {2030, 6, 1, 12, 0, 0}, {1970, 1, 1, 0, 5, 0}};
  for (const LocalDateTime& now : wrong) {
    SCOPED_TRACE(now.year);
    SetUp();
    files.removed.clear();
    clock.now = now;
    const BackupOutcome outcome = Run(0, saved);
    EXPECT_EQ(outcome.kind, BackupOutcome::Kind::Copied);
    EXPECT_TRUE(outcome.thinningPostponed);
    EXPECT_THAT(files.removed, ::testing::IsEmpty());
  }
  // The clock set right again: the copy dated 2030 stays, the history is thinned as always.
  clock.now = kNow;
  const BackupOutcome outcome = Run(0, saved);
  EXPECT_FALSE(outcome.thinningPostponed);
  EXPECT_TRUE(files.files.contains("C:\\Data\\01.06.30(12-00)report.doc"));
  EXPECT_FALSE(files.files.contains("C:\\Data\\28.02.24(10-00)report.doc"));
}

TEST_F(ThinningJobTest, ACopyThatCannotGoIsTheStatusAndKeepsNoneOtherFromGoing) {
  files.refused["C:\\Data\\12.11.26(12-00)report.doc"] = CopyResult::AccessDenied;
  const BackupOutcome outcome = Run(0);
  EXPECT_EQ(outcome.kind, BackupOutcome::Kind::OldCopyKept);
  EXPECT_EQ(outcome.copy, "12.11.26(12-00)report.doc");
  EXPECT_EQ(outcome.cause, CopyResult::AccessDenied);
  // Everything else the rule removes went all the same.
  EXPECT_FALSE(files.Stamp("C:\\Data\\11.12.26report.doc"));
  EXPECT_FALSE(files.Stamp("C:\\Data\\28.02.24(10-00)report.doc"));
}

TEST_F(ThinningJobTest, ADiskShortOfRoomGetsItFromTheCopiesThinningRemoves) {
  // Eleven copies of 1 MiB go; the file is 9 MiB, and 10 MiB are kept free.
  const std::uint64_t kMiB = 1024 * 1024;
  for (const Dated& copy : kHistory) files.files["C:\\Data\\" + std::string(copy.name)].size = kMiB;
  files.files["C:\\Data\\report.doc"].size = 9 * kMiB;
  files.space = DiskSpace{0, 1000 * kMiB};
  copier.results = {CopyResult::NoSpace};
  EXPECT_EQ(Run(0).cause, CopyResult::NoSpace);
  EXPECT_THAT(files.removed, ::testing::IsEmpty());

  files.space = DiskSpace{10 * kMiB, 1000 * kMiB};
  copier.results = {CopyResult::NoSpace};
  EXPECT_EQ(Run(0).kind, BackupOutcome::Kind::Copied);
  EXPECT_EQ(files.removed.size(), 11u);
  EXPECT_EQ(copier.copies.size(), 3u);  // refused twice, then made
}

}  // namespace
}  // namespace kestrovane
