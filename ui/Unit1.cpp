/*
 * Runs the program's properties window and tray icon. The constructor lays out the controls and
 * creates their handles; FormCreate then adds the tray icon, opens the settings under the vendor
 * key and loads them into the controls, so any handler that writes settings needs FormCreate
 * first. Each second the timer passes Elapsed, shared through Unit1Globals, to CountTick against a
 * threshold built from the slider and the unit's seconds; when that returns true, Backup copies
 * the file named in Edit1 and zeroes Elapsed. Every tick then refreshes the title, the tray icon
 * and the progress bar. ClosingFromMenu decides whether a close ends the program or only hides the
 * window.
 */
#include "ui/Unit1.h"

#include <algorithm>
#include <exception>

#include "backup/tick.h"
#include "settings/int_text.h"

namespace kestrovane {
namespace {

// Root key of the settings store handed to TRegIniFile; every value below is read and written
// under kSection.
const std::string kVendorKey = "Software\\Tavrel";
const std::string kSection = "Kestrovane";
// Copied character by character into the tray data's tip buffer, so its length must fit that
// buffer.
const std::string kTrayTip = "Kestrovane";

}  // namespace

TForm1::TForm1(TApplication& application, Unit1Globals& globals, const Platform& platform)
    : TForm(application, "Form1"),
      PopupMenu1(*this, "PopupMenu1", platform.modal),
      N1(*this, "N1"),
      N3(*this, "N3"),
      N5(*this, "N5"),
      Button2(*this, this, "Button2"),
      Timer1(*this, "Timer1"),
      OpenDialog(*this, "OpenDialog", platform.modal),
      N6(*this, "N6"),
      GroupBox1(*this, this, "GroupBox1"),
      Label1(*this, &GroupBox1, "Label1"),
      RadioButton1(*this, &GroupBox1, "RadioButton1"),
      RadioButton2(*this, &GroupBox1, "RadioButton2"),
      TrackBar1(*this, &GroupBox1, "TrackBar1"),
      GroupBox2(*this, this, "GroupBox2"),
      Label3(*this, &GroupBox2, "Label3"),
      Edit1(*this, &GroupBox2, "Edit1"),
      Image1(*this, &GroupBox1, "Image1"),
      Label4(*this, &GroupBox1, "Label4"),
      ProgressBar1(*this, this, "ProgressBar1"),
      Button3(*this, &GroupBox2, "Button3"),
      CheckBox1(*this, &GroupBox2, "CheckBox1"),
      globals_(globals),
      platform_(platform) {
  // The design must be in place before the handles are made: LoadLayout sets Timer1.Enabled and
  // binds every event, and handle creation works from those values.
  LoadLayout();
  CreateHandles(platform_.toolkit);  // also arms Timer1
}

void TForm1::FormCreate() {
  SetIcon(platform_.icons.Load("MAIN"));

  // The tray data is filled once here and reused by every later Add, Modify and Delete; only hIcon
  // and uFlags change afterwards.
  TrayData.cbSize = kTrayDataSize;
  TrayData.hWnd = Handle();
  TrayData.uID = kTrayIconId;
  TrayData.uCallbackMessage = TrayCallbackMessage;
  TrayData.hIcon = Icon();
  std::copy_n(kTrayTip.begin(), kTrayTip.size(), TrayData.szTip.begin());
  TrayData.uFlags = kTrayFlagsAll;
  platform_.tray.Notify(TrayOp::Add, TrayData);

  // Settings exist only from here on, after the tray icon is added; nothing before this line may
  // write a setting.
  Settings = std::make_unique<TRegIniFile>(platform_.store, kVendorKey);
  LoadSettings();
}

// Read defaults: interval 45, unit minutes, no file, position 200,100, daily copy on.
void TForm1::LoadSettings() {
  // Order matters: an error skips every read after it.
  TrackBar1.SetPosition(Settings->ReadInteger(kSection, "Interval", 45));
  const std::int32_t unit = Settings->ReadInteger(kSection, "TipTime", kSecondsPerMinute);
  // Only 60 and 3600 tick a button; any other stored unit ticks neither but is still used by the
  // tick through TipTime.
  if (unit == kSecondsPerMinute) RadioButton2.SetChecked(true);
  if (unit == kSecondsPerHour) RadioButton1.SetChecked(true);
  globals_.TipTime = unit;
  Edit1.SetText(Settings->ReadString(kSection, "Shell", ""));
  SetLeft(Settings->ReadInteger(kSection, "Left", 200));
  SetTop(Settings->ReadInteger(kSection, "Top", 100));
  CheckBox1.SetChecked(Settings->ReadBool(kSection, "denCopy", true));
}

void TForm1::FormClose(TCloseAction& Action) {
  // Without a notification area the window is the only way to end the program.
  const bool ending = globals_.ClosingFromMenu || !platform_.tray.IsAvailable();
  // caFree lets the window go when the program is ending; caNone keeps it, and hiding then comes
  // from Button1Click.
  Action = ending ? caFree : caNone;
  if (!ending) {
    // Not ending: a write that throws here reaches the caller, with the window already hidden.
    Button1Click();
    return;
  }
  // A failed save must not keep an ending program running with neither icon nor window:
  // the error is shown, then the program ends.
  try {
    Button1Click();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

// Hides first, so the window is gone even if the first write fails. The writes run in the order
// denCopy, Left, Top, Shell, and a write that throws skips every write after it.
void TForm1::Button1Click() {
  Hide();
  Settings->WriteBool(kSection, "denCopy", CheckBox1.Checked());
  Settings->WriteInteger(kSection, "Left", Bounds.Left);
  Settings->WriteInteger(kSection, "Top", Bounds.Top);
  Settings->WriteString(kSection, "Shell", Edit1.Text());
}

void TForm1::Button3Click() {
  // A cancelled dialog leaves Edit1 as typed.
  if (OpenDialog.Execute()) Edit1.SetText(OpenDialog.FileName);
}

// Runs on every change of position, repeats included: the label and the stored interval follow
// each step.
void TForm1::TrackBar1Change() {
  Label1.SetCaption(IntToText(TrackBar1.Position()));
  Settings->WriteInteger(kSection, "Interval", TrackBar1.Position());
}

void TForm1::RadioButton1Click() {
  SetUnit(kSecondsPerHour);
}

void TForm1::RadioButton2Click() {
  SetUnit(kSecondsPerMinute);
}

void TForm1::SetUnit(std::int32_t seconds) {
  // Written before TipTime changes, so a failing write leaves the old unit in force: 20 on the
  // slider with hours refused still means 20 × 60 seconds. After the write, the file controls are
  // enabled.
  Settings->WriteInteger(kSection, "TipTime", seconds);
  globals_.TipTime = seconds;
  Button3.SetEnabled(true);
  Label3.SetEnabled(true);
  Edit1.SetEnabled(true);
}

// Feedback runs on every tick, whether or not a copy was made.
void TForm1::Timer1Timer() {
  if (CountTick(globals_.Elapsed, Threshold(TrackBar1.Position(), globals_.TipTime))) Backup();
  TickFeedback();
}

// "Backup" from the tray makes a copy now, whatever the count.
void TForm1::N1Click() {
  // Backup zeroes Elapsed, so the next timed copy comes a full interval after this one.
  Backup();
  TickFeedback();
}

void TForm1::N3Click() {
  Show();
}

void TForm1::N5Click() {
  // Set before Close so that FormClose ends the program and TrayRestarted no longer puts the icon
  // back.
  globals_.ClosingFromMenu = true;
  TrayData.uFlags = 0;
  platform_.tray.Notify(TrayOp::Delete, TrayData);
  Close();
}

// LParam carries the mouse event on the icon: a left double click opens the window, a right press
// opens the menu at the cursor, and anything else is ignored.
void TForm1::TrayIconMessage(TMessage& Msg) {
  switch (Msg.LParam) {
    case kMouseLeftDoubleClick:
      N3Click();
      break;
    case kMouseRightDown: {
      const TPoint at = platform_.tray.CursorPos();
      PopupMenu1.Popup(at.x, at.y);
      break;
    }
    default:
      break;
  }
}

void TForm1::TrayRestarted() {
  // Without the icon the program would run on unreachable: no icon, no window, no way to end it.
  if (globals_.ClosingFromMenu) return;
  TrayData.uFlags = kTrayFlagsAll;
  platform_.tray.Notify(TrayOp::Add, TrayData);
}

// Only the tray's callback message is handled here; every other message is left alone.
void TForm1::Dispatch(TMessage& message) {
  if (message.Msg == TrayCallbackMessage) TrayIconMessage(message);
}

void TForm1::Backup() {
  MakeBackup({platform_.clock, platform_.copier, platform_.pathSeparators}, Edit1.Text(),
             CheckBox1.Checked());
  // Zeroed only after MakeBackup returns; if it throws, the count keeps running.
  globals_.Elapsed = 0;
}

void TForm1::TickFeedback() {
  // From the first tick on, the application title is the window's caption.
  Application().SetTitle(Caption());
  // Runs before SetMax below, so the icon choice sees the maximum left by the previous tick.
  UpdateTrayIcon();
  // Example: slider 10 in hours gives a maximum of 10 × 3600 = 36000, with the position the
  // seconds counted so far.
  ProgressBar1.SetMax(Threshold(TrackBar1.Position(), globals_.TipTime));
  ProgressBar1.SetPosition(globals_.Elapsed);
}

void TForm1::UpdateTrayIcon() {
  // The blink test reads the maximum before this tick sets it: the previous threshold.
  TrayData.hIcon = NextTrayIcon(TrayData.hIcon, Icon(), platform_.icons.Load("NONE"),
                                ProgressBar1.Max(), globals_.Elapsed);
  TrayData.uFlags = kTrayFlagsAll;
  platform_.tray.Notify(TrayOp::Modify, TrayData);
}

}  // namespace kestrovane
