// The Windows views against the real Windows API (Wine): the program's presenter on fake system
// services (store, copier, files, a background that runs the copy at once) and the real clock,
// with the real application window, properties dialog, tray icon, timer, menu and system
// dialogs.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/texts.h"
#include "app/tray_app.h"
#include "app_window.h"
#include "backup/exclusions.h"
#include "fake/fakes.h"
#include "properties_dialog.h"
#include "resource.h"
#include "single_instance.h"
#include "system/local_clock.h"
#include "system/shell_tray.h"
#include "system/utf.h"
#include "system_dialogs.h"
#include "versions_dialog.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

using namespace std::chrono_literals;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Runs the thread's messages, as the program's loop would, until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Something for the user to do inside a modal loop: a thread timer fires there, since menus,
// dialogs and message boxes dispatch the thread's messages.
class LaterAction {
 public:
  LaterAction(std::chrono::milliseconds delay, std::function<bool()> action)
      : action_(std::move(action)) {
    current_ = this;
    id_ = SetTimer(nullptr, 0, static_cast<UINT>(delay.count()), &LaterAction::Fire);
  }
  ~LaterAction() {
    KillTimer(nullptr, id_);
    current_ = nullptr;
  }
  LaterAction(const LaterAction&) = delete;
  LaterAction& operator=(const LaterAction&) = delete;

 private:
  // The action says when it is done; until then it is tried again at the next firing.
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    if (current_ && current_->action_()) KillTimer(nullptr, id);
  }
  static inline LaterAction* current_ = nullptr;
  std::function<bool()> action_;
  UINT_PTR id_ = 0;
};

HWND VisibleTopLevel(const wchar_t* className) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, className, nullptr)) != nullptr) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// Whether the shell holds the program's icon for `window`: it changes only an icon it has.
bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW probe = TrayRecord(window, nullptr, "Kestrovane");
  probe.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

// The system's dialogs, but Explorer only noted: the tests start none.
class DialogsWithoutExplorer final : public Dialogs {
 public:
  explicit DialogsWithoutExplorer(HWND owner, Language language = Language::Russian)
      : system_(owner, GetModuleHandleW(nullptr), language) {}
  std::optional<std::string> ChooseFile(const std::string& startWith) override {
    return system_.ChooseFile(startWith);
  }
  std::optional<std::string> ChooseFolder(const std::string& startWith) override {
    return system_.ChooseFolder(startWith);
  }
  void ShowError(const std::string& message, const std::string& caption) override {
    system_.ShowError(message, caption);
  }
  void ShowInFolder(const std::string& folder, const std::string& selected) override {
    shownInFolder.emplace_back(folder, selected);
  }
  bool Confirm(const std::string& question, const std::string& caption) override {
    return system_.Confirm(question, caption);
  }
  std::optional<std::string> ChooseSaveFile(const std::string& startWith) override {
    return system_.ChooseSaveFile(startWith);
  }
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::pair<std::string, std::string>> shownInFolder;
  std::vector<std::string> opened;

 private:
  SystemDialogs system_;
};

// The real clock, whose seconds the timer's ticks count, but for the quiet spell before a copy:
// the fake background runs the copy on the windows' thread, which a real wait would hold up.
class ClockWithoutWaits final : public Clock {
 public:
  LocalDateTime Now() override { return clock_.Now(); }
  std::int64_t SteadyMilliseconds() override { return clock_.SteadyMilliseconds(); }
  bool Wait(std::int64_t, const StopToken& stop) override { return !stop.StopRequested(); }

 private:
  LocalClock clock_;
};

class WindowTest : public testing::Test {
 protected:
  WindowTest() = default;
  // The windows made in `language`, and the presenter speaking it.
  explicit WindowTest(Language spoken) : language(spoken) {}

