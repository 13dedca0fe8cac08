// The properties window and the tray: showing, hiding, saving, the menu's commands and the
// window's own controls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/exclusions.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// Every test starts with a ten-minute interval guarding report.doc, the program running and the
// record of writes emptied, so expectations see only the writes the test itself causes.
class WindowTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Interval", "10");
    Store("Shell", "report.doc");
    Start();
    ports.store.writes.clear();
  }
};

// A second ShowProperties on a window already shown does not open it again: opened stays at one.
TEST_F(WindowTest, ShowingTheWindowTwiceOpensItOnce) {
  app->ShowProperties();
  app->ShowProperties();
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_EQ(ports.properties.opened, 1);
}

// The stored unit is 3600, so the window must show hours, and denCopy 0 must show an unticked
// daily-only box.
TEST_F(WindowTest, OpeningTellsTheWindowAllItShowsForAFaceThatKeptNothingWhileHidden) {
  Reset();
  Store("Interval", "10");
  Store("Shell", "report.doc");
  Store("TipTime", "3600");
  Store("denCopy", "0");
  Store("SkipUnchanged", "1");
  Store("KeepCopies", "7");
  Start();
  Tick(3);
  ports.properties = {};  // a window whose controls are made only when it first opens
  // Every value checked below was pushed by this call, since the fake window was emptied just
  // before.
  app->ShowProperties();
  const fake::FakeProperties& shown = ports.properties;
  EXPECT_EQ(shown.interval, 10);
  EXPECT_EQ(shown.unit, Unit::Hours);
  EXPECT_EQ(shown.source, "report.doc");
  EXPECT_FALSE(shown.dailyOnly);
  EXPECT_TRUE(shown.skipUnchanged);
  EXPECT_EQ(shown.keepCopies, 7);
  EXPECT_EQ(shown.startAtLogin, false);
  // The maximum is the interval times the unit's seconds, 10 × 3600 = 36000, and the position is
  // the three seconds already counted.
  EXPECT_EQ(std::make_pair(shown.progressMax, shown.progressPosition), std::make_pair(36000, 3));
}

// Unlike ShowProperties, each StartedAgain counts as an opening even when the window is shown, and
// neither makes a copy.
TEST_F(WindowTest, StartingTheProgramAgainBringsTheWindowToTheFrontEvenWhenShown) {
  app->StartedAgain();
  app->StartedAgain();
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_EQ(ports.properties.opened, 2);
  EXPECT_EQ(Copies(), 0u);
}

// The box is read from the login-start entry at every opening, so a change made while the window
// was hidden shows at the next one.
TEST_F(WindowTest, TheStartAtLoginBoxShowsTheSystemsEntryAsItIsAtEachOpening) {
  app->ShowProperties();
  EXPECT_EQ(ports.properties.startAtLogin, false);
  app->HideRequested();
  ports.loginStart.enabled = true;  // changed elsewhere while the window was hidden
  app->ShowProperties();
  EXPECT_EQ(ports.properties.startAtLogin, true);
  EXPECT_EQ(Stored("StartAtLogin"), std::nullopt);  // the system keeps it, not our settings
}

TEST_F(WindowTest, TheStartAtLoginBoxChangesTheEntryAtOnceAndAFailureLeavesItAsItIs) {
  struct Case {
    bool before;
    bool asked;
    bool refused;
    bool after;
    const char* error;
  };
  // Fields: the entry before, the state asked for, whether the system refuses, the entry and box
  // afterwards, and the expected error. For example, off, asked on and refused stays off and shows
  // the "enable" message.
  for (const Case& c : {
           Case{false, true, false, true, nullptr},
           Case{true, false, false, false, nullptr},
           Case{false, true, true, false, "Не удалось включить запуск при входе в систему."},
           Case{true, false, true, true, "Не удалось отключить запуск при входе в систему."},
       }) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.asked << " refused " << c.refused);
    // Reset for each case, so the entry, window and errors of one case cannot leak into the next.
    Reset();
    ports.loginStart.enabled = c.before;
    Start();
    app->ShowProperties();
    // Armed only after the window opened, so the refusal meets the toggle and not the reading at
    // opening.
    ports.loginStart.refuse = c.refused;
    app->StartAtLoginToggled(c.asked);
    EXPECT_EQ(ports.loginStart.enabled, c.after);
    EXPECT_EQ(ports.properties.startAtLogin, c.after);
    if (c.error) {
      // No tick has run, so the error box is captioned with the program's name and not the
      // window's caption.
      EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair(c.error, "Kestrovane")));
    } else {
      EXPECT_THAT(ports.dialogs.errors, IsEmpty());
    }
  }
}

