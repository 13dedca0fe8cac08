#pragma once

#include <windows.h>

#include <string>

#include "app/language.h"

namespace kestrovane::win32 {

// The resource script holds the windows, the menu and the texts in Russian and in English. The
// program loads each in the language it chose, explicitly: Windows XP has no thread UI language,
// and from Vista on the thread's locale no longer steers which language FindResource takes.
// A resource missing in that language is taken in the other one.

// The language identifier the resource script gives `language`.
LANGID ResourceLanguage(Language language);

// The language of the user's Windows interface, as ChosenLanguage reads it: "ru" or "en".
std::string SystemLanguage();

// The bytes of resource `id` of `type` in `language`, or in the other language; null when
// neither has it. They last as long as the module.
const void* FindInLanguage(HINSTANCE instance, LPCWSTR type, UINT id, Language language);

// The modeless dialog of template `id` in `language`, as CreateDialogParamW makes it.
HWND CreateDialogInLanguage(HINSTANCE instance, UINT id, Language language, HWND owner,
                            DLGPROC procedure, LPARAM parameter);

// The menu of `id` in `language`, to be destroyed by the caller; null when it is missing.
HMENU LoadMenuInLanguage(HINSTANCE instance, UINT id, Language language);

// String `id` of the string table in `language`; empty when it is missing.
std::wstring LoadStringInLanguage(HINSTANCE instance, UINT id, Language language);

}  // namespace kestrovane::win32
