#include "system/shell_tray.h"

#include <algorithm>
#include <iterator>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

static_assert(sizeof(void*) != 4 || kTrayRecordSize == 936,
              "the 32-bit program sends the 936-byte record of Windows XP's shell");

// How long the balloon stays, in milliseconds; Windows keeps it between 10 and 30 seconds, and
// longer while the user is away.
constexpr UINT kBalloonMilliseconds = 15000;

// `text` into a field of the record, cut to its size; the record's zeros end it.
template <std::size_t Size>
void Fill(wchar_t (&field)[Size], const std::string& text) {
  const std::wstring wide = Widen(text);
  std::fill(std::begin(field), std::end(field), L'\0');
  std::copy_n(wide.begin(), std::min(wide.size(), Size - 1), field);
}

}  // namespace

NOTIFYICONDATAW TrayRecord(HWND window, HICON icon, const std::string& tip) {
  NOTIFYICONDATAW record{};
  // Wider than 936 bytes only where handles are 64 bits: the build the tests run.
  record.cbSize = kTrayRecordSize;
  record.hWnd = window;
  record.uID = kTrayIconId;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = icon;
  Fill(record.szTip, tip);
  return record;
}

void AddBalloon(NOTIFYICONDATAW& record, const std::string& title, const std::string& message,
                bool warning) {
  record.uFlags |= NIF_INFO;
  Fill(record.szInfoTitle, title);
  Fill(record.szInfo, message);
  record.uTimeout = kBalloonMilliseconds;
  record.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
}

void ShellTray::ShowIcon(TrayIcon icon, const std::string& tip) {
  const wchar_t* name = icon == TrayIcon::Blank     ? L"NONE"
                        : icon == TrayIcon::Warning ? L"WARNING"
                                                    : L"MAIN";
  const HICON handle = LoadIconW(instance_, name);
  const bool withBalloon = balloon_ && icon != TrayIcon::Blank;
  if (added_ && handle == shownIcon_ && tip == shownTip_ && !withBalloon) return;
  NOTIFYICONDATAW record = TrayRecord(window_, handle, tip);
  if (withBalloon)
    AddBalloon(record, balloon_->title, balloon_->message, icon == TrayIcon::Warning);
  // An icon the shell did not take (no taskbar yet) is offered again at the next call.
  if (!Shell_NotifyIconW(added_ ? NIM_MODIFY : NIM_ADD, &record)) return;
  added_ = true;
  shownIcon_ = handle;
  shownTip_ = tip;
  if (withBalloon) balloon_.reset();
}

void ShellTray::RemoveIcon() {
  balloon_.reset();
  if (!added_) return;
  NOTIFYICONDATAW record{};
  record.cbSize = kTrayRecordSize;
  record.hWnd = window_;
  record.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &record);
  added_ = false;
}

void ShellTray::Notify(const std::string& title, const std::string& message) {
  balloon_ = Balloon{title, message};
}

}  // namespace kestrovane::win32
