#pragma once

#include <cstdint>
#include <memory>

#include "app/platform.h"
#include "settings/reg_ini_file.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/tray.h"

namespace kestrovane {

class TForm1;

// The program-wide values of the window unit: one set per run of the program.
struct Unit1Globals {
  TForm1* Form1 = nullptr;
  std::int32_t Elapsed = 0;  // seconds counted since the last copy attempt
  std::int32_t TipTime = 0;  // seconds per interval unit, as loaded
  bool ClosingFromMenu = false;
};

// The properties window. Its controls are the live settings: the tick reads them each time.
class TForm1 : public TForm {
 public:
  TForm1(TApplication& application, Unit1Globals& globals, const Platform& platform);

  TPopupMenu PopupMenu1;
  TMenuItem N1;
  TMenuItem N3;
  TMenuItem N5;
  TButton Button2;
  TTimer Timer1;
  TOpenDialog OpenDialog;
  TMenuItem N6;
  TGroupBox GroupBox1;
  TLabel Label1;
  TRadioButton RadioButton1;
  TRadioButton RadioButton2;
  TTrackBar TrackBar1;
  TGroupBox GroupBox2;
  TLabel Label3;
  TEdit Edit1;
  TImage Image1;
  TLabel Label4;
  TProgressBar ProgressBar1;
  TSpeedButton Button3;
  TCheckBox CheckBox1;
  std::unique_ptr<TRegIniFile> Settings;
  TTrayData TrayData;

  // Event handlers.
  void FormCreate();
  void FormClose(TCloseAction& Action);
  void Button1Click();
  void Button3Click();
  void TrackBar1Change();
  void RadioButton1Click();
  void RadioButton2Click();
  void Timer1Timer();
  void N1Click();
  void N3Click();
  void N5Click();
  void TrayIconMessage(TMessage& Msg);

  // The desktop's notification area was rebuilt (its shell restarted) and lost the icon.
  void TrayRestarted();

 protected:
  void DoClose(TCloseAction& action) override { FormClose(action); }
  void Dispatch(TMessage& message) override;

 private:
  void LoadLayout();  // the window's design: places, sizes, texts and event bindings
  void LoadSettings();
  void SetUnit(std::int32_t seconds);
  void Backup();
  void TickFeedback();
  void UpdateTrayIcon();

  Unit1Globals& globals_;
  Platform platform_;
};

}  // namespace kestrovane
