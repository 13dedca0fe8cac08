#include "app/program.h"

namespace kestrovane {

Program::Program(const Platform& platform) : Application(platform.shell) {
  // The program lives in the tray; only a desktop without one gets the window at start.
  Application.ShowMainForm = !platform.tray.IsAvailable();
  Application.SetTitle("Kestrovane");
  Form1 = std::make_unique<TForm1>(Application, Unit1, platform);
  Unit1.Form1 = Form1.get();
  Application.MainForm = Form1.get();
  Application.HandleEvent([this] { Form1->FormCreate(); });
  if (Application.ShowMainForm) Form1->Show();
}

}  // namespace kestrovane