TEST_F(WindowTest, TheIconComesBackWhenTheTrayIsRebuiltButNotOnceEnded) {
  Tick(3);
  // Counted after three ticks, so that the restart's own addition is measured alone.
  const std::size_t shown = ports.tray.shown.size();
  app->TrayRestarted();
  EXPECT_EQ(ports.tray.removals, 1) << "the lost icon is forgotten, so that it is put anew";
  ASSERT_EQ(ports.tray.shown.size(), shown + 1);
  EXPECT_EQ(ports.tray.shown.back().icon, TrayIcon::Normal);
  EXPECT_EQ(ports.tray.shown.back().tip, "Kestrovane");

  // Once ending, neither a rebuilt tray nor a late tick may show the icon again, so the count
  // stays one above the earlier value.
  app->Quit();
  app->TrayRestarted();
  Tick();  // ticks still delivered inside a last error box bring nothing back
  EXPECT_EQ(ports.tray.shown.size(), shown + 1);
}

TEST_F(WindowTest, HidingSavesTheWindowsSettingsInOrder) {
  app->ShowProperties();
  app->SourceEdited("C:\\new.txt");
  app->DailyOnlyToggled(false);
  ports.properties.position = {321, 45};  // the user moved it
  app->HideRequested();
  EXPECT_FALSE(ports.properties.visible);
  // The writes come in this fixed order, with the position the window reports at the moment of
  // hiding.
  EXPECT_THAT(ports.store.writes,
              ElementsAre("denCopy=0", "Left=321", "Top=45", "Shell=C:\\new.txt"));

  ports.store.writes.clear();
  app->ShowProperties();
  EXPECT_TRUE(ports.properties.visible);  // it opens again after hiding
  app->CloseRequested();
  EXPECT_FALSE(ports.properties.visible);
  // The close box saves the same four values as hiding.
  EXPECT_EQ(ports.store.writes.size(), 4u);
  EXPECT_FALSE(ports.loop.quit);  // the close box only hides: the program runs on
  Tick();
  // Ticks go on while the window is hidden: one tick since setup puts the progress at one second.
  EXPECT_EQ(ports.properties.progressPosition, 1);
}

// Quit takes the icon away, hides the window, saves its four values and stops the loop, and Ended
// then reports the end.
TEST_F(WindowTest, QuitRemovesTheIconSavesAndEnds) {
  app->ShowProperties();
  const int batches = ports.store.batches;
  app->Quit();
  EXPECT_EQ(ports.tray.removals, 1);
  EXPECT_FALSE(ports.properties.visible);
  EXPECT_EQ(ports.store.writes.size(), 4u);
  EXPECT_EQ(ports.store.batches, batches + 1);  // the four values in one write
  EXPECT_TRUE(ports.loop.quit);
  EXPECT_TRUE(app->Ended());
}

TEST_F(WindowTest, AFailedSaveIsShownAndThenQuitStillEnds) {
  ports.store.failSet.insert("Left");
  app->Quit();
  // denCopy was never stored, so its default true is written as 1; the failing Left stops Top and
  // Shell.
  EXPECT_THAT(ports.store.writes, ElementsAre("denCopy=1"));  // the rest skipped
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Failed to set data for 'Left'", "Kestrovane")));
  EXPECT_TRUE(ports.loop.quit);
}

TEST_F(WindowTest, AFailedSaveFromTheCloseBoxIsShownAndTheProgramRunsOn) {
  ports.store.failSet.insert("denCopy");
  app->ShowProperties();
  Tick();  // the title is the window's caption from the first second on
  app->CloseRequested();
  // Hidden even though the first write failed: hiding comes before the saves.
  EXPECT_FALSE(ports.properties.visible);
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Failed to set data for 'denCopy'", "Свойства: Kestrovane")));
  // From the close box the program is not ending, so the loop keeps running after the error.
  EXPECT_FALSE(ports.loop.quit);
}