  void Start() {
    fakes.restoring.files = &fakes.files;
    app = std::make_unique<TrayApp>(Ports{tray, properties, versions, dialogs, fakes.loop,
                                          fakes.background, clock, fakes.copier, fakes.files,
                                          fakes.restoring, fakes.store, fakes.loginStart,
                                          fakes.saves, "\\:", language, dateForm});
    application.SetTray(tray);
    application.Attach(*app);
    properties.Attach(*app);
    versions.Attach(*app);
    application.StartTicking();
    app->Start();
  }
  void TearDown() override {
    versions.Detach();
    properties.Detach();
    application.Detach();
    app.reset();
    properties.Close();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  HWND Dialog() const { return properties.Hwnd(); }
  HWND Item(int id) const { return GetDlgItem(Dialog(), id); }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  bool Checked(int id) const { return IsDlgButtonChecked(Dialog(), id) == BST_CHECKED; }
  // The tray icon's report of a mouse message, as the shell sends it to the application
  // window. A right-button press returns when the menu has closed.
  void TrayMouse(UINT mouseMessage) {
    SendMessageW(application.Hwnd(), kTrayCallbackMessage, kTrayIconId, mouseMessage);
  }
  std::optional<std::string> Stored(const std::string& name) const {
    return fakes.store.Text(name);
  }
  void Store(const std::string& name, const std::string& text) { fakes.store.PutText(name, text); }
  RECT PlaceOf(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, Dialog(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The seconds counted since the last copy, as the progress bar shows them.
  int Counted() const {
    return static_cast<int>(SendMessageW(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
  }
  // True once two ticks have come since now, or after long enough that they are not coming.
  std::function<bool()> TwoTicksLater() {
    const int before = Counted();
    const auto giveUp = std::chrono::steady_clock::now() + 6s;
    return [this, before, giveUp] {
      return Counted() - before >= 2 || std::chrono::steady_clock::now() > giveUp;
    };
  }

  const Language language = Language::Russian;
  const DateForm* dateForm = nullptr;  // the system's form of moments for English; none: ISO 8601
  fake::FakePorts fakes;
  ClockWithoutWaits clock;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  AppWindow application{instance, language};
  PropertiesDialog properties{instance, application, language};
  VersionsDialog versions{instance, application.Hwnd(), language};
  ShellTray tray{instance, application.Hwnd()};
  DialogsWithoutExplorer dialogs{properties.Hwnd(), language};
  std::unique_ptr<TrayApp> app;
};

TEST_F(WindowTest, StartsHiddenOwnedByTheApplicationWindowWithItsTrayIcon) {
  Start();
  EXPECT_EQ(ClassOf(Dialog()), L"" PROPERTIES_WINDOW_CLASS);
  const HWND owner = GetWindow(Dialog(), GW_OWNER);
  EXPECT_EQ(owner, application.Hwnd());
  EXPECT_EQ(ClassOf(owner), L"" APPLICATION_WINDOW_CLASS);
  EXPECT_EQ(WindowText(owner), Widen(kAppTitle));
  EXPECT_NE(GetClassLongPtrW(owner, GCLP_HICON), 0u) << "the application icon";
  EXPECT_NE(GetClassLongPtrW(Dialog(), GCLP_HICON), 0u) << "the window's own icon";
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  EXPECT_FALSE(IsWindowVisible(owner)) << "no taskbar button while the window is hidden";
  EXPECT_EQ(FindWindowW(L"" PROPERTIES_WINDOW_CLASS, nullptr), Dialog());
  EXPECT_TRUE(ShellHasIcon(application.Hwnd())) << "the icon reports to the application window";
}

TEST_F(WindowTest, HasTheDesignedFrameAtTheStoredPlace) {
  Store("Left", "250");
  Store("Top", "120");
  Start();
  // Dialog units of MS Sans Serif 8 at 96 dpi, as on Windows; the test command puts the font
  // into Wine's prefix.
  RECT units{0, 0, 4, 8};
  MapDialogRect(Dialog(), &units);
  ASSERT_EQ(units.right, 6) << "MS Sans Serif is missing";
  ASSERT_EQ(units.bottom, 13);

  RECT client{};
  GetClientRect(Dialog(), &client);
  EXPECT_NEAR(client.right, 369, 1);
  EXPECT_NEAR(client.bottom, 450, 1);
  const auto style = static_cast<DWORD>(GetWindowLongW(Dialog(), GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "fixed border";
  EXPECT_TRUE(GetWindowLongW(Dialog(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowText(Dialog()), Widen(std::string(Say(Language::Russian, Text::WindowCaption))));

  RECT outer{};
  GetWindowRect(Dialog(), &outer);
  EXPECT_EQ(outer.left, 250);
  EXPECT_EQ(outer.top, 120);
  EXPECT_LE(outer.right - outer.left, 640) << "fits a 640x480 screen";
  EXPECT_LE(outer.bottom - outer.top, 480) << "fits a 640x480 screen";

  // The controls' texts in MS Sans Serif 8, in its Cyrillic character set.
  LOGFONTW font{};
  const auto hfont = reinterpret_cast<HFONT>(SendMessageW(Item(IDCANCEL), WM_GETFONT, 0, 0));
  ASSERT_TRUE(GetObjectW(hfont, sizeof font, &font));
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
}

struct Placement {
  const char* name;
  int id;
  const wchar_t* className;
  const wchar_t* text;    // null: not checked here
  RECT design;            // pixels at 96 dpi in the client area
  bool fitsText = false;  // a short label as wide as its text, from the design's place
};

// The text's width in the control's own font.
int TextWidth(HWND control) {
  const std::wstring text = WindowText(control);
  const HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

TEST_F(WindowTest, ControlsStandWhereTheDesignPutsThem) {
  Start();
  const Placement table[] = {
      {"files", IDC_FILES_LIST, WC_LISTVIEWW, L"", {8, 8, 203, 60}},
      {"add", IDC_ADD_FILE, L"Button", L"Добавить...", {210, 8, 282, 31}},
      {"add folder", IDC_ADD_FOLDER, L"Button", L"Добавить папку...", {210, 36, 360, 59}},
      {"remove", IDC_REMOVE_FILE, L"Button", L"Удалить", {288, 8, 360, 31}},
      {"close", IDCANCEL, L"Button", L"Закрыть", {288, 421, 361, 444}},
      {"interval group", IDC_INTERVAL_GROUP, L"Button", L"Интервал", {8, 66, 361, 179}},
      {"icon", IDC_APP_ICON, L"Static", nullptr, {18, 86, 50, 118}},
      {"sentence",
       IDC_INTERVAL_TEXT,
       L"Static",
       L"Здесь задаётся интервал, через который выбранный файл будет резервироваться.",
       {56, 86, 353, 119}},
      {"hours", IDC_HOURS, L"Button", L"Часы", {18, 123, 75, 140}},
      {"minutes", IDC_MINUTES, L"Button", L"Минуты", {18, 146, 83, 163}},
      {"slider", IDC_INTERVAL, TRACKBAR_CLASSW, L"", {88, 144, 321, 169}},
      {"number", IDC_INTERVAL_NUMBER, L"Static", L"45", {328, 146, 340, 159}, true},
      {"file group", IDC_SOURCE_GROUP, L"Button", L"", {8, 185, 361, 260}},
      {"file label", IDC_SOURCE_LABEL, L"Static", L"Выбранный файл", {18, 198, 106, 211}, true},
      {"file", IDC_SOURCE, L"Edit", L"", {112, 197, 324, 216}},
      {"folder button", IDC_BROWSE, L"Button", L"", {330, 197, 352, 216}},
      {"daily", IDC_DAILY_ONLY, L"Button", L"Хранить только суточную копию", {20, 219, 353, 236}},
      {"leave out label",
       IDC_EXCLUSIONS_LABEL,
       L"Static",
       L"Не копировать:",
       {18, 242, 0, 0},
       true},
      {"leave out", IDC_EXCLUSIONS, L"Edit", L"", {112, 239, 351, 257}},
      {"copies group", IDC_COPIES_GROUP, L"Button", L"Копии", {8, 265, 361, 410}},
      {"skip unchanged",
       IDC_SKIP_UNCHANGED,
       L"Button",
       L"Не копировать, если файл не изменился",
       {20, 283, 353, 299}},
      {"keep label", IDC_KEEP_COPIES_LABEL, L"Static", L"Хранить не более", {20, 309, 0, 0}, true},
      {"kept copies", IDC_KEEP_COPIES, L"Edit", L"0", {117, 306, 154, 326}},
      {"their arrows", IDC_KEEP_COPIES_ARROWS, UPDOWN_CLASSW, nullptr, {152, 306, 169, 326}},
      {"keep unit", IDC_KEEP_COPIES_UNIT, L"Static", L"копий (0 — все)", {177, 309, 0, 0}, true},
      {"thin copies", IDC_THIN_COPIES, L"Button", L"Прореживать старые копии", {20, 328, 353, 344}},
      {"folder label",
       IDC_COPY_FOLDER_LABEL,
       L"Static",
       L"Папка для копий:",
       {20, 353, 0, 0},
       true},
      {"copies' folder", IDC_COPY_FOLDER, L"Edit", L"", {117, 349, 324, 369}},
      {"its button", IDC_BROWSE_COPY_FOLDER, L"Button", L"...", {330, 349, 352, 369}},
      {"its hint",
       IDC_COPY_FOLDER_HINT,
       L"Static",
       L"пусто — рядом с файлом",
       {117, 371, 324, 384}},
      {"copy on save",
       IDC_COPY_ON_SAVE,
       L"Button",
       L"Копировать при каждом сохранении",
       {20, 387, 353, 403}},
      {"start at login",
       IDC_START_AT_LOGIN,
       L"Button",
       L"Запускать при входе в систему",
       {20, 414, 278, 430}},
      {"progress", IDC_PROGRESS, PROGRESS_CLASSW, L"", {8, 437, 279, 444}},
  };
  for (const Placement& expected : table) {
    SCOPED_TRACE(expected.name);
    const HWND control = Item(expected.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), expected.className);
    if (expected.text) {
      EXPECT_EQ(WindowText(control), expected.text);
    }
    // Dialog units land within a pixel of the design.
    const RECT r = PlaceOf(control);
    EXPECT_NEAR(r.left, expected.design.left, 1);
    EXPECT_NEAR(r.top, expected.design.top, 1);
    if (expected.fitsText) {
      EXPECT_EQ(r.right - r.left, TextWidth(control)) << "the whole text shows";
      continue;
    }
    EXPECT_NEAR(r.right, expected.design.right, 1);
    EXPECT_NEAR(r.bottom, expected.design.bottom, 1);
  }

  // The pictures come from the program's resources; the folder's white shows the button face.
  EXPECT_NE(SendMessageW(Item(IDC_APP_ICON), STM_GETICON, 0, 0), 0);
  const auto picture =
      reinterpret_cast<HBITMAP>(SendMessageW(Item(IDC_BROWSE), BM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(picture, nullptr);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(16 * 16);
  const HDC dc = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(dc, picture, 0, 16, pixels.data(), &format, DIB_RGB_COLORS), 16);
  ReleaseDC(nullptr, dc);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const DWORD faceBgr =
      (DWORD{GetRValue(face)} << 16) | (DWORD{GetGValue(face)} << 8) | DWORD{GetBValue(face)};
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu), 0) << "no white left";
  EXPECT_EQ(pixels.front() & 0xFFFFFFu, faceBgr) << "the corner around the folder";

  // The buttons' hints and thinning's rule as tooltips.
  HWND tooltip = nullptr;
  while ((tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
    if (GetWindow(tooltip, GW_OWNER) == Dialog()) break;
  }
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 3);
  const std::pair<int, const wchar_t*> hints[] = {{IDCANCEL, L"Сохранение настроек"},
                                                  {IDC_BROWSE, L"Обзор файлов"},
                                                  {IDC_THIN_COPIES,
                                                   L"Все копии за сутки, затем по одной в день за "
                                                   L"месяц, в неделю за год и в месяц — навсегда"}};
  for (const auto& [id, hint] : hints) {
    wchar_t text[128] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = Dialog();
    tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, hint);
  }

  // The slider as designed.
  const HWND slider = Item(IDC_INTERVAL);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 60);
  EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 2);
  EXPECT_EQ(SendMessageW(slider, TBM_GETTHUMBLENGTH, 0, 0), 16);
  EXPECT_TRUE(GetWindowLongW(slider, GWL_STYLE) & TBS_NOTICKS);
  EXPECT_FALSE(GetWindowLongW(Item(IDC_BROWSE), GWL_STYLE) & WS_TABSTOP);

  // The hint's whole text shows in its place.
  const RECT hint = PlaceOf(Item(IDC_COPY_FOLDER_HINT));
  EXPECT_LE(TextWidth(Item(IDC_COPY_FOLDER_HINT)), hint.right - hint.left);
}

TEST_F(WindowTest, TabGoesThroughTheControlsInTheTemplatesOrder) {
  Start();
  // A group of radio buttons is entered at its checked button.
  for (const auto& [unit, checked] :
       {std::pair{Unit::Minutes, IDC_MINUTES}, {Unit::Hours, IDC_HOURS}}) {
    properties.ShowUnit(unit);
    HWND at = nullptr;
    // "Удалить" is passed by while there is one file only.
    for (const int id :
         {IDC_FILES_LIST, IDC_ADD_FILE, IDC_ADD_FOLDER, IDCANCEL, checked, IDC_INTERVAL, IDC_SOURCE,
          IDC_DAILY_ONLY, IDC_SKIP_UNCHANGED, IDC_KEEP_COPIES, IDC_THIN_COPIES, IDC_COPY_FOLDER,
          IDC_BROWSE_COPY_FOLDER, IDC_COPY_ON_SAVE, IDC_START_AT_LOGIN, IDC_FILES_LIST}) {
      at = GetNextDlgTabItem(Dialog(), at, FALSE);
      EXPECT_EQ(GetDlgCtrlID(at), id);
    }
  }
}

TEST_F(WindowTest, TheViewShowsWhatItIsTold) {
  Start();
  properties.ShowInterval(33);
  EXPECT_EQ(SendMessageW(Item(IDC_INTERVAL), TBM_GETPOS, 0, 0), 33);
  EXPECT_EQ(WindowText(Item(IDC_INTERVAL_NUMBER)), L"33");

  properties.ShowUnit(Unit::Hours);
  EXPECT_TRUE(Checked(IDC_HOURS));
  EXPECT_FALSE(Checked(IDC_MINUTES));
  properties.ShowUnit(Unit::Minutes);
  EXPECT_FALSE(Checked(IDC_HOURS));
  EXPECT_TRUE(Checked(IDC_MINUTES));

  properties.ShowDailyOnly(false);
  EXPECT_FALSE(Checked(IDC_DAILY_ONLY));
  properties.ShowDailyOnly(true);
  EXPECT_TRUE(Checked(IDC_DAILY_ONLY));

  properties.ShowSkipUnchanged(true);
  EXPECT_TRUE(Checked(IDC_SKIP_UNCHANGED));
  properties.ShowSkipUnchanged(false);
  EXPECT_FALSE(Checked(IDC_SKIP_UNCHANGED));

  // Shown, not toggled: the presenter hears of no change.
  fakes.loginStart.enabled = false;
  properties.ShowStartAtLogin(true);
  EXPECT_TRUE(Checked(IDC_START_AT_LOGIN));
  properties.ShowStartAtLogin(false);
  EXPECT_FALSE(Checked(IDC_START_AT_LOGIN));
  EXPECT_FALSE(fakes.loginStart.enabled);

  properties.ShowProgress(600, 150);
  EXPECT_EQ(SendMessageW(Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0), 600);
  EXPECT_EQ(Counted(), 150);

  // Our own changes of the file's text and of the number are not the user's: the presenter
  // keeps its own file, the empty one stored when the window is hidden, and stores no number.
  properties.ShowKeepCopies(9999);
  EXPECT_EQ(WindowText(Item(IDC_KEEP_COPIES)), L"9999") << "no thousands separator";
  properties.ShowSource("C:\\Документы\\отчёт.doc");
  EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"C:\\Документы\\отчёт.doc");
  properties.ShowCopyFolder("E:\\Архив");
  EXPECT_EQ(WindowText(Item(IDC_COPY_FOLDER)), L"E:\\Архив");
  Click(IDCANCEL);
  EXPECT_EQ(Stored("Shell"), "");
  EXPECT_EQ(Stored("KeepCopies"), std::nullopt);
  EXPECT_EQ(Stored("CopyFolder"), std::nullopt);
}

// "Копировать при каждом сохранении" shows the chosen file's option, and the user's clicks reach
// the presenter: stored, and the file followed for saves while it is on.
TEST_F(WindowTest, CopyOnSaveBoxShowsTheOptionAndReportsItsClicks) {
  Store("Shell", "C:\\Данные\\отчёт.doc");
  Store("CopyOnSave", "1");
  Start();
  properties.Open();
  EXPECT_EQ(WindowText(Item(IDC_COPY_ON_SAVE)), L"Копировать при каждом сохранении");
  EXPECT_TRUE(Checked(IDC_COPY_ON_SAVE));
  EXPECT_EQ(fakes.saves.followed, (std::vector<std::string>{"C:\\Данные\\отчёт.doc"}));
  Click(IDC_COPY_ON_SAVE);
  EXPECT_FALSE(Checked(IDC_COPY_ON_SAVE));
  EXPECT_EQ(Stored("CopyOnSave"), "0");
  EXPECT_TRUE(fakes.saves.followed.empty());
  Click(IDC_COPY_ON_SAVE);
  EXPECT_EQ(Stored("CopyOnSave"), "1");
  EXPECT_EQ(fakes.saves.followed.size(), 1u);
}

TEST_F(WindowTest, UserActionsReachThePresenter) {
  Start();
  properties.Open();
  // Every report of the slider writes the interval, moved or not.
  const HWND slider = Item(IDC_INTERVAL);
  fakes.store.writes.clear();
  SendMessageW(slider, TBM_SETPOS, TRUE, 21);
  SendMessageW(Dialog(), WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(slider));
  SendMessageW(Dialog(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(slider));
  EXPECT_EQ(WindowText(Item(IDC_INTERVAL_NUMBER)), L"21");
  EXPECT_EQ(fakes.store.writes, (std::vector<std::string>{"Interval=21", "Interval=21"}));

  Click(IDC_HOURS);
  EXPECT_TRUE(Checked(IDC_HOURS));
  EXPECT_FALSE(Checked(IDC_MINUTES));
  EXPECT_EQ(Stored("TipTime"), "3600");

  SetWindowTextW(Item(IDC_SOURCE), L"D:\\данные.xls");  // as typing changes it
  SetWindowTextW(Item(IDC_COPY_FOLDER), L"\\\\nas\\копии");
  const bool daily = Checked(IDC_DAILY_ONLY);
  Click(IDC_DAILY_ONLY);

  Click(IDC_SKIP_UNCHANGED);
  EXPECT_EQ(Stored("SkipUnchanged"), "1");
  Click(IDC_SKIP_UNCHANGED);
  EXPECT_EQ(Stored("SkipUnchanged"), "0");
  EXPECT_FALSE(Checked(IDC_THIN_COPIES));
  Click(IDC_THIN_COPIES);
  EXPECT_EQ(Stored("ThinCopies"), "1");

  // The number of copies kept, typed (the field takes four digits) or stepped by the arrows,
  // within 0 to 9999; an empty field keeps all.
  const HWND kept = Item(IDC_KEEP_COPIES);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* stored;
  };
  const Step steps[] = {
      {"typed", [&] { SetWindowTextW(kept, L"12"); }, "12"},
      {"an arrow up", [&] { SendMessageW(kept, WM_KEYDOWN, VK_UP, 0); }, "13"},
      {"an arrow down", [&] { SendMessageW(kept, WM_KEYDOWN, VK_DOWN, 0); }, "12"},
      {"emptied", [&] { SetWindowTextW(kept, L""); }, "0"},
      {"down from none", [&] { SendMessageW(kept, WM_KEYDOWN, VK_DOWN, 0); }, "0"},
      {"typed long",
       [&] { SendMessageW(kept, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"123456")); },
       "1234"},
      {"up from the most",
       [&] {
         SetWindowTextW(kept, L"9999");
         SendMessageW(kept, WM_KEYDOWN, VK_UP, 0);
       },
       "9999"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Stored("KeepCopies"), step.stored);
  }

  Click(IDCANCEL);
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  EXPECT_EQ(Stored("Shell"), "D:\\данные.xls");
  EXPECT_EQ(Stored("CopyFolder"), "\\\\nas\\копии");
  EXPECT_EQ(Stored("denCopy"), daily ? "0" : "1");
}

TEST_F(WindowTest, KeyboardFocusOnARadioButtonChoosesItsUnit) {
  Start();
  properties.Open();
  SetFocus(Item(IDC_MINUTES));
  ASSERT_FALSE(Checked(IDC_HOURS));
  // Arrow up within the group, as the dialog keys move it.
  MSG key{Item(IDC_MINUTES), WM_KEYDOWN, VK_UP, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(Dialog(), &key));
  EXPECT_EQ(GetFocus(), Item(IDC_HOURS));
  EXPECT_TRUE(Checked(IDC_HOURS));
  EXPECT_EQ(Stored("TipTime"), "3600");
}

// The box shows the system's state at each opening; a click changes it, and a change the system
// refuses shows the error box and leaves the box as the system has it.
TEST_F(WindowTest, StartAtLoginBoxShowsAndChangesTheSystemsEntry) {
  fakes.loginStart.enabled = true;
  Start();
  TrayMouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(Checked(IDC_START_AT_LOGIN));
  Click(IDC_START_AT_LOGIN);
  EXPECT_FALSE(fakes.loginStart.enabled);
  EXPECT_FALSE(Checked(IDC_START_AT_LOGIN));
  Click(IDC_START_AT_LOGIN);
  EXPECT_TRUE(fakes.loginStart.enabled);
  EXPECT_TRUE(Checked(IDC_START_AT_LOGIN));

  fakes.loginStart.refuse = true;
  std::wstring message;
  LaterAction answer(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box) return false;
    message = WindowText(GetDlgItem(box, 0xFFFF));  // the message box's text
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  Click(IDC_START_AT_LOGIN);
  EXPECT_EQ(message,
            Widen(std::string(Say(Language::Russian, Text::StartAtLoginNotDisabled)) + "."));
  EXPECT_TRUE(Checked(IDC_START_AT_LOGIN)) << "still on, as the system has it";
}

// A later start of the program reaches the running one through its application window: the
// window answers only once the program runs in it, and the properties window comes to the
// front, also out of the minimised state.
TEST_F(WindowTest, AStartedAgainMessageShowsTheWindowInFront) {
  const UINT startedAgain = StartedAgainMessage();
  const HWND running = application.Hwnd();
  EXPECT_NE(SendMessageW(running, startedAgain, kAreYouRunning, 0), kRunningAnswer)
      << "no answer before the program runs";
  Start();
  EXPECT_EQ(SendMessageW(running, startedAgain, kAreYouRunning, 0), kRunningAnswer);
  EXPECT_NE(SendMessageW(Dialog(), startedAgain, kAreYouRunning, 0), kRunningAnswer)
      << "the properties window hears only the user";
  EXPECT_FALSE(IsWindowVisible(Dialog())) << "the question alone shows nothing";

  // Another program's window of the same class, in front of ours, is passed by.
  ScopedWindow stranger(CreateWindowExW(0, L"" APPLICATION_WINDOW_CLASS, L"", WS_POPUP, 0, 0, 10,
                                        10, nullptr, nullptr, instance, nullptr));
  ASSERT_TRUE(stranger);
  ASSERT_EQ(SendRequest(L"" APPLICATION_WINDOW_CLASS, "show"), "0\n");
  EXPECT_TRUE(PumpUntil([this] { return IsWindowVisible(Dialog()) != FALSE; }));
  EXPECT_TRUE(IsWindowVisible(application.Hwnd())) << "with its taskbar button";

  SendMessageW(Dialog(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(application.Hwnd()));
  ASSERT_EQ(SendRequest(L"" APPLICATION_WINDOW_CLASS, "show"), "0\n");
  EXPECT_TRUE(PumpUntil([this] { return IsWindowVisible(Dialog()) != FALSE; }));
  EXPECT_FALSE(IsIconic(application.Hwnd()));
}

// A later start's command, in WM_COPYDATA: carried out by the running program and answered to the
// asker's own window; requests it does not know, and other programs' data, get no answer.
TEST_F(WindowTest, ALaterStartsCommandIsCarriedOutAndAnswered) {
  const wchar_t* windowClass = L"" APPLICATION_WINDOW_CLASS;
  EXPECT_EQ(SendRequest(windowClass, "status"), std::nullopt) << "none before the program runs";
  Start();
  const std::optional<std::string> status = SendRequest(windowClass, "status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->rfind("0\nKestrovane\n", 0), 0u) << *status;
  EXPECT_NE(status->find("\nСледующая копия: "), std::string::npos) << *status;
  EXPECT_EQ(SendRequest(windowClass, "bogus"), "");
  EXPECT_EQ(SendRequest(windowClass, std::string(kLongestRequest + 1, 's')), std::nullopt)
      << "too long to send";
  // The longest file name a command takes, in Cyrillic, arrives whole: the program names it back.
  std::string file = "C:\\Данные\\";
  while (file.size() + 2 <= kLongestFileArgument) file += "ё";
  const std::optional<std::string> unknown = SendRequest(windowClass, "backup " + file);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(*unknown, Answer(kExitFailed, UnknownFileText(file)));
  char show[] = "show";
  COPYDATASTRUCT others{1, 4, show};
  EXPECT_EQ(SendMessageW(application.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&others)),
            FALSE);
  EXPECT_FALSE(IsWindowVisible(Dialog()));
}

TEST_F(WindowTest, EscapeHidesAndSaves) {
  Start();
  properties.Open();
  SetFocus(Item(IDC_SOURCE));
  MSG key{Item(IDC_SOURCE), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(Dialog(), &key));
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  EXPECT_TRUE(Stored("Left").has_value());
}

TEST_F(WindowTest, TaskbarButtonComesWithTheWindow) {
  Start();
  TrayMouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(IsWindowVisible(Dialog()));
  EXPECT_TRUE(IsWindowVisible(application.Hwnd()));

  // Minimising the window minimises the application, and the taskbar button brings it back.
  SendMessageW(Dialog(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(application.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  SendMessageW(application.Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(application.Hwnd()));
  EXPECT_TRUE(PumpUntil([this] { return IsWindowVisible(Dialog()) != FALSE; }));

  // The close box only hides and saves; the program goes on.
  SendMessageW(Dialog(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  EXPECT_FALSE(IsWindowVisible(application.Hwnd()));
  EXPECT_TRUE(Stored("denCopy").has_value());
  EXPECT_FALSE(fakes.loop.quit);

  // The taskbar button's close command does the same through the window.
  TrayMouse(WM_LBUTTONDBLCLK);
  ASSERT_TRUE(IsWindowVisible(Dialog()));
  SendMessageW(application.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Dialog()));
  EXPECT_FALSE(fakes.loop.quit);
}

TEST_F(WindowTest, ShellMessagesReachThePresenter) {
  Start();
  // A restarted shell has lost the icon; its announcement brings the icon back.
  NOTIFYICONDATAW lost = TrayRecord(application.Hwnd(), nullptr, "");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &lost));
  SendMessageW(application.Hwnd(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(ShellHasIcon(application.Hwnd()));

  // The dialog keys' question for the default button has the tray's number: the dialog manager
  // answers it, and no menu opens (it would hold this call until it closed).
  EXPECT_EQ(HIWORD(SendMessageW(Dialog(), DM_GETDEFID, 0, 0)), DC_HASDEFID);

  // The end of the session is answered yes and runs nothing.
  fakes.store.writes.clear();
  EXPECT_EQ(SendMessageW(Dialog(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(application.Hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(fakes.store.writes.empty());
}

TEST_F(WindowTest, TimerTicksEverySecond) {
  Start();
  const int before = Counted();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return Counted() - before >= 3; }, 8000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms) << "three ticks, a second apart";
}

struct MenuChoice {
  const char* name;
  std::vector<WPARAM> keys;
};

TEST_F(WindowTest, TheTrayMenuRunsTheChosenCommand) {
  const MenuChoice choices[] = {
      {"Резервирование", {VK_DOWN, VK_RETURN}},
      {"Свойства...", {VK_DOWN, VK_DOWN, VK_RETURN}},
      {"Открыть папку", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}},
      {"Копии...", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}},
      {"Закрыть", {VK_UP, VK_RETURN}},
  };
  Store("Shell", "C:\\Данные\\отчёт.doc");
  fakes.files.files["C:\\Данные\\отчёт.doc"] = {10, 1};  // found in its folder, no copies yet
  Start();
  for (const MenuChoice& choice : choices) {
    SCOPED_TRACE(choice.name);
    bool menuSeen = false;
    LaterAction choose(300ms, [&] {
      const HWND menu = VisibleTopLevel(L"#32768");
      if (!menu) return false;
      menuSeen = true;
      for (const WPARAM key : choice.keys) PostMessageW(menu, WM_KEYDOWN, key, 0);
      return true;
    });
    TrayMouse(WM_RBUTTONDOWN);
    EXPECT_TRUE(menuSeen);
  }
  EXPECT_EQ(fakes.copier.copies.size(), 1u) << "a copy now";
  EXPECT_EQ(dialogs.shownInFolder,
            (std::vector<std::pair<std::string, std::string>>{{"C:\\Данные\\", "отчёт.doc"}}))
      << "the folder, the file chosen in it while it has no copies";
  EXPECT_EQ(Stored("Left"), std::to_string(properties.Position().x)) << "saved on the way out";
  EXPECT_FALSE(IsWindowVisible(Dialog())) << "shown by the second choice, hidden by the last";
  EXPECT_EQ(WindowText(versions.Hwnd()), L"Копии — отчёт.doc") << "the window of the copies";
  EXPECT_FALSE(IsWindowVisible(versions.Hwnd())) << "hidden on the way out";
  EXPECT_TRUE(fakes.loop.quit);
  EXPECT_FALSE(ShellHasIcon(application.Hwnd()));
}

// The list of files as the window shows it.
class FilesWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Store("Shell", "C:\\Данные\\первый.doc");
    Store("Interval", "30");
    Store("Files\\2\\Shell", "D:\\Архив\\второй.xls");
    Store("Files\\2\\Interval", "12");
    fakes.files.files["C:\\Данные\\первый.doc"] = {10, 1};
    fakes.files.files["D:\\Архив\\второй.xls"] = {20, 2};
  }
  HWND List() const { return Item(IDC_FILES_LIST); }
  int Rows() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
  std::wstring Cell(int row, int column) const {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }
  int Selected() const {
    return static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  // A key pressed in the list, as the user does.
  void Key(WPARAM key) {
    SetFocus(List());
    SendMessageW(List(), WM_KEYDOWN, key, 0);
    SendMessageW(List(), WM_KEYUP, key, 0);
  }
};

TEST_F(FilesWindowTest, ListsTheFilesAndShowsTheChosenOnesSettings) {
  Start();
  TrayMouse(WM_LBUTTONDBLCLK);  // the presenter tells the window all as it opens
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, 0), L"первый.doc");
  EXPECT_EQ(Cell(1, 0), L"второй.xls");
  EXPECT_TRUE(SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
  const auto header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
  for (const auto& [column, title] : {std::pair{0, L"Файл"}, std::pair{1, L"Состояние"}}) {
    wchar_t text[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, title);
  }
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"C:\\Данные\\первый.doc");
  EXPECT_EQ(WindowText(Item(IDC_INTERVAL_NUMBER)), L"30");
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_REMOVE_FILE)));

  Key(VK_DOWN);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"D:\\Архив\\второй.xls");
  EXPECT_EQ(WindowText(Item(IDC_INTERVAL_NUMBER)), L"12");
  // A setting changed now is the second file's.
  Click(IDC_SKIP_UNCHANGED);
  EXPECT_EQ(Stored("Files\\2\\SkipUnchanged"), "1");
  EXPECT_EQ(Stored("SkipUnchanged"), std::nullopt);

  // A click beside the rows leaves the chosen one chosen.
  SendMessageW(List(), LVM_SETITEMSTATE, 1, [] {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    return reinterpret_cast<LPARAM>(&none);
  }());
  PumpUntil([&] { return Selected() == 1; }, 1000ms);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"D:\\Архив\\второй.xls");

