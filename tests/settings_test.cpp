#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "fake/memory_store.h"

namespace kestrovane {
namespace {

using fake::MemoryStore;
using testing::ElementsAre;

class SettingsTest : public testing::Test {
 protected:
  MemoryStore store;
  Settings settings{store};
};

TEST_F(SettingsTest, EachValueHasItsNameTextFormAndDefault) {
  EXPECT_EQ(settings.Interval(), 45);
  EXPECT_EQ(settings.SecondsPerUnit(), 60);
  EXPECT_EQ(settings.Source(), "");
  EXPECT_EQ(settings.Left(), 200);
  EXPECT_EQ(settings.Top(), 100);
  EXPECT_TRUE(settings.DailyOnly());
  EXPECT_FALSE(settings.SkipUnchanged());
  EXPECT_EQ(settings.KeepCopies(), 0);

  settings.SetInterval(-12);
  settings.SetSecondsPerUnit(3600);
  settings.SetSkipUnchanged(true);
  settings.SetKeepCopies(7);
  settings.SetSource("C:\\Мои\\файл.txt");
  EXPECT_THAT(store.writes, ElementsAre("Interval=-12", "TipTime=3600", "SkipUnchanged=1",
                                        "KeepCopies=7", "Shell=C:\\Мои\\файл.txt"));
  EXPECT_EQ(settings.Interval(), -12);
  EXPECT_EQ(settings.Source(), "C:\\Мои\\файл.txt");

  store.PutText("Shell", "");
  EXPECT_EQ(settings.Source(), "");  // present but empty: empty, not the default
  store.PutText("Left", "x");
  EXPECT_EQ(settings.Left(), 200);  // not a number: the default
}

TEST_F(SettingsTest, TheWindowsValuesAreWrittenTogetherInOneWrite) {
  settings.SaveWindow(false, -8, 40, "/tmp/a,b.doc");
  EXPECT_EQ(store.batches, 1);
  EXPECT_THAT(store.writes, ElementsAre("denCopy=0", "Left=-8", "Top=40", "Shell=/tmp/a,b.doc"));
}

TEST_F(SettingsTest, BooleansAreIntegersOtherThanZero) {
  for (auto [text, expected] : {std::pair{"2", true}, {"-1", true}, {"0", false}, {"abc", true}}) {
    store.PutText("denCopy", text);
    EXPECT_EQ(settings.DailyOnly(), expected) << text;
  }
  store.PutText("SkipUnchanged", "1");
  EXPECT_TRUE(settings.SkipUnchanged());
}

TEST_F(SettingsTest, TheStoresErrorsBecomeTheProgramsMessages) {
  store.PutWrongType("Interval");
  store.PutWrongType("Shell");
  store.PutText("Top", "1");
  store.failQuery.insert("Top");
  store.failSet.insert("Left");
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { settings.Interval(); }, "Invalid data type for 'Interval'"},
      {[&] { settings.Source(); }, "Invalid data type for 'Shell'"},
      {[&] { settings.Top(); }, "Failed to get data for 'Top'"},
      {[&] { settings.SetLeft(3); }, "Failed to set data for 'Left'"},
      // The first value not written is named; the ones before it are written.
      {[&] { settings.SaveWindow(true, 3, 4, "x"); }, "Failed to set data for 'Left'"},
      {[&] {
         store.failCreate = true;
         settings.SetTop(4);
       },
       "Failed to create key Kestrovane"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THAT(store.writes, ElementsAre("denCopy=1"));
}

TEST_F(SettingsTest, TheOptionsCountAnUnreadableValueAsTheirDefault) {
  store.PutWrongType("SkipUnchanged");
  store.failQuery.insert("KeepCopies");
  EXPECT_FALSE(settings.SkipUnchanged());
  EXPECT_EQ(settings.KeepCopies(), 0);
  store.failQuery.clear();
  store.PutText("KeepCopies", "-4");
  EXPECT_EQ(settings.KeepCopies(), 0);
}

// A folder item: "Folder" beside "Shell", and its patterns, absent meaning the default list (an
// empty text leaves nothing out).
TEST_F(SettingsTest, AFolderItemIsMarkedAndItsPatternsAbsentMeanTheDefault) {
  FileSettings second = settings.File(1);
  EXPECT_FALSE(second.Folder());
  EXPECT_EQ(second.Exclude(), std::nullopt);
  second.SetFolder(true);
  second.SetExclude("");
  EXPECT_THAT(store.writes, ElementsAre("Files\\2\\Folder=1", "Files\\2\\Exclude="));
  EXPECT_TRUE(second.Folder());
  EXPECT_EQ(second.Exclude(), "");
  store.PutWrongType("Files\\2\\Folder");
  store.failQuery.insert("Files\\2\\Exclude");
  EXPECT_FALSE(second.Folder());
  EXPECT_EQ(second.Exclude(), std::nullopt);
}

// Several files: the first keeps the values every earlier version reads; each further one has
// the same names in the group Files\<n>, numbered without a gap.
TEST_F(SettingsTest, FurtherFilesLiveInNumberedGroupsAndTheFirstWhereItAlwaysWas) {
  const auto sources = [&] {
    std::vector<std::string> found;
    for (std::size_t index = 0; index < settings.FileCount(); ++index) {
      found.push_back(settings.File(index).Source());
    }
    return found;
  };
  // One file, as every earlier version stored it.
  store.PutText("Shell", "C:\\a.doc");
  store.PutText("Interval", "10");
  EXPECT_EQ(settings.FileCount(), 1u);
  EXPECT_EQ(settings.File(0).Interval(), 10);

  // Two more: their values under their own numbers, the first's untouched.
  settings.AddFile(1, "D:\\b.xls");
  settings.AddFile(2, "E:\\c.txt");
  settings.File(2).SetInterval(3);
  settings.File(1).SaveFile(false, "D:\\b.xls", std::string("F:\\Копии"));
  EXPECT_THAT(store.writes,
              ElementsAre("Files\\2\\Shell=D:\\b.xls", "Files\\3\\Shell=E:\\c.txt",
                          "Files\\3\\Interval=3", "Files\\2\\denCopy=0",
                          "Files\\2\\Shell=D:\\b.xls", "Files\\2\\CopyFolder=F:\\Копии"));
  EXPECT_THAT(sources(), ElementsAre("C:\\a.doc", "D:\\b.xls", "E:\\c.txt"));
  EXPECT_EQ(settings.Interval(), 10);
  EXPECT_EQ(settings.File(2).Interval(), 3);
  EXPECT_EQ(settings.File(1).Interval(), 45);  // a default of its own, not the first's 10

  // The middle one goes: the third becomes the second, whatever it holds; no gap stays.
  store.PutWrongType("Files\\3\\KeepCopies");
  settings.RemoveFile(1, 3);
  EXPECT_THAT(store.groupChanges, ElementsAre("move Files\\3 to Files\\2"));
  EXPECT_THAT(sources(), ElementsAre("C:\\a.doc", "E:\\c.txt"));
  EXPECT_EQ(settings.File(1).Interval(), 3);
  EXPECT_EQ(store.Read("Files\\2\\KeepCopies").kind, StoredText::Kind::WrongType);
  EXPECT_FALSE(store.Text("Files\\2\\CopyFolder"));  // the removed file's folder went with it

  // The first goes: the second's values take its names, and none of the first's stays behind.
  store.PutText("KeepCopies", "5");
  settings.RemoveFile(0, 2);
  EXPECT_THAT(sources(), ElementsAre("E:\\c.txt"));
  EXPECT_EQ(settings.Interval(), 3);
  EXPECT_EQ(store.Read("KeepCopies").kind, StoredText::Kind::WrongType);
  EXPECT_EQ(settings.Left(), 200);

  // The last of several goes with its group alone.
  settings.AddFile(1, "G:\\d.txt");
  store.groupChanges.clear();
  settings.RemoveFile(1, 2);
  EXPECT_THAT(store.groupChanges, ElementsAre("remove Files\\2"));
  EXPECT_EQ(settings.FileCount(), 1u);
}

TEST_F(SettingsTest, AFilesUnreadableValueIsItsOwnAndNamesItsGroup) {
  store.PutText("Shell", "C:\\a.doc");
  store.PutText("Files\\2\\Shell", "D:\\b.xls");
  store.PutText("Files\\3\\Shell", "E:\\c.txt");
  store.PutWrongType("Files\\3\\Interval");
  store.failQuery.insert("Files\\3\\Shell");
  ASSERT_EQ(settings.FileCount(), 3u);
  EXPECT_EQ(settings.File(1).Interval(), 45);
  EXPECT_EQ(settings.File(0).Source(), "C:\\a.doc");
  const auto message = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const SettingsError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { settings.File(2).Interval(); }),
            "Invalid data type for 'Files\\3\\Interval'");
  EXPECT_EQ(message([&] { settings.File(2).Source(); }),
            "Failed to get data for 'Files\\3\\Shell'");
}

