#pragma once

#include <QIcon>

#include "app/views.h"

namespace kestrovane::qt {

// The tray's pictures, from the resources embedded by kestrovane.qrc.
QIcon TrayIconImage(TrayIcon icon);

}  // namespace kestrovane::qt
