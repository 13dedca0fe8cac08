/*
 * Tests for the UI controls, run against a fake shell and a fake toolkit. Each test builds
 * controls on the fixture's form and group box. It then drives them either through setters
 * standing for code or through User* calls standing for the user. It checks clamping, when
 * handlers run, radio grouping by parent, what reaches the native peers after CreateHandles, and
 * how a handler's exception is shown.
 */
#include "ui/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/application.h"
#include "fake/fake_platform.h"
#include "ui/form.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Members are built in declaration order, and each takes an earlier one: app takes the shell, form
// takes app, and box takes form. Reordering them would hand over unbuilt objects.
class ControlsTest : public testing::Test {
 protected:
  fake::FakeShell shell;
  fake::FakeToolkit toolkit;
  TApplication app{shell};
  TForm form{app, "Form"};
  TGroupBox box{form, &form, "Box"};
  // Counts OnChange calls made by the slider tests.
  int changes = 0;
};

// SetPosition clamps into Min..Max and calls OnChange only when the shown position changes. 10
// gives no call, 100→60 one, 60 none, -5→1 one, 0→1 none and 45 one, four in all.
TEST_F(ControlsTest, SliderSetFromCodeClampsAndReportsOnlyRealChanges) {
  TTrackBar slider(form, &box, "Slider");
  slider.Min = 1;
  slider.Max = 60;
  slider.SetPosition(10);
  slider.OnChange = [this] { ++changes; };
  const std::pair<int, int> steps[] = {{10, 10}, {100, 60}, {60, 60}, {-5, 1}, {0, 1}, {45, 45}};
  int expected = 0;
  int previous = 10;
  for (auto [set, shown] : steps) {
    slider.SetPosition(set);
    expected += shown != previous;
    previous = shown;
    EXPECT_EQ(slider.Position(), shown) << set;
    EXPECT_EQ(changes, expected) << set;
  }
}

// Each UserScroll calls OnChange, even with no movement, and 99 is still clamped to 60.
TEST_F(ControlsTest, SliderReportsEveryScrollNotificationFromTheUser) {
  TTrackBar slider(form, &box, "Slider");
  slider.Min = 1;
  slider.Max = 60;
  slider.OnChange = [this] { ++changes; };
  slider.UserScroll(20);
  slider.UserScroll(20);  // the end of a drag, without movement
  slider.UserScroll(99);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(slider.Position(), 60);
}

// Buttons with the same parent uncheck each other. OnClick runs when a button becomes checked,
// whether by SetChecked or by the user, and never when it already was.
TEST_F(ControlsTest, RadioButtonsRunTheirHandlerOnlyWhenBecomingChecked) {
  TRadioButton hours(form, &box, "Hours");
  TRadioButton minutes(form, &box, "Minutes");
  TRadioButton elsewhere(form, &form, "Elsewhere");  // another group is left alone
  std::vector<std::string> clicks;
  hours.OnClick = [&] { clicks.push_back("hours"); };
  minutes.OnClick = [&] { clicks.push_back("minutes"); };
  elsewhere.SetChecked(true);

  minutes.SetChecked(true);
  minutes.UserCheck();  // already checked: nothing
  hours.UserCheck();
  hours.SetChecked(true);
  minutes.UserCheck();
  EXPECT_THAT(clicks, ElementsAre("minutes", "hours", "minutes"));
  EXPECT_TRUE(minutes.Checked());
  EXPECT_FALSE(hours.Checked());
  EXPECT_TRUE(elsewhere.Checked());
}

// The maximum starts at 100. Setting it below the minimum of 0 throws and keeps the old value, and
// lowering it pulls the position down.
TEST_F(ControlsTest, ProgressBarRefusesAMaximumBelowItsMinimum) {
  TProgressBar bar(form, &form, "Bar");
  EXPECT_EQ(bar.Max(), 100);
  bar.SetMax(0);  // equal to the minimum is allowed
  EXPECT_THROW(bar.SetMax(-1), std::exception);
  EXPECT_EQ(bar.Max(), 0);
  bar.SetMax(50);
  bar.SetPosition(80);
  EXPECT_EQ(bar.Position(), 50);
  bar.SetMax(30);
  EXPECT_EQ(bar.Position(), 30);  // never beyond the maximum
}

// Peers are created parent first, in construction order. SetText refreshes the edit but the user's
// own edit does not, and a second Show refreshes the form no more.
TEST_F(ControlsTest, StateChangesReachTheNativePeer) {
  TEdit edit(form, &box, "Edit");
  TCheckBox check(form, &box, "Check");
  form.CreateHandles(toolkit);
  EXPECT_THAT(toolkit.created, ElementsAre("Form", "Box", "Edit", "Check"));
  edit.SetText("a");
  edit.UserEdit("b");  // the user's own typing is already on screen
  check.SetChecked(true);
  form.Show();
  form.Show();
  EXPECT_EQ(edit.Text(), "b");
  EXPECT_EQ(toolkit.refreshes["Edit"], 1);
  EXPECT_EQ(toolkit.refreshes["Check"], 1);
  EXPECT_EQ(toolkit.refreshes["Form"], 1);
  EXPECT_EQ(form.Handle(), fake::FakeToolkit::kWindow);
}

// UserClick catches what the handler throws and hands the message, with the application title as
// caption, to the shell's error box.
TEST_F(ControlsTest, TheErrorGuardShowsTheMessageAndSkipsTheRest) {
  app.SetTitle("Kestrovane");
  TButton button(form, &form, "Button");
  bool after = false;
  button.OnClick = [&] {
    throw std::runtime_error("Failed to set data for 'Shell'");
    after = true;
  };
  button.UserClick();
  EXPECT_FALSE(after);
  EXPECT_THAT(shell.errors, ElementsAre(Pair("Failed to set data for 'Shell'", "Kestrovane")));
}

// A full stop is added when the last character sorts above '.', as Cyrillic does; an empty message
// stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersSortingAboveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Failed to create key Kestrovane", "Failed to create key Kestrovane."},
      {"Done.", "Done."},
      {"Done!", "Done!"},  // '!' sorts below '.'
      {"Ошибка", "Ошибка."},
      {"", ""},
  };
  for (auto [message, text] : cases) EXPECT_EQ(ErrorBoxText(message), text);
}

// SetTitle reaches the shell only when the title differs from the last one.
TEST_F(ControlsTest, TheTitleReachesTheShellOnlyWhenItChanges) {
  app.SetTitle("Kestrovane");
  app.SetTitle("Свойства: Kestrovane");
  app.SetTitle("Свойства: Kestrovane");
  EXPECT_THAT(shell.titles, ElementsAre("Kestrovane", "Свойства: Kestrovane"));
}

// Escape clicks only the button whose Cancel flag is set.
TEST_F(ControlsTest, EscPressesTheCancelButton) {
  TButton ok(form, &form, "Ok");
  TButton cancel(form, &form, "Cancel");
  cancel.Cancel = true;
  std::string pressed;
  ok.OnClick = [&] { pressed += "ok"; };
  cancel.OnClick = [&] { pressed += "cancel"; };
  form.UserEscape();
  EXPECT_EQ(pressed, "cancel");
}

}  // namespace
}  // namespace kestrovane
