#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "backup/stop_token.h"
#include "system/local_clock.h"
#include "system/scoped_handle.h"
#include "system/shell_tray.h"
#include "system/system_date_form.h"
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

TEST(LocalClockTest, TellsTheSecondPassOfAnHourTheClockRepeats) {
  // London: an hour ahead from the last Sunday of March, 01:00, to that of October, 02:00.
  TIME_ZONE_INFORMATION london{};
  london.StandardDate = {0, 10, 0, 5, 2, 0, 0, 0};
  london.DaylightDate = {0, 3, 0, 5, 1, 0, 0, 0};
  london.DaylightBias = -60;
  TIME_ZONE_INFORMATION utc{};
  const struct {
    const TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME when;  // UTC
    LocalDateTime shown;
  } cases[] = {
      {&london, {2026, 10, 0, 25, 0, 30, 0, 0}, {2026, 10, 25, 1, 30, 0, false}},  // summer time
      {&london, {2026, 10, 0, 25, 0, 59, 59, 0}, {2026, 10, 25, 1, 59, 59, false}},
      {&london, {2026, 10, 0, 25, 1, 0, 0, 0}, {2026, 10, 25, 1, 0, 0, true}},  // set back
      {&london, {2026, 10, 0, 25, 1, 59, 59, 0}, {2026, 10, 25, 1, 59, 59, true}},
      {&london, {2026, 10, 0, 25, 2, 0, 0, 0}, {2026, 10, 25, 2, 0, 0, false}},
      {&london, {2026, 3, 0, 29, 1, 30, 0, 0}, {2026, 3, 29, 2, 30, 0, false}},  // set forward
      {&utc, {2026, 10, 0, 25, 1, 0, 0, 0}, {2026, 10, 25, 1, 0, 0, false}},
  };
  for (const auto& c : cases) {
    FILETIME instant{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.when, &instant));
    EXPECT_EQ(LocalDateTimeAt(instant, c.zone), c.shown)
        << c.when.wMonth << "-" << c.when.wDay << " " << c.when.wHour << ":" << c.when.wMinute;
  }
}

DWORD fakeTicks = 0;
DWORD WINAPI FakeTicks() {
  return fakeTicks;
}

// GetTickCount wraps to zero after 49.7 days; the steady count goes on past it, twice here.
TEST(LocalClockTest, SteadyMillisecondsGoOnAcrossTheTickCountsWrap) {
  fakeTicks = 0xFFFFFC18;  // a second before the wrap
  LocalClock clock(&FakeTicks);
  const std::int64_t start = clock.SteadyMilliseconds();
  struct Step {
    DWORD ticks;
    std::int64_t since;  // milliseconds since the start
  };
  const Step steps[] = {
      {0xFFFFFFFF, 999},
      {0x000003E7, 1999},  // wrapped
      {0x000003E7, 1999},  // no time passed
      {0x7FFFFFFF, 1000 + 0x7FFFFFFFll},
      {0xFFFFFFFF, 1000 + 0xFFFFFFFFll},
      {0x00000010, 1000 + 0x100000000ll + 16},  // wrapped again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ticks);
    fakeTicks = step.ticks;
    EXPECT_EQ(clock.SteadyMilliseconds() - start, step.since);
  }

  LocalClock real;
  const std::int64_t before = real.SteadyMilliseconds();
  Sleep(100);
  // Milliseconds, not seconds or 100-ns units. The tick count moves in steps and Wine's Sleep
  // may end a little early by it (87 ms was seen): the bound leaves room for that.
  const std::int64_t slept = real.SteadyMilliseconds() - before;
  EXPECT_GE(slept, 50) << "GetTickCount's milliseconds";
  EXPECT_LT(slept, 10000) << "GetTickCount's milliseconds";
}

DWORD WINAPI StopSoon(void* source) {
  Sleep(50);
  static_cast<StopSource*>(source)->RequestStop();
  return 0;
}

