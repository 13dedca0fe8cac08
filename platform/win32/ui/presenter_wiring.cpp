/*
 * Routes the application and properties windows' events to TrayApp while this object lives: the
 * constructor attaches both windows, the destructor detaches them in reverse order.
 */
#include "presenter_wiring.h"

namespace kestrovane::win32 {

PresenterWiring::PresenterWiring(AppWindow& application, PropertiesDialog& properties,
                                 ShellTray& tray, TrayApp& app)
    : application_(application), properties_(properties), tray_(tray), app_(app) {
  application_.Attach(*this);
  properties_.Attach(*this);
}

PresenterWiring::~PresenterWiring() {
  properties_.Detach();
  application_.Detach();
}

void PresenterWiring::TrayRestarted() {
  // The tray object hears of the restart before the presenter does.
  tray_.ShellRestarted();
  app_.TrayRestarted();
}

}  // namespace kestrovane::win32
