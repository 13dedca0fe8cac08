#pragma once

namespace kestrovane {
class TrayApp;
}

namespace kestrovane::qt {

class PropertiesWindow;
class SystemTray;
class VersionsWindow;

// Hands what the user does in the tray and the window to the presenter. The views are made and
// handed to the presenter first; this connects them once it exists.
void ConnectToPresenter(SystemTray& tray, PropertiesWindow& window, VersionsWindow& versions,
                        TrayApp& app);

}  // namespace kestrovane::qt
