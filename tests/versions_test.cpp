// The list of a file's versions: exactly the copies the number kept counts, newest first, each
// with its stamp and whether it holds what the file holds now.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/versions.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

const LocalDateTime kNow{2026, 12, 13, 10, 0, 0};

TEST(VersionsTest, ListsTheOwnCopiesNewestFirstWithTheirStampsAndTheFileAsItIs) {
  for (const char* copyFolder : {"", "Копии"}) {
    SCOPED_TRACE(copyFolder);
    const std::string folder =
        std::string("C:\\Data\\") + (*copyFolder ? std::string(copyFolder) + "\\" : "");
    fake::FakeFiles files;
    files.files = {
        {"C:\\Data\\report.doc", {200, 50}},
        {folder + "12.12.26(09-00)report.doc", {100, 10}},
        {folder + "13.12.26report.doc", {200, 50}},  // as the file is now
        {folder + "13.12.26(00-00)report.doc", {150, 40}},
        {folder + "13.12.26(09-30)report.doc", {200, 49}},  // the same size, another time
        {folder + "14.12.26(10-00)report.doc", {90, 5}},    // dated ahead by a clock set back
        {folder + "01.12.26(10-00)report.doc", {80, 4}},
        // Not versions: another file's copy, a near miss, a link named like a copy.
        {folder + "13.12.26(09-00)other.doc", {7, 7}},
        {folder + "13.12.26(09-00)report.doc.bak", {7, 7}},
        {folder + "13.12.26(08-00)report.doc", {7, 7}},
    };
    files.notFiles.insert(folder + "13.12.26(08-00)report.doc");
    BackupJob job{"C:\\Data\\report.doc", false, false, 0, "\\"};
    job.copyFolder = copyFolder;

    const Versions versions = VersionsOf(job, files, kNow);
    // One look at the file and at each copy: a folder may hold thousands.
    EXPECT_EQ(files.stampLooks, 7);
    EXPECT_EQ(versions.folder, folder);
    EXPECT_EQ(versions.current, (FileStamp{200, 50}));
    const std::vector<Version> expected = {
        {"13.12.26(09-30)report.doc", {2026, 12, 13, 9, 30, 0}, false, {200, 49}, false},
        // A daily copy and one made at midnight share a minute: the order of their names.
        {"13.12.26report.doc", {2026, 12, 13, 0, 0, 0}, true, {200, 50}, true},
        {"13.12.26(00-00)report.doc", {2026, 12, 13, 0, 0, 0}, false, {150, 40}, false},
        {"12.12.26(09-00)report.doc", {2026, 12, 12, 9, 0, 0}, false, {100, 10}, false},
        {"01.12.26(10-00)report.doc", {2026, 12, 1, 10, 0, 0}, false, {80, 4}, false},
        {"14.12.26(10-00)report.doc", {2026, 12, 14, 10, 0, 0}, false, {90, 5}, false},
    };
    EXPECT_EQ(versions.versions, expected);
  }
}

TEST(VersionsTest, AFileDeletedStillHasItsVersionsNoneAsItIs) {
  fake::FakeFiles files;
  files.files = {{"C:\\Data\\01.12.26report.doc", {80, 4}}};
  const BackupJob job{"C:\\Data\\report.doc", true, false, 0, "\\"};
  const Versions versions = VersionsOf(job, files, kNow);
  EXPECT_EQ(versions.current, std::nullopt);
  ASSERT_EQ(versions.versions.size(), 1u);
  EXPECT_FALSE(versions.versions[0].asNow);
  EXPECT_TRUE(versions.versions[0].daily);
  // No file chosen: nothing to list.
  EXPECT_TRUE(VersionsOf(BackupJob{"", false, false, 0, "\\"}, files, kNow).versions.empty());
}

}  // namespace
}  // namespace kestrovane
