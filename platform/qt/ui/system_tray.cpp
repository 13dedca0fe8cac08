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
  // Each command runs after the menu has closed (queued), so its work, such as ending the
  // program, never runs inside the menu's own handling of the click.
  const auto addCommand = [this](const QString& text, void (SystemTray::*chosen)()) {
    connect(menu_.addAction(text), &QAction::triggered, this, chosen, Qt::QueuedConnection);
  };
  addCommand(tr("Back Up Now"), &SystemTray::backupNowChosen);
  addCommand(tr("Properties..."), &SystemTray::propertiesChosen);
  addCommand(tr("Open Folder"), &SystemTray::openFolderChosen);
  addCommand(tr("Copies..."), &SystemTray::versionsChosen);
  menu_.addSeparator();
  addCommand(tr("Exit"), &SystemTray::quitChosen);
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Qt reports a double click as Trigger, then DoubleClick.
    if (why == QSystemTrayIcon::DoubleClick) emit propertiesChosen();
  });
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
