// Copies on save: a save is copied once the file is left alone, beside the interval's clock,
// never in the minute of the last copy and at most once a minute for saves; the program's own
// copies beside the file are no saves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/clock.h"
#include "backup/save_look.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;

constexpr char kFile[] = "C:\\Data\\report.doc";
constexpr char kLastCopy[] = "C:\\Data\\04.03.24(18-00)report.doc";

// What happens in a second, before the save watch looks and the program's tick.
struct Event {
  int second;
  std::function<void()> act;
};

class SaveCopiesTest : public TrayAppTest {
 protected:
  void SetUp() override {
    // Copied every hour, started at 09:07:00 with the file there as it was copied last.
    Store("Shell", kFile);
    Store("Interval", "1");
    Store("TipTime", "3600");
    Store("denCopy", "0");
    Store("CopyOnSave", "1");
    ports.files.files[kFile] = {100, 1};
    ports.files.files[kLastCopy] = {100, 1};
    ports.clock.now = {2024, 3, 5, 9, 7, 0};
  }

  // The file written anew: another size and time.
  Event Save(int second) {
    return {second, [this, second] { ports.files.files[kFile] = {100 + second, 5000 + second}; }};
  }

  // Runs `seconds` seconds of both clocks. Each second the events of that second happen, then the
  // save watch looks at the followed files as a face's does (SaveLook over the same files), then
  // the program ticks. The copies made: the second each began, and its name.
  std::vector<std::pair<int, std::string>> Run(int seconds, const std::vector<Event>& events) {
    std::vector<SaveLook> looks;
    std::vector<std::string> following;
    std::vector<std::pair<int, std::string>> made;
    for (int second = 0; second < seconds; ++second) {
      const std::size_t before = Copies();
      for (const Event& event : events) {
        if (event.second == second) event.act();
      }
      if (ports.saves.followed != following) {
        following = ports.saves.followed;
        looks.clear();
        for (const std::string& path : following) looks.emplace_back(path).Look(ports.files);
      }
      for (SaveLook& look : looks) {
        if (look.Look(ports.files)) app->FileSaved(look.path());
      }
      ports.clock.now = Later(ports.clock.now, 1);
      Tick();
      for (std::size_t i = before; i < Copies(); ++i) {
        const std::string& target = ports.copier.copies[i].second;
        made.emplace_back(second, target.substr(target.find_last_of('\\') + 1));
      }
    }
    return made;
  }
};

