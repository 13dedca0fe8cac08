#pragma once

#include "ui/tray.h"

namespace kestrovane::win32 {

// Icon resources of the program's own module. LoadIcon shares its icons, so the same name
// always gives the same handle, and none is ever destroyed.
class ResourceIcons final : public IconLoader {
 public:
  IconHandle Load(const std::string& name) override;
};

}  // namespace kestrovane::win32
