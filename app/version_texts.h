#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "backup/clock.h"
#include "backup/copier.h"

namespace kestrovane {

// The title of the window of a file's versions: "Копии — report.doc".
std::string VersionsTitle(const Wording& words, std::string_view fileName);

// A size as file managers write it, in units of 1024: "12 байт", "830 КБ", "1,4 МБ", "5 ГБ"
// ("1.4 MB" in English). Below 10 of a unit one decimal, left out where it is 0; from 10 on whole
// numbers; rounded to the nearest, and a size that rounds to 1024 of a unit is shown in the
// next one. Bytes take the language's plural: "1 байт", "2 байта", "5 байт"; "1 byte", "2 bytes".
std::string SizeText(const Wording& words, std::uint64_t bytes);

// The line above the list about the file itself: "отчёт.doc — 1,4 МБ, 12.12.2026 23:46", or
// "отчёт.doc — файл не найден" when it is gone.
std::string VersionsFileLine(const Wording& words, std::string_view fileName,
                             std::optional<std::uint64_t> size,
                             const std::optional<LocalDateTime>& modified);

// The line above the list while the copies' folder the user gave is away.
std::string FolderAwayLine(const Wording& words, std::string_view copyFolder);

// The question before a restore: "Заменить отчёт.doc копией от 05.03.2024 09:07? Текущий файл
// будет сохранён как новая копия."
std::string RestoreQuestion(const Wording& words, std::string_view fileName,
                            std::string_view versionDate);

// Why "Сохранить как..." did not save the version.
std::string VersionNotSavedMessage(const Wording& words, CopyResult cause);

}  // namespace kestrovane
