// Which entries of a guarded folder are left out: the default list against the names editors
// and systems really make, and patterns of the user's own.
#include "backup/exclusions.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrovane {
namespace {

TEST(ExclusionsTest, TheDefaultListLeavesOutEditorsTemporariesAndKeepsTheWork) {
  const struct {
    const char* name;
    bool folder;
    bool leftOut;         // on a system whose names keep their case (Linux)
    bool leftOutAnyCase;  // on one that ignores it (Windows)
  } cases[] = {
      {"~$report.docx", false, true, true},  // Office's owner file
      {"~WRL0001.tmp", false, true, true},   // Word's save in progress
      {"budget.xlsx.tmp", false, true, true},
      {".~lock.report.odt#", false, true, true},  // LibreOffice's lock
      {".report.txt.swp", false, true, true},     // Vim
      {"report.txt~", false, true, true},         // backup of many editors
      {"отчёт.txt~", false, true, true},
      {".#report.txt", false, true, true},  // Emacs's lock
      {"Thumbs.db", false, true, true},
      {"THUMBS.DB", false, false, true},
      {"desktop.ini", false, true, true},
      {".DS_Store", false, true, true},
      {".git", true, true, true},
      {".GIT", true, false, true},
      {".git", false, false, false},  // a worktree's .git file is no folder
      {"report.docx", false, false, false},
      {"отчёт за март.docx", false, false, false},
      {"report.TMP.docx", false, false, false},
      {"~report", false, false, false},
      {"tmp", true, false, false},
  };
  const Exclusions exact(kDefaultExclusions, false);
  const Exclusions anyCase(kDefaultExclusions, true);
  for (const auto& c : cases) {
    const auto leftOut = [&](const Exclusions& exclusions) {
      return c.folder ? exclusions.LeavesOutFolder(c.name) : exclusions.LeavesOutFile(c.name);
    };
    EXPECT_EQ(leftOut(exact), c.leftOut) << c.name;
    EXPECT_EQ(leftOut(anyCase), c.leftOutAnyCase) << c.name;
  }
}

TEST(ExclusionsTest, ThePatternsOfTheUsersOwn) {
  const struct {
    const char* patterns;
    bool ignoreCase;
    const char* name;
    bool folder;
    bool leftOut;
  } cases[] = {
      {" *.log ;; build/ ;", false, "app.log", false, true},  // blanks and empty ones dropped
      {" *.log ;; build/ ;", false, "build", true, true},
      {" *.log ;; build/ ;", false, "build", false, false},   // a file named like the folder
      {" *.log ;; build/ ;", false, "app.log", true, false},  // a folder named like the files
      {"??.txt", false, "ab.txt", false, true},
      {"??.txt", false, "яж.txt", false, true},  // '?' is one letter, whatever its bytes
      {"??.txt", false, "abc.txt", false, false},
      {"ОТЧЁТ*", true, "отчёт март.doc", false, true},
      {"ОТЧЁТ*", false, "отчёт март.doc", false, false},
      {"a*b*c", false, "a-b-b-c", false, true},
      {"a*b*c", false, "a-b-b-c-d", false, false},
      {"*", false, "", false, true},
      {"", false, "anything", false, false},
      {";;", false, "anything", false, false},
      // A long name that nearly matches is answered in steps of its length, not in exponential
      // time.
      {"*a*a*a*a*a*a*a*b", false, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false,
       false},
  };
  for (const auto& c : cases) {
    const Exclusions exclusions(c.patterns, c.ignoreCase);
    const bool leftOut =
        c.folder ? exclusions.LeavesOutFolder(c.name) : exclusions.LeavesOutFile(c.name);
    EXPECT_EQ(leftOut, c.leftOut) << '"' << c.patterns << "\" " << c.name;
  }
}

}  // namespace
}  // namespace kestrovane
