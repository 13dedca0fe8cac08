// kvpost: drives a running program from test scripts as the shell and the user would.
//   kvpost visible CLASS              exit 0 if a visible top-level window of CLASS exists
//   kvpost exists CLASS               exit 0 if any top-level window of CLASS exists
//   kvpost iconic CLASS               exit 0 if a window of CLASS is minimised
//   kvpost post CLASS MSG WPARAM LPARAM   posts a message (numbers in C notation)
//   kvpost keys CLASS KEY...          posts key presses (down, up, return, escape or a number)
//   kvpost rect CLASS                 prints the window's left, top, width and height
// Exit code 2: no such window.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  return std::wstring(text, text + std::strlen(text));  // class names are ASCII
}

HWND Find(const char* className, bool visibleOnly) {
  const std::wstring name = Wide(className);
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, name.c_str(), nullptr)) != nullptr) {
    if (!visibleOnly || IsWindowVisible(window)) return window;
  }
  return nullptr;
}

UINT_PTR Number(const char* text) {
  return static_cast<UINT_PTR>(std::strtoull(text, nullptr, 0));
}

WPARAM Key(const char* name) {
  if (!std::strcmp(name, "down")) return VK_DOWN;
  if (!std::strcmp(name, "up")) return VK_UP;
  if (!std::strcmp(name, "return")) return VK_RETURN;
  if (!std::strcmp(name, "escape")) return VK_ESCAPE;
  return Number(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: kvpost visible|exists|iconic|post|keys|rect CLASS ...\n", stderr);
    return 64;
  }
  const std::string command = argv[1];
  const HWND window = Find(argv[2], command == "visible" || command == "keys" || command == "rect");
  if (!window) return 2;
  if (command == "visible" || command == "exists") return 0;
  if (command == "iconic") return IsIconic(window) ? 0 : 1;
  if (command == "post" && argc == 6) {
    const auto lParam = static_cast<LPARAM>(Number(argv[5]));
    return PostMessageW(window, static_cast<UINT>(Number(argv[3])), Number(argv[4]), lParam) ? 0
                                                                                             : 1;
  }
  if (command == "keys") {
    for (int i = 3; i < argc; ++i) {
      const WPARAM key = Key(argv[i]);
      PostMessageW(window, WM_KEYDOWN, key, 1);
      PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
    return 0;
  }
  if (command == "rect") {
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  return 64;
}
