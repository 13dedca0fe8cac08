/*
 * Tests how backup copy names are built and read back. BackupName puts a dd.mm.yy date, and for
 * the timed form a (HH-MM) time, in front of the part after the last separator character.
 * CopyStamp and CopiedFileName parse such names back and reject impossible dates and times.
 * OwnCopiesOldestFirst, NewestCopy and CopiesBeyond read a folder listing through those stamps,
 * weighed against a given "now", to order a file's own copies and choose which ones go.
 */
#include "backup/backup_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovane {
namespace {

// The fixed "now" of these tests is 5 March 2024 at 09:07:00, which is where the expected
// "05.03.24" and "(09-07)" stamps come from.
const LocalDateTime kMorning{2024, 3, 5, 9, 7, 0};

// One source path, with its expected daily name (date only) and its expected timed name (date and
// hour-minute).
struct NameCase {
  const char* source;
  const char* daily;
  const char* timed;
};

// The stamp goes right after the last character that is one of the given separators. With "\\:" a
// drive colon splits too, so "C:report.doc" becomes "C:05.03.24report.doc". A path that is empty,
// or that ends in a separator, gets just the stamp. Spaces and Cyrillic are kept as they are.
TEST(BackupName, StampsTheDateAndTimeBeforeTheFileName) {
  const NameCase cases[] = {
      {"C:\\Data\\report.doc", "C:\\Data\\05.03.24report.doc",
       "C:\\Data\\05.03.24(09-07)report.doc"},
      {"report.doc", "05.03.24report.doc", "05.03.24(09-07)report.doc"},
      {"C:report.doc", "C:05.03.24report.doc", "C:05.03.24(09-07)report.doc"},
      {"C:\\Data\\", "C:\\Data\\05.03.24", "C:\\Data\\05.03.24(09-07)"},
      {"", "05.03.24", "05.03.24(09-07)"},
      {"a/b\\c.txt", "a/b\\05.03.24c.txt", "a/b\\05.03.24(09-07)c.txt"},  // a slash is no separator
      {"C:\\Мои документы\\отчёт.doc", "C:\\Мои документы\\05.03.24отчёт.doc",
       "C:\\Мои документы\\05.03.24(09-07)отчёт.doc"},
      {" spaced.txt ", "05.03.24 spaced.txt ", "05.03.24(09-07) spaced.txt "},
  };
  for (const NameCase& c : cases) {
    // The fourth argument chooses the daily form (true) or the timed form (false).
    EXPECT_EQ(BackupName(c.source, "\\:", kMorning, true), c.daily) << c.source;
    EXPECT_EQ(BackupName(c.source, "\\:", kMorning, false), c.timed) << c.source;
  }
}

// With "/" as the only separator, a colon belongs to the file name, so the stamp lands in front of
// "C:".
TEST(BackupName, UsesTheSlashWhereThePlatformSeparatesWithIt) {
  EXPECT_EQ(BackupName("/home/ann/Документы/план.odt", "/", kMorning, false),
            "/home/ann/Документы/05.03.24(09-07)план.odt");
  EXPECT_EQ(BackupName("C:report.doc", "/", kMorning, true), "05.03.24C:report.doc");
}

// The date keeps only the year's last two digits, so 2000 gives "00". The time runs 00–23 and
// drops the seconds, so 00:00:59 gives "00-00".
TEST(Stamps, AreFixedWidthOnTheTwentyFourHourClock) {
  EXPECT_EQ(DateStamp({2000, 1, 9, 0, 0, 0}), "09.01.00");
  EXPECT_EQ(DateStamp({2009, 12, 31, 0, 0, 0}), "31.12.09");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 14, 30, 0}), "14-30");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 0, 0, 59}), "00-00");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 23, 59, 0}), "23-59");
}