// The backup job's quiet spell: waited whole, or ended by a stop from another thread well before
// its end.
TEST(LocalClockTest, AWaitLastsItsTimeUnlessStopped) {
  LocalClock clock;
  DWORD start = GetTickCount();
  EXPECT_TRUE(clock.Wait(100, {}));
  EXPECT_GE(GetTickCount() - start, 100u);

  StopSource stop;
  const ScopedHandle stopper(CreateThread(nullptr, 0, &StopSoon, &stop, 0, nullptr));
  ASSERT_TRUE(stopper);
  start = GetTickCount();
  EXPECT_FALSE(clock.Wait(60'000, stop.Token()));
  EXPECT_LT(GetTickCount() - start, 30'000u);
  WaitForSingleObject(stopper.Get(), INFINITE);
}

// The record Windows XP's shell takes: 936 bytes with 32-bit handles (the static assertion in
// shell_tray.cpp), 952 with 64; texts in UTF-16, whatever the code page.
// The moment in the user's own short forms: whole texts, no terminating zero, no seconds.
TEST(SystemDateFormTest, WritesTheUsersShortDateAndTimeOfDay) {
  const SystemDateForm form;
  const LocalDateTime when{2026, 12, 12, 23, 46, 59};
  const std::string date = form.ShortDate(when);
  const std::string moment = form.ShortDateTime(when);
  EXPECT_NE(date.find("12"), std::string::npos) << date;
  EXPECT_NE(date.find("26"), std::string::npos) << date;
  EXPECT_TRUE(moment.starts_with(date + " ")) << moment;
  EXPECT_NE(moment.find("46"), std::string::npos) << moment;
  EXPECT_EQ(moment.find("59"), std::string::npos) << moment;
  EXPECT_EQ(moment.find('\0'), std::string::npos) << moment;
  // The test command runs this under a Russian locale, whose short forms are these.
  if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_RUSSIAN) {
    EXPECT_EQ(moment, "12.12.2026 23:46");
  }
}

TEST(ShellTrayTest, TheRecordIsTheUnicodeOneOfWindowsXP) {
  static_assert(kTrayRecordSize == (sizeof(void*) == 4 ? 936 : 952));
  const auto window = reinterpret_cast<HWND>(0x1234);
  const auto icon = reinterpret_cast<HICON>(0x5678);
  const std::string tip = "Kestrovane\nПоследняя копия: 12.12.26 23:46";
  NOTIFYICONDATAW record = TrayRecord(window, icon, tip);
  EXPECT_EQ(record.cbSize, kTrayRecordSize);
  EXPECT_EQ(record.hWnd, window);
  EXPECT_EQ(record.uID, 1u);
  EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(record.uCallbackMessage, 0x400u);
  EXPECT_EQ(record.hIcon, icon);
  EXPECT_EQ(Narrow(record.szTip), tip) << "whole, past the 63 bytes of the old record";

  // Longer texts are cut to their fields, with room for the zero.
  const std::string longTip = "Kestrovane\n" + std::string(200, 'k');
  EXPECT_EQ(Narrow(TrayRecord(window, icon, longTip).szTip), longTip.substr(0, 127));

  for (const bool warning : {true, false}) {
    AddBalloon(record, "Kestrovane", "Копии не делаются: " + std::string(300, 'x'), warning);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO));
    EXPECT_EQ(Narrow(record.szInfoTitle), "Kestrovane");
    EXPECT_EQ(std::wstring(record.szInfo).size(), 255u);
    EXPECT_TRUE(Narrow(record.szInfo).starts_with("Копии не делаются: "));
    EXPECT_EQ(record.dwInfoFlags, static_cast<DWORD>(warning ? NIIF_WARNING : NIIF_INFO));
    EXPECT_EQ(Narrow(record.szTip), tip) << "the tip stays";
  }
}

// Whether the shell holds our icon for `window`: it changes only an icon it has.
bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW probe =
      TrayRecord(window, LoadIconW(GetModuleHandleW(nullptr), L"MAIN"), "Kestrovane");
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

// Wine's shell takes the icon: added, switched to the others with a multi-line Cyrillic tip and
// a balloon, removed; and added anew after the shell restarted without it.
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
    tray.Notify("Kestrovane", "Копии не делаются: файл не найден");
    tray.ShowIcon(TrayIcon::Warning, "Kestrovane\nКопия не сделана 12.12.26 23:46: файл не найден");
    EXPECT_TRUE(ShellHasIcon(window));
    tray.ShowIcon(TrayIcon::Blank, "Kestrovane");
    tray.RemoveIcon();
    EXPECT_FALSE(ShellHasIcon(window));

    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    NOTIFYICONDATAW lost = TrayRecord(window, nullptr, "");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &lost));  // as a restarted shell forgets it
    tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
    EXPECT_FALSE(ShellHasIcon(window)) << "unchanged, so not sent";
    tray.RemoveIcon();  // the presenter's answer to a restarted shell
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
  EXPECT_EQ(NaturalSize(L"WARNING"), (IconSize{16, 16}));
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
  for (const wchar_t* name : {L"APPICON", L"MAINICON", L"MAIN", L"NONE", L"WARNING"}) {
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
