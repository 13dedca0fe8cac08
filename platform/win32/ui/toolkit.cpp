/*
 * Creates the Win32 peers of a form, its controls and its timers: a form gets a FormWindow
 * carrying the registered "TaskbarCreated" message id and the tray-restart handler, and each
 * control or timer peer attaches to the FormWindow that is its owner's peer. The form's peer must
 * therefore exist before any of its parts' peers, or WindowOf throws.
 */
#include "toolkit.h"

#include <stdexcept>

#include "control_peers.h"
#include "form_window.h"

namespace kestrovane::win32 {
namespace {

FormWindow& WindowOf(const TComponent& component) {
  auto* window = dynamic_cast<FormWindow*>(component.Owner().Peer());
  if (!window) throw std::logic_error("the form's window must exist before its parts");
  return *window;
}

// A timer of the form's window: WM_TIMER reaches the timer's Tick, also while a menu, a dialog
// or a message box runs its own message loop.
class TimerPeer : public ComponentPeer {
 public:
  TimerPeer(FormWindow& window, TTimer& timer) : window_(window), timer_(timer) {
    window_.AddTimer(Id(), timer_);
    Refresh();
  }
  ~TimerPeer() override {
    KillTimer(window_.Hwnd(), Id());
    window_.RemoveTimer(Id());
  }
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;

  void Refresh() override {
    // A disabled timer, or an interval of zero or less, is killed; calling SetTimer again with the
    // same id restarts it with the new interval.
    if (timer_.Enabled && timer_.Interval > 0) {
      SetTimer(window_.Hwnd(), Id(), static_cast<UINT>(timer_.Interval), nullptr);
    } else {
      KillTimer(window_.Hwnd(), Id());
    }
  }

 private:
  // The peer's own address is the timer id, so each live peer has a distinct id without a counter.
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  FormWindow& window_;
  TTimer& timer_;
};

}  // namespace

Toolkit::Toolkit(HINSTANCE instance, AppWindow& application)
    : instance_(instance),
      application_(application),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

std::unique_ptr<WindowPeer> Toolkit::CreateWindowPeer(TForm& form) {
  return std::make_unique<FormWindow>(form, instance_, application_, taskbarCreated_,
                                      onTrayRestarted_);
}

std::unique_ptr<ComponentPeer> Toolkit::CreateControlPeer(TControl& control) {
  return MakeControlWindow(WindowOf(control), control);
}

std::unique_ptr<ComponentPeer> Toolkit::CreateTimerPeer(TTimer& timer) {
  return std::make_unique<TimerPeer>(WindowOf(timer), timer);
}

}  // namespace kestrovane::win32
