#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>
#include <vector>

#include "ui/tray.h"

namespace kestrovane::qt {

// The icon resources embedded from kestrovane.qrc. A handle is 1 + the icon's place in the table,
// so the same name always gives the same handle and 0 stays "no icon".
class QtIcons : public IconLoader {
 public:
  IconHandle Load(const std::string& name) override;
  QIcon Icon(IconHandle handle) const;
  // A picture resource by name, as drawn at its own size.
  static QPixmap Picture(const std::string& name);

 private:
  std::vector<std::pair<std::string, QIcon>> icons_;
};

}  // namespace kestrovane::qt
