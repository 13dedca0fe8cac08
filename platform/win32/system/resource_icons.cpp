/*
 * Loads a named icon resource from the program's own executable, widening the UTF-8 name for
 * LoadIconW.
 */
#include "system/resource_icons.h"

#include <windows.h>

#include "system/utf.h"

namespace kestrovane::win32 {

IconHandle ResourceIcons::Load(const std::string& name) {
  // GetModuleHandleW(nullptr) is the running .exe; a name it lacks yields a null handle.
  return reinterpret_cast<IconHandle>(LoadIconW(GetModuleHandleW(nullptr), Widen(name).c_str()));
}

}  // namespace kestrovane::win32
