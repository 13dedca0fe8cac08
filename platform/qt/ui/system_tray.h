#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/views.h"

namespace kestrovane::qt {

// The program's icon as a QSystemTrayIcon (a StatusNotifierItem on desktops that have one, an
// XEmbed icon in older trays) with its menu. The menu's commands and a double click on the icon
// come out as signals; a single click does nothing. With several files, "Открыть папку" and
// "Копии..." are submenus of their names, and the chosen one's number comes with the signal.
class SystemTray : public QObject, public TrayView {
  Q_OBJECT

 public:
  SystemTray();

  void ShowFiles(const std::vector<std::string>& names) override;
  void ShowIcon(TrayIcon icon, const std::string& tip) override;
  void RemoveIcon() override;
  void Notify(const std::string& title, const std::string& message) override;
  bool Available() override;

  // For the tests: what the desktop is shown.
  QSystemTrayIcon& Icon() { return icon_; }
  QMenu& Menu() { return menu_; }
  int IconChanges() const { return iconChanges_; }

 signals:
  void backupNowChosen();
  void propertiesChosen();
  void openFolderChosen(std::size_t file);
  void versionsChosen(std::size_t file);
  void quitChosen();

 private:
  // The menu anew for the files' names: each a command for one file, or several in a submenu.
  void BuildMenu();

  std::vector<std::string> names_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  std::optional<TrayIcon> shown_;
  int iconChanges_ = 0;
};

}  // namespace kestrovane::qt
