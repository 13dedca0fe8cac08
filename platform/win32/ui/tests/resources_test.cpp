// The resources of both languages against each other: every window, menu and text of one has
// its counterpart in the other, with the same controls and commands, so that no user meets a
// missing or an empty text.

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_window.h"
#include "properties_dialog.h"
#include "resource.h"
#include "resources.h"
#include "system/scoped_handle.h"
#include "versions_dialog.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

// Index 0 is Russian and 1 is English in every two-element array below, so items[0], properties[0]
// and captions[0] are the Russian ones.
constexpr Language kLanguages[] = {Language::Russian, Language::English};

HINSTANCE Module() {
  return GetModuleHandleW(nullptr);
}

// Called once for each language a resource comes in; `found` is the set for that resource's id, so
// a language found twice is kept once.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::set<LANGID>*>(found)->insert(language);
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  auto& languages = *reinterpret_cast<std::map<UINT, std::set<LANGID>>*>(found);
  // A resource named by a string, not a number, is filed under id 0, so all such resources of a
  // type share one set.
  const UINT id = IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  // operator[] makes the id's set before enumerating, so a resource found in no language still
  // appears, with an empty set that fails the comparison.
  EnumResourceLanguagesW(module, type, name, &AddLanguage,
                         reinterpret_cast<LONG_PTR>(&languages[id]));
  return TRUE;
}

// The languages each resource of `type` comes in, by id.
std::map<UINT, std::set<LANGID>> LanguagesOf(LPCWSTR type) {
  std::map<UINT, std::set<LANGID>> languages;
  EnumResourceNamesW(Module(), type, &AddName, reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

TEST(ResourcesTest, EveryWindowMenuAndTextBlockComesInBothLanguages) {
  // Equality with this set fails both when a language is missing and when any third language is
  // present.
  const std::set<LANGID> both{ResourceLanguage(Language::Russian),
                              ResourceLanguage(Language::English)};
  for (const auto& [type, what] : {std::pair{RT_DIALOG, "window"}, std::pair{RT_MENU, "menu"},
                                   std::pair{RT_STRING, "block of texts"}}) {
    const auto languages = LanguagesOf(type);
    // An empty map would pass the loop below with nothing checked, so each type needs at least one
    // resource.
    EXPECT_FALSE(languages.empty()) << what;
    for (const auto& [id, found] : languages) EXPECT_EQ(found, both) << what << " " << id;
  }
}

TEST(ResourcesTest, EveryTextHasItsCounterpart) {
  for (const auto& [block, languages] : LanguagesOf(RT_STRING)) {
    // A string block holds 16 texts, and block n holds ids (n-1)*16 to n*16-1; block 3, for
    // example, covers ids 32 to 47.
    for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
      const std::wstring russian = LoadStringInLanguage(Module(), id, Language::Russian);
      const std::wstring english = LoadStringInLanguage(Module(), id, Language::English);
      // A slot empty in both languages is an unused id in the block; empty in only one fails.
      EXPECT_EQ(russian.empty(), english.empty()) << id;
      if (!russian.empty()) {
        // Equal non-empty texts are taken as a text left untranslated.
        EXPECT_NE(russian, english) << id << ": not translated";
      }
    }
  }
}

// A menu's commands and whether each has a text, in order, submenus within.
void Describe(HMENU menu, std::vector<std::pair<UINT, bool>>& items) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const auto at = static_cast<UINT>(i);
    // With a null buffer and size 0 the call returns the text's length, so a separator counts as
    // having no text.
    items.emplace_back(GetMenuItemID(menu, i),
                       GetMenuStringW(menu, at, nullptr, 0, MF_BYPOSITION) > 0);
    // The parent item is recorded before its submenu's items, so the order of a nested menu is
    // compared too.
    if (const HMENU sub = GetSubMenu(menu, i)) Describe(sub, items);
  }
}

TEST(ResourcesTest, TheTrayMenuHasTheSameCommandsInBothLanguages) {
  std::vector<std::pair<UINT, bool>> items[2];
  for (int i = 0; i < 2; ++i) {
    const ScopedMenu menu{LoadMenuInLanguage(Module(), IDM_TRAY, kLanguages[i])};
    ASSERT_TRUE(menu);
    Describe(menu.Get(), items[i]);
  }
  EXPECT_EQ(items[0], items[1]);
  // Both menus loading with almost nothing in them would still compare equal; this guards against
  // that.
  EXPECT_GT(items[0].size(), 5u);
}

// A dialog's controls as made from its template: id, class and whether it has a text.
struct Control {
  int id;
  std::wstring className;
  bool hasText;
  friend bool operator==(const Control&, const Control&) = default;
};

BOOL CALLBACK AddControl(HWND control, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(control, name, 64);
  // Controls are kept in the order EnumChildWindows yields them, grandchildren included, so the
  // comparison also requires the same order.
  reinterpret_cast<std::vector<Control>*>(found)->push_back(
      {GetDlgCtrlID(control), name, !WindowText(control).empty()});
  return TRUE;
}

std::vector<Control> ControlsOf(HWND dialog) {
  std::vector<Control> controls;
  EnumChildWindows(dialog, &AddControl, reinterpret_cast<LPARAM>(&controls));
  return controls;
}

TEST(ResourcesTest, EachWindowHasTheSameControlsInBothLanguages) {
  std::vector<Control> properties[2];
  std::vector<Control> versions[2];
  std::wstring captions[2];
  for (int i = 0; i < 2; ++i) {
    AppWindow application(Module(), kLanguages[i]);
    const PropertiesDialog propertiesDialog(Module(), application, kLanguages[i]);
    const VersionsDialog versionsDialog(Module(), application.Hwnd(), kLanguages[i]);
    ASSERT_TRUE(propertiesDialog.Hwnd());
    ASSERT_TRUE(versionsDialog.Hwnd());
    properties[i] = ControlsOf(propertiesDialog.Hwnd());
    versions[i] = ControlsOf(versionsDialog.Hwnd());
    captions[i] = WindowText(versionsDialog.Hwnd());
  }
  EXPECT_EQ(properties[0], properties[1]);
  EXPECT_EQ(versions[0], versions[1]);
  // Two empty or near-empty templates would compare equal, so the Russian one must have more than
  // twenty controls.
  EXPECT_GT(properties[0].size(), 20u);
  // The captions are checked against fixed texts because equality alone cannot show that each is
  // in its own language.
  EXPECT_EQ(captions[0], L"Копии");
  EXPECT_EQ(captions[1], L"Copies");
}

}  // namespace
}  // namespace kestrovane::win32
