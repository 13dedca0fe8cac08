/*
 * Runs the versions window: a modeless dialog under its own window class that lists the version
 * rows the program supplies, optionally shows a folder's files above them, and passes the user's
 * actions to the attached VersionsEvents. OnInit records the template's client size, frame size
 * and each resizable control's rectangle, and Layout later moves the controls from those records
 * by the size difference. Each list item's lParam is its index into rows_, and Chosen, Compare and
 * the reselection in ShowVersions all depend on that. Every action on a row goes through
 * WithChosen, which does nothing while no events are attached or no row is selected.
 */
#include "versions_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "resource.h"
#include "resources.h"
#include "system/utf.h"
#include "window_proc.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

// The empty wide literal joined to the macro's string makes the class name a wide string.
constexpr wchar_t kClassName[] = L"" VERSIONS_WINDOW_CLASS;

// The controls that follow the window's size: the line widens, the list widens and grows, the
// buttons keep to the foot.
enum class Anchor { Widen, Grow, Foot };
// One control and the way it follows the window's size.
struct Follower {
  int id;
  Anchor anchor;
};
// Order matters: Layout pairs kFollowers[i] with placed_[i], which OnInit fills in this order, and
// it treats the first kTreeFollowers entries as the tree part.
constexpr Follower kFollowers[] = {
    {IDC_TREE_FILTER, Anchor::Widen},   {IDC_TREE_FILES, Anchor::Widen},
    {IDC_VERSIONS_FILE, Anchor::Widen}, {IDC_VERSIONS_LIST, Anchor::Grow},
    {IDC_VERSION_OPEN, Anchor::Foot},   {IDC_VERSION_FOLDER, Anchor::Foot},
    {IDC_VERSION_SAVE, Anchor::Foot},   {IDC_VERSION_RESTORE, Anchor::Foot},
};

// A guarded folder's alone; those before IDC_VERSIONS_FILE in kFollowers.
constexpr int kTreeControls[] = {IDC_TREE_FILTER_LABEL, IDC_TREE_FILTER, IDC_TREE_FILES};
// The number of leading kFollowers entries that belong to the tree part and keep their top when it
// is hidden; placed_[kTreeFollowers] is IDC_VERSIONS_FILE, the first control that moves up.
constexpr std::size_t kTreeFollowers = 2;

// The buttons that act on the selected row: EnableActions enables them only while Chosen finds
// one.
constexpr int kActions[] = {IDC_VERSION_OPEN, IDC_VERSION_FOLDER, IDC_VERSION_SAVE,
                            IDC_VERSION_RESTORE};

// Column widths in dialog units.
constexpr int kDateWidth = 84;
constexpr int kSizeWidth = 60;
constexpr int kMarkWidth = 60;
// Pixels a cell keeps on either side of its text.
constexpr int kCellMargins = 16;

// `width` is in pixels, and the subitem index equals the column's position. The const_cast only
// satisfies the struct's non-const text field.
void AddColumn(HWND list, int column, const std::wstring& text, int width, int format) {
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  item.fmt = format;
  item.cx = width;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.iSubItem = column;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
               reinterpret_cast<LPARAM>(&item));
}

// `row` is the item's current display index, such as the one LVM_INSERTITEMW returns.
void SetCell(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Converts horizontal dialog units to pixels with the dialog's font. The rectangle starts at 0, so
// its right edge is the width; for example, with a horizontal base unit of 8 pixels, 84 units give
// 84 * 8 / 4 = 168 pixels.
int DialogUnitsAcross(HWND dialog, int units) {
  RECT r{0, 0, units, 0};
  MapDialogRect(dialog, &r);
  return r.right;
}

}  // namespace

// A class registered by an earlier instance is kept as it is. DLGWINDOWEXTRA reserves the extra
// window bytes that a class using DefDlgProc needs.
VersionsDialog::VersionsDialog(HINSTANCE instance, HWND owner, Language language)
    : instance_(instance), language_(language) {
  // The template's CLASS names this class; DefDlgProc makes its windows dialogs.
  RegisterClassOnce(instance, kClassName, &DefDlgProcW, L"MAIN", DLGWINDOWEXTRA);
  Create(instance, IDD_VERSIONS, language, owner);
}

