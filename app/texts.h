#pragma once

// The program's texts that the presenter shows; each face holds the texts of its own window and
// menu with the window's design.

namespace kestrovane::texts {

inline constexpr char kAppTitle[] = "Kestrovane";
inline constexpr char kWindowCaption[] = "Свойства: Kestrovane";
inline constexpr char kTrayTip[] = "Kestrovane";
inline constexpr char kStartAtLoginNotEnabled[] = "Не удалось включить запуск при входе в систему";
inline constexpr char kStartAtLoginNotDisabled[] =
    "Не удалось отключить запуск при входе в систему";

}  // namespace kestrovane::texts
