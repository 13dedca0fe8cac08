// kestrovane.exe: the Win32 peers around the portable program, and the message loop.

#include <windows.h>

#include <commctrl.h>

#include "app/platform.h"
#include "app/program.h"
#include "app_window.h"
#include "modal_ui.h"
#include "system/file_copier.h"
#include "system/local_clock.h"
#include "system/registry_store.h"
#include "system/resource_icons.h"
#include "system/shell_tray.h"
#include "toolkit.h"

// The program takes no arguments and reads no environment.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  using namespace kestrovane;
  win32::AppWindow application(instance);
  win32::Toolkit toolkit(instance, application);
  win32::ModalUi modal;
  win32::ShellTray tray;
  win32::ResourceIcons icons;
  win32::LocalClock clock;
  win32::FileCopier copier;
  win32::RegistryStore store;
  const Platform platform{application, toolkit, modal, tray, icons, clock, copier, store, "\\:"};

  Program program(platform);
  toolkit.SetTrayRestartedHandler([&program] {
    program.Application.HandleEvent([&program] { program.Form1->TrayRestarted(); });
  });

  const auto form = reinterpret_cast<HWND>(program.Form1->Handle());
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, the arrow keys, Esc and Enter move through the properties window like a dialog.
    if (IsDialogMessageW(form, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return Program::kExitCode;
}