// The members, font_ among them, are destroyed only after this body returns, so the explicit
// Destroy comes first.
VersionsDialog::~VersionsDialog() {
  // The window goes before the font it uses.
  Destroy();
}

HWND VersionsDialog::List() const {
  return Item(IDC_VERSIONS_LIST);
}

// Sets the font, list styles and columns, then records the designed geometry that Layout and
// WM_GETMINMAXINFO work from. The template is measured with the tree part shown, because
// treeShown_ starts out true.
bool VersionsDialog::OnInit() {
  const HWND window = Hwnd();
  font_ = CyrillicFont(window);
  SetControlsFont(window, font_.Get());

  const HWND list = List();
  // The same flags go in as both mask and value, which turns the two styles on.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP,
               LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  AddColumn(list, kDateColumn, LoadStringInLanguage(instance_, IDS_DATE_COLUMN, language_),
            DialogUnitsAcross(window, kDateWidth), LVCFMT_LEFT);
  AddColumn(list, kSizeColumn, LoadStringInLanguage(instance_, IDS_SIZE_COLUMN, language_),
            DialogUnitsAcross(window, kSizeWidth), LVCFMT_RIGHT);
  AddColumn(list, kMarkColumn, L"", DialogUnitsAcross(window, kMarkWidth), LVCFMT_LEFT);
  // The list is still empty, so this only stores the newest-first date order and puts the arrow on
  // the date header.
  SortBy(kDateColumn, false);

  RECT client{};
  GetClientRect(window, &client);
  designed_ = {client.right, client.bottom};
  RECT frame{};
  GetWindowRect(window, &frame);
  designedFrame_ = {frame.right - frame.left, frame.bottom - frame.top};
  for (const Follower& follower : kFollowers) {
    RECT place{};
    GetWindowRect(Item(follower.id), &place);
    // Two points convert the rectangle's two corners from screen to dialog client coordinates.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    placed_.emplace_back(follower.id, place);
  }
  // The distance from the filter's top to the file line's top. For example, with the filter at 10
  // and the file line at 60, lift_ is 50, and everything from the file line down moves up 50
  // pixels while the tree part is hidden.
  lift_ = placed_[kTreeFollowers].second.top - placed_[0].second.top;
  // No row exists yet, so this disables all four action buttons.
  EnableActions();
  // No focus yet: setting it would activate the hidden window.
  return false;
}

