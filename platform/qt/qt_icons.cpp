#include "qt_icons.h"

#include <algorithm>

namespace kestrovane::qt {
namespace {

QString ResourcePath(const std::string& name) {
  return QStringLiteral(":/icons/") + QString::fromStdString(name);
}

}  // namespace

IconHandle QtIcons::Load(const std::string& name) {
  auto found = std::find_if(icons_.begin(), icons_.end(),
                            [&name](const auto& entry) { return entry.first == name; });
  if (found == icons_.end()) {
    icons_.emplace_back(name, QIcon(ResourcePath(name)));
    found = icons_.end() - 1;
  }
  return static_cast<IconHandle>(found - icons_.begin()) + 1;
}

QIcon QtIcons::Icon(IconHandle handle) const {
  if (handle == 0 || handle > icons_.size()) return {};
  return icons_[handle - 1].second;
}

QPixmap QtIcons::Picture(const std::string& name) {
  return QPixmap(ResourcePath(name));
}

}  // namespace kestrovane::qt