// With no icon to come back through, hiding leaves the window in the taskbar, and its close box is
// the only way to end the program.
TEST_F(WindowTest, WithoutANotificationAreaTheWindowIsMinimisedNeverHiddenAndItsCloseBoxEnds) {
  Reset();
  Store("Interval", "10");
  Store("Shell", "report.doc");
  ports.tray.available = false;
  Start();
  ports.store.writes.clear();
  // "Закрыть" or Esc: saved as when hidden, but the program stays a button in the taskbar.
  app->HideRequested();
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_TRUE(ports.properties.minimized);
  EXPECT_THAT(ports.store.writes, Contains("Shell=report.doc"));
  EXPECT_FALSE(ports.loop.quit);
  // Ten minutes of one-second ticks, 10 × 60 = 600, make exactly one copy while the window is
  // minimised.
  Tick(10 * 60);
  EXPECT_EQ(Copies(), 1u);
  // Started again, it comes back from the taskbar.
  app->StartedAgain();
  EXPECT_FALSE(ports.properties.minimized);
  app->HideRequested();
  EXPECT_TRUE(ports.properties.visible);
  ports.store.writes.clear();
  // Without a tray the close box saves and then ends the loop.
  app->CloseRequested();
  EXPECT_THAT(ports.store.writes, Contains("Shell=report.doc"));
  EXPECT_TRUE(ports.loop.quit);
}

// Ending the session stops the loop at once: no value is written and the icon is not removed.
TEST_F(WindowTest, TheEndOfTheSessionEndsAtOnceSavingNothing) {
  app->ShowProperties();
  app->SessionEnding();
  EXPECT_TRUE(ports.loop.quit);
  EXPECT_THAT(ports.store.writes, IsEmpty());
  EXPECT_EQ(ports.tray.removals, 0);
}

TEST_F(WindowTest, TheSliderWritesTheIntervalAtEveryStepOfAMove) {
  // Each position reported is written, repeats included; 99 lies beyond the slider's top of 60, so
  // the slider shows 60 and 60 is stored.
  for (int step : {11, 12, 12, 99}) app->IntervalMoved(step);
  EXPECT_EQ(ports.properties.interval, 60);
  EXPECT_THAT(ports.store.writes,
              ElementsAre("Interval=11", "Interval=12", "Interval=12", "Interval=60"));
}

// Only a real change of unit writes its seconds: 3600 for hours, then 60 for minutes; repeated
// choices write nothing.
TEST_F(WindowTest, ChoosingAUnitWritesItOnlyWhenItChanges) {
  app->UnitChosen(Unit::Minutes);  // already shown
  app->UnitChosen(Unit::Hours);
  app->UnitChosen(Unit::Hours);
  EXPECT_EQ(ports.properties.unit, Unit::Hours);
  app->UnitChosen(Unit::Minutes);
  EXPECT_EQ(ports.properties.unit, Unit::Minutes);
  EXPECT_THAT(ports.store.writes, ElementsAre("TipTime=3600", "TipTime=60"));
}

TEST_F(WindowTest, TheFileDialogFillsThePathOnlyWhenConfirmed) {
  // The typed path is never pushed back into the fake window, so only a confirmed choice can
  // change its source.
  app->SourceEdited("typed.txt");
  app->BrowseForFile();                              // cancelled
  EXPECT_EQ(ports.properties.source, "report.doc");  // unchanged: the typed text is the view's own
  // This time the dialog confirms a file, which fills the field and becomes the next dialog's
  // starting point.
  ports.dialogs.nextChoice = "C:\\Docs\\chosen.doc";
  app->BrowseForFile();
  EXPECT_EQ(ports.properties.source, "C:\\Docs\\chosen.doc");
  // The third dialog is the first to start from a chosen file; the first two, the cancelled one
  // included, started empty.
  app->BrowseForFile();
  // The dialog starts from the last file chosen in this run, not from the typed path.
  EXPECT_THAT(ports.dialogs.startedWith, ElementsAre("", "", "C:\\Docs\\chosen.doc"));
  EXPECT_THAT(ports.store.writes, IsEmpty());  // the path is stored only on hiding
  app->BackupNow();
  // A copy made now uses the chosen path, although the path has not been stored yet.
  EXPECT_EQ(ports.copier.copies.back().first, "C:\\Docs\\chosen.doc");
}

