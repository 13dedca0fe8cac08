#include "system_dialogs.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <utility>

#include "resource.h"
#include "resources.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr std::size_t kLongestName = MAX_PATH;

// Centred across the monitor, a third of the free height from its top.
void PlaceDialog(HWND dialog) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(GetWindow(dialog, GW_OWNER), MONITOR_DEFAULTTOPRIMARY),
                       &monitor)) {
    return;
  }
  const RECT& screen = monitor.rcMonitor;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = screen.left + (screen.right - screen.left - width) / 2;
  const int top = screen.top + (screen.bottom - screen.top - height) / 3;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The Explorer-style dialog calls its hook from a child dialog; the real dialog is its parent,
// whose size is final once the dialog reports that it has set itself up.
UINT_PTR CALLBACK DialogHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
    PlaceDialog(GetParent(child));
  }
  return 0;
}

// The full path of `path` as Windows resolves it against the current folder; empty on failure.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// Whether `path` names a folder (true) or a file (false); nothing when neither is there.
std::optional<bool> IsFolder(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::optional<std::wstring> ExplorerParameters(const std::string& folder,
                                               const std::string& selected) {
  if ((folder + selected).find('"') != std::string::npos) return std::nullopt;
  if (!selected.empty()) {
    const std::wstring file = FullPath(Widen(folder + selected));
    if (IsFolder(file) == false) return L"/select,\"" + file + L"\"";
  }
  std::wstring full = FullPath(folder.empty() ? L"." : Widen(folder));
  if (IsFolder(full) != true) return std::nullopt;
  // "C:\data", as Explorer names a folder; a drive's root keeps its backslash.
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return L"\"" + full + L"\"";
}

namespace {

// Explorer of the Windows folder, started directly: never through a shell, and never another
// explorer.exe that the current folder might hold. `parameter` is the folder and the item, its
// own to delete.
DWORD WINAPI OpenExplorer(void* parameter) {
  const std::unique_ptr<std::pair<std::string, std::string>> asked(
      static_cast<std::pair<std::string, std::string>*>(parameter));
  const std::optional<std::wstring> parameters = ExplorerParameters(asked->first, asked->second);
  if (!parameters) return 0;
  wchar_t windows[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
  ShellExecuteW(nullptr, nullptr, explorer.c_str(), parameters->c_str(), nullptr, SW_SHOWNORMAL);
  return 0;
}

}  // namespace

SystemDialogs::SystemDialogs(HWND owner, HINSTANCE instance, Language language)
    : owner_(owner),
      filter_(LoadStringInLanguage(instance, IDS_ALL_FILES, language) + std::wstring(1, L'\0') +
              L"*.*" + std::wstring(2, L'\0')) {}

std::optional<std::string> SystemDialogs::ChooseFile(const std::string& startWith) {
  std::wstring name = Widen(startWith);  // the start name, cut to the buffer
  name.resize(kLongestName, L'\0');
  name.back() = L'\0';

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter_.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  // Neither the file nor its folder need exist: a name typed for a file yet to come is taken.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  dialog.lpfnHook = &DialogHook;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return Narrow(name.c_str());
}

namespace {

// The folder to open the browser at: `path` without its trailing separator (a drive's root keeps
// it), or the nearest folder above it that is there; empty when none is.
std::wstring ExistingFolder(std::wstring path) {
  while (!path.empty()) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (IsFolder(path) == true) return path;
    const auto cut = path.find_last_of(L"\\/", path.size() - 2);
    if (cut == std::wstring::npos) return {};
    path.resize(cut + 1);
  }
  return path;
}

// The browser's start folder, chosen once it has set itself up. `data` is the folder's path.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// COM for the calling thread while it lasts, as the browser's new style needs (its edit box and
// "new folder" button are COM objects). A thread that has COM already keeps it.
class ComForThisThread {
 public:
  ComForThisThread() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComForThisThread() {
    if (initialized_) CoUninitialize();
  }
  ComForThisThread(const ComForThisThread&) = delete;
  ComForThisThread& operator=(const ComForThisThread&) = delete;

 private:
  bool initialized_;
};

// The shell's item list, freed with the COM allocator that the shell used for it.
struct ItemListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

}  // namespace

std::optional<std::string> SystemDialogs::ChooseFolder(const std::string& startWith) {
  const ComForThisThread com;
  const std::wstring start = ExistingFolder(FullPath(Widen(startWith)));
  wchar_t name[MAX_PATH] = {};
  BROWSEINFOW browse{};
  browse.hwndOwner = owner_;
  browse.pszDisplayName = name;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &BrowseCallback;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  const std::unique_ptr<ITEMIDLIST, ItemListFree> chosen(SHBrowseForFolderW(&browse));
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
  return Narrow(path);
}

void SystemDialogs::ShowError(const std::string& message, const std::string& caption) {
  // Task-modal disables every window of the program while the box is open; top-most keeps it
  // above the properties window, which is top-most itself.
  MessageBoxW(nullptr, Widen(message).c_str(), Widen(caption).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

void SystemDialogs::ShowInFolder(const std::string& folder, const std::string& selected) {
  // Looking at the folder and the item, and the shell's call, may wait on a file system that
  // stopped answering: a thread of its own does both, and nobody waits for it.
  auto* asked = new std::pair<std::string, std::string>(folder, selected);
  const HANDLE thread = CreateThread(nullptr, 0, &OpenExplorer, asked, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    OpenExplorer(asked);
  }
}

bool SystemDialogs::Confirm(const std::string& question, const std::string& caption) {
  return MessageBoxW(nullptr, Widen(question).c_str(), Widen(caption).c_str(),
                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST) ==
         IDYES;
}

std::optional<std::string> SystemDialogs::ChooseSaveFile(const std::string& startWith) {
  // Room for a name deep in a project's folders; the dialog shows the start name's folder.
  constexpr std::size_t kLongestSaveName = 4096;
  std::wstring name = Widen(startWith);
  name.resize(kLongestSaveName, L'\0');
  name.back() = L'\0';

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter_.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                 OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  dialog.lpfnHook = &DialogHook;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return Narrow(name.c_str());
}

bool SystemDialogs::OpenDocument(const std::string& path) {
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner_, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return started > 32;  // smaller numbers are errors
}

}  // namespace kestrovane::win32
