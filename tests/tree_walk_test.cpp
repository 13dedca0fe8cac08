// The walk through a guarded folder's tree: which files it finds, and where it does not go.
#include "backup/tree_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fakes.h"

namespace kestrovane {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr char kRoot[] = "D:\\Work\\";

class TreeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file :
         {"thesis.docx", "~$thesis.docx", "ch1\\intro.docx", "ch1\\fig\\plot.png",
          "ch1\\fig\\plot.png~", ".git\\HEAD", "ch1\\.git\\config",
          "Копии\\01.01.24(10-00)thesis.docx", "Копии\\ch1\\01.01.24(10-00)intro.docx", "link.docx",
          "ch2\\Thumbs.db"}) {
      files.files[std::string(kRoot) + file] = {1, 1};
    }
    files.notFiles.insert(std::string(kRoot) + "link.docx");  // a link: never followed
    files.folders.insert(std::string(kRoot) + "empty\\");
  }

  TreeFiles Walk(const StopToken& stop = {},
                 const std::optional<LocalDateTime>& copiesBeside = std::nullopt) {
    const Exclusions exclusions(kDefaultExclusions, true);
    return FilesOfTree(
        files, kRoot, '\\', exclusions,
        [](const std::string& folder) { return folder == std::string(kRoot) + "Копии\\"; },
        copiesBeside, stop);
  }

  fake::FakeFiles files;
};

TEST_F(TreeWalkTest, FindsEveryFileButTheLeftOutTheLinksAndTheCopiesFolder) {
  const TreeFiles found = Walk();
  EXPECT_FALSE(found.stopped);
  EXPECT_THAT(found.files,
              UnorderedElementsAre("thesis.docx", "ch1\\intro.docx", "ch1\\fig\\plot.png"));
}

// With the copies beside the files, every name of a copy is one, a deleted file's copies too
// (and a name that reads as the daily copy of another, as " notes.txt"'s); a near miss is a file
// of the user's.
TEST_F(TreeWalkTest, WithTheCopiesBesideTheFilesTheirCopiesAreNoFilesToCopy) {
  files.files.clear();
  for (const char* file : {"thesis.docx", "05.03.24(09-07)thesis.docx", "05.03.24thesis.docx",
                           "ch1\\04.03.24(18-00)deleted.docx", "ch1\\intro.docx",
                           "05.03.24 notes.txt", "31.02.24(10-00)x.txt"}) {
    files.files[std::string(kRoot) + file] = {1, 1};
  }
  const LocalDateTime today{2024, 3, 5, 9, 7, 0};
  EXPECT_THAT(Walk({}, today).files,
              UnorderedElementsAre("thesis.docx", "ch1\\intro.docx", "31.02.24(10-00)x.txt"));
  EXPECT_EQ(Walk().files.size(), 7u);  // copies kept elsewhere: every file is the user's
}

// The files a save watch names pass the walk's own rules, without a walk.
TEST_F(TreeWalkTest, OfTheFilesNamedOnlyThoseTheWalkWouldFindAreTaken) {
  std::vector<std::string> named;
  for (const char* file :
       {"thesis.docx", "~$thesis.docx", "ch1\\fig\\plot.png", "ch1\\.git\\config",
        "Копии\\ch1\\01.01.24(10-00)intro.docx", "link.docx", "gone.docx", "ch1\\fig\\"}) {
    named.push_back(std::string(kRoot) + file);
  }
  named.push_back("D:\\Work2\\x.docx");  // only begins like the tree
  named.push_back(kRoot);
  const Exclusions exclusions(kDefaultExclusions, true);
  EXPECT_THAT(
      FilesNamed(
          files, kRoot, '\\', exclusions,
          [](const std::string& folder) { return folder == std::string(kRoot) + "Копии\\"; },
          std::nullopt, named),
      UnorderedElementsAre("thesis.docx", "ch1\\fig\\plot.png"));
}

TEST_F(TreeWalkTest, AStoppedWalkSaysSo) {
  StopSource source;
  source.RequestStop();
  const TreeFiles found = Walk(source.Token());
  EXPECT_TRUE(found.stopped);
  EXPECT_THAT(found.files, IsEmpty());
}

TEST_F(TreeWalkTest, AFolderThatCannotBeReadGivesNothing) {
  files.files.clear();
  files.folders.clear();
  EXPECT_THAT(Walk().files, IsEmpty());
}

}  // namespace
}  // namespace kestrovane