  // With several files "Удалить" takes its place in Tab's round, after "Добавить папку...".
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(Dialog(), Item(IDC_ADD_FOLDER), FALSE)),
            IDC_REMOVE_FILE);
}

// Told rows: a failing file carries the warning sign, and one row leaves nothing to remove.
TEST_F(FilesWindowTest, AFailingRowCarriesTheWarningSign) {
  Start();
  properties.ShowFiles(
      {{"a.doc", "последняя копия 14.12.26 02:40", false}, {"b.doc", "Файл не найден", true}}, 1);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(1, 1), L"Файл не найден");
  for (const auto& [row, image] : {std::pair{0, I_IMAGENONE}, std::pair{1, 0}}) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, image) << row;
  }
  const auto signs =
      reinterpret_cast<HIMAGELIST>(SendMessageW(List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  EXPECT_EQ(ImageList_GetImageCount(signs), 1);
  EXPECT_EQ(Selected(), 1);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_REMOVE_FILE)));
  properties.ShowFiles({{"a.doc", "", false}}, 0);
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_REMOVE_FILE)));
}

TEST_F(FilesWindowTest, AddAsksForTheFileAndRemoveAsksBeforeRemoving) {
  Start();
  TrayMouse(WM_LBUTTONDBLCLK);  // the presenter tells the window all as it opens
  const std::wstring third = L"E:\\третий.txt";
  LaterAction choose(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box) return false;
    const auto name = reinterpret_cast<LPARAM>(third.c_str());
    SendMessageW(box, CDM_SETCONTROLTEXT, cmb13, name);
    SendMessageW(box, CDM_SETCONTROLTEXT, edt1, name);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  Click(IDC_ADD_FILE);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 0), L"третий.txt");
  EXPECT_EQ(Stored("Files\\3\\Shell"), "E:\\третий.txt");

  // The second removed once the user agrees; the third takes its number.
  Key(VK_HOME);
  Key(VK_DOWN);
  ASSERT_EQ(Selected(), 1);
  for (const int answer : {IDNO, IDYES}) {
    std::wstring question;
    LaterAction confirm(200ms, [&] {
      const HWND box = VisibleTopLevel(L"#32770");
      if (!box) return false;
      question = WindowText(GetDlgItem(box, 0xFFFF));
      PostMessageW(box, WM_COMMAND, answer, 0);
      return true;
    });
    Click(IDC_REMOVE_FILE);
    EXPECT_NE(question.find(L"второй.xls"), std::wstring::npos) << Narrow(question);
    EXPECT_EQ(Rows(), answer == IDYES ? 2 : 3);
  }
  EXPECT_EQ(Cell(0, 0), L"первый.doc");
  EXPECT_EQ(Cell(1, 0), L"третий.txt");
  EXPECT_EQ(Stored("Files\\2\\Shell"), "E:\\третий.txt");
  EXPECT_EQ(Stored("Files\\3\\Shell"), std::nullopt);

  // Down to one file, "Удалить" goes grey and hands the keyboard to the list.
  Key(VK_END);
  SetFocus(Item(IDC_REMOVE_FILE));
  LaterAction confirm(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box) return false;
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    return true;
  });
  Click(IDC_REMOVE_FILE);
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_REMOVE_FILE)));
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == List(); }, 1000ms));
  EXPECT_EQ(Stored("Files\\2\\Shell"), std::nullopt);
}