// A file stored after a gap in the numbers (written by hand, or left by an older version) is
// guarded all the same, and closed up into the gap; a move that fails leaves it where it was.
TEST_F(SettingsTest, FilesAfterAGapInTheirNumbersAreFoundAndClosedUp) {
  const auto sources = [&] {
    std::vector<std::string> found;
    const std::size_t count = settings.FileCount();
    for (std::size_t index = 0; index < count; ++index) {
      found.push_back(settings.GroupName(index) + "=" + settings.File(index).Source());
    }
    return found;
  };
  store.PutText("Shell", "/a");
  store.PutText("Files\\3\\Shell", "/c");
  store.PutText("Files\\3\\Interval", "7");
  store.PutText("Files\\10\\Shell", "/j");
  store.PutText("Files\\old\\Shell", "/x");  // never a number the program wrote
  store.PutText("Files\\05\\Shell", "/y");

  // Nothing moves while the store refuses: each file read where it is.
  store.failCreate = true;
  EXPECT_THAT(sources(), ElementsAre("=/a", "Files\\3=/c", "Files\\10=/j"));
  // A file added meanwhile takes a number above every one in use.
  store.failCreate = false;
  settings.AddFile(3, "/k");
  EXPECT_TRUE(store.Text("Files\\11\\Shell"));

  store.groupChanges.clear();
  EXPECT_THAT(sources(), ElementsAre("=/a", "Files\\2=/c", "Files\\3=/j", "Files\\4=/k"));
  EXPECT_THAT(store.groupChanges,
              ElementsAre("move Files\\3 to Files\\2", "move Files\\10 to Files\\3",
                          "move Files\\11 to Files\\4"));
  EXPECT_EQ(settings.File(1).Interval(), 7);
  store.groupChanges.clear();
  EXPECT_EQ(settings.FileCount(), 4u);
  EXPECT_TRUE(store.groupChanges.empty());  // nothing to close up once closed
}

}  // namespace
}  // namespace kestrovane
