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
inline constexpr char kNoFileChosen[] = "Файл не выбран";
inline constexpr char kVersionNotOpened[] = "Не удалось открыть копию";
inline constexpr char kNotSavedOverTheFile[] =
    "Копия не сохранена: это сам файл. Чтобы вернуть его к копии, выберите «Восстановить».";
inline constexpr char kNotSavedOverACopy[] = "Копия не сохранена: на этом месте другая копия.";

}  // namespace kestrovane::texts