// A stamp is read only when the name is exactly a stamp followed by the given file name, and a
// daily copy reads back as midnight. Each field must be two digits. The day must exist, so
// 29.02.23 and 31.04.24 fail. The hour must be below 24 and the minute below 60.
TEST(CopyStamp, ReadsBackOnlyTheTwoNamesOfThisFilesOwnCopies) {
  const struct {
    const char* name;
    std::optional<LocalDateTime> stamp;
  } cases[] = {
      {"05.03.24(09-07)report.doc", LocalDateTime{2024, 3, 5, 9, 7, 0}},
      {"05.03.24report.doc", LocalDateTime{2024, 3, 5, 0, 0, 0}},
      {"29.02.24(23-59)report.doc", LocalDateTime{2024, 2, 29, 23, 59, 0}},  // a leap day
      {"report.doc", std::nullopt},                                          // the file itself
      {"05.03.24(09-07)report.docx", std::nullopt},                          // another file's
      {"05.03.24(09-07)old report.doc", std::nullopt},
      {"05.03.24 report.doc", std::nullopt},
      {"29.02.23report.doc", std::nullopt},  // no such day
      {"31.04.24report.doc", std::nullopt},
      {"05.13.24report.doc", std::nullopt},
      {"00.03.24report.doc", std::nullopt},
      {"05.03.24(24-00)report.doc", std::nullopt},
      {"05.03.24(09-60)report.doc", std::nullopt},
      {"05.03.24(9-07)report.doc", std::nullopt},
      {"05-03-24report.doc", std::nullopt},
      {"5.03.24report.doc", std::nullopt},
      {"05.03.24(09-07)", std::nullopt},
      {"", std::nullopt},
  };
  // When "(09-07)a.txt" is the file itself, stripping it leaves only the date, so the copy reads
  // as a daily one at midnight, not as 09:07.
  for (const auto& c : cases)
    EXPECT_EQ(CopyStamp(c.name, "report.doc", kMorning), c.stamp) << c.name;
  // A file whose own name looks like a time of day is still told apart.
  EXPECT_EQ(CopyStamp("05.03.24(09-07)a.txt", "(09-07)a.txt", kMorning),
            (LocalDateTime{2024, 3, 5}));
}

