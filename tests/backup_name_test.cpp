#include "backup/backup_name.h"

#include <gtest/gtest.h>

namespace kestrovane {
namespace {

const LocalDateTime kMorning{2024, 3, 5, 9, 7, 0};

struct NameCase {
  const char* source;
  const char* daily;
  const char* timed;
};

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
    EXPECT_EQ(BackupName(c.source, "\\:", kMorning, true), c.daily) << c.source;
    EXPECT_EQ(BackupName(c.source, "\\:", kMorning, false), c.timed) << c.source;
  }
}

TEST(BackupName, UsesTheSlashWhereThePlatformSeparatesWithIt) {
  EXPECT_EQ(BackupName("/home/ann/Документы/план.odt", "/", kMorning, false),
            "/home/ann/Документы/05.03.24(09-07)план.odt");
  EXPECT_EQ(BackupName("C:report.doc", "/", kMorning, true), "05.03.24C:report.doc");
}

TEST(Stamps, AreFixedWidthOnTheTwentyFourHourClock) {
  EXPECT_EQ(DateStamp({2000, 1, 9, 0, 0, 0}), "09.01.00");
  EXPECT_EQ(DateStamp({2009, 12, 31, 0, 0, 0}), "31.12.09");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 14, 30, 0}), "14-30");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 0, 0, 59}), "00-00");
  EXPECT_EQ(TimeStamp({2024, 1, 1, 23, 59, 0}), "23-59");
}

}  // namespace
}  // namespace kestrovane
