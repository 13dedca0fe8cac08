#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/clock.h"
#include "backup/copier.h"

namespace kestrovane {

// The title of the window of a file's versions: "Копии — report.doc".
std::string VersionsTitle(std::string_view fileName);

// "05.03.2024 09:07", or "05.03.2024" for a daily copy: the full year, as a list read by people
// shows it, not the two digits of the copies' names.
std::string VersionDate(const LocalDateTime& when, bool daily);

// A size as Russian file managers write it, in units of 1024: "12 байт", "830 КБ", "1,4 МБ",
// "5 ГБ". Below 10 of a unit one decimal after a comma, left out where it is 0; from 10 on whole
// numbers; rounded to the nearest, and a size that rounds to 1024 of a unit is shown in the
// next one. Bytes take the Russian plural: "1 байт", "2 байта", "5 байт".
std::string SizeText(std::uint64_t bytes);

// The line above the list about the file itself: "отчёт.doc — 1,4 МБ, 12.12.2026 23:46", or
// "отчёт.doc — файл не найден" when it is gone.
std::string VersionsFileLine(std::string_view fileName, std::optional<std::uint64_t> size,
                             const std::optional<LocalDateTime>& modified);

// The line above the list while the copies' folder the user gave is away.
std::string FolderAwayLine(std::string_view copyFolder);

// The question before a restore: "Заменить отчёт.doc копией от 05.03.2024 09:07? Текущий файл
// будет сохранён как новая копия."
std::string RestoreQuestion(std::string_view fileName, std::string_view versionDate);

// Why "Сохранить как..." did not save the version.
std::string VersionNotSavedMessage(CopyResult cause);

}  // namespace kestrovane