// `width` and `height` are the new client size. With the tree hidden, the designed height counts
// as lift_ less. For example, with a design of 400x300, lift_ 50, the tree hidden and a new size
// of 450x260: dx is 50 and dy is 260 - 250 = 10. The list moves up 50, widens by 50 and grows 10
// taller, while the buttons move up 50 and back down 10.
void VersionsDialog::Layout(int width, int height) {
  // A WM_SIZE that arrives before OnInit has recorded any positions has nothing to place.
  if (placed_.empty()) return;
  const int lift = treeShown_ ? 0 : lift_;
  const int dx = width - designed_.cx;
  const int dy = height - (designed_.cy - lift);
  // All the moves are applied in one batch. If one DeferWindowPos fails it returns null, which
  // ends the loop and skips EndDeferWindowPos.
  HDWP moves = BeginDeferWindowPos(static_cast<int>(placed_.size()));
  for (std::size_t i = 0; i < placed_.size() && moves; ++i) {
    RECT r = placed_[i].second;
    // The tree controls keep their place; they are hidden whenever lift is nonzero.
    if (i >= kTreeFollowers) OffsetRect(&r, 0, -lift);
    switch (kFollowers[i].anchor) {
      case Anchor::Widen:
        r.right += dx;
        break;
      case Anchor::Grow:
        r.right += dx;
        r.bottom += dy;
        break;
      case Anchor::Foot:
        OffsetRect(&r, 0, dy);
        break;
    }
    moves = DeferWindowPos(moves, Item(placed_[i].first), nullptr, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (moves) EndDeferWindowPos(moves);
}

// The first showing uses the normal placement. Later showings use SW_SHOW, which keeps the size
// and state the window had when it was hidden. A window that is visible but minimized is restored
// instead.
void VersionsDialog::Open(const std::string& title) {
  SetWindowTextW(Hwnd(), Widen(title).c_str());
  if (!IsWindowVisible(Hwnd())) {
    ShowWindow(Hwnd(), shownBefore_ ? SW_SHOW : SW_SHOWNORMAL);
    shownBefore_ = true;
  } else if (IsIconic(Hwnd())) {
    ShowWindow(Hwnd(), SW_RESTORE);
  }
  SetForegroundWindow(Hwnd());
  // A folder's window starts at its filter: the user looks for a file first.
  SetFocus(treeShown_ ? Item(IDC_TREE_FILTER) : List());
}

// Every call empties the filter and the file list, even when `shown` is unchanged. filling_ is set
// around the emptying so that the EN_CHANGE it causes is not reported as typing. Only a real
// change shows or hides the tree controls and resizes the frame.
void VersionsDialog::ShowTree(bool shown) {
  filling_ = true;
  SetWindowTextW(Item(IDC_TREE_FILTER), L"");
  filling_ = false;
  SendMessageW(Item(IDC_TREE_FILES), LB_RESETCONTENT, 0, 0);
  treePaths_.clear();
  if (shown == treeShown_) return;
  treeShown_ = shown;
  // SW_SHOWNA shows the controls without activating them.
  for (const int id : kTreeControls) ShowWindow(Item(id), shown ? SW_SHOWNA : SW_HIDE);
  // Taller or shorter by the part on top; the rest follows (WM_SIZE).
  RECT frame{};
  GetWindowRect(Hwnd(), &frame);
  SetWindowPos(Hwnd(), nullptr, 0, 0, frame.right - frame.left,
               frame.bottom - frame.top + (shown ? lift_ : -lift_),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Redrawing is off during the refill, and one invalidation follows it.
void VersionsDialog::ShowTreeFiles(const std::vector<TreeFileRow>& rows, std::size_t chosen) {
  const HWND list = Item(IDC_TREE_FILES);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Room for a large folder's names at once, not one allocation a row.
  SendMessageW(list, LB_INITSTORAGE, rows.size(), rows.size() * 32 * sizeof(wchar_t));
  treePaths_.clear();
  treePaths_.reserve(rows.size());
  // OnCommand looks up treePaths_ by the list box's selected index, so each path is pushed in the
  // same order as its row.
  for (const TreeFileRow& row : rows) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(row.text).c_str()));
    treePaths_.push_back(row.path);
  }
  // Chosen by the program: a list box tells no one of it.
  SendMessageW(list, LB_SETCURSEL, chosen < rows.size() ? chosen : static_cast<WPARAM>(-1), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void VersionsDialog::Close() {
  ShowWindow(Hwnd(), SW_HIDE);
}

// Writing the same line again causes no repaint.
void VersionsDialog::ShowFile(const std::string& line) {
  SetWindowTextIfChanged(Item(IDC_VERSIONS_FILE), Widen(line));
}

void VersionsDialog::ShowVersions(const std::vector<VersionRow>& rows) {
  // The selected row's name is read before rows_ is replaced, because Chosen indexes the old rows;
  // an empty name means no row gets reselected.
  const int before = Chosen();
  const std::string chosen = before >= 0 ? rows_[static_cast<std::size_t>(before)].name : "";
  const HWND list = List();
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // rows_ is replaced before the items go in, so any LVN_ITEMCHANGED raised during the refill
  // makes Chosen index the new rows.
  rows_ = rows;
  const std::wstring mark = LoadStringInLanguage(instance_, IDS_AS_NOW_MARK, language_);
  int widestDate = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::wstring date = Widen(rows_[i].date);
    widestDate = std::max(widestDate,
                          static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                        reinterpret_cast<LPARAM>(date.c_str()))));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(date.c_str());
    // The lParam holds the index into rows_; after sorting, display positions no longer equal i.
    item.lParam = static_cast<LPARAM>(i);
    const auto row =
        static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    SetCell(list, row, kSizeColumn, Widen(rows_[i].size));
    // Only rows marked asNow get the mark text; the others leave the cell empty.
    if (rows_[i].asNow) SetCell(list, row, kMarkColumn, mark);
  }
  // A date in the system's own form may be longer than the designed column ("12/12/2026
  // 11:46 PM"): the column widens to the longest, and never narrows below the design.
  if (widestDate + kCellMargins > SendMessageW(list, LVM_GETCOLUMNWIDTH, kDateColumn, 0)) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kDateColumn, MAKELPARAM(widestDate + kCellMargins, 0));
  }
  // The rows are re-sorted by the order the user last chose.
  SortBy(sortColumn_, ascending_);
  // The first row in rows_ with the old name is reselected; when that name is gone, nothing stays
  // selected and EnableActions disables the buttons.
  for (std::size_t i = 0; i < rows_.size() && !chosen.empty(); ++i) {
    if (rows_[i].name != chosen) continue;
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(i);
    // The item is found by its lParam because sorting has moved it from its insertion position.
    const auto row = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(&find)));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    break;
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  EnableActions();
}