// A guarded folder: its row marked, what it leaves out in a box of its own that a file has not,
// and "Не копировать, если файл не изменился" ticked and locked; "Добавить папку..." asks for one.
TEST_F(FilesWindowTest, AFolderShowsWhatItLeavesOutAndAddFolderAsksForOne) {
  Store("Files\\2\\Shell", "D:\\Тезис");
  Store("Files\\2\\Folder", "1");
  Start();
  TrayMouse(WM_LBUTTONDBLCLK);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(1, 0), L"Тезис\\");
  EXPECT_FALSE(IsWindowVisible(Item(IDC_EXCLUSIONS)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_EXCLUSIONS_LABEL)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SKIP_UNCHANGED)));

  Key(VK_DOWN);
  EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"D:\\Тезис");
  EXPECT_TRUE(IsWindowVisible(Item(IDC_EXCLUSIONS)));
  EXPECT_TRUE(IsWindowVisible(Item(IDC_EXCLUSIONS_LABEL)));
  EXPECT_EQ(WindowText(Item(IDC_EXCLUSIONS)), Widen(std::string(kDefaultExclusions)));
  EXPECT_EQ(Stored("Files\\2\\Exclude"), std::nullopt) << "shown, not edited";
  EXPECT_TRUE(Checked(IDC_SKIP_UNCHANGED));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_SKIP_UNCHANGED)));
  SetWindowTextW(Item(IDC_EXCLUSIONS), L"*.bak;сборка/");  // as typing changes it
  EXPECT_EQ(Stored("Files\\2\\Exclude"), "*.bak;сборка/");

  Key(VK_UP);
  EXPECT_FALSE(IsWindowVisible(Item(IDC_EXCLUSIONS)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_SKIP_UNCHANGED)));

  // The folder browser, cancelled: nothing added.
  bool asked = false;
  LaterAction cancel(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box) return false;
    asked = true;
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  Click(IDC_ADD_FOLDER);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Rows(), 2);
}

