// kvpost: drives a running program from test scripts as the shell and the user would.
//   kvpost visible CLASS              exit 0 if a visible top-level window of CLASS exists
//   kvpost exists CLASS               exit 0 if any top-level window of CLASS exists
//   kvpost iconic CLASS               exit 0 if a window of CLASS is minimised
//   kvpost post CLASS MSG WPARAM LPARAM   posts a message (numbers in C notation)
//   kvpost keys CLASS KEY...          posts key presses (down, up, return, escape or a number)
//   kvpost rect CLASS                 prints the window's left, top, width and height
//   kvpost count CLASS                prints how many top-level windows of CLASS there are
//   kvpost checked CLASS ID           exit 0 if the window's check box ID is checked, 1 if not
//   kvpost center CLASS ID            prints the screen point in the middle of the window's
//                                     control ID, for a real click there
//   kvpost rows CLASS ID              prints how many rows the window's list ID has
//   kvpost keysto CLASS ID KEY...     posts key presses to the window's control ID
//   kvpost text CLASS                 prints the texts of the window's controls, one a line, in
//                                     UTF-8
//   kvpost caption CLASS              prints the window's own text, its title, in UTF-8
//   kvpost settext CLASS ID TEXT      sets the text of the window's control ID (UTF-8), as
//                                     typing it would; for a file dialog's name box
//   kvpost hold PATH SECONDS          holds the file open for reading, sharing no writing, as
//                                     an office program holds its document, then ends
//   kvpost dacl KEY [SDDL]            prints the access list of HKEY_CURRENT_USER\KEY, or sets it
//                                     (as an administrator may), in the security descriptor
//                                     language
// Exit code 2: no such window (or key).

#include <windows.h>

#include <commctrl.h>
#include <sddl.h>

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

// The access list of a key below HKEY_CURRENT_USER: printed, or set from `sddl`.
int KeyDacl(const char* path, const char* sddl) {
  HKEY key = nullptr;
  const REGSAM access = sddl ? WRITE_DAC : READ_CONTROL;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, access, &key) != ERROR_SUCCESS) {
    return 2;
  }
  int result = 1;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (sddl) {
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(Wide(sddl).c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr) &&
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS) {
      result = 0;
    }
  } else {
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::string bytes(size, '\0');
    LPWSTR text = nullptr;
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, bytes.data(), &size) == ERROR_SUCCESS &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            bytes.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
      std::printf("%ls\n", text);
      LocalFree(text);
      result = 0;
    }
  }
  LocalFree(descriptor);
  RegCloseKey(key);
  return result;
}

UINT_PTR Number(const char* text) {
  return static_cast<UINT_PTR>(std::strtoull(text, nullptr, 0));
}

WPARAM Key(const char* name) {
  if (!std::strcmp(name, "down")) return VK_DOWN;
  if (!std::strcmp(name, "up")) return VK_UP;
  if (!std::strcmp(name, "return")) return VK_RETURN;
  if (!std::strcmp(name, "escape")) return VK_ESCAPE;
  if (!std::strcmp(name, "home")) return VK_HOME;
  return Number(name);
}

void PostKeys(HWND window, int count, char** keys) {
  for (int i = 0; i < count; ++i) {
    const WPARAM key = Key(keys[i]);
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
}

void PrintLine(const wchar_t* text, int length) {
  char utf8[4096] = {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, sizeof utf8, nullptr, nullptr);
  std::fwrite(utf8, 1, static_cast<std::size_t>(bytes), stdout);
  std::fputc('\n', stdout);
}

BOOL CALLBACK PrintText(HWND control, LPARAM) {
  wchar_t text[1024] = {};
  PrintLine(text, GetWindowTextW(control, text, 1024));
  return TRUE;
}

int Hold(const char* path, const char* seconds) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Sleep(static_cast<DWORD>(Number(seconds) * 1000));
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(
        "usage: kvpost visible|exists|iconic|post|keys|rect|count|checked|center|rows|keysto|text|"
        "caption|settext "
        "CLASS ...\n"
        "       kvpost hold PATH SECONDS\n"
        "       kvpost dacl KEY [SDDL]\n",
        stderr);
    return 64;
  }
  const std::string command = argv[1];
  if (command == "dacl") return KeyDacl(argv[2], argc > 3 ? argv[3] : nullptr);
  if (command == "hold" && argc == 4) return Hold(argv[2], argv[3]);
  if (command == "count") {
    int count = 0;
    for (HWND at = nullptr; (at = FindWindowExW(nullptr, at, Wide(argv[2]).c_str(), nullptr));) {
      ++count;
    }
    std::printf("%d\n", count);
    return 0;
  }
  const HWND window =
      Find(argv[2], command == "visible" || command == "keys" || command == "rect" ||
                        command == "checked" || command == "center" || command == "rows" ||
                        command == "keysto" || command == "text" || command == "caption" ||
                        command == "settext");
  if (!window) return 2;
  if (command == "visible" || command == "exists") return 0;
  if (command == "iconic") return IsIconic(window) ? 0 : 1;
  if (command == "post" && argc == 6) {
    const auto lParam = static_cast<LPARAM>(Number(argv[5]));
    return PostMessageW(window, static_cast<UINT>(Number(argv[3])), Number(argv[4]), lParam) ? 0
                                                                                             : 1;
  }
  if (command == "keys") {
    PostKeys(window, argc - 3, argv + 3);
    return 0;
  }
  if (command == "keysto" && argc >= 4) {
    const HWND control = GetDlgItem(window, static_cast<int>(Number(argv[3])));
    if (!control) return 2;
    PostKeys(control, argc - 4, argv + 4);
    return 0;
  }
  if (command == "rows" && argc == 4) {
    const HWND list = GetDlgItem(window, static_cast<int>(Number(argv[3])));
    if (!list) return 2;
    std::printf("%ld\n", static_cast<long>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
    return 0;
  }
  if (command == "settext" && argc == 5) {
    const HWND control = GetDlgItem(window, static_cast<int>(Number(argv[3])));
    if (!control) return 2;
    // Sent, not posted: the system carries WM_SETTEXT's text over to the program's process.
    wchar_t text[4096] = {};
    MultiByteToWideChar(CP_UTF8, 0, argv[4], -1, text, 4096);
    return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
  }
  if (command == "text") {
    EnumChildWindows(window, &PrintText, 0);
    return 0;
  }
  if (command == "caption") {
    wchar_t text[1024] = {};
    PrintLine(text, GetWindowTextW(window, text, 1024));
    return 0;
  }
  if (command == "checked" && argc == 4) {
    return IsDlgButtonChecked(window, static_cast<int>(Number(argv[3]))) == BST_CHECKED ? 0 : 1;
  }
  if (command == "center" && argc == 4) {
    const HWND control = GetDlgItem(window, static_cast<int>(Number(argv[3])));
    if (!control) return 2;
    RECT r{};
    GetWindowRect(control, &r);
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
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