// A failing write is shown in a box and ends only the event it belongs to; later events still run.
TEST_F(WindowTest, AnErrorInAnEventIsShownAndSkipsOnlyTheRestOfIt) {
  ports.store.failSet.insert("Interval");
  ports.store.failSet.insert("TipTime");
  app->IntervalMoved(20);
  app->UnitChosen(Unit::Hours);
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Failed to set data for 'Interval'", "Kestrovane"),
                          Pair("Failed to set data for 'TipTime'", "Kestrovane")));
  // Shown before the failing write; the unit in use stays the one that was stored.
  EXPECT_EQ(ports.properties.interval, 20);
  EXPECT_EQ(ports.properties.unit, Unit::Hours);
  // 1200 seconds is 20 × 60, one interval in minutes, so exactly one copy shows that the unit in
  // force stayed minutes.
  Tick(1200);
  EXPECT_EQ(Copies(), 1u);  // 20 minutes, not 20 hours
}

// A whole folder added in the window, beside a file guarded already.
class FolderWindowTest : public WindowTest {
 protected:
  // The folder most tests add; kProposed is the copies folder proposed beside it in the same
  // parent.
  static constexpr char kThesis[] = "C:\\Docs\\Thesis";
  static constexpr char kProposed[] = "C:\\Docs\\Thesis (копии)";
  // The parent and the folder exist in the fake file system, and the window is open, so AddFolder
  // can run at once.
  void SetUp() override {
    WindowTest::SetUp();
    ports.files.folders.insert("C:\\Docs\\");
    ports.files.folders.insert("C:\\Docs\\Thesis\\");
    app->ShowProperties();
  }
  // The next folder dialog will return path, and then the window's add-folder command runs.
  void AddFolder(const std::string& path) {
    ports.dialogs.nextFolder = path;
    app->AddFolder();
  }
  // Returns the messages of the boxes shown since the last call and empties the list, so each
  // check sees only new errors.
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const auto& [message, caption] : ports.dialogs.errors) errors.push_back(message);
    ports.dialogs.errors.clear();
    return errors;
  }
};

TEST_F(FolderWindowTest, AddedItGetsItsCopiesFolderBesideItAndTheFolderOnlyControls) {
  // Chosen with a trailing separator; the row's name and the proposed copies folder do not double
  // it.
  AddFolder(std::string(kThesis) + "\\");
  EXPECT_THAT(Errors(), IsEmpty());
  const fake::FakeProperties& shown = ports.properties;
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.rows[1].name, "Thesis\\");  // marked as a folder
  EXPECT_EQ(shown.chosen, 1u);
  // The proposed copies folder is made at once, with a trailing separator.
  EXPECT_THAT(ports.files.made, ElementsAre(std::string(kProposed) + "\\"));
  EXPECT_EQ(shown.copyFolder, kProposed);
  // The second item keeps its keys under Files\2.
  EXPECT_EQ(Stored("Files\\2\\Folder"), "1");
  // Shown ticked and locked; the default list in the box until the user changes it.
  EXPECT_TRUE(shown.skipUnchanged);
  EXPECT_FALSE(shown.skipUnchangedEnabled);
  EXPECT_EQ(shown.exclusions, std::string(kDefaultExclusions));
  app->ExclusionsEdited("*.bak;build/");
  // Exclusions are stored at each edit, unlike the copies folder.
  EXPECT_EQ(Stored("Files\\2\\Exclude"), "*.bak;build/");
  app->ExclusionsEdited("");  // nothing left out
  EXPECT_EQ(Stored("Files\\2\\Exclude"), "");
  // The copies' folder is stored with the window, as one the user chose.
  EXPECT_EQ(Stored("Files\\2\\CopyFolder"), std::nullopt);
  app->HideRequested();
  EXPECT_EQ(Stored("Files\\2\\CopyFolder"), kProposed);

  // A file's controls are as they were; the folder's come back as stored.
  app->ShowProperties();
  app->FileChosen(0);
  // With a file chosen, the exclusions box is absent and the skip box is free again and unticked.
  EXPECT_EQ(shown.exclusions, std::nullopt);
  EXPECT_TRUE(shown.skipUnchangedEnabled);
  EXPECT_FALSE(shown.skipUnchanged);
  app->ExclusionsEdited("*.doc");  // a file's box is not there: nothing stored
  EXPECT_EQ(Stored("Exclude"), std::nullopt);
  app->FileChosen(1);
  // Back on the folder, the box shows the empty list stored earlier, not the default list.
  EXPECT_EQ(shown.exclusions, "");
  app->SkipUnchangedToggled(false);
  // The skip box is locked for a folder, so a toggle that reaches it stores nothing.
  EXPECT_EQ(Stored("Files\\2\\SkipUnchanged"), std::nullopt);
}

