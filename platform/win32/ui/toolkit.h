#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app_window.h"
#include "ui/controls.h"

namespace kestrovane::win32 {

// Makes the Win32 peers of a form, its controls and its timers.
class Toolkit : public kestrovane::Toolkit {
 public:
  Toolkit(HINSTANCE instance, AppWindow& application);

  std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form) override;
  std::unique_ptr<ComponentPeer> CreateControlPeer(TControl& control) override;
  std::unique_ptr<ComponentPeer> CreateTimerPeer(TTimer& timer) override;

  // Runs when the desktop's notification area has been rebuilt (the shell restarted), which
  // the shell announces to every top-level window with the registered "TaskbarCreated".
  void SetTrayRestartedHandler(std::function<void()> handler) {
    onTrayRestarted_ = std::move(handler);
  }

 private:
  HINSTANCE instance_;
  AppWindow& application_;
  UINT taskbarCreated_;
  std::function<void()> onTrayRestarted_;
};

}  // namespace kestrovane::win32
