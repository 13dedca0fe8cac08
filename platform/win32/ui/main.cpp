// kestrovane.exe: the Windows views and services around the program, and the message loop.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/language.h"
#include "app/texts.h"
#include "app/tray_app.h"
#include "app_window.h"
#include "console_output.h"
#include "properties_dialog.h"
#include "resource.h"
#include "resources.h"
#include "single_instance.h"
#include "system/file_copier.h"
#include "system/file_restoring.h"
#include "system/folder_change_save_watch.h"
#include "system/folder_files.h"
#include "system/local_clock.h"
#include "system/registry_store.h"
#include "system/run_key_login_start.h"
#include "system/shell_tray.h"
#include "system/system_date_form.h"
#include "system/thread_background.h"
#include "system/utf.h"
#include "system_dialogs.h"
#include "versions_dialog.h"

namespace {

class MessageLoop final : public kestrovane::EventLoop {
 public:
  void Quit() override { PostQuitMessage(0); }

  // Until Quit. Tab, the arrow keys, Esc and Enter move through `dialog` and `versions` as
  // through any dialog; F5 refreshes the list of copies.
  void Run(HWND dialog, kestrovane::win32::VersionsDialog& versions) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (versions.TranslateKeys(message) || IsDialogMessageW(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

// How long a later start waits for the running instance's window: that instance may itself have
// only just started.
constexpr DWORD kPatienceMilliseconds = 5000;

// The switches the program was started with, as Windows splits its command line.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(kestrovane::win32::Narrow(words[i]));
  LocalFree(words);
  return arguments;
}

}  // namespace

// The program reads its switches and no environment.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace kestrovane;
  // One program per user: a later start hands its command (by default: show the window) to the
  // running one and ends here, before it shows or copies anything.
  win32::SingleInstance single;
  win32::RunningInstance running(single, L"" APPLICATION_WINDOW_CLASS, kPatienceMilliseconds);
  const Launch launch = LaunchFromCommandLine(Arguments(), running, true);
  win32::PrintForUser(launch.output, launch.errors, launch.boxWithoutTerminal, kAppTitle);
  if (!launch.run) return launch.exitCode;

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES |
                   ICC_LISTVIEW_CLASSES;
  InitCommonControlsEx(&controls);

  // The language every window is made in: the stored choice, else the user's Windows.
  win32::RegistryStore store;
  const Language language = ChosenLanguage(store, win32::SystemLanguage());
  const win32::SystemDateForm dates;

  win32::AppWindow application(instance, language);
  win32::PropertiesDialog properties(instance, application, language);
  win32::VersionsDialog versions(instance, application.Hwnd(), language);
  win32::ShellTray tray(instance, application.Hwnd());
  win32::SystemDialogs dialogs(properties.Hwnd(), instance, language);
  MessageLoop loop;
  // The copy in the background uses the clock, the copier and the files: the background goes
  // first, stopping it.
  win32::LocalClock clock;
  win32::FileCopier copier;
  win32::FolderFiles files;
  win32::FileRestoring restoring;
  win32::ThreadBackground background(instance);
  win32::RunKeyLoginStart loginStart;
  win32::FolderChangeSaveWatch saves(instance);

  TrayApp app({tray, properties, versions, dialogs, loop, background, clock, copier, files,
               restoring, store, loginStart, saves, win32::kPathSeparators, language, &dates,
               /*namesIgnoreCase=*/true});
  saves.OnSaved([&app](const std::string& path) { app.FileSaved(path); });
  saves.OnTreeChanged([&app](const std::string& path) { app.TreeChanged(path); });
  application.SetTray(tray);
  application.Attach(app);
  properties.Attach(app);
  versions.Attach(app);
  application.StartTicking();
  app.Start(launch.atStart, launch.file);
  loop.Run(properties.Hwnd(), versions);
  // Whatever the windows and the watch still hear as they go reaches no presenter that has gone.
  saves.OnSaved(nullptr);
  saves.OnTreeChanged(nullptr);
  versions.Detach();
  properties.Detach();
  application.Detach();
  // A copy or a look-up left waiting on a file system that stopped answering still uses what the
  // destructors would free: the program ends here, its settings already saved.
  if (background.Abandoned()) ExitProcess(0);
  return 0;
}
