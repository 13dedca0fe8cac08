// A guarded folder's cycle: which files of the tree are copied, where, and when not.
#include "backup/folder_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake/fakes.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Kind = BackupOutcome::Kind;

constexpr char kFolder[] = "C:\\Thesis";

class FolderJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copier.files = &files;
    files.folders.insert(std::string(kFolder) + "\\");
    for (const char* file : {"thesis.docx", "~$thesis.docx", "ch1\\intro.docx",
                             "ch1\\fig\\plot.png", ".git\\HEAD", "ch2\\notes.txt.swp"}) {
      Put(file, 1);
    }
  }
  void Put(const std::string& below, std::int64_t modified) {
    files.files[std::string(kFolder) + "\\" + below] = {10, modified};
  }
  FolderOutcome Run(const std::string& copyFolder) {
    job.folder = kFolder;
    job.each.separators = "\\:";
    job.each.copyFolder = copyFolder;
    return job.Run(clock, copier, files, {});
  }
  std::vector<std::string> Targets() {
    std::vector<std::string> targets;
    for (const auto& [source, target] : copier.copies) targets.push_back(target);
    copier.copies.clear();
    return targets;
  }

  FolderJob job;
  fake::FakeClock clock;  // 05.03.24 09:07
  fake::FakeFiles files;
  fake::FakeCopier copier;
};

// Into a folder named: the tree mirrored, the temporaries and version control left out; then only
// what changed or is new; a deleted file's copies stay.
TEST_F(FolderJobTest, EveryChangedFileIsCopiedIntoTheMirroredTreeAndNothingElse) {
  files.folders.insert("E:\\Архив\\");
  FolderOutcome outcome = Run("E:\\Архив");
  EXPECT_EQ(outcome.files, 3u);
  EXPECT_EQ(outcome.copied, 3u);
  EXPECT_THAT(Targets(), UnorderedElementsAre("E:\\Архив\\05.03.24(09-07)thesis.docx",
                                              "E:\\Архив\\ch1\\05.03.24(09-07)intro.docx",
                                              "E:\\Архив\\ch1\\fig\\05.03.24(09-07)plot.png"));
  EXPECT_THAT(clock.waits, ElementsAre(1000));  // one quiet spell for the tree

  clock.now.minute = 8;
  clock.waits.clear();
  outcome = Run("E:\\Архив");
  EXPECT_EQ(outcome.changed, 0u);
  EXPECT_THAT(Targets(), IsEmpty());
  EXPECT_THAT(clock.waits, IsEmpty());  // nothing to wait for

  Put("ch1\\intro.docx", 2);
  Put("ch3\\new.docx", 1);
  files.files.erase(std::string(kFolder) + "\\thesis.docx");
  clock.now.minute = 9;
  outcome = Run("E:\\Архив");
  EXPECT_EQ(outcome.copied, 2u);
  EXPECT_THAT(Targets(), UnorderedElementsAre("E:\\Архив\\ch1\\05.03.24(09-09)intro.docx",
                                              "E:\\Архив\\ch3\\05.03.24(09-09)new.docx"));
  EXPECT_TRUE(files.files.contains("E:\\Архив\\05.03.24(09-07)thesis.docx"));
  EXPECT_THAT(files.removed, IsEmpty());
}

// Beside each file: the copies made are never taken for files to copy.
TEST_F(FolderJobTest, CopiesBesideTheFilesAreNotCopiedAgain) {
  EXPECT_EQ(Run("").copied, 3u);
  EXPECT_THAT(Targets(), UnorderedElementsAre("C:\\Thesis\\05.03.24(09-07)thesis.docx",
                                              "C:\\Thesis\\ch1\\05.03.24(09-07)intro.docx",
                                              "C:\\Thesis\\ch1\\fig\\05.03.24(09-07)plot.png"));
  clock.now.minute = 8;
  const FolderOutcome again = Run("");
  EXPECT_EQ(again.files, 3u);
  EXPECT_EQ(again.changed, 0u);
}

// A copies' folder inside the guarded one is never part of what is copied.
TEST_F(FolderJobTest, TheCopiesFolderInsideTheTreeIsNotCopied) {
  files.folders.insert("C:\\Thesis\\Копии\\");
  EXPECT_EQ(Run("C:\\Thesis\\Копии").copied, 3u);
  clock.now.minute = 8;
  EXPECT_EQ(Run("C:\\Thesis\\Копии").changed, 0u);
}

// A file still written after the quiet spell, or during its copy, waits for a later cycle; one
// that fails does not stop the others and is named.
TEST_F(FolderJobTest, AFileThatKeepsChangingWaitsAndAFailureStopsNoOther) {
  files.folders.insert("E:\\Архив\\");
  clock.duringWait = [this] { Put("thesis.docx", 5); };
  copier.results = {CopyResult::AccessDenied};
  const FolderOutcome outcome = Run("E:\\Архив");
  EXPECT_EQ(outcome.changing, 1u);
  EXPECT_EQ(outcome.copied, 1u);
  ASSERT_EQ(outcome.failed.size(), 1u);
  EXPECT_EQ(outcome.failed[0].second.cause, CopyResult::AccessDenied);
}

// A cycle for saves looks at the files saved alone; its progress counts the copies to make.
TEST_F(FolderJobTest, ACycleOfTheFilesNamedLooksAtThemAloneAndTellsItsProgress) {
  files.folders.insert("E:\\Архив\\");
  job.named = {std::string(kFolder) + "\\ch1\\intro.docx",
               std::string(kFolder) + "\\~$thesis.docx"};
  std::vector<std::pair<std::size_t, std::size_t>> told;
  job.folder = kFolder;
  job.each.separators = "\\:";
  job.each.copyFolder = "E:\\Архив";
  const FolderOutcome outcome =
      job.Run(clock, copier, files, {},
              [&](std::size_t done, std::size_t of) { told.emplace_back(done, of); });
  EXPECT_THAT(Targets(), ElementsAre("E:\\Архив\\ch1\\05.03.24(09-07)intro.docx"));
  EXPECT_EQ(outcome.files, std::nullopt);  // the tree was not walked
  EXPECT_THAT(told, ElementsAre(std::pair<std::size_t, std::size_t>{0, 1},
                                std::pair<std::size_t, std::size_t>{1, 1}));
}

TEST_F(FolderJobTest, AMissingFolderOrACopiesFolderAwayCopiesNothing) {
  EXPECT_EQ(Run("E:\\Архив").folder->kind, Kind::FolderAway);
  files.folders.clear();
  EXPECT_EQ(Run("").folder->kind, Kind::Failed);
  EXPECT_THAT(Targets(), IsEmpty());
}

}  // namespace
}  // namespace kestrovane
