#pragma once

namespace kestrovane {
class TrayApp;
}

namespace kestrovane::qt {

class PropertiesWindow;
class SystemTray;

// Hands what the user does in the tray and the window to the presenter. The views are made and
// handed to the presenter first; this connects them once it exists.
void ConnectToPresenter(SystemTray& tray, PropertiesWindow& window, TrayApp& app);

}  // namespace kestrovane::qt
