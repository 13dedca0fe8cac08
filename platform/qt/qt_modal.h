#pragma once

#include <QStringList>
#include <string>

#include "ui/controls.h"

namespace kestrovane::qt {

// The tray menu and the open dialog run their own event loops, so the timer ticks on meanwhile.
class QtModal : public ModalUi {
 public:
  void Popup(TPopupMenu& menu, TPoint at) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;
};

// "description|pattern|description|pattern…" as Qt's name filters "description (pattern)". A
// pattern "*.*" means every file, as on Windows, and so becomes "*".
QStringList NameFilters(const std::string& filter);

}  // namespace kestrovane::qt
