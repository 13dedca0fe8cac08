// The properties window and the tray: showing, closing, saving and the menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake/program_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class WindowTest : public fake::ProgramTest {
 protected:
  void SetUp() override {
    Store("Interval", "10");
    Start();
    platform.store.writes.clear();
  }
  void TrayMouse(std::intptr_t mouse, std::uint32_t message = TrayCallbackMessage) {
    form().UserMessage({message, 1, mouse});
  }
};

TEST_F(WindowTest, TheTrayOpensTheWindowOnADoubleClickAndTheMenuOnARightPress) {
  for (std::intptr_t ignored : {0x200, 0x201, 0x202, 0x205}) TrayMouse(ignored);
  TrayMouse(0x203, 0x401);  // another message
  EXPECT_FALSE(form().Visible());
  EXPECT_THAT(platform.modal.popups, IsEmpty());

  TrayMouse(0x203);
  EXPECT_TRUE(form().Visible());
  const int refreshes = platform.toolkit.refreshes["Form1"];
  TrayMouse(0x203);  // already shown: nothing changes
  EXPECT_EQ(platform.toolkit.refreshes["Form1"], refreshes);

  platform.tray.cursor = {1010, 740};
  TrayMouse(0x204);
  EXPECT_THAT(platform.modal.popups, ElementsAre(TPoint{1010, 740}));
}

TEST_F(WindowTest, TheIconComesBackWhenTheTrayIsRebuilt) {
  Tick(3);
  form().TrayRestarted();
  const auto& [op, data] = platform.tray.calls.back();
  EXPECT_EQ(op, TrayOp::Add);
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.hIcon, platform.tray.calls.front().second.hIcon);
  EXPECT_EQ(data.Tip(), "Kestrovane");

  form().N5.UserClick();  // once ended from the menu it stays gone
  const std::size_t calls = platform.tray.calls.size();
  form().TrayRestarted();
  EXPECT_EQ(platform.tray.calls.size(), calls);
}

TEST_F(WindowTest, HidingSavesTheWindowsSettingsInOrder) {
  form().N3.UserClick();
  form().Edit1.UserEdit("C:\\new.txt");
  form().CheckBox1.UserToggle(false);
  form().UserMoved(321, 45);
  form().Button2.UserClick();
  EXPECT_FALSE(form().Visible());
  EXPECT_THAT(platform.store.writes,
              ElementsAre("denCopy=0", "Left=321", "Top=45", "Shell=C:\\new.txt"));
  EXPECT_EQ(Stored("Shell"), "C:\\new.txt");

  platform.store.writes.clear();
  form().N3.UserClick();
  form().UserEscape();
  EXPECT_FALSE(form().Visible());
  EXPECT_EQ(platform.store.writes.size(), 4u);
}

TEST_F(WindowTest, TheCloseBoxHidesAndSavesButTheProgramRunsOn) {
  form().N3.UserClick();
  form().UserClose();
  EXPECT_FALSE(form().Visible());
  EXPECT_FALSE(program->Application.Terminated());
  EXPECT_FALSE(platform.shell.terminated);
  EXPECT_EQ(platform.store.writes.size(), 4u);
  Tick();  // still resident
  EXPECT_EQ(form().ProgressBar1.Position(), 1);
}

TEST_F(WindowTest, CloseFromTheMenuRemovesTheIconSavesAndEnds) {
  form().N3.UserClick();
  form().N5.UserClick();
  EXPECT_TRUE(unit().ClosingFromMenu);
  const auto& [op, data] = platform.tray.calls.back();
  EXPECT_EQ(op, TrayOp::Delete);
  EXPECT_EQ(data.uFlags, 0u);
  EXPECT_FALSE(form().Visible());
  EXPECT_EQ(platform.store.writes.size(), 4u);
  EXPECT_TRUE(platform.shell.terminated);
  EXPECT_TRUE(program->Application.Terminated());
}

TEST_F(WindowTest, CloseFromTheMenuEndsEvenWhenSavingFails) {
  platform.store.failSet.insert("Left");
  form().N5.UserClick();
  EXPECT_THAT(platform.store.writes, ElementsAre("denCopy=1"));  // the rest skipped
  EXPECT_THAT(platform.shell.errors,
              ElementsAre(Pair("Failed to set data for 'Left'", "Kestrovane")));
  EXPECT_TRUE(platform.shell.terminated);
}

TEST_F(WindowTest, AFailedSaveFromTheCloseBoxShowsTheErrorAndRunsOn) {
  platform.store.failSet.insert("denCopy");
  form().N3.UserClick();
  form().UserClose();
  EXPECT_FALSE(form().Visible());
  EXPECT_EQ(platform.shell.errors.size(), 1u);
  EXPECT_FALSE(platform.shell.terminated);
}

TEST_F(WindowTest, WithoutANotificationAreaTheCloseBoxEndsTheProgramAfterSaving) {
  platform.tray.available = false;
  form().UserClose();
  EXPECT_EQ(platform.store.writes.size(), 4u);
  EXPECT_TRUE(platform.shell.terminated);
}

TEST_F(WindowTest, TheSliderWritesTheIntervalAtEveryStepOfAMove) {
  for (int step : {11, 12, 12}) form().TrackBar1.UserScroll(step);
  EXPECT_EQ(form().Label1.Caption(), "12");
  EXPECT_THAT(platform.store.writes, ElementsAre("Interval=11", "Interval=12", "Interval=12"));
}

TEST_F(WindowTest, TheRadioButtonsWriteAndSetTheUnit) {
  form().RadioButton1.UserCheck();
  EXPECT_EQ(unit().TipTime, 3600);
  form().RadioButton1.UserCheck();  // already checked
  form().RadioButton2.UserCheck();
  EXPECT_EQ(unit().TipTime, 60);
  EXPECT_THAT(platform.store.writes, ElementsAre("TipTime=3600", "TipTime=60"));
  EXPECT_TRUE(form().Edit1.Enabled());
}

TEST_F(WindowTest, TheFileDialogFillsThePathOnlyWhenConfirmed) {
  form().Edit1.UserEdit("typed.txt");
  form().Button3.UserClick();  // cancelled
  EXPECT_EQ(form().Edit1.Text(), "typed.txt");
  platform.modal.nextChoice = "C:\\Docs\\chosen.doc";
  form().Button3.UserClick();
  EXPECT_EQ(form().Edit1.Text(), "C:\\Docs\\chosen.doc");
  form().Button3.UserClick();
  // The dialog starts from the last file chosen in this run, not from the edit field.
  EXPECT_THAT(platform.modal.dialogStartedWith, ElementsAre("", "", "C:\\Docs\\chosen.doc"));
  EXPECT_THAT(platform.store.writes, IsEmpty());  // the path is stored only on hiding
}

TEST_F(WindowTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  platform.store.failSet.insert("Interval");
  form().TrackBar1.UserScroll(20);
  EXPECT_THAT(platform.shell.errors,
              ElementsAre(Pair("Failed to set data for 'Interval'", "Kestrovane")));
  EXPECT_EQ(form().Label1.Caption(), "20");  // done before the failing write
  Tick();
  EXPECT_EQ(platform.shell.errors.size(), 1u);
}

}  // namespace
}  // namespace kestrovane
