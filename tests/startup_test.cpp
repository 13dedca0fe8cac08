// Start-up: the window and tray icon are made hidden, then the settings are loaded in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake/program_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::Pair;

class StartupTest : public fake::ProgramTest {};

TEST_F(StartupTest, FirstStartUsesTheDefaultsAndStoresTheInterval) {
  Start();
  EXPECT_FALSE(form().Visible());
  EXPECT_FALSE(program->Application.ShowMainForm);
  EXPECT_EQ(program->Application.Title(), "Kestrovane");
  EXPECT_EQ(unit().Form1, &form());
  EXPECT_EQ(form().TrackBar1.Position(), 45);
  EXPECT_EQ(form().Label1.Caption(), "45");
  EXPECT_EQ(unit().TipTime, 60);
  EXPECT_TRUE(form().RadioButton2.Checked());
  EXPECT_EQ(form().Edit1.Text(), "");
  EXPECT_EQ(form().Bounds.Left, 200);
  EXPECT_EQ(form().Bounds.Top, 100);
  EXPECT_TRUE(form().CheckBox1.Checked());
  EXPECT_THAT(platform.store.writes, ElementsAre("Interval=45"));
  EXPECT_TRUE(platform.shell.errors.empty());
}

TEST_F(StartupTest, AddsTheTrayIconBeforeReadingTheSettings) {
  Store("Interval", "10");
  platform.store.failQuery.insert("Interval");  // the load fails at once
  Start();
  EXPECT_EQ(platform.shell.errors.size(), 1u);
  ASSERT_EQ(platform.tray.calls.size(), 1u);
  const auto& [op, data] = platform.tray.calls[0];
  EXPECT_EQ(op, TrayOp::Add);
  EXPECT_EQ(data.cbSize, 88u);
  EXPECT_EQ(data.hWnd, fake::FakeToolkit::kWindow);
  EXPECT_EQ(data.uID, 1u);
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.uCallbackMessage, 0x400u);
  EXPECT_EQ(data.hIcon, platform.icons.Load("MAIN"));
  EXPECT_EQ(form().Icon(), data.hIcon);
  EXPECT_EQ(data.Tip(), "Kestrovane");
  EXPECT_TRUE(std::all_of(data.szTip.begin() + 10, data.szTip.end(), [](char c) { return !c; }));
}

struct LoadCase {
  const char* interval;  // nullptr: not stored
  int position;
  std::vector<std::string> writes;
};

TEST_F(StartupTest, IntervalIsClampedAndWrittenBackOnlyWhenTheSliderMoves) {
  const LoadCase cases[] = {
      {"100", 60, {"Interval=60"}},
      {"abc", 45, {"Interval=45"}},
      {"010", 10, {}},
      {"10", 10, {}},
      {" 45", 45, {"Interval=45"}},
      {"45 ", 45, {"Interval=45"}},
      {"0x1E", 30, {"Interval=30"}},
      {"-3", 1, {"Interval=1"}},
  };
  for (const LoadCase& c : cases) {
    Reset();
    Store("Interval", c.interval);
    Start();
    EXPECT_EQ(form().TrackBar1.Position(), c.position) << c.interval;
    EXPECT_EQ(form().Label1.Caption(), std::to_string(c.position)) << c.interval;
    EXPECT_EQ(platform.store.writes, c.writes) << c.interval;
    if (c.writes.empty()) {
      EXPECT_EQ(Stored("Interval"), c.interval);
    }
  }
}

TEST_F(StartupTest, TheUnitChecksItsRadioButtonOrIsUsedUnchanged) {
  const std::tuple<const char*, int, bool, std::vector<std::string>> cases[] = {
      {"60", 60, false, {"Interval=45"}},
      {"3600", 3600, true, {"Interval=45", "TipTime=3600"}},  // the hours handler writes again
      {"7", 7, false, {"Interval=45"}},
  };
  for (const auto& [stored, unit, hours, writes] : cases) {
    Reset();
    Store("TipTime", stored);
    Start();
    EXPECT_EQ(this->unit().TipTime, unit) << stored;
    EXPECT_EQ(form().RadioButton1.Checked(), hours) << stored;
    EXPECT_EQ(form().RadioButton2.Checked(), !hours) << stored;
    EXPECT_EQ(platform.store.writes, writes) << stored;
  }
}

TEST_F(StartupTest, LoadsThePathPositionAndDailyChoice) {
  Store("Interval", "10");
  Store("Shell", "C:\\Отчёты\\план.xls");
  Store("Left", "-300");
  Store("Top", "2000");  // off the desktop: used unchanged
  Store("denCopy", "0");
  Start();
  EXPECT_EQ(form().Edit1.Text(), "C:\\Отчёты\\план.xls");
  EXPECT_EQ(form().Bounds.Left, -300);
  EXPECT_EQ(form().Bounds.Top, 2000);
  EXPECT_FALSE(form().CheckBox1.Checked());
  EXPECT_TRUE(platform.store.writes.empty());
}

TEST_F(StartupTest, AnIntervalOfAnotherTypeSkipsTheRestOfTheLoad) {
  platform.store.Put(fake::kSettingsKey, "Interval", {ValueType::Dword, std::string(4, '\x1e')});
  Store("TipTime", "3600");
  Store("Shell", "x.txt");
  Start();
  EXPECT_THAT(platform.shell.errors,
              ElementsAre(Pair("Invalid data type for 'Interval'", "Kestrovane")));
  EXPECT_EQ(form().TrackBar1.Position(), 10);
  EXPECT_EQ(form().Label1.Caption(), "10");
  EXPECT_EQ(unit().TipTime, 0);
  EXPECT_EQ(form().Edit1.Text(), "");
  EXPECT_FALSE(form().CheckBox1.Checked());
  EXPECT_FALSE(form().Visible());
}

TEST_F(StartupTest, WithoutANotificationAreaTheWindowShowsAtStart) {
  platform.tray.available = false;
  Start();
  EXPECT_TRUE(program->Application.ShowMainForm);
  EXPECT_TRUE(form().Visible());
}

TEST_F(StartupTest, TheWindowIsLaidOutAsDesigned) {
  Start();
  EXPECT_EQ(form().Caption(), "Свойства: Kestrovane");
  EXPECT_EQ(form().Bounds.Width, 369);
  EXPECT_EQ(form().Bounds.Height, 256);
  EXPECT_EQ(form().Button2.Bounds, (TBounds{288, 219, 73, 22}));
  EXPECT_EQ(form().TrackBar1.Parent(), &form().GroupBox1);
  std::vector<std::string> tabs;
  for (TControl* control : form().TabSequence()) tabs.push_back(control->Name());
  EXPECT_THAT(tabs, ElementsAre("Button2", "RadioButton1", "RadioButton2", "TrackBar1", "Edit1",
                                "CheckBox1", "ProgressBar1"));
  std::vector<std::string> menu;
  for (TMenuItem* item : form().PopupMenu1.Items) menu.push_back(item->Caption);
  EXPECT_THAT(menu, ElementsAre("Резервирование", "Свойства...", "-", "Закрыть"));
  // Peers are made in the order the window declares its parts, parents first.
  EXPECT_EQ(platform.toolkit.created.front(), "Form1");
  EXPECT_EQ(platform.toolkit.created.size(), 16u);
}

}  // namespace
}  // namespace kestrovane
