// The properties window and the tray: showing, hiding, saving, the menu's commands and the
// window's own controls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class WindowTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Interval", "10");
    Store("Shell", "report.doc");
    Start();
    ports.store.writes.clear();
  }
};

TEST_F(WindowTest, ShowingTheWindowTwiceOpensItOnce) {
  app->ShowProperties();
  app->ShowProperties();
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_EQ(ports.properties.opened, 1);
}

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
  app->ShowProperties();
  const fake::FakeProperties& shown = ports.properties;
  EXPECT_EQ(shown.interval, 10);
  EXPECT_EQ(shown.unit, Unit::Hours);
  EXPECT_EQ(shown.source, "report.doc");
  EXPECT_FALSE(shown.dailyOnly);
  EXPECT_TRUE(shown.skipUnchanged);
  EXPECT_EQ(shown.keepCopies, 7);
  EXPECT_EQ(shown.startAtLogin, false);
  EXPECT_EQ(std::make_pair(shown.progressMax, shown.progressPosition), std::make_pair(36000, 3));
}

TEST_F(WindowTest, StartingTheProgramAgainBringsTheWindowToTheFrontEvenWhenShown) {
  app->StartedAgain();
  app->StartedAgain();
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_EQ(ports.properties.opened, 2);
  EXPECT_EQ(Copies(), 0u);
}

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
  for (const Case& c : {
           Case{false, true, false, true, nullptr},
           Case{true, false, false, false, nullptr},
           Case{false, true, true, false, "Не удалось включить запуск при входе в систему."},
           Case{true, false, true, true, "Не удалось отключить запуск при входе в систему."},
       }) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.asked << " refused " << c.refused);
    Reset();
    ports.loginStart.enabled = c.before;
    Start();
    app->ShowProperties();
    ports.loginStart.refuse = c.refused;
    app->StartAtLoginToggled(c.asked);
    EXPECT_EQ(ports.loginStart.enabled, c.after);
    EXPECT_EQ(ports.properties.startAtLogin, c.after);
    if (c.error) {
      EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair(c.error, "Kestrovane")));
    } else {
      EXPECT_THAT(ports.dialogs.errors, IsEmpty());
    }
  }
}

TEST_F(WindowTest, TheIconComesBackWhenTheTrayIsRebuiltButNotOnceEnded) {
  Tick(3);
  const std::size_t shown = ports.tray.shown.size();
  app->TrayRestarted();
  EXPECT_EQ(ports.tray.removals, 1) << "the lost icon is forgotten, so that it is put anew";
  ASSERT_EQ(ports.tray.shown.size(), shown + 1);
  EXPECT_EQ(ports.tray.shown.back().icon, TrayIcon::Normal);
  EXPECT_EQ(ports.tray.shown.back().tip, "Kestrovane");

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
  EXPECT_THAT(ports.store.writes,
              ElementsAre("denCopy=0", "Left=321", "Top=45", "Shell=C:\\new.txt"));

  ports.store.writes.clear();
  app->ShowProperties();
  EXPECT_TRUE(ports.properties.visible);  // it opens again after hiding
  app->CloseRequested();
  EXPECT_FALSE(ports.properties.visible);
  EXPECT_EQ(ports.store.writes.size(), 4u);
  EXPECT_FALSE(ports.loop.quit);  // the close box only hides: the program runs on
  Tick();
  EXPECT_EQ(ports.properties.progressPosition, 1);
}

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
  EXPECT_FALSE(ports.properties.visible);
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Failed to set data for 'denCopy'", "Свойства: Kestrovane")));
  EXPECT_FALSE(ports.loop.quit);
}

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
  Tick(10 * 60);
  EXPECT_EQ(Copies(), 1u);
  // Started again, it comes back from the taskbar.
  app->StartedAgain();
  EXPECT_FALSE(ports.properties.minimized);
  app->HideRequested();
  EXPECT_TRUE(ports.properties.visible);
  ports.store.writes.clear();
  app->CloseRequested();
  EXPECT_THAT(ports.store.writes, Contains("Shell=report.doc"));
  EXPECT_TRUE(ports.loop.quit);
}

TEST_F(WindowTest, TheEndOfTheSessionEndsAtOnceSavingNothing) {
  app->ShowProperties();
  app->SessionEnding();
  EXPECT_TRUE(ports.loop.quit);
  EXPECT_THAT(ports.store.writes, IsEmpty());
  EXPECT_EQ(ports.tray.removals, 0);
}

TEST_F(WindowTest, TheSliderWritesTheIntervalAtEveryStepOfAMove) {
  for (int step : {11, 12, 12, 99}) app->IntervalMoved(step);
  EXPECT_EQ(ports.properties.interval, 60);
  EXPECT_THAT(ports.store.writes,
              ElementsAre("Interval=11", "Interval=12", "Interval=12", "Interval=60"));
}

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
  app->SourceEdited("typed.txt");
  app->BrowseForFile();                              // cancelled
  EXPECT_EQ(ports.properties.source, "report.doc");  // unchanged: the typed text is the view's own
  ports.dialogs.nextChoice = "C:\\Docs\\chosen.doc";
  app->BrowseForFile();
  EXPECT_EQ(ports.properties.source, "C:\\Docs\\chosen.doc");
  app->BrowseForFile();
  // The dialog starts from the last file chosen in this run, not from the typed path.
  EXPECT_THAT(ports.dialogs.startedWith, ElementsAre("", "", "C:\\Docs\\chosen.doc"));
  EXPECT_THAT(ports.store.writes, IsEmpty());  // the path is stored only on hiding
  app->BackupNow();
  EXPECT_EQ(ports.copier.copies.back().first, "C:\\Docs\\chosen.doc");
}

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
  Tick(1200);
  EXPECT_EQ(Copies(), 1u);  // 20 minutes, not 20 hours
}

}  // namespace
}  // namespace kestrovane
