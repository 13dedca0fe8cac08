// The properties window as designed: places and sizes in pixels at 96 dpi, children relative to
// their group box, texts, hints, the tab order and the event bindings.

#include "ui/Unit1.h"

namespace kestrovane {

// Sets only design state. Handlers are bound after each control's initial value, so nothing loaded
// here writes to the settings, which do not exist yet.
void TForm1::LoadLayout() {
  SetCaption("Свойства: Kestrovane");
  Bounds = {0, 0, 369, 256};  // client size; the system places the window until settings move it
  BorderStyle = TBorderStyle::Single;
  SystemMenu = true;
  MinimizeBox = true;
  MaximizeBox = false;
  // The window stays above other windows while shown.
  StayOnTop = true;
  ShowHint = true;

  Button2.Bounds = {288, 219, 73, 22};
  Button2.SetCaption("Закрыть");
  Button2.Hint = "Сохранение настроек";
  // Cancel makes Esc press this button, so Esc hides and saves exactly as "Закрыть" does.
  Button2.Cancel = true;
  Button2.TabOrder = 0;
  // Bound to the hiding-and-saving handler.
  Button2.OnClick = [this] { Button1Click(); };

  GroupBox1.Bounds = {8, 8, 353, 113};
  GroupBox1.SetCaption("Интервал");
  GroupBox1.TabOrder = 1;

  Label1.Bounds = {320, 80, 12, 13};
  // Matches the slider's design position 10; TrackBar1Change rewrites it at each move.
  Label1.SetCaption("10");

  Image1.Bounds = {10, 20, 32, 32};
  Image1.Picture = "MAINICON";

  Label4.Bounds = {48, 20, 297, 33};
  Label4.SetCaption("Здесь задаётся интервал, через который выбранный файл будет резервироваться.");
  Label4.AutoSize = false;
  Label4.WordWrap = true;

  RadioButton1.Bounds = {10, 56, 57, 17};
  RadioButton1.SetCaption("Часы");
  RadioButton1.TabOrder = 0;
  RadioButton1.OnClick = [this] { RadioButton1Click(); };

  RadioButton2.Bounds = {10, 80, 65, 17};
  RadioButton2.SetCaption("Минуты");
  RadioButton2.TabOrder = 1;
  RadioButton2.SetChecked(true);  // before its handler is bound: design state only
  RadioButton2.OnClick = [this] { RadioButton2Click(); };

  TrackBar1.Bounds = {80, 78, 233, 25};
  TrackBar1.Min = 1;
  // Intervals run from 1 to 60 in the chosen unit; a position outside is held to these ends.
  TrackBar1.Max = 60;
  TrackBar1.LineSize = 1;
  TrackBar1.PageSize = 2;
  TrackBar1.ThumbLength = 16;
  TrackBar1.TickMarks = false;
  // Set before OnChange is bound, so no interval is written; LoadSettings then puts the stored
  // value or 45.
  TrackBar1.SetPosition(10);
  TrackBar1.TabOrder = 2;
  TrackBar1.OnChange = [this] { TrackBar1Change(); };

  GroupBox2.Bounds = {8, 126, 353, 75};
  GroupBox2.TabOrder = 2;

  Label3.Bounds = {10, 19, 88, 13};
  Label3.SetCaption("Выбранный файл");

  Edit1.Bounds = {104, 17, 212, 20};
  Edit1.TabOrder = 0;

  Button3.Bounds = {322, 17, 22, 20};
  Button3.Hint = "Обзор файлов";
  Button3.Glyph = "FOLDER";
  Button3.OnClick = [this] { Button3Click(); };

  CheckBox1.Bounds = {12, 48, 333, 17};
  CheckBox1.SetCaption("Хранить только суточную копию");
  CheckBox1.TabOrder = 1;

  ProgressBar1.Bounds = {8, 225, 271, 8};
  ProgressBar1.TabOrder = 3;

  Timer1.Enabled = true;
  // 1000 ms per tick, which is why Elapsed and the thresholds count seconds.
  Timer1.Interval = 1000;
  Timer1.OnTimer = [this] { Timer1Timer(); };

  N1.Caption = "Резервирование";
  N1.OnClick = [this] { N1Click(); };
  N3.Caption = "Свойства...";
  N3.OnClick = [this] { N3Click(); };
  // A separator between the commands and "Закрыть"; it has no handler.
  N6.Caption = "-";
  N5.Caption = "Закрыть";
  N5.OnClick = [this] { N5Click(); };
  // Menu order: copy now, properties, separator, close.
  PopupMenu1.Items = {&N1, &N3, &N6, &N5};

  // One filter that shows every file.
  OpenDialog.Filter = "Все файлы|*.*";
  OpenDialog.HideReadOnly = true;
  OpenDialog.EnableSizing = true;
  OpenDialog.MaxFileName = 260;
}

}  // namespace kestrovane