// Two folders whose copies' trees would meet are refused as two files of one name are.
TEST_F(FolderWindowTest, AFolderWhoseCopiesWouldGoAmongAnothersIsRefused) {
  AddFolder(kThesis);
  // Both exist, so the second add and the browse below get as far as the overlap check.
  ports.files.folders.insert("D:\\Other\\");
  ports.files.folders.insert(std::string(kProposed) + "\\");
  app->FileChosen(1);
  // Hiding with Thesis chosen stores its copies folder before the second folder is added.
  app->HideRequested();
  app->ShowProperties();
  AddFolder("D:\\Other");
  app->FileChosen(2);
  // A copies folder inside the tree of Thesis's copies: the error names Thesis.
  ports.dialogs.nextFolder = std::string(kProposed) + "\\Other";
  app->BrowseForCopyFolder();
  EXPECT_THAT(Errors(), ElementsAre(testing::HasSubstr(kThesis)));
  // After the refusal, D:\Other keeps the copies folder proposed beside it.
  EXPECT_EQ(ports.properties.copyFolder, "D:\\Other (копии)");
}

TEST_F(FolderWindowTest, InEnglishItsCopiesFolderIsNamedInEnglish) {
  Reset();
  ports.language = Language::English;
  ports.files.folders.insert("C:\\Docs\\Thesis\\");
  Start();
  app->ShowProperties();
  AddFolder(kThesis);
  // In English the suffix is " (copies)", and the folder made follows that name.
  EXPECT_EQ(ports.properties.copyFolder, "C:\\Docs\\Thesis (copies)");
  EXPECT_THAT(ports.files.made, ElementsAre("C:\\Docs\\Thesis (copies)\\"));
}

// With nothing stored, the first item is empty, so the folder fills it instead of adding a row;
// its keys stay unprefixed: Folder, Shell and CopyFolder.
TEST_F(FolderWindowTest, AFirstItemNotYetChosenBecomesTheFolder) {
  Reset();
  ports.files.folders.insert("C:\\Docs\\Thesis\\");
  Start();
  app->ShowProperties();
  AddFolder(kThesis);
  ASSERT_EQ(ports.properties.rows.size(), 1u);
  EXPECT_EQ(ports.properties.rows[0].name, "Thesis\\");
  EXPECT_EQ(Stored("Folder"), "1");
  app->HideRequested();
  EXPECT_EQ(Stored("Shell"), kThesis);
  EXPECT_EQ(Stored("CopyFolder"), kProposed);
}

TEST_F(FolderWindowTest, AMissingOrGuardedFolderIsRefusedAndNothingIsMade) {
  struct Case {
    const char* chosen;
    const char* error;
  };
  AddFolder(kThesis);
  // The first folder's made folder and messages are cleared, so each case starts from two rows and
  // nothing made.
  ports.files.made.clear();
  Errors();
  for (const Case& c : {
           // A missing folder, then Thesis reached through a dot segment, which still counts as
           // guarded; the message repeats the path as it was chosen.
           Case{"C:\\Nowhere", "Папка не найдена: C:\\Nowhere."},
           Case{"C:\\Docs\\.\\Thesis\\", "Эта папка уже копируется: C:\\Docs\\.\\Thesis\\."},
       }) {
    SCOPED_TRACE(c.chosen);
    // The dotted path exists, so only its being guarded can refuse it.
    ports.files.folders.insert("C:\\Docs\\.\\Thesis\\");
    AddFolder(c.chosen);
    EXPECT_THAT(Errors(), ElementsAre(c.error));
    EXPECT_EQ(ports.properties.rows.size(), 2u);
    EXPECT_THAT(ports.files.made, IsEmpty());
  }
}

