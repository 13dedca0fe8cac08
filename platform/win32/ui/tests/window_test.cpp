// The window side against the real Windows API (Wine): the program's core on fake system
// services, with the real application window, form window, controls, timer, menu and dialogs.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app_window.h"
#include "control_peers.h"
#include "fake/fake_platform.h"
#include "modal_ui.h"
#include "system/resource_icons.h"
#include "system/utf.h"
#include "toolkit.h"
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

class WindowTest : public testing::Test {
 protected:
  void Start() {
    program = std::make_unique<Program>(Platform{application, toolkit, modal, fakes.tray, icons,
                                                 fakes.clock, fakes.copier, fakes.store, "\\:"});
    toolkit.SetTrayRestartedHandler([this] { program->Form1->TrayRestarted(); });
  }
  void TearDown() override {
    program.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  TForm1& form() { return *program->Form1; }
  HWND Form() { return reinterpret_cast<HWND>(form().Handle()); }
  static HWND Native(const TControl& control) {
    return dynamic_cast<ControlWindow*>(control.Peer())->Hwnd();
  }
  std::optional<std::string> Stored(const std::string& name) const {
    return fakes.store.Text(fake::kSettingsKey, name);
  }
  void Store(const std::string& name, const std::string& text) {
    fakes.store.PutText(fake::kSettingsKey, name, text);
  }
  RECT ClientRectOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, Form(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // True once two ticks have come since now, or after long enough that they are not coming.
  std::function<bool()> TwoTicksLater() {
    const int before = program->Unit1.Elapsed;
    const auto giveUp = std::chrono::steady_clock::now() + 6s;
    return [this, before, giveUp] {
      return program->Unit1.Elapsed - before >= 2 || std::chrono::steady_clock::now() > giveUp;
    };
  }
  bool QuitPosted() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  fake::FakePlatform fakes;
  ResourceIcons icons;
  AppWindow application{GetModuleHandleW(nullptr)};
  Toolkit toolkit{GetModuleHandleW(nullptr), application};
  ModalUi modal;
  std::unique_ptr<Program> program;
};

TEST_F(WindowTest, StartsHiddenOwnedByTheApplicationWindow) {
  Start();
  EXPECT_EQ(ClassOf(Form()), L"TForm1");
  const HWND owner = GetWindow(Form(), GW_OWNER);
  EXPECT_EQ(owner, application.Hwnd());
  EXPECT_EQ(ClassOf(owner), L"TApplication");
  EXPECT_EQ(WindowText(owner), L"Kestrovane");
  EXPECT_NE(GetClassLongPtrW(owner, GCLP_HICON), 0u) << "the application icon";
  EXPECT_FALSE(IsWindowVisible(Form()));
  EXPECT_FALSE(IsWindowVisible(owner)) << "no taskbar button while the window is hidden";
  EXPECT_EQ(FindWindowW(L"TForm1", nullptr), Form());
}

TEST_F(WindowTest, HasTheDesignedFrameAtTheStoredPlace) {
  Store("Left", "250");
  Store("Top", "120");
  Start();
  RECT client{};
  GetClientRect(Form(), &client);
  EXPECT_EQ(client.right, 369);
  EXPECT_EQ(client.bottom, 256);
  const auto style = static_cast<DWORD>(GetWindowLongW(Form(), GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "fixed single border";
  EXPECT_TRUE(GetWindowLongW(Form(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(WindowText(Form()), L"Свойства: Kestrovane");

  RECT outer{};
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, 250);
  EXPECT_EQ(outer.top, 120);

  LOGFONTW font{};
  const auto hfont =
      reinterpret_cast<HFONT>(SendMessageW(Native(form().Button2), WM_GETFONT, 0, 0));
  ASSERT_TRUE(GetObjectW(hfont, sizeof font, &font));
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
}

TEST_F(WindowTest, UserMovesReachTheCore) {
  Start();
  SetWindowPos(Form(), nullptr, 333, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  form().Button2.UserClick();  // hides and saves the position
  EXPECT_EQ(Stored("Left"), "333");
  EXPECT_EQ(Stored("Top"), "222");
}

struct Placement {
  const char* name;
  const wchar_t* className;
  const wchar_t* text;
  RECT place;  // in the form's client area
};

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
  Start();
  const std::vector<std::pair<const TControl*, Placement>> table = {
      {&form().Button2, {"Button2", L"Button", L"Закрыть", {288, 219, 361, 241}}},
      {&form().GroupBox1, {"GroupBox1", L"Button", L"Интервал", {8, 8, 361, 121}}},
      {&form().Image1, {"Image1", L"Static", L"", {18, 28, 50, 60}}},
      {&form().Label4, {"Label4", L"Static", nullptr, {56, 28, 353, 61}}},
      {&form().RadioButton1, {"RadioButton1", L"Button", L"Часы", {18, 64, 75, 81}}},
      {&form().RadioButton2, {"RadioButton2", L"Button", L"Минуты", {18, 88, 83, 105}}},
      {&form().TrackBar1, {"TrackBar1", TRACKBAR_CLASSW, L"", {88, 86, 321, 111}}},
      {&form().GroupBox2, {"GroupBox2", L"Button", L"", {8, 126, 361, 201}}},
      {&form().Edit1, {"Edit1", L"Edit", L"", {112, 143, 324, 163}}},
      {&form().Button3, {"Button3", L"Button", L"", {330, 143, 352, 163}}},
      {&form().CheckBox1,
       {"CheckBox1", L"Button", L"Хранить только суточную копию", {20, 174, 353, 191}}},
      {&form().ProgressBar1, {"ProgressBar1", PROGRESS_CLASSW, L"", {8, 225, 279, 233}}},
  };
  for (const auto& [control, expected] : table) {
    SCOPED_TRACE(expected.name);
    const HWND window = Native(*control);
    EXPECT_EQ(GetParent(window), Form());
    EXPECT_EQ(ClassOf(window), expected.className);
    if (expected.text) {
      EXPECT_EQ(WindowText(window), expected.text);
    }
    const RECT r = ClientRectOf(window);
    EXPECT_EQ(r.left, expected.place.left);
    EXPECT_EQ(r.top, expected.place.top);
    EXPECT_EQ(r.right, expected.place.right);
    EXPECT_EQ(r.bottom, expected.place.bottom);
  }
  // Labels with their texts; auto-sized ones start at their place.
  EXPECT_EQ(WindowText(Native(form().Label4)), Widen(form().Label4.Caption()));
  EXPECT_EQ(WindowText(Native(form().Label3)), L"Выбранный файл");
  EXPECT_EQ(ClientRectOf(Native(form().Label3)).left, 18);
  EXPECT_EQ(ClientRectOf(Native(form().Label1)).left, 328);
  EXPECT_EQ(WindowText(Native(form().Label1)), L"45") << "the stored interval's default";

  // The pictures come from the program's resources; the folder's white shows the button face.
  EXPECT_NE(SendMessageW(Native(form().Image1), STM_GETICON, 0, 0), 0);
  const auto glyph =
      reinterpret_cast<HBITMAP>(SendMessageW(Native(form().Button3), BM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(glyph, nullptr);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(16 * 16);
  const HDC dc = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(dc, glyph, 0, 16, pixels.data(), &format, DIB_RGB_COLORS), 16);
  ReleaseDC(nullptr, dc);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const DWORD faceBgr =
      (DWORD{GetRValue(face)} << 16) | (DWORD{GetGValue(face)} << 8) | DWORD{GetBValue(face)};
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu), 0) << "no white left";
  EXPECT_EQ(pixels.front() & 0xFFFFFFu, faceBgr) << "the corner around the folder";

  // Hints as tooltips.
  HWND tooltip = nullptr;
  while ((tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
    if (GetWindow(tooltip, GW_OWNER) == Form()) break;
  }
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
  for (const TControl* control : {static_cast<const TControl*>(&form().Button2),
                                  static_cast<const TControl*>(&form().Button3)}) {
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = Form();
    tool.uId = reinterpret_cast<UINT_PTR>(Native(*control));
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Narrow(text), control->Hint);
  }

  // The slider as designed.
  const HWND bar = Native(form().TrackBar1);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 60);
  EXPECT_EQ(SendMessageW(bar, TBM_GETLINESIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), 2);
  EXPECT_EQ(SendMessageW(bar, TBM_GETTHUMBLENGTH, 0, 0), 16);
  EXPECT_TRUE(GetWindowLongW(bar, GWL_STYLE) & TBS_NOTICKS);
}

TEST_F(WindowTest, TabGoesThroughTheControlsInTheLayoutsOrder) {
  Start();
  // A group of radio buttons is entered at its checked button.
  for (TRadioButton* checked : {&form().RadioButton2, &form().RadioButton1}) {
    checked->SetChecked(true);
    const std::vector<const TControl*> expected = {&form().Button2, checked, &form().TrackBar1,
                                                   &form().Edit1, &form().CheckBox1};
    HWND at = nullptr;
    for (const TControl* control : expected) {
      at = GetNextDlgTabItem(Form(), at, FALSE);
      EXPECT_EQ(at, Native(*control)) << control->Name();
    }
    EXPECT_EQ(GetNextDlgTabItem(Form(), at, FALSE), Native(form().Button2)) << "round again";
  }
}

TEST_F(WindowTest, CoreChangesReachTheControls) {
  Start();
  form().TrackBar1.SetPosition(33);
  EXPECT_EQ(SendMessageW(Native(form().TrackBar1), TBM_GETPOS, 0, 0), 33);
  EXPECT_EQ(WindowText(Native(form().Label1)), L"33");

  form().Edit1.SetText("C:\\Документы\\отчёт.doc");
  EXPECT_EQ(WindowText(Native(form().Edit1)), L"C:\\Документы\\отчёт.doc");
  EXPECT_EQ(form().Edit1.Text(), "C:\\Документы\\отчёт.doc") << "our own change is not the user's";

  form().CheckBox1.SetChecked(false);
  EXPECT_EQ(SendMessageW(Native(form().CheckBox1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  form().CheckBox1.SetChecked(true);
  EXPECT_EQ(SendMessageW(Native(form().CheckBox1), BM_GETCHECK, 0, 0), BST_CHECKED);

  form().RadioButton1.SetChecked(true);
  EXPECT_EQ(SendMessageW(Native(form().RadioButton1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Native(form().RadioButton2), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  form().ProgressBar1.SetMax(600);
  form().ProgressBar1.SetPosition(150);
  EXPECT_EQ(SendMessageW(Native(form().ProgressBar1), PBM_GETRANGE, FALSE, 0), 600);
  EXPECT_EQ(SendMessageW(Native(form().ProgressBar1), PBM_GETPOS, 0, 0), 150);

  form().Button3.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Native(form().Button3)));
}

TEST_F(WindowTest, NativeNotificationsReachTheCore) {
  Start();
  // Every notification of the slider writes the interval, moved or not.
  const HWND bar = Native(form().TrackBar1);
  fakes.store.writes.clear();
  SendMessageW(bar, TBM_SETPOS, TRUE, 21);
  SendMessageW(Form(), WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(bar));
  SendMessageW(Form(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(form().TrackBar1.Position(), 21);
  EXPECT_EQ(WindowText(Native(form().Label1)), L"21");
  const std::vector<std::string> twice = {"Interval=21", "Interval=21"};
  EXPECT_EQ(fakes.store.writes, twice);

  SendMessageW(Native(form().RadioButton1), BM_CLICK, 0, 0);
  EXPECT_TRUE(form().RadioButton1.Checked());
  EXPECT_EQ(program->Unit1.TipTime, 3600);
  EXPECT_EQ(SendMessageW(Native(form().RadioButton2), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  SetWindowTextW(Native(form().Edit1), L"D:\\данные.xls");
  EXPECT_EQ(form().Edit1.Text(), "D:\\данные.xls");

  const bool checked = form().CheckBox1.Checked();
  SendMessageW(Native(form().CheckBox1), BM_CLICK, 0, 0);
  EXPECT_EQ(form().CheckBox1.Checked(), !checked);

  form().Show();
  SendMessageW(Native(form().Button2), BM_CLICK, 0, 0);
  EXPECT_FALSE(form().Visible());
  EXPECT_EQ(Stored("Shell"), "D:\\данные.xls");
}

TEST_F(WindowTest, KeyboardFocusOnARadioButtonChecksIt) {
  Start();
  form().Show();
  SetFocus(Native(form().RadioButton2));
  ASSERT_FALSE(form().RadioButton1.Checked());
  // Arrow up within the group, as the dialog keys move it.
  MSG key{Native(form().RadioButton2), WM_KEYDOWN, VK_UP, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(Form(), &key));
  EXPECT_EQ(GetFocus(), Native(form().RadioButton1));
  EXPECT_TRUE(form().RadioButton1.Checked());
  EXPECT_EQ(program->Unit1.TipTime, 3600);
}

TEST_F(WindowTest, EscapeHidesAndSaves) {
  Start();
  form().Show();
  SetFocus(Native(form().Edit1));
  MSG key{Native(form().Edit1), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(Form(), &key));
  EXPECT_FALSE(form().Visible());
  EXPECT_FALSE(IsWindowVisible(Form()));
  EXPECT_TRUE(Stored("Left").has_value());
}

TEST_F(WindowTest, TaskbarButtonComesWithTheWindow) {
  Start();
  SendMessageW(Form(), TrayCallbackMessage, 1, kMouseLeftDoubleClick);
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_TRUE(IsWindowVisible(application.Hwnd()));

  // Minimising the window minimises the application; the window still counts as shown.
  SendMessageW(Form(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(application.Hwnd()));
  EXPECT_FALSE(IsWindowVisible(Form()));
  EXPECT_TRUE(form().Visible());
  SendMessageW(application.Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(application.Hwnd()));
  EXPECT_TRUE(PumpUntil([this] { return IsWindowVisible(Form()) != FALSE; }));

  // The close box only hides and saves; the program goes on.
  SendMessageW(Form(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Form()));
  EXPECT_FALSE(IsWindowVisible(application.Hwnd()));
  EXPECT_TRUE(Stored("denCopy").has_value());
  EXPECT_FALSE(QuitPosted());

  // The taskbar button's close command does the same through the window.
  form().Show();
  SendMessageW(application.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form().Visible());
  EXPECT_FALSE(QuitPosted());
}

TEST_F(WindowTest, ShellMessagesReachTheCore) {
  Start();
  const std::size_t added = fakes.tray.calls.size();
  SendMessageW(Form(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  ASSERT_EQ(fakes.tray.calls.size(), added + 1);
  EXPECT_EQ(fakes.tray.calls.back().first, TrayOp::Add);

  // The end of the session is answered yes and runs nothing.
  fakes.store.writes.clear();
  EXPECT_EQ(SendMessageW(Form(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(fakes.store.writes.empty());
}

TEST_F(WindowTest, TimerTicksEverySecond) {
  Start();
  const int before = program->Unit1.Elapsed;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return program->Unit1.Elapsed - before >= 3; }, 8000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms) << "three ticks, a second apart";
}

TEST_F(WindowTest, MenuChoiceRunsItsItem) {
  Start();
  bool menuSeen = false;
  // The user chooses the first item, "Резервирование".
  LaterAction choose(300ms, [&menuSeen] {
    const HWND menu = VisibleTopLevel(L"#32768");
    if (!menu) return false;
    menuSeen = true;
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  });
  SendMessageW(Form(), TrayCallbackMessage, 1, kMouseRightDown);  // returns when the menu closes
  EXPECT_TRUE(menuSeen);
  ASSERT_EQ(fakes.copier.copies.size(), 1u) << "the chosen item made a copy";
  EXPECT_EQ(program->Unit1.Elapsed, 0) << "the count starts again after the copy";
}

TEST_F(WindowTest, TicksGoOnWhileTheMenuIsOpen) {
  Start();
  const int before = program->Unit1.Elapsed;
  const auto ticked = TwoTicksLater();
  LaterAction close(200ms, [&ticked] {
    const HWND menu = VisibleTopLevel(L"#32768");
    if (!menu || !ticked()) return false;
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  SendMessageW(Form(), TrayCallbackMessage, 1, kMouseRightDown);
  EXPECT_GE(program->Unit1.Elapsed - before, 2);
  EXPECT_TRUE(fakes.copier.copies.empty()) << "nothing chosen";
}

TEST_F(WindowTest, ErrorBoxDisablesTheWindowAndTicksGoOn) {
  Start();
  form().Show();
  fakes.store.failSet.insert("Interval");
  const int before = program->Unit1.Elapsed;
  bool disabled = false;
  std::wstring caption;
  const auto ticked = TwoTicksLater();
  LaterAction answer(200ms, [&] {
    const HWND box = VisibleTopLevel(L"#32770");
    if (!box || !ticked()) return false;
    disabled = !IsWindowEnabled(Form());
    caption = WindowText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  const HWND bar = Native(form().TrackBar1);
  SendMessageW(Form(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(bar));
  EXPECT_TRUE(disabled);
  EXPECT_EQ(caption, L"Kestrovane");
  EXPECT_GE(program->Unit1.Elapsed - before, 2);
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

TEST_F(WindowTest, OpenDialogIsPlacedOwnedAndAcceptsANewName) {
  Start();
  form().Show();
  form().OpenDialog.FileName = "C:\\прежний.txt";
  const int before = program->Unit1.Elapsed;
  bool disabled = false;
  RECT place{};
  std::wstring startName;
  const auto ticked = TwoTicksLater();
  LaterAction answer(200ms, [&] {
    const HWND dialog = VisibleTopLevel(L"#32770");
    if (!dialog || !ticked()) return false;
    disabled = !IsWindowEnabled(Form());
    GetWindowRect(dialog, &place);
    wchar_t name[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
    startName = name;
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(L"C:\\новый.txt"));
    SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(L"C:\\новый.txt"));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  });
  SendMessageW(Native(form().Button3), BM_CLICK, 0, 0);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(startName, L"прежний.txt");
  EXPECT_EQ(form().Edit1.Text(), "C:\\новый.txt") << "a file that does not exist is accepted";
  EXPECT_EQ(form().OpenDialog.FileName, "C:\\новый.txt");
  EXPECT_GE(program->Unit1.Elapsed - before, 2);

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  EXPECT_NEAR(place.left, (screenWidth - width) / 2, 1);
  EXPECT_NEAR(place.top, (screenHeight - height) / 3, 1);
}

TEST_F(WindowTest, CancelledDialogChangesNothing) {
  Start();
  form().Edit1.SetText("C:\\файл.txt");
  LaterAction cancel(300ms, [] {
    const HWND dialog = VisibleTopLevel(L"#32770");
    if (!dialog) return false;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  form().Button3.UserClick();
  EXPECT_EQ(form().Edit1.Text(), "C:\\файл.txt");
  EXPECT_EQ(form().OpenDialog.FileName, "");
}

}  // namespace
}  // namespace kestrovane::win32
