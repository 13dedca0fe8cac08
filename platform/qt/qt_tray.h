#pragma once

#include <QSystemTrayIcon>
#include <memory>

#include "ui/tray.h"

namespace kestrovane::qt {

class QtIcons;
class QtToolkit;

// The tray icon as a QSystemTrayIcon (a StatusNotifierItem on desktops that have one, an XEmbed
// icon in older trays). Mouse actions reach the window as the record's callback message, posted
// like the Windows shell posts it: a double click, and a right-button press.
class QtTray : public TrayShell {
 public:
  QtTray(QtIcons& icons, QtToolkit& toolkit) : icons_(icons), toolkit_(toolkit) {}
  ~QtTray() override;

  bool Notify(TrayOp op, const TTrayData& data) override;
  TPoint CursorPos() override;
  bool IsAvailable() override;

  // For the tests: the icon as shown, or nullptr before the first add.
  const QSystemTrayIcon* Icon() const { return icon_.get(); }
  int IconChanges() const { return iconChanges_; }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);

  QtIcons& icons_;
  QtToolkit& toolkit_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  TTrayData data_{};
  int iconChanges_ = 0;
};

}  // namespace kestrovane::qt
