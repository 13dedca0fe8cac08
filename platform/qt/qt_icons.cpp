#include "qt_icons.h"

namespace kestrovane::qt {

QIcon TrayIconImage(TrayIcon icon) {
  switch (icon) {
    case TrayIcon::Blank:
      return QIcon(QStringLiteral(":/icons/NONE"));
    case TrayIcon::Normal:
    case TrayIcon::Warning:  // the program's own icon until a warning picture is drawn
      break;
  }
  return QIcon(QStringLiteral(":/icons/MAIN"));
}

}  // namespace kestrovane::qt