// Takes the first selected item and maps it through its lParam. An lParam outside rows_ gives -1,
// just as having no selection does.
int VersionsDialog::Chosen() const {
  const HWND list = List();
  const auto row =
      static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) return -1;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  const auto index = static_cast<std::size_t>(item.lParam);
  return index < rows_.size() ? static_cast<int>(index) : -1;
}

// The lParams are indices into rows_, and `self` is the dialog, passed as LVM_SORTITEMS' WPARAM. A
// lower index means a newer row. For example, when sorting by date ascending, indices 0 and 2 give
// an order of 1, so the newer row 0 goes after row 2. When sorting by size ascending, two 100-byte
// rows 0 and 3 give -1, so row 0 comes first. Descending flips every result, ties included.
int CALLBACK VersionsDialog::Compare(LPARAM first, LPARAM second, LPARAM self) {
  const auto& dialog = *reinterpret_cast<const VersionsDialog*>(self);
  const VersionRow& a = dialog.rows_[static_cast<std::size_t>(first)];
  const VersionRow& b = dialog.rows_[static_cast<std::size_t>(second)];
  // The rows arrive newest first: their order is the order by date, and breaks ties of size.
  int order = 0;
  if (dialog.sortColumn_ == kSizeColumn && a.bytes != b.bytes) {
    order = a.bytes < b.bytes ? -1 : 1;
  } else if (first != second) {
    // Ascending by date is the oldest first: the later in the arrival order.
    order = first < second ? 1 : -1;
    if (dialog.sortColumn_ == kSizeColumn) order = -order;  // ties of size: newest first
  }
  return dialog.ascending_ ? order : -order;
}

// The column and order are stored before sorting because Compare reads them.
void VersionsDialog::SortBy(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  const HWND list = List();
  SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
               reinterpret_cast<LPARAM>(&VersionsDialog::Compare));
  // The header's arrow (Common Controls 6) tells the order.
  const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // The arrow is cleared from every column and set only on `column`; a header item that cannot be
  // read is skipped.
  for (int i = kDateColumn; i <= kMarkColumn; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(&item))) {
      continue;
    }
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

void VersionsDialog::EnableActions() {
  const bool chosen = Chosen() >= 0;
  for (const int id : kActions) EnableWindow(Item(id), chosen);
}

// Does nothing while no events are attached or no row is selected.
template <class Act>
void VersionsDialog::WithChosen(Act act) {
  const int chosen = Chosen();
  if (events_ && chosen >= 0) act(*events_, rows_[static_cast<std::size_t>(chosen)].name);
}