TEST_F(FolderWindowTest, ACopiesFolderThatCannotBeMadeIsSaidAndTheFolderStaysGuarded) {
  // Making the copies folder fails with access denied: the error names the proposed path and asks
  // for another, yet the row is added and keeps the proposal.
  ports.files.folderRefused = CopyResult::AccessDenied;
  AddFolder(kThesis);
  EXPECT_THAT(Errors(), ElementsAre(std::string("Не удалось создать папку для копий ") + kProposed +
                                    ": нет доступа. Выберите для этой папки другую папку для "
                                    "копий."));
  ASSERT_EQ(ports.properties.rows.size(), 2u);
  EXPECT_EQ(ports.properties.copyFolder, kProposed);
}

TEST_F(FolderWindowTest, ACopiesFolderHoldingTheFolderIsRefusedChosenOrTyped) {
  AddFolder(kThesis);
  Errors();
  // The expected message for a copies folder that contains Thesis.
  const auto refused = [](const std::string& copies) {
    return std::string("Папку ") + kThesis + " нельзя копировать в " + copies +
           ": копии попадали бы в неё саму. Выберите другую папку для копий.";
  };
  // The parent and the drive root both contain Thesis; the lower-case path differs only in letter
  // case and is taken as another folder here.
  for (const char* chosen : {"C:\\Docs", "C:\\", "c:\\docs\\thesis\\"}) {
    SCOPED_TRACE(chosen);
    ports.dialogs.nextFolder = chosen;
    app->BrowseForCopyFolder();
    if (std::string(chosen) == "c:\\docs\\thesis\\") {
      EXPECT_THAT(Errors(), IsEmpty()) << "other letters: another folder here";
      continue;
    }
    EXPECT_THAT(Errors(), ElementsAre(refused(chosen)));
    EXPECT_EQ(ports.properties.copyFolder, kProposed);
  }
  // Inside the folder is welcome: the folder's cycle leaves it out.
  ports.dialogs.nextFolder = "C:\\Docs\\Thesis\\old";
  app->BrowseForCopyFolder();
  EXPECT_THAT(Errors(), IsEmpty());
  EXPECT_EQ(ports.properties.copyFolder, "C:\\Docs\\Thesis\\old");

  // Typed, on the way to another folder it is no matter; left there, it is said once and not kept.
  for (const char* typed : {"C", "C:\\", "C:\\Docs\\The", "C:\\Docs\\Thesis"}) {
    // Partial paths go unchecked while typing; only the value left at hiding is tested.
    app->CopyFolderEdited(typed);
  }
  app->HideRequested();
  EXPECT_THAT(Errors(), ElementsAre(refused("C:\\Docs\\Thesis")));
  // The refused path is not kept: the folder chosen earlier remains stored.
  EXPECT_EQ(Stored("Files\\2\\CopyFolder"), "C:\\Docs\\Thesis\\old");
  app->ShowProperties();
  for (const char* typed : {"C:\\", "E:\\Архив"}) app->CopyFolderEdited(typed);
  app->HideRequested();
  EXPECT_THAT(Errors(), IsEmpty());
  EXPECT_EQ(Stored("Files\\2\\CopyFolder"), "E:\\Архив");
}

TEST_F(FolderWindowTest, BrowsingForAGuardedFolderChoosesAFolderAndKeepsItsCopiesFolder) {
  AddFolder(kThesis);
  ports.files.folders.insert("C:\\Docs\\Paper\\");
  ports.dialogs.nextFolder = "C:\\Docs\\Paper";
  app->BrowseForFile();
  // The chosen row is a folder, so Browse opens a folder dialog starting at Thesis; the empty
  // start belongs to AddFolder's own dialog.
  EXPECT_THAT(ports.dialogs.folderStartedWith, ElementsAre("", kThesis));
  EXPECT_THAT(ports.dialogs.startedWith, IsEmpty()) << "no file dialog";
  EXPECT_EQ(ports.properties.source, "C:\\Docs\\Paper");
  EXPECT_EQ(ports.properties.rows[1].name, "Paper\\");
  EXPECT_EQ(ports.properties.copyFolder, kProposed);
  // The new folder keeps the row's copies folder, so nothing is made beyond the first.
  EXPECT_THAT(ports.files.made, ElementsAre(std::string(kProposed) + "\\"));
}

}  // namespace
}  // namespace kestrovane
