// kestrovane.exe: the Windows views and services around the program, and the message loop.

#include <windows.h>

#include <commctrl.h>

#include "app/tray_app.h"
#include "app_window.h"
#include "presenter_wiring.h"
#include "properties_dialog.h"
#include "resource.h"
#include "single_instance.h"
#include "system/file_copier.h"
#include "system/folder_files.h"
#include "system/local_clock.h"
#include "system/registry_store.h"
#include "system/run_key_login_start.h"
#include "system/shell_tray.h"
#include "system/thread_background.h"
#include "system_dialogs.h"

namespace {

class MessageLoop final : public kestrovane::EventLoop {
 public:
  void Quit() override { PostQuitMessage(0); }

  // Until Quit. Tab, the arrow keys, Esc and Enter move through `dialog` as through any dialog.
  void Run(HWND dialog) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

// How long a later start waits for the running instance's window: that instance may itself have
// only just started.
constexpr DWORD kPatienceMilliseconds = 5000;

}  // namespace

// The program takes no arguments and reads no environment.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace kestrovane;
  // One program per user: a later start shows the running one's window and ends here, before it
  // shows or copies anything.
  win32::SingleInstance single;
  switch (single.ClaimOrHandOver(L"" APPLICATION_WINDOW_CLASS, kPatienceMilliseconds)) {
    case win32::SingleInstance::Start::Run:
      break;
    case win32::SingleInstance::Start::HandedOver:
      return 0;
    case win32::SingleInstance::Start::NoAnswer:
      return 1;
  }

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  win32::AppWindow application(instance);
  win32::PropertiesDialog properties(instance, application);
  win32::ShellTray tray(instance, application.Hwnd());
  win32::SystemDialogs dialogs(properties.Hwnd());
  MessageLoop loop;
  // The copy in the background uses the clock, the copier and the files: the background goes
  // first, stopping it.
  win32::LocalClock clock;
  win32::FileCopier copier;
  win32::FolderFiles files;
  win32::ThreadBackground background(instance);
  win32::RegistryStore store;
  win32::RunKeyLoginStart loginStart;

  TrayApp app({tray, properties, dialogs, loop, background, clock, copier, files, store, loginStart,
               win32::kPathSeparators});
  win32::PresenterWiring wiring(application, properties, tray, app);
  application.StartTicking();
  app.Start();
  loop.Run(properties.Hwnd());
  // A copy or a look-up left waiting on a file system that stopped answering still uses what the
  // destructors would free: the program ends here, its settings already saved.
  if (background.Abandoned()) ExitProcess(0);
  return 0;
}
