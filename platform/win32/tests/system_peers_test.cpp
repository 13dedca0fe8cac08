#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "system/local_clock.h"
#include "system/shell_tray.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

TEST(LocalClockTest, AgreesWithTheRunTimesLocalTime) {
  LocalClock clock;
  // Retried when a second boundary falls between the two reads.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = clock.Now();
    if (std::time(nullptr) != before) continue;
    const std::tm local = *std::localtime(&before);
    EXPECT_EQ(now, (LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec}));
    return;
  }
  FAIL() << "the clock never held still for a second";
}

// The first layout: a 32-bit size, a window handle, three 32-bit fields, an icon handle and a
// 64-byte tip, each handle aligned to its own width. 88 bytes with 32-bit handles, 104 with 64.
TEST(ShellTrayTest, TheRecordHasTheFirstLayout) {
  constexpr std::size_t P = sizeof(void*);
  static_assert(offsetof(NOTIFYICONDATAA, hWnd) == P);
  static_assert(offsetof(NOTIFYICONDATAA, uID) == 2 * P);
  static_assert(offsetof(NOTIFYICONDATAA, uFlags) == 2 * P + 4);
  static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == 2 * P + 8);
  static_assert(offsetof(NOTIFYICONDATAA, hIcon) == (P == 4 ? 20 : 32));
  static_assert(offsetof(NOTIFYICONDATAA, szTip) == (P == 4 ? 24 : 40));
  static_assert(kFirstTrayRecordSize == (P == 4 ? 88 : 104));

  const auto window = reinterpret_cast<HWND>(0x1234);
  const auto icon = reinterpret_cast<HICON>(0x5678);
  const NOTIFYICONDATAA record = FirstLayoutTrayRecord(window, icon, "Kestrovane");
  EXPECT_EQ(record.cbSize, kFirstTrayRecordSize);
  EXPECT_EQ(record.hWnd, window);
  EXPECT_EQ(record.uID, 1u);
  EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(record.uCallbackMessage, 0x400u);
  EXPECT_EQ(record.hIcon, icon);
  EXPECT_EQ(std::string(record.szTip, 64), std::string("Kestrovane") + std::string(54, '\0'));

  // A longer tip is cut to the layout's 63 bytes and its zero.
  const NOTIFYICONDATAA longTip = FirstLayoutTrayRecord(window, icon, std::string(80, 'k'));
  EXPECT_EQ(std::string(longTip.szTip, 64), std::string(63, 'k') + '\0');
}

// Whether the shell holds our icon for `window`: it changes only an icon it has.
bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAA probe =
      FirstLayoutTrayRecord(window, LoadIconW(GetModuleHandleW(nullptr), L"MAIN"), "Kestrovane");
  return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

// Wine's shell takes the icon: added, switched to the blank one, removed; and added anew after
// the shell restarted without it.
TEST(ShellTrayTest, TheShellShowsTheIcon) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: Wine has no tray";
  const HWND window = CreateWindowExW(0, L"STATIC", L"Kestrovane", 0, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  {
    ShellTray tray(GetModuleHandleW(nullptr), window);
    EXPECT_TRUE(tray.Available());
    EXPECT_FALSE(ShellHasIcon(window));
    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    EXPECT_TRUE(ShellHasIcon(window));
    tray.ShowIcon(TrayIcon::Blank, "Kestrovane");
    tray.RemoveIcon();
    EXPECT_FALSE(ShellHasIcon(window));

    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    NOTIFYICONDATAA lost = FirstLayoutTrayRecord(window, nullptr, "");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &lost));  // as a restarted shell forgets it
    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    EXPECT_FALSE(ShellHasIcon(window)) << "unchanged, so not sent";
    tray.ShellRestarted();
    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    EXPECT_TRUE(ShellHasIcon(window));
  }
  EXPECT_FALSE(ShellHasIcon(window)) << "removed with the tray object";
  DestroyWindow(window);
}

struct IconSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const IconSize&, const IconSize&) = default;
};

// The size the resource itself has, not the one LoadIcon stretches it to.
IconSize NaturalSize(const wchar_t* name) {
  const auto icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DestroyIcon(icon);
  return {mask.bmWidth, info.hbmColor ? mask.bmHeight : mask.bmHeight / 2};
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name);
  return TRUE;
}

// The resources of the program, linked into this test as into kestrovane.exe.
TEST(ResourcesTest, TheIconsHaveTheirSizes) {
  EXPECT_EQ(NaturalSize(L"MAIN"), (IconSize{16, 16}));
  EXPECT_EQ(NaturalSize(L"NONE"), (IconSize{32, 32}));
  EXPECT_EQ(NaturalSize(L"MAINICON"), (IconSize{32, 32}));
}

// Explorer shows the first icon group of the file: it must be the 32x32 application icon.
TEST(ResourcesTest, TheFirstIconGroupIsTheApplicationIcon) {
  std::vector<std::wstring> groups;
  EnumResourceNamesW(GetModuleHandleW(nullptr), RT_GROUP_ICON, CollectName,
                     reinterpret_cast<LONG_PTR>(&groups));
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(Narrow(groups.front()), "APPICON");
  EXPECT_EQ(NaturalSize(groups.front().c_str()), (IconSize{32, 32}));

  const WORD russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
  for (const wchar_t* name : {L"APPICON", L"MAINICON", L"MAIN", L"NONE"}) {
    EXPECT_NE(FindResourceExW(nullptr, RT_GROUP_ICON, name, russian), nullptr) << Narrow(name);
  }
}

// The manifest, found among the Russian resources, puts Common Controls 6 in force.
TEST(ResourcesTest, TheManifestBringsCommonControls6) {
  ACTCTX_SECTION_KEYED_DATA redirect{};
  redirect.cbSize = sizeof redirect;
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &redirect));
}

// The version block, filled in from the project's version.
TEST(ResourcesTest, TheVersionBlockIsRussianWithTheProjectsVersion) {
  const HRSRC found = FindResourceExW(nullptr, RT_VERSION, MAKEINTRESOURCEW(1),
                                      MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
  ASSERT_NE(found, nullptr);
  // VerQueryValue wants a block of its own that it may write to.
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  std::vector<BYTE> block(data, data + SizeofResource(nullptr, found));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030022u);  // 3.34
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &size));
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);
  wchar_t* version = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041904E3\\FileVersion",
                             reinterpret_cast<void**>(&version), &size));
  EXPECT_EQ(Narrow(version), "1.0.3.34");
}

}  // namespace
}  // namespace kestrovane::win32
