/*
 * Loads dialogs, menus and strings from the module's resources in a chosen language, falling back
 * to the other language when the chosen one lacks the resource. FindExactly finds and locks a
 * resource in one exact language, and FindInLanguage tries the chosen language first, then the
 * other. The dialog and menu loaders build on FindInLanguage. The string loader walks the
 * string-table blocks itself, so an empty entry also falls back.
 */
#include "resources.h"

namespace kestrovane::win32 {
namespace {

// There are only two languages, so the fallback is always the one not asked for.
Language Other(Language language) {
  return language == Language::Russian ? Language::English : Language::Russian;
}

// Null when the resource is not found in this language or cannot be loaded.
const void* FindExactly(HINSTANCE instance, LPCWSTR type, UINT id, Language language) {
  const HRSRC found =
      FindResourceExW(instance, type, MAKEINTRESOURCEW(id), ResourceLanguage(language));
  if (!found) return nullptr;
  const HGLOBAL loaded = LoadResource(instance, found);
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

LANGID ResourceLanguage(Language language) {
  return language == Language::Russian ? MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)
                                       : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

std::string SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? "ru" : "en";
}

const void* FindInLanguage(HINSTANCE instance, LPCWSTR type, UINT id, Language language) {
  if (const void* found = FindExactly(instance, type, id, language)) return found;
  return FindExactly(instance, type, id, Other(language));
}

HWND CreateDialogInLanguage(HINSTANCE instance, UINT id, Language language, HWND owner,
                            DLGPROC procedure, LPARAM parameter) {
  const auto* dialog =
      static_cast<const DLGTEMPLATE*>(FindInLanguage(instance, RT_DIALOG, id, language));
  if (!dialog) return nullptr;
  return CreateDialogIndirectParamW(instance, dialog, owner, procedure, parameter);
}

HMENU LoadMenuInLanguage(HINSTANCE instance, UINT id, Language language) {
  const void* menu = FindInLanguage(instance, RT_MENU, id, language);
  return menu ? LoadMenuIndirectW(menu) : nullptr;
}

std::wstring LoadStringInLanguage(HINSTANCE instance, UINT id, Language language) {
  // The table is stored in blocks of 16 strings, block n holding ids 16(n-1) to 16n-1; each
  // string is its length in UTF-16 units followed by as many units, with no terminating zero.
  const UINT block = id / 16 + 1;
  // Each language is tried in turn, and a zero-length entry counts as missing.
  for (const Language each : {language, Other(language)}) {
    const auto* units = static_cast<const wchar_t*>(FindExactly(instance, RT_STRING, block, each));
    if (!units) continue;
    // Skips the id % 16 earlier entries, each a length word plus that many units. For example, id
    // 303 is block 19, entry 15, so fifteen entries are passed over.
    for (UINT i = 0; i < id % 16; ++i) units += 1 + static_cast<WORD>(*units);
    const auto length = static_cast<WORD>(*units);
    if (length != 0) return std::wstring(units + 1, length);
  }
  // Empty when neither language holds a non-empty string for `id`.
  return {};
}

}  // namespace kestrovane::win32
