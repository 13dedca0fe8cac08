#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/clock.h"

namespace kestrovane {

// The title of the window of a file's versions: "Копии — report.doc".
std::string VersionsTitle(std::string_view fileName);

// The mark on a version that holds what the file holds now.
inline constexpr char kAsNowMark[] = "как сейчас";

// "05.03.2024 09:07", or "05.03.2024" for a daily copy: the full year, as a list read by people
// shows it, not the two digits of the copies' names.
std::string VersionDate(const LocalDateTime& when, bool daily);

// A size as Russian file managers write it, in units of 1024: "12 байт", "830 КБ", "1,4 МБ",
// "5 ГБ". Below 10 of a unit one decimal after a comma, left out where it is 0; from 10 on whole
// numbers; rounded to the nearest, and a size that rounds to 1024 of a unit is shown in the
// next one. Bytes take the Russian plural: "1 байт", "2 байта", "5 байт".
std::string SizeText(std::uint64_t bytes);

}  // namespace kestrovane
