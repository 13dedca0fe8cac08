#include "qt_tray.h"

#include "qt_icons.h"

namespace kestrovane::qt {

QtTray::QtTray() {
  // Each command runs after the menu has closed (queued), so its work, such as ending the
  // program, never runs inside the menu's own handling of the click.
  const auto addCommand = [this](const QString& text, void (QtTray::*chosen)()) {
    connect(menu_.addAction(text), &QAction::triggered, this, chosen, Qt::QueuedConnection);
  };
  addCommand(QStringLiteral("Резервирование"), &QtTray::backupNowChosen);
  addCommand(QStringLiteral("Свойства..."), &QtTray::propertiesChosen);
  addCommand(QStringLiteral("Открыть папку"), &QtTray::openFolderChosen);
  menu_.addSeparator();
  addCommand(QStringLiteral("Закрыть"), &QtTray::quitChosen);
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Qt reports a double click as Trigger, then DoubleClick.
    if (why == QSystemTrayIcon::DoubleClick) emit propertiesChosen();
  });
}

void QtTray::ShowIcon(TrayIcon icon, const std::string& tip) {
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

void QtTray::RemoveIcon() {
  icon_.hide();
}

void QtTray::Notify(const std::string& title, const std::string& message) {
  // The desktop's notifications where it has them; Qt's own balloon beside an XEmbed icon.
  icon_.showMessage(QString::fromStdString(title), QString::fromStdString(message),
                    QIcon(QStringLiteral(":/icons/MAINICON")));
}

bool QtTray::Available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace kestrovane::qt