// Given no file name, the timed form is tried first. If the bracket is not a valid time, the whole
// rest is taken as a daily copy's file name. A bad date, or nothing left after the stamp, gives
// nothing.
TEST(CopiedFileName, NamesTheFileOfEitherFormAndNothingElse) {
  const struct {
    const char* name;
    std::optional<std::string_view> file;
  } cases[] = {
      {"05.03.24(09-07)report.doc", "report.doc"},
      {"05.03.24report.doc", "report.doc"},
      {"05.03.24(09-07)(10-00)a.txt", "(10-00)a.txt"},  // the timed form first
      {"05.03.24(24-00)a.txt", "(24-00)a.txt"},         // no time of day: a daily copy's name
      {"32.03.24report.doc", std::nullopt},
      {"05.03.24", std::nullopt},
      {"report.doc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CopiedFileName(c.name, kMorning), c.file) << c.name;
}

// Only names that parse as this file's copies count. With a limit of 3, five copies leave the two
// oldest, listed oldest first, and a limit of 5 or more leaves nothing.
TEST(CopiesBeyond, RemovesTheOldestOwnCopiesAndNothingElse) {
  const std::vector<std::string> folder = {
      "report.doc",                 // the file itself
      "04.03.24(18-00)report.doc",  // the newest three of its own copies stay
      "05.03.24report.doc",
      "31.12.23(09-00)report.doc",  // the oldest, by its name's date, not the listing's order
      "05.03.24(09-07)report.doc",
      "01.01.24report.doc",
      "01.01.20(10-00)plan.doc",     // another file's copy
      "32.01.20(10-00)report.doc",   // not a date
      "01.01.20(10-00)report.doc~",  // a near miss
      "01.01.20(10-00)report.doc.bak",
  };
  using testing::ElementsAre;
  EXPECT_THAT(CopiesBeyond(folder, "report.doc", 3, kMorning),
              ElementsAre("31.12.23(09-00)report.doc", "01.01.24report.doc"));
  EXPECT_THAT(CopiesBeyond(folder, "report.doc", 5, kMorning), testing::IsEmpty());
  // A limit of 0 puts no cap on the count.
  EXPECT_THAT(CopiesBeyond(folder, "report.doc", 0, kMorning),
              testing::IsEmpty());  // keep them all
  // On one day the copy kept one a day counts from the day's start.
  EXPECT_THAT(
      OwnCopiesOldestFirst(folder, "report.doc", kMorning),
      ElementsAre("31.12.23(09-00)report.doc", "01.01.24report.doc", "04.03.24(18-00)report.doc",
                  "05.03.24report.doc", "05.03.24(09-07)report.doc"));
}

TEST(CopyStamp, ReadsTheYearNearestToTodayCountingThePastNearer) {
  const struct {
    const char* name;
    int today;
    std::optional<int> year;
  } cases[] = {
      {"01.01.70report.doc", 2026, 1970},  // a clock that started at 1970
      {"13.12.26report.doc", 1970, 2026},  // read by a clock reset to 1970
      {"01.01.70report.doc", 1970, 1970},
      {"01.01.30report.doc", 2026, 2030},
      {"31.12.99report.doc", 2026, 1999},
      {"01.01.46report.doc", 2026, 2046},  // at most 20 years ahead
      {"01.01.47report.doc", 2026, 1947},
      {"01.01.26report.doc", 2026, 2026},
      {"01.01.01report.doc", 2099, 2101},
      {"01.01.98report.doc", 2001, 1998},
      {"01.01.80report.doc", 2000, 1980},
      {"29.02.00report.doc", 2026, 2000},          // a leap day of 2000
      {"29.02.00report.doc", 2090, std::nullopt},  // read as 2100, no leap year
  };
  for (const auto& c : cases) {
    // Today is always 1 June at 12:00 of the case's year, so only the year varies.
    const auto stamp = CopyStamp(c.name, "report.doc", {c.today, 6, 1, 12, 0, 0});
    // Only the year is compared, or nothing when the name was rejected.
    EXPECT_EQ(stamp ? std::optional(stamp->year) : std::nullopt, c.year) << c.name << c.today;
  }
}

// Copies stamped after now sort first, as the oldest, in stamp order among themselves. In the
// first case, (09-08), 06.03.24 (midnight) and 01.01.25 are ahead of 09:07. The copy stamped
// exactly at now counts as not ahead and is the newest.
TEST(OwnCopiesOldestFirst, CopiesDatedLaterThanNowCountAsTheOldest) {
  const struct {
    const char* what;
    LocalDateTime now;
    std::vector<std::string> folder;
    std::vector<std::string> oldestFirst;
    // Nothing when no copy is stamped at or before now.
    std::optional<std::string> newest;
  } cases[] = {
      {"a clock set back",
       kMorning,
       {"01.01.25(00-00)report.doc", "05.03.24(09-07)report.doc", "06.03.24report.doc",
        "05.03.24(09-08)report.doc", "04.03.24(18-00)report.doc", "05.03.24report.doc"},
       {"05.03.24(09-08)report.doc", "06.03.24report.doc", "01.01.25(00-00)report.doc",
        "04.03.24(18-00)report.doc", "05.03.24report.doc", "05.03.24(09-07)report.doc"},
       "05.03.24(09-07)report.doc"},
      {"a start at 1970, read in 2026",
       {2026, 12, 13, 10, 0, 0},
       {"13.12.26(09-00)report.doc", "01.01.70(00-05)report.doc", "31.12.99(23-59)report.doc"},
       {"01.01.70(00-05)report.doc", "31.12.99(23-59)report.doc", "13.12.26(09-00)report.doc"},
       "13.12.26(09-00)report.doc"},
      // At 01:10 the second time, the first pass's later minutes are still ahead of the clock.
      {"the second pass of a repeated hour",
       {2026, 10, 25, 1, 10, 0, true},
       {"25.10.26(00-50)report.doc", "25.10.26(01-00)report.doc", "25.10.26(01-10)report.doc",
        "25.10.26(01-20)report.doc", "25.10.26(01-50)report.doc", "25.10.26(01-05)report.doc"},
       {"25.10.26(01-20)report.doc", "25.10.26(01-50)report.doc", "25.10.26(00-50)report.doc",
        "25.10.26(01-00)report.doc", "25.10.26(01-05)report.doc", "25.10.26(01-10)report.doc"},
       "25.10.26(01-10)report.doc"},
      {"only copies ahead of the clock",
       kMorning,
       {"report.doc", "06.03.24report.doc"},
       {"06.03.24report.doc"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OwnCopiesOldestFirst(c.folder, "report.doc", c.now), c.oldestFirst);
    EXPECT_EQ(NewestCopy(c.folder, "report.doc", c.now), c.newest);
    // The ones kept under N are the newest by this order.
    const std::vector<std::string> oldest(c.oldestFirst.begin(), c.oldestFirst.end() - 1);
    EXPECT_EQ(CopiesBeyond(c.folder, "report.doc", 1, c.now), oldest);
  }
}

}  // namespace
}  // namespace kestrovane
