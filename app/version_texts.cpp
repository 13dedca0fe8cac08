#include "app/version_texts.h"

#include <array>

#include "app/status.h"

namespace kestrovane {
namespace {

void AppendDigits(std::string& out, int value, int digits) {
  std::string text = std::to_string(value);
  if (text.size() < std::size_t(digits)) out.append(std::size_t(digits) - text.size(), '0');
  out += text;
}

const char* BytesWord(std::uint64_t count) {
  const std::uint64_t lastTwo = count % 100;
  const std::uint64_t last = count % 10;
  return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "байта" : "байт";
}

// `bytes` in `unit`, rounded to the nearest `parts`-th, without overflow for any size.
std::uint64_t Rounded(std::uint64_t bytes, std::uint64_t unit, std::uint64_t parts) {
  return bytes / unit * parts + (bytes % unit * parts + unit / 2) / unit;
}

}  // namespace

std::string VersionsTitle(std::string_view fileName) {
  return "Копии — " + std::string(fileName);
}

std::string VersionDate(const LocalDateTime& when, bool daily) {
  std::string text;
  AppendDigits(text, when.day, 2);
  text += '.';
  AppendDigits(text, when.month, 2);
  text += '.';
  AppendDigits(text, when.year, 4);
  if (daily) return text;
  text += ' ';
  AppendDigits(text, when.hour, 2);
  text += ':';
  AppendDigits(text, when.minute, 2);
  return text;
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + ' ' + BytesWord(bytes);
  constexpr std::array<const char*, 3> kUnits = {"КБ", "МБ", "ГБ"};
  std::size_t index = 0;
  std::uint64_t unit = 1024;
  // 1023,96 КБ rounds to 1024 КБ: shown as 1 МБ instead.
  while (index + 1 < kUnits.size() && Rounded(bytes, unit, 1) >= 1024) {
    ++index;
    unit *= 1024;
  }
  const std::uint64_t tenths = Rounded(bytes, unit, 10);
  std::string text;
  if (tenths < 100) {
    text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += ',' + std::to_string(tenths % 10);
  } else {
    text = std::to_string(Rounded(bytes, unit, 1));
  }
  return text + ' ' + kUnits[index];
}

std::string VersionsFileLine(std::string_view fileName, std::optional<std::uint64_t> size,
                             const std::optional<LocalDateTime>& modified) {
  std::string line(fileName);
  if (!size) return line + " — файл не найден";
  line += " — " + SizeText(*size);
  if (modified) line += ", " + VersionDate(*modified, false);
  return line;
}

std::string FolderAwayLine(std::string_view copyFolder) {
  return "Папка для копий недоступна: " + std::string(copyFolder);
}

std::string RestoreQuestion(std::string_view fileName, std::string_view versionDate) {
  return "Заменить " + std::string(fileName) + " копией от " + std::string(versionDate) +
         "? Текущий файл будет сохранён как новая копия.";
}

std::string VersionNotSavedMessage(CopyResult cause) {
  return "Не удалось сохранить копию: " + CopyCauseText(cause);
}

}  // namespace kestrovane
