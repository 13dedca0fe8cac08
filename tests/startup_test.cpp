// Start-up: the tray icon first, then the settings, loaded in order, the window hidden.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::Pair;

class StartupTest : public TrayAppTest {};

TEST_F(StartupTest, FirstStartUsesTheDefaultsAndStoresTheInterval) {
  Start();
  const auto& window = ports.properties;
  EXPECT_FALSE(window.visible);
  EXPECT_THAT(window.titles, ElementsAre("Kestrovane"));
  EXPECT_EQ(window.interval, 45);
  EXPECT_EQ(window.unit, Unit::Minutes);
  EXPECT_EQ(window.source, "");
  EXPECT_EQ(window.position, (ScreenPoint{200, 100}));
  EXPECT_TRUE(window.dailyOnly);
  EXPECT_EQ(window.progressMax, 100);  // the bar's range until the first second is counted
  EXPECT_THAT(ports.store.writes, ElementsAre("Interval=45"));
  EXPECT_TRUE(ports.dialogs.errors.empty());
  EXPECT_FALSE(app->Ended());
}

TEST_F(StartupTest, AddsTheTrayIconBeforeReadingTheSettings) {
  Store("Interval", "10");
  ports.store.failQuery.insert("Interval");  // the load fails at once
  Start();
  EXPECT_EQ(ports.dialogs.errors.size(), 1u);
  ASSERT_EQ(ports.tray.shown.size(), 1u);
  EXPECT_EQ(ports.tray.shown[0].icon, TrayIcon::Normal);
  EXPECT_EQ(ports.tray.shown[0].tip, "Kestrovane");
}

TEST_F(StartupTest, IntervalIsClampedAndWrittenBackOnlyWhenItDiffersFromTheWindowsTen) {
  const struct {
    const char* stored;
    int shown;
    std::vector<std::string> writes;
  } cases[] = {
      {"100", 60, {"Interval=60"}},
      {"abc", 45, {"Interval=45"}},
      {"010", 10, {}},
      {"10", 10, {}},
      {" 45", 45, {"Interval=45"}},
      {"45 ", 45, {"Interval=45"}},
      {"0x1E", 30, {"Interval=30"}},
      {"-3", 1, {"Interval=1"}},
  };
  for (const auto& c : cases) {
    Reset();
    Store("Interval", c.stored);
    Start();
    EXPECT_EQ(ports.properties.interval, c.shown) << c.stored;
    EXPECT_EQ(ports.store.writes, c.writes) << c.stored;
    if (c.writes.empty()) {
      EXPECT_EQ(Stored("Interval"), c.stored);
    }
  }
}

TEST_F(StartupTest, TheUnitShowsAsHoursOrMinutesOrIsCountedUnchanged) {
  const struct {
    const char* stored;
    Unit shown;
    int ticksToCopy;  // with the interval at 1
    std::vector<std::string> writes;
  } cases[] = {
      {"60", Unit::Minutes, 60, {"Interval=1"}},
      {"3600", Unit::Hours, 3600, {"Interval=1", "TipTime=3600"}},  // written again
      {"7", Unit::Minutes, 7, {"Interval=1"}},
  };
  for (const auto& c : cases) {
    Reset();
    Store("Interval", "1");
    Store("TipTime", c.stored);
    Store("Shell", "a.txt");
    Start();
    EXPECT_EQ(ports.properties.unit, c.shown) << c.stored;
    EXPECT_EQ(ports.store.writes, c.writes) << c.stored;
    Tick(c.ticksToCopy - 1);
    EXPECT_EQ(Copies(), 0u) << c.stored;
    Tick();
    EXPECT_EQ(Copies(), 1u) << c.stored;
  }
}

TEST_F(StartupTest, LoadsThePathPositionAndDailyChoice) {
  Store("Interval", "10");
  Store("Shell", "C:\\Отчёты\\план.xls");
  Store("Left", "-300");
  Store("Top", "2000");  // off the desktop: used unchanged
  Store("denCopy", "0");
  Start();
  EXPECT_EQ(ports.properties.source, "C:\\Отчёты\\план.xls");
  EXPECT_EQ(ports.properties.position, (ScreenPoint{-300, 2000}));
  EXPECT_FALSE(ports.properties.dailyOnly);
  EXPECT_TRUE(ports.store.writes.empty());
}

TEST_F(StartupTest, AValueThatCannotBeReadLeavesTheOthersInForce) {
  // Each stored value unreadable in turn (of another type); the rest still load.
  const struct {
    const char* broken;
    int interval;
    Unit unit;
    std::string source;
    ScreenPoint position;
    bool dailyOnly;
  } cases[] = {
      {"Interval", 10, Unit::Hours, "x.txt", {30, 40}, false},
      {"TipTime", 5, Unit::Minutes, "x.txt", {30, 40}, false},
      {"Shell", 5, Unit::Hours, "", {30, 40}, false},
      {"Top", 5, Unit::Hours, "x.txt", {-1, -1}, false},
      {"denCopy", 5, Unit::Hours, "x.txt", {30, 40}, false},
  };
  for (const auto& c : cases) {
    Reset();
    for (auto [name, text] : {std::pair{"Interval", "5"},
                              {"TipTime", "3600"},
                              {"Shell", "x.txt"},
                              {"Left", "30"},
                              {"Top", "40"},
                              {"denCopy", "0"}}) {
      Store(name, text);
    }
    ports.store.PutWrongType(c.broken);
    Start();
    const std::string error = std::string("Invalid data type for '") + c.broken + "'";
    EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair(error, "Kestrovane")));
    const auto& window = ports.properties;
    EXPECT_EQ(window.interval, c.interval) << c.broken;
    EXPECT_EQ(window.unit, c.unit) << c.broken;
    EXPECT_EQ(window.source, c.source) << c.broken;
    EXPECT_EQ(window.position, c.position) << c.broken;  // unmoved: where the system put it
    EXPECT_EQ(window.dailyOnly, c.dailyOnly) << c.broken;
    EXPECT_FALSE(window.visible) << c.broken;
  }
}

TEST_F(StartupTest, ASettingsStoreThatRefusesWritesStillBacksUpWhatIsStored) {
  Store("Interval", "100");  // to be written back as 60
  Store("TipTime", "3600");  // to be written again
  Store("Shell", "C:\\report.doc");
  ports.store.failSet = {"Interval", "TipTime"};
  Start();
  EXPECT_THAT(ports.dialogs.errors,  // one box, for the first
              ElementsAre(Pair("Failed to set data for 'Interval'", "Kestrovane")));
  Tick(60 * 3600);
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair("C:\\report.doc", "C:\\05.03.24report.doc")));
}

TEST_F(StartupTest, TheErrorBoxEndsAMessageWithAFullStopWhereItHasNone) {
  ports.store.failCreate = true;  // the first write, "Interval", fails
  Start();
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Failed to create key Kestrovane.", "Kestrovane")));
}

TEST_F(StartupTest, WhatTheStoreHasToTellIsShownOnce) {
  ports.store.notice = "kept aside";
  Start();
  app->HideRequested();
  EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair("kept aside.", "Kestrovane")));
}

TEST_F(StartupTest, WithoutANotificationAreaTheWindowShowsAtStart) {
  ports.tray.available = false;
  Start();
  EXPECT_TRUE(ports.properties.visible);
}

}  // namespace
}  // namespace kestrovane