// Messages for other windows pass through untouched. F5 is consumed anywhere in this window, even
// while no events are attached.
bool VersionsDialog::TranslateKeys(MSG& message) {
  const HWND window = Hwnd();
  if (!window || (message.hwnd != window && !IsChild(window, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_F5) {
    if (events_) events_->RefreshVersions();
    return true;
  }
  return IsDialogMessageW(window, &message) != FALSE;
}

// Handles only the list's notifications; anything else returns false.
bool VersionsDialog::OnNotify(const NMHDR& header) {
  if (header.idFrom != IDC_VERSIONS_LIST) return false;
  switch (header.code) {
    // Any change of an item, selection included, updates the buttons.
    case LVN_ITEMCHANGED:
      EnableActions();
      return true;
    case NM_DBLCLK:
      // On a row; a double click on the empty list below the rows opens nothing.
      if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem < 0) return true;
      [[fallthrough]];
    case NM_RETURN:
      WithChosen([](VersionsEvents& events, const std::string& name) { events.OpenVersion(name); });
      return true;
    case LVN_KEYDOWN:
      // F5 sent to the list itself; the message loop catches it before the list does.
      if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_F5 && events_) {
        events_->RefreshVersions();
      }
      return true;
    // The mark column never sorts. Clicking the current column reverses its order. For example,
    // from date descending, clicking size gives size ascending, clicking size again gives
    // descending, and clicking date then gives date descending.
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
      if (column == kMarkColumn) return true;
      // A new column starts newest first by date, and smallest first by size.
      SortBy(column, column == sortColumn_ ? !ascending_ : column == kSizeColumn);
      return true;
    }
    default:
      return false;
  }
}

// Without attached events, everything goes to the base class.
bool VersionsDialog::OnCommand(int code, int id) {
  if (!events_) return Dialog::OnCommand(code, id);
  if (id == IDC_TREE_FILTER && code == EN_CHANGE) {
    // A filter emptied by ShowTree is not reported.
    if (!filling_) events_->TreeFilterTyped(Narrow(WindowText(Item(IDC_TREE_FILTER))));
    return true;
  }
  if (id == IDC_TREE_FILES && code == LBN_SELCHANGE) {
    const auto row =
        static_cast<std::size_t>(SendMessageW(Item(IDC_TREE_FILES), LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL returns LB_ERR (-1) when nothing is selected; cast to size_t it fails the
    // bounds check.
    if (row < treePaths_.size()) events_->TreeFileChosen(treePaths_[row]);
    return true;
  }
  return Dialog::OnCommand(code, id);
}

// Esc only reports VersionsClosed and does not hide the window itself.
bool VersionsDialog::OnButtonClicked(int id) {
  switch (id) {
    case IDOK:  // Enter where no button has the focus
    case IDC_VERSION_OPEN:
      WithChosen([](VersionsEvents& events, const std::string& name) { events.OpenVersion(name); });
      return true;
    case IDC_VERSION_FOLDER:
      WithChosen([](VersionsEvents& events, const std::string& name) {
        events.ShowVersionInFolder(name);
      });
      return true;
    case IDC_VERSION_SAVE:
      WithChosen(
          [](VersionsEvents& events, const std::string& name) { events.SaveVersionAs(name); });
      return true;
    case IDC_VERSION_RESTORE:
      WithChosen(
          [](VersionsEvents& events, const std::string& name) { events.RestoreVersion(name); });
      return true;
    case IDCANCEL:  // Esc
      if (events_) events_->VersionsClosed();
      return true;
    default:
      return false;
  }
}

// The close box is reported the same way as Esc.
bool VersionsDialog::OnClose() {
  if (events_) events_->VersionsClosed();
  return true;
}

bool VersionsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE:
      // A minimized window reports a 0x0 client area, which would crush the layout, so that size
      // is skipped.
      if (wParam != SIZE_MINIMIZED) Layout(LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_GETMINMAXINFO:
      // Never smaller than designed: the buttons would cover each other.
      if (designedFrame_.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {designedFrame_.cx, designedFrame_.cy - (treeShown_ ? 0 : lift_)};
      }
      return true;
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}

}  // namespace kestrovane::win32