// With several files "Открыть папку" and "Копии..." are submenus of their names.
TEST_F(FilesWindowTest, TheTrayMenuListsTheFilesInSubmenus) {
  Start();
  std::vector<std::vector<std::wstring>> submenus;
  std::vector<UINT> firstIds;
  LaterAction read(300ms, [&] {
    const HWND menu = VisibleTopLevel(L"#32768");
    if (!menu) return false;
    const auto shown = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (const int position : {2, 3}) {
      const HMENU list = GetSubMenu(shown, position);
      std::vector<std::wstring> names;
      for (int i = 0; list && i < GetMenuItemCount(list); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(list, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        names.push_back(text);
      }
      submenus.push_back(names);
      firstIds.push_back(list ? GetMenuItemID(list, 0) : 0);
    }
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  TrayMouse(WM_RBUTTONDOWN);
  const std::vector<std::wstring> names{L"первый.doc", L"второй.xls"};
  EXPECT_EQ(submenus, (std::vector<std::vector<std::wstring>>{names, names}));
  EXPECT_EQ(firstIds, (std::vector<UINT>{IDM_OPEN_FOLDER_FILE, IDM_VERSIONS_FILE}));

  // The second name of each: its folder, and the window of its copies.
  for (const WPARAM down : {3, 4}) {
    LaterAction choose(300ms, [&] {
      const HWND menu = VisibleTopLevel(L"#32768");
      if (!menu) return false;
      for (WPARAM i = 0; i < down; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
      for (const WPARAM key : {VK_RIGHT, VK_DOWN, VK_RETURN})
        PostMessageW(menu, WM_KEYDOWN, key, 0);
      return true;
    });
    TrayMouse(WM_RBUTTONDOWN);
  }
  EXPECT_EQ(dialogs.shownInFolder,
            (std::vector<std::pair<std::string, std::string>>{{"D:\\Архив\\", "второй.xls"}}));
  EXPECT_EQ(WindowText(versions.Hwnd()), L"Копии — второй.xls");
}

TEST_F(WindowTest, TicksGoOnWhileTheMenuIsOpen) {
  Start();
  const int before = Counted();
  const auto ticked = TwoTicksLater();
  LaterAction close(200ms, [&ticked] {
    const HWND menu = VisibleTopLevel(L"#32768");
    if (!menu || !ticked()) return false;
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  TrayMouse(WM_RBUTTONDOWN);
  EXPECT_GE(Counted() - before, 2);
  EXPECT_TRUE(fakes.copier.copies.empty()) << "nothing chosen";
}

TEST_F(WindowTest, ErrorBoxDisablesTheWindowAndTicksGoOn) {
  Start();
  properties.Open();
  fakes.store.failSet.insert("Interval");
  const int before = Counted();
  bool disabled = false;
  std::wstring caption;
  const auto ticked = TwoTicksLater();
  LaterAction answer(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box || !ticked()) return false;
    disabled = !IsWindowEnabled(Dialog());
    caption = WindowText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  SendMessageW(Dialog(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(Item(IDC_INTERVAL)));
  EXPECT_TRUE(disabled);
  EXPECT_EQ(caption, Widen(kAppTitle));
  EXPECT_GE(Counted() - before, 2);
  EXPECT_TRUE(IsWindowEnabled(Dialog()));
}

TEST_F(WindowTest, OpenDialogIsPlacedOwnedAndAcceptsANewName) {
  Start();
  properties.Open();
  // The user types a name that does not exist yet, then opens the dialog again and cancels.
  struct Answer {
    std::wstring typed;  // empty: cancel
    bool disabled;
    RECT place;
    std::wstring startName;
  };
  for (const wchar_t* typed : {L"C:\\новый.txt", L""}) {
    Answer answer{typed, false, {}, {}};
    const int before = Counted();
    const auto ticked = TwoTicksLater();
    LaterAction act(200ms, [&] {
      const HWND box = VisibleTopLevel(L"#32770");
      if (!box || !ticked()) return false;
      answer.disabled = !IsWindowEnabled(Dialog());
      GetWindowRect(box, &answer.place);
      wchar_t startName[MAX_PATH] = {};
      SendMessageW(box, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(startName));
      answer.startName = startName;
      if (answer.typed.empty()) {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      const auto name = reinterpret_cast<LPARAM>(answer.typed.c_str());
      SendMessageW(box, CDM_SETCONTROLTEXT, cmb13, name);
      SendMessageW(box, CDM_SETCONTROLTEXT, edt1, name);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return true;
    });
    Click(IDC_BROWSE);
    EXPECT_TRUE(answer.disabled);
    EXPECT_GE(Counted() - before, 2);
    EXPECT_EQ(WindowText(Item(IDC_SOURCE)), L"C:\\новый.txt");
    // The second time the dialog starts from the file chosen the first time.
    EXPECT_EQ(answer.startName, answer.typed.empty() ? L"новый.txt" : L"");

    const int width = answer.place.right - answer.place.left;
    const int height = answer.place.bottom - answer.place.top;
    EXPECT_NEAR(answer.place.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, 1);
    EXPECT_NEAR(answer.place.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 3, 1);
  }
}

// The text of the item chosen in the folder browser's tree, wherever in the browser the tree is.
std::wstring BrowserSelection(HWND browser) {
  HWND tree = nullptr;
  EnumChildWindows(
      browser,
      [](HWND child, LPARAM found) {
        if (ClassOf(child) != WC_TREEVIEWW) return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tree));
  if (!tree) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetSelection(tree);
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  if (!item.hItem || !TreeView_GetItem(tree, &item)) return {};
  return text;
}

// The folder browser opens owned by the window at the folder the copies go to now (beside the
// file: the file's folder, there or not yet) and puts the chosen folder in the box; cancelled, it
// changes nothing.
TEST_F(WindowTest, FolderBrowserStartsAtTheCopiesFolderAndFillsTheBox) {
  // Right under C:\, so that the browser's walk to it is short and passes through no profile
  // folder that Wine's shell may be busy with.
  const std::wstring name =
      L"kestrovane-browse-" + std::to_wstring(GetCurrentProcessId()) + L"-архив";
  const std::wstring folder = L"C:\\" + name;
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  // A bare name whose folder is not made yet: the browser starts at the file's folder above it.
  Store("Shell", Narrow(folder) + "\\отчёт.doc");
  Store("CopyFolder", "Копии");
  Start();
  properties.Open();
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "chosen");
    bool disabled = false;
    std::wstring selected;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    LaterAction act(200ms, [&] {
      const HWND box = VisibleTopLevel(L"#32770");
      if (!box) return false;
      disabled = !IsWindowEnabled(Dialog());
      // OK only once the tree shows the start folder chosen: the browser walks its tree there as
      // it opens, and OK on the way would choose a folder it passed through.
      selected = BrowserSelection(box);
      if (selected != name && std::chrono::steady_clock::now() < giveUp) return false;
      PostMessageW(box, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
      return true;
    });
    Click(IDC_BROWSE_COPY_FOLDER);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(selected, name) << "the browser starts at the copies' folder";
    EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE,
                             WindowText(Item(IDC_COPY_FOLDER)).c_str(), -1, folder.c_str(), -1),
              CSTR_EQUAL)
        << Narrow(WindowText(Item(IDC_COPY_FOLDER)));
  }
  Click(IDCANCEL);
  EXPECT_EQ(Stored("CopyFolder"), Narrow(WindowText(Item(IDC_COPY_FOLDER))));
  RemoveDirectoryW(folder.c_str());
}

// What Explorer is told: the file chosen in its folder, or the folder alone when the file is not
// there, in full paths and quoted; nothing for a folder that is not there, or a quote.
TEST(ExplorerParametersTest, SelectsTheFileOrOpensTheFolder) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring folder =
      std::wstring(temp) + L"kestrovane-explorer-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"05.03.24 отчёт, итог.doc";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

  const std::string narrowFolder = Narrow(folder);
  std::string forward = narrowFolder;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const std::wstring selectFile = L"/select,\"" + file + L"\"";
  const std::wstring openFolder = L"\"" + folder.substr(0, folder.size() - 1) + L"\"";
  struct Case {
    const char* what;
    std::string folder;
    std::string selected;
    std::optional<std::wstring> parameters;
  };
  const Case cases[] = {
      {"a copy", narrowFolder, "05.03.24 отчёт, итог.doc", selectFile},
      {"forward slashes", forward, "05.03.24 отчёт, итог.doc", selectFile},
      {"the current folder", "", "05.03.24 отчёт, итог.doc", selectFile},
      {"a file not there", narrowFolder, "отчёт.doc", openFolder},
      {"no file", narrowFolder, "", openFolder},
      {"the current folder alone", "", "", openFolder},
      {"a folder not there", narrowFolder + "нет\\", "отчёт.doc", std::nullopt},
      {"a quote", narrowFolder, "\" /c calc.exe", std::nullopt},
      {"the root of a drive", "C:\\", "", L"\"C:\\\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExplorerParameters(c.folder, c.selected), c.parameters);
  }
  SetCurrentDirectoryW(previous);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

// The window of the file's copies, over the presenter and the fake files: three copies of the
// file, the newest holding what the file holds now, and a decoy of another file.
class VersionsWindowTest : public WindowTest {
 protected:
  VersionsWindowTest() = default;
  explicit VersionsWindowTest(Language spoken) : WindowTest(spoken) {}

  void SetUp() override {
    Store("Shell", "C:\\Данные\\отчёт.doc");
    fakes.files.files["C:\\Данные\\отчёт.doc"] = {300, 7};
    fakes.files.files["C:\\Данные\\05.03.24(09-07)отчёт.doc"] = {2000, 1};
    fakes.files.files["C:\\Данные\\05.03.24(09-52)отчёт.doc"] = {10, 2};
    fakes.files.files["C:\\Данные\\06.03.24(10-00)отчёт.doc"] = {300, 7};
    fakes.files.files["C:\\Данные\\06.03.24(10-00)план.doc"] = {5, 1};
    Start();
    app->ShowVersions(0);
  }
  HWND Window() const { return versions.Hwnd(); }
  HWND List() const { return GetDlgItem(Window(), IDC_VERSIONS_LIST); }
  HWND Button(int id) const { return GetDlgItem(Window(), id); }
  int Rows() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
  std::wstring Cell(int row, int column) const {
    wchar_t text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }
  std::vector<std::wstring> Columns() const {
    const auto header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> columns;
    for (int i = 0; i < 2; ++i) {
      wchar_t text[64] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      columns.push_back(text);
    }
    return columns;
  }
  // The dates down the list, as shown.
  std::vector<std::wstring> Dates() const {
    std::vector<std::wstring> dates;
    for (int row = 0; row < Rows(); ++row) dates.push_back(Cell(row, 0));
    return dates;
  }
  void Choose(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
  }
  int ChosenRow() const {
    return static_cast<int>(
        SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  // A click of the mouse on the header of `column`, as the user makes it.
  void ClickHeader(int column) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
  }
  // A key as the program's message loop hands it on: through the window's own keys first.
  void Key(WPARAM key) {
    MSG message{List(), WM_KEYDOWN, key, 0, 0, {0, 0}};
    if (!versions.TranslateKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

TEST_F(VersionsWindowTest, ListsTheCopiesNewestFirstWithTheirColumnsAndButtons) {
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_EQ(ClassOf(Window()), L"" VERSIONS_WINDOW_CLASS);
  EXPECT_EQ(WindowText(Window()), L"Копии — отчёт.doc");
  // A file's window: no filter and no list of files, and the list of copies at the top.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Window(), IDC_TREE_FILTER)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Window(), IDC_TREE_FILES)));
  RECT top{0, 0, 0, 19};
  MapDialogRect(Window(), &top);
  RECT list{};
  GetWindowRect(List(), &list);
  MapWindowPoints(HWND_DESKTOP, Window(), reinterpret_cast<POINT*>(&list), 2);
  EXPECT_NEAR(list.top, top.bottom, 1);  // dialog units rounded to pixels
  EXPECT_EQ(ClassOf(List()), L"SysListView32");
  const auto style = static_cast<DWORD>(GetWindowLongW(List(), GWL_STYLE));
  EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(WindowText(GetDlgItem(Window(), IDC_VERSIONS_FILE)).starts_with(L"отчёт.doc"));

  EXPECT_EQ(Columns(), (std::vector<std::wstring>{L"Дата", L"Размер"}));

  EXPECT_EQ(Dates(), (std::vector<std::wstring>{L"06.03.2024 10:00", L"05.03.2024 09:52",
                                                L"05.03.2024 09:07"}))
      << "the decoy of another file is no copy";
  EXPECT_EQ(Cell(0, 2), L"как сейчас");
  EXPECT_EQ(Cell(1, 2), L"");

  const std::pair<int, const wchar_t*> buttons[] = {{IDC_VERSION_OPEN, L"Открыть"},
                                                    {IDC_VERSION_FOLDER, L"Показать в папке"},
                                                    {IDC_VERSION_SAVE, L"Сохранить как..."},
                                                    {IDC_VERSION_RESTORE, L"Восстановить"}};
  for (const auto& [id, text] : buttons) {
    SCOPED_TRACE(Narrow(text));
    EXPECT_EQ(WindowText(Button(id)), text);
    EXPECT_FALSE(IsWindowEnabled(Button(id))) << "no row chosen";
  }
  Choose(1);
  for (const auto& [id, text] : buttons) EXPECT_TRUE(IsWindowEnabled(Button(id))) << Narrow(text);
}

TEST_F(VersionsWindowTest, HeadersSortByDateAndBySize) {
  const std::vector<std::wstring> newest{L"06.03.2024 10:00", L"05.03.2024 09:52",
                                         L"05.03.2024 09:07"};
  const std::vector<std::wstring> oldest(newest.rbegin(), newest.rend());
  const std::vector<std::wstring> smallest{L"05.03.2024 09:52", L"06.03.2024 10:00",
                                           L"05.03.2024 09:07"};
  const std::vector<std::wstring> largest(smallest.rbegin(), smallest.rend());
  struct Step {
    int column;  // clicked; -1: the list arrives afresh (F5)
    std::vector<std::wstring> order;
  } const steps[] = {
      {0, oldest}, {0, newest}, {1, smallest}, {1, largest}, {-1, largest}, {0, newest},
  };
  for (const Step& step : steps) {
    if (step.column < 0) {
      Key(VK_F5);
    } else {
      ClickHeader(step.column);
    }
    EXPECT_EQ(Dates(), step.order) << "after column " << step.column;
  }
}

TEST_F(VersionsWindowTest, KeysAndButtonsReachThePresenterWithTheChosenRow) {
  Choose(1);
  Key(VK_RETURN);
  const std::vector<std::string> opened{"T:\\view\\05.03.24(09-52)отчёт.doc"};
  EXPECT_EQ(dialogs.opened, opened) << "Enter opens a copy for viewing";

  // A double click's first press chose the row; its second reaches the list so.
  const auto doubleClick = [this](int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(List(), WM_LBUTTONUP, 0, at);
  };
  Choose(2);
  doubleClick(2);
  ASSERT_EQ(dialogs.opened.size(), 2u) << "a double click opens";
  EXPECT_EQ(dialogs.opened[1], "T:\\view\\05.03.24(09-07)отчёт.doc");

  SendMessageW(Button(IDC_VERSION_FOLDER), BM_CLICK, 0, 0);
  EXPECT_EQ(dialogs.shownInFolder, (std::vector<std::pair<std::string, std::string>>{
                                       {"C:\\Данные\\", "05.03.24(09-07)отчёт.doc"}}));

  // A new copy appears; F5 lists it, and the chosen copy stays chosen.
  fakes.files.files["C:\\Данные\\07.03.24(08-00)отчёт.doc"] = {1, 9};
  Key(VK_F5);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(ChosenRow(), 0), L"05.03.2024 09:07");

  // "Восстановить" asks first, No the default; No changes nothing.
  bool noIsDefault = false;
  LaterAction answer(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box || box == Window() || box == Dialog()) return false;
    noIsDefault = (GetWindowLongW(GetDlgItem(box, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    return true;
  });
  SendMessageW(Button(IDC_VERSION_RESTORE), BM_CLICK, 0, 0);
  EXPECT_TRUE(noIsDefault);
  EXPECT_TRUE(fakes.restoring.copies.empty()) << "nothing kept, nothing restored";

  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(Window())) << "Esc hides";
  app->ShowVersions(0);
  EXPECT_TRUE(IsWindowVisible(Window()));
  SendMessageW(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindowVisible(Window())) << "the close box hides";
}

TEST_F(VersionsWindowTest, GrowsWithTheWindowButNeverBelowItsDesign) {
  RECT before{};
  GetWindowRect(Window(), &before);
  RECT list{};
  GetWindowRect(List(), &list);
  SetWindowPos(Window(), nullptr, 0, 0, before.right - before.left + 100,
               before.bottom - before.top + 50, SWP_NOMOVE | SWP_NOZORDER);
  RECT grown{};
  GetWindowRect(List(), &grown);
  EXPECT_EQ(grown.right - grown.left, list.right - list.left + 100);
  EXPECT_EQ(grown.bottom - grown.top, list.bottom - list.top + 50);
  MINMAXINFO limits{};
  SendMessageW(Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, before.right - before.left);
}

// A guarded folder's window of copies: its files above, the filter narrowing them, a row chosen
// listing that file's copies.
class FolderVersionsWindowTest : public VersionsWindowTest {
 protected:
  void SetUp() override {
    Store("Shell", "C:\\Работа");
    Store("Folder", "1");
    fakes.files.folders.insert("C:\\Работа\\");
    fakes.files.files["C:\\Работа\\план.doc"] = {300, 7};
    fakes.files.files["C:\\Работа\\05.03.24(09-07)план.doc"] = {2000, 1};
    fakes.files.files["C:\\Работа\\глава\\текст.doc"] = {5, 1};
    fakes.files.files["C:\\Работа\\глава\\05.03.24(09-07)удалённый.doc"] = {5, 1};
    Start();
    app->ShowVersions(0);
  }
  HWND Filter() const { return GetDlgItem(Window(), IDC_TREE_FILTER); }
  HWND Files() const { return GetDlgItem(Window(), IDC_TREE_FILES); }
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> texts;
    const auto count = static_cast<int>(SendMessageW(Files(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring text(
          static_cast<std::size_t>(SendMessageW(Files(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)),
          L'\0');
      std::vector<wchar_t> buffer(text.size() + 1);
      SendMessageW(Files(), LB_GETTEXT, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(buffer.data()));
      texts.emplace_back(buffer.data());
    }
    return texts;
  }
};

TEST_F(FolderVersionsWindowTest, ListsTheFilesFiltersThemAndShowsTheChosenOnesCopies) {
  EXPECT_EQ(WindowText(Window()), L"Копии — Работа");
  EXPECT_TRUE(IsWindowVisible(Filter()));
  EXPECT_EQ(GetFocus(), Filter());
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"глава\\текст.doc",
                                                L"глава\\удалённый.doc (удалён)", L"план.doc"}));
  EXPECT_EQ(Rows(), 0);
  RECT files{};
  GetWindowRect(Files(), &files);
  RECT list{};
  GetWindowRect(List(), &list);
  EXPECT_GT(list.top, files.bottom);

  SetWindowTextW(Filter(), L"ПЛА");  // the box tells its change as typing does
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"план.doc"}));
  SendMessageW(Files(), LB_SETCURSEL, 0, 0);
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(IDC_TREE_FILES, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Files()));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), L"05.03.2024 09:07");
  EXPECT_NE(WindowText(GetDlgItem(Window(), IDC_VERSIONS_FILE)).find(L"план.doc"),
            std::wstring::npos);

  // Emptied: every file again, the chosen one still chosen.
  SetWindowTextW(Filter(), L"");
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_EQ(SendMessageW(Files(), LB_GETCURSEL, 0, 0), 2);
}

// The same windows and menu made in English: the presenter's caption, the templates' texts and
// the face's own.
class EnglishWindowTest : public WindowTest {
 protected:
  EnglishWindowTest() : WindowTest(Language::English) {}
};

TEST_F(EnglishWindowTest, TheWindowAndTheTrayMenuReadInEnglish) {
  Start();
  EXPECT_EQ(WindowText(Dialog()), L"Kestrovane Properties");
  const std::pair<int, const wchar_t*> texts[] = {{IDCANCEL, L"Close"},
                                                  {IDC_ADD_FILE, L"Add..."},
                                                  {IDC_ADD_FOLDER, L"Add folder..."},
                                                  {IDC_EXCLUSIONS_LABEL, L"Leave out:"},
                                                  {IDC_REMOVE_FILE, L"Remove"},
                                                  {IDC_INTERVAL_GROUP, L"Interval"},
                                                  {IDC_SOURCE_LABEL, L"Chosen file"},
                                                  {IDC_DAILY_ONLY, L"Keep only the daily copy"},
                                                  {IDC_COPY_ON_SAVE, L"Copy on every save"}};
  for (const auto& [id, text] : texts) EXPECT_EQ(WindowText(Item(id)), text);
  // A label takes its text's width in the font of the window: the longer English ones still end
  // before their box.
  for (const auto& [label, box] :
       {std::pair{IDC_SOURCE_LABEL, IDC_SOURCE}, std::pair{IDC_KEEP_COPIES_LABEL, IDC_KEEP_COPIES},
        std::pair{IDC_COPY_FOLDER_LABEL, IDC_COPY_FOLDER},
        std::pair{IDC_EXCLUSIONS_LABEL, IDC_EXCLUSIONS}}) {
    EXPECT_LE(PlaceOf(Item(label)).right, PlaceOf(Item(box)).left)
        << Narrow(WindowText(Item(label)));
  }

  std::vector<std::wstring> items;
  LaterAction read(300ms, [&items] {
    const HWND menu = VisibleTopLevel(L"#32768");
    if (!menu) return false;
    const auto shown = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(shown); ++i) {
      wchar_t text[64] = {};
      GetMenuStringW(shown, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      items.push_back(text);
    }
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  TrayMouse(WM_RBUTTONDOWN);
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Back Up Now", L"Properties...", L"Open Folder",
                                              L"Copies...", L"", L"Exit"}));
}

// A system whose short form of a moment is long, as some write it.
class LongDateForm final : public DateForm {
 public:
  std::string ShortDate(const LocalDateTime& when) const override {
    return "Wednesday, " + std::to_string(when.day) + " of the month " + std::to_string(when.month);
  }
  std::string ShortDateTime(const LocalDateTime& when) const override {
    return ShortDate(when) + ", at " + std::to_string(when.hour) + " hours";
  }
};

class EnglishVersionsWindowTest : public VersionsWindowTest {
 protected:
  EnglishVersionsWindowTest() : VersionsWindowTest(Language::English) { dateForm = &longDates; }
  LongDateForm longDates;
};

TEST_F(EnglishVersionsWindowTest, ColumnsMarkAndButtonsReadInEnglish) {
  EXPECT_EQ(WindowText(Window()), L"Copies — отчёт.doc") << "the presenter's words reach it";
  EXPECT_EQ(Columns(), (std::vector<std::wstring>{L"Date", L"Size"}));
  EXPECT_EQ(Cell(0, 2), L"same as now");
  EXPECT_EQ(WindowText(Button(IDC_VERSION_RESTORE)), L"Restore");
}

TEST_F(EnglishVersionsWindowTest, TheDateColumnTakesTheSystemsLongerDates) {
  const int width = static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0));
  ASSERT_EQ(Rows(), 3);
  for (const std::wstring& date : Dates()) {
    EXPECT_TRUE(date.starts_with(L"Wednesday")) << Narrow(date);
    EXPECT_GT(width, static_cast<int>(SendMessageW(List(), LVM_GETSTRINGWIDTHW, 0,
                                                   reinterpret_cast<LPARAM>(date.c_str()))))
        << Narrow(date);
  }
}

}  // namespace
}  // namespace kestrovane::win32