TEST_F(SaveCopiesTest, EachSequenceOfSavesGivesItsCopies) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::pair<int, std::string>> copies;
  };
  const Case cases[] = {
      // Seen at once; copied once left alone for two seconds.
      {"one save", {Save(5)}, {{6, "05.03.24(09-07)report.doc"}}},
      // The first save is copied at once; the later ones wait a minute from that copy, and one
      // copy takes them both.
      {"three saves in ten seconds",
       {Save(5), Save(9), Save(14)},
       {{6, "05.03.24(09-07)report.doc"}, {66, "05.03.24(09-08)report.doc"}}},
      // A save in the minute of a copy (the menu's, at 09:07:10) waits for the next minute: the
      // copy of 09:07 stays.
      {"a save in the minute of the last copy",
       {{10, [this] { app->BackupNow(); }}, Save(20)},
       {{10, "05.03.24(09-07)report.doc"}, {59, "05.03.24(09-08)report.doc"}}},
      // Never left alone: copied once a minute all the same, the job checking it is whole.
      {"a file never quiet",
       [this] {
         std::vector<Event> writes;
         for (int second = 0; second < 150; ++second) writes.push_back(Save(second));
         return writes;
       }(),
       {{60, "05.03.24(09-08)report.doc"}, {120, "05.03.24(09-09)report.doc"}}},
      // Written, then the same size and time again (a save that changed nothing) and read: one.
      {"a save, then nothing new", {Save(5), Save(5)}, {{6, "05.03.24(09-07)report.doc"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetUp();
    Start();
    EXPECT_THAT(Run(150, c.events), ElementsAreArray(c.copies));
  }
}

// With the copies beside the file, the copies the program writes and removes (keep one) are no
// saves: each save gives one copy, the older copy goes, and nothing follows.
TEST_F(SaveCopiesTest, TheProgramsOwnCopiesBesideTheFileAreNoSaves) {
  Store("KeepCopies", "1");
  Start();
  EXPECT_THAT(Run(200, {Save(5), Save(100)}), ElementsAre(Pair(6, "05.03.24(09-07)report.doc"),
                                                          Pair(101, "05.03.24(09-08)report.doc")));
  EXPECT_THAT(ports.files.removed, ElementsAre(kLastCopy, "C:\\Data\\05.03.24(09-07)report.doc"));
}

// A save while the copies' folder is away is copied once the folder is back, as a missed copy is;
// saves meanwhile wait for that copy rather than each asking for the folder.
TEST_F(SaveCopiesTest, ASaveWhileTheCopiesFolderIsAwayIsCopiedWhenItIsBack) {
  Store("CopyFolder", "E:\\Архив");
  Start();
  const auto back = [this] { ports.files.folders.insert("E:\\Архив\\"); };
  const auto made = Run(100, {Save(5), Save(20), Save(50), {70, back}});
  EXPECT_THAT(made, ElementsAre(Pair(91, "05.03.24(09-08)report.doc")));
  EXPECT_EQ(ports.copier.copies.front().second, "E:\\Архив\\05.03.24(09-08)report.doc");
  // No copy is found there at start, so the file counts as saved then: the copy for that, the
  // 30-second looks (at 31, 61 and 91), and the copy then.
  EXPECT_EQ(ports.files.folderLooks, 5);
}

// The option off: saves are not followed, and only the interval copies.
TEST_F(SaveCopiesTest, WithTheOptionOffOnlyTheIntervalCopies) {
  Store("CopyOnSave", "0");
  Store("Interval", "2");
  Store("TipTime", "60");
  Start();
  EXPECT_THAT(ports.saves.followed, IsEmpty());
  app->FileSaved(kFile);  // a late word from a watch given up
  EXPECT_THAT(Run(130, {Save(5), Save(50)}), ElementsAre(Pair(119, "05.03.24(09-09)report.doc")));
}

// The watch follows exactly the files copied on save: as loaded, as the option is turned on and
// off in the window, and as files are added and removed; the option is stored only when changed.
TEST_F(SaveCopiesTest, TheWatchFollowsTheFilesCopiedOnSave) {
  Store("Files\\2\\Shell", "D:\\b.xls");
  Store("Files\\3\\Shell", "D:\\c.txt");
  Store("Files\\3\\CopyOnSave", "1");
  ports.store.PutWrongType("Files\\2\\CopyOnSave");  // unreadable: off
  Start();
  EXPECT_THAT(ports.dialogs.errors, IsEmpty());
  EXPECT_THAT(ports.saves.followed, ElementsAre(kFile, "D:\\c.txt"));
  ports.store.writes.clear();

  app->ShowProperties();
  EXPECT_TRUE(ports.properties.copyOnSave);
  app->FileChosen(1);
  EXPECT_FALSE(ports.properties.copyOnSave);
  app->CopyOnSaveToggled(true);
  EXPECT_THAT(ports.saves.followed, ElementsAre(kFile, "D:\\b.xls", "D:\\c.txt"));
  app->FileChosen(0);
  app->CopyOnSaveToggled(false);
  EXPECT_THAT(ports.saves.followed, ElementsAre("D:\\b.xls", "D:\\c.txt"));
  EXPECT_THAT(ports.store.writes, ElementsAre("Files\\2\\CopyOnSave=1", "CopyOnSave=0"));

  // A save of a file no longer followed is nothing.
  app->FileSaved(kFile);
  Tick(5);
  EXPECT_EQ(Copies(), 0u);

  ports.dialogs.answerYes = true;
  app->FileChosen(2);
  app->RemoveFile();
  EXPECT_THAT(ports.saves.followed, ElementsAre("D:\\b.xls"));
  // Ending, the watch is let go first: a look stuck on a dead mount is given up meanwhile.
  app->Quit();
  EXPECT_THAT(ports.saves.followed, IsEmpty());
}

// At start, a file copied on save that differs from its newest copy, or has none, was saved while
// the program was not running, or its copy was cut short: it is copied within seconds, by the rules
// of any save. The look runs in the background, as the copies' folder may be on a disk that does
// not answer.
TEST_F(SaveCopiesTest, ASaveMadeWhileTheProgramWasNotRunningIsCopiedSecondsAfterTheStart) {
  struct Case {
    const char* what;
    const char* copyOnSave;
    std::optional<FileStamp> newest;  // of the newest copy
    std::vector<std::pair<int, std::string>> copies;
    const char* newestName = "04.03.24(18-00)report.doc";
  };
  const Case cases[] = {
      {"saved since its newest copy", "1", FileStamp{90, 0}, {{1, "05.03.24(09-07)report.doc"}}},
      // That copy, made before the program ended, is never replaced: the next minute's is made.
      {"saved since its newest copy, made this minute",
       "1",
       FileStamp{90, 0},
       {{59, "05.03.24(09-08)report.doc"}},
       "05.03.24(09-07)report.doc"},
      {"as its newest copy", "1", FileStamp{100, 1}, {}},
      // Its first copy may have been cut short, and no copy tells what was saved.
      {"no copy yet", "1", std::nullopt, {{1, "05.03.24(09-07)report.doc"}}},
      {"not copied on save", "0", FileStamp{90, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetUp();
    Store("CopyOnSave", c.copyOnSave);
    ports.files.files.erase(kLastCopy);
    if (c.newest) ports.files.files[std::string("C:\\Data\\") + c.newestName] = *c.newest;
    Start();
    EXPECT_THAT(Run(70, {}), ElementsAreArray(c.copies));
  }

  // The copies' folder does not answer: the program starts and ticks all the same, and the copy
  // follows the look.
  Reset();
  SetUp();
  ports.files.files["C:\\Data\\04.03.24(18-00)report.doc"] = {90, 0};
  ports.background.lookUpsHeld = true;
  Start();
  EXPECT_THAT(Run(10, {}), IsEmpty());
  ports.background.FinishLookUps();
  EXPECT_THAT(Run(3, {}), ElementsAre(Pair(1, "05.03.24(09-07)report.doc")));
}

// The tip, the window's list and a script say that copies follow saves.
TEST_F(SaveCopiesTest, TheStatusSaysCopiesFollowSaves) {
  Start();
  Run(10, {Save(5)});
  EXPECT_EQ(ports.tray.shown.back().tip,
            "Kestrovane\nПоследняя копия: 05.03.24 09:07\n"
            "Следующая копия: при сохранении и каждые 1 ч");
  const std::string status = app->Answer("status");
  EXPECT_NE(status.find("report.doc — Последняя копия: 05.03.24 09:07. Следующая копия: при "
                        "сохранении и каждые 1 ч\n"),
            std::string::npos)
      << status;
  app->ShowProperties();
  EXPECT_EQ(ports.properties.rows.at(0).state,
            "05.03.24 09:07, следующая при сохранении и каждые 1 ч");
}

}  // namespace
}  // namespace kestrovane
