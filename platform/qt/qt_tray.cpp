#include "qt_tray.h"

#include <QCursor>

#include "qt_icons.h"
#include "qt_toolkit.h"
#include "ui/form.h"

namespace kestrovane::qt {

QtTray::~QtTray() = default;

bool QtTray::Notify(TrayOp op, const TTrayData& data) {
  if (op == TrayOp::Delete) {
    if (icon_) icon_->hide();
    return true;
  }
  if (!icon_) {
    icon_ = std::unique_ptr<QSystemTrayIcon>{new QSystemTrayIcon{icons_.Icon(data.hIcon)}};
    ++iconChanges_;
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
  } else if (data.hIcon != data_.hIcon) {
    // Each change costs the desktop a round trip: the icon is set only when it changes.
    icon_->setIcon(icons_.Icon(data.hIcon));
    ++iconChanges_;
  }
  const QString tip = QString::fromStdString(data.Tip());
  if (icon_->toolTip() != tip) icon_->setToolTip(tip);
  data_ = data;
  if (op == TrayOp::Add) icon_->show();
  return true;
}

TPoint QtTray::CursorPos() {
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

bool QtTray::IsAvailable() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::Activated(QSystemTrayIcon::ActivationReason reason) {
  // Qt reports a double click as Trigger, then DoubleClick; a single click does nothing.
  std::intptr_t mouse = 0;
  if (reason == QSystemTrayIcon::DoubleClick) mouse = kMouseLeftDoubleClick;
  if (reason == QSystemTrayIcon::Context) mouse = kMouseRightDown;
  if (mouse == 0) return;
  const TMessage message{data_.uCallbackMessage, data_.uID, mouse};
  const WindowHandle window = data_.hWnd;
  // Posted, not sent: the menu's own event loop then runs from the main loop, not from inside
  // the tray icon's mouse handler.
  QMetaObject::invokeMethod(
      icon_.get(),
      [this, window, message] {
        if (TForm* form = toolkit_.FormOf(window)) form->UserMessage(message);
      },
      Qt::QueuedConnection);
}

}  // namespace kestrovane::qt
