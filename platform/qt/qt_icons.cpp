/*
 * Maps each tray state to its embedded picture; Normal, and any value outside the three listed,
 * gets the main icon.
 */
#include "qt_icons.h"

namespace kestrovane::qt {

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

}  // namespace kestrovane::qt
