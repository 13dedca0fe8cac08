#include "ui/system_tray.h"

namespace kestrovane::qt {
namespace {

// The tray's pictures, from the resources embedded by kestrovane.qrc.
QIcon TrayIconImage(TrayIcon icon) {
  switch (icon) {
    case TrayIcon::Blank:
      return QIcon(QStringLiteral(":/icons/NONE"));
    case TrayIcon::Warning:
      return QIcon(QStringLiteral(":/icons/WARNING"));
    case TrayIcon::Normal:
      break;
  }
  return QIcon(QStringLiteral(":/icons/MAIN"));
}

}  // namespace

SystemTray::SystemTray() {
  BuildMenu();
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Qt reports a double click as Trigger, then DoubleClick.
    if (why == QSystemTrayIcon::DoubleClick) emit propertiesChosen();
  });
}

void SystemTray::ShowFiles(const std::vector<std::string>& names) {
  // Only a change: the menu may be open, and the names change only with the list of files.
  if (names == names_) return;
  const bool wereSeveral = names_.size() > 1;
  names_ = names;
  if (wereSeveral || names_.size() > 1) BuildMenu();
}

void SystemTray::BuildMenu() {
  menu_.clear();
  for (QMenu* files : menu_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete files;
  // Each command runs after the menu has closed (queued), so its work, such as ending the
  // program, never runs inside the menu's own handling of the click.
  const auto addCommand = [this](QMenu& menu, const QString& text, auto chosen) {
    connect(menu.addAction(text), &QAction::triggered, this, chosen, Qt::QueuedConnection);
  };
  // A plain command for the only file, else a submenu of the files' names.
  const auto addForEachFile = [&](const QString& text, void (SystemTray::*chosen)(std::size_t)) {
    if (names_.size() <= 1) {
      addCommand(menu_, text, [this, chosen] { emit(this->*chosen)(0); });
      return;
    }
    QMenu* files = menu_.addMenu(text);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // A name's '&' is a character, not the mark of a shortcut.
      QString name = QString::fromStdString(names_[i]).replace('&', QStringLiteral("&&"));
      addCommand(*files, name, [this, chosen, i] { emit(this->*chosen)(i); });
    }
  };
  addCommand(menu_, tr("Back Up Now"), [this] { emit backupNowChosen(); });
  addCommand(menu_, tr("Properties..."), [this] { emit propertiesChosen(); });
  addForEachFile(tr("Open Folder"), &SystemTray::openFolderChosen);
  addForEachFile(tr("Copies..."), &SystemTray::versionsChosen);
  menu_.addSeparator();
  addCommand(menu_, tr("Exit"), [this] { emit quitChosen(); });
}

void SystemTray::ShowIcon(TrayIcon icon, const std::string& tip) {
  // Each change costs the desktop a round trip: the icon and the tip are set only when they
  // change, not at every tick.
  if (shown_ != icon) {
    icon_.setIcon(TrayIconImage(icon));
    shown_ = icon;
    ++iconChanges_;
  }
  const QString tipText = QString::fromStdString(tip);
  if (icon_.toolTip() != tipText) icon_.setToolTip(tipText);
  if (!icon_.isVisible()) icon_.show();
}

void SystemTray::RemoveIcon() {
  icon_.hide();
}

void SystemTray::Notify(const std::string& title, const std::string& message) {
  // The desktop's notifications where it has them; Qt's own balloon beside an XEmbed icon.
  icon_.showMessage(QString::fromStdString(title), QString::fromStdString(message),
                    QIcon(QStringLiteral(":/icons/MAINICON")));
}

bool SystemTray::Available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace kestrovane::qt
