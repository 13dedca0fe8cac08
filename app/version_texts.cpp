/*
 * Turns file sizes, file dates and copy outcomes into the wording of the versions window, in the
 * user's language through `Wording`. `SizeText` shows bytes below 1024; otherwise it uses the
 * smallest of kilobytes, megabytes or gigabytes whose rounded count stays under 1024, with one
 * decimal below ten.
 */
#include "app/version_texts.h"

#include <array>

#include "app/status.h"

namespace kestrovane {
namespace {

// `bytes` in `unit`, rounded to the nearest `parts`-th, without overflow for any size.
std::uint64_t Rounded(std::uint64_t bytes, std::uint64_t unit, std::uint64_t parts) {
  // Whole units and the remainder are scaled apart, so `bytes * parts` is never formed; e.g. 1536
  // bytes, unit 1024, parts 10: 1*10 + (512*10 + 512)/1024 = 10 + 5 = 15.
  return bytes / unit * parts + (bytes % unit * parts + unit / 2) / unit;
}

}  // namespace

std::string VersionsTitle(const Wording& words, std::string_view fileName) {
  return Fill(words.Say(Text::VersionsTitle), fileName);
}

std::string SizeText(const Wording& words, std::uint64_t bytes) {
  if (bytes < 1024)
    return std::to_string(bytes) + ' ' +
           words.Say(
               Plural(words.language(), bytes, Text::OneByte, Text::FewBytes, Text::ManyBytes));
  constexpr std::array<Text, 3> kUnits = {Text::Kilobytes, Text::Megabytes, Text::Gigabytes};
  std::size_t index = 0;
  std::uint64_t unit = 1024;
  // 1023,96 КБ rounds to 1024 КБ: shown as 1 МБ instead.
  while (index + 1 < kUnits.size() && Rounded(bytes, unit, 1) >= 1024) {
    ++index;
    unit *= 1024;
  }
  const std::uint64_t tenths = Rounded(bytes, unit, 10);
  std::string text;
  // Under 100 tenths (below ten units) one decimal is shown, and dropped when it is zero: 1536
  // bytes gives "1", the decimal mark, then "5".
  if (tenths < 100) {
    text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += words.Say(Text::DecimalMark) + std::to_string(tenths % 10);
  } else {
    text = std::to_string(Rounded(bytes, unit, 1));
  }
  return text + ' ' + words.Say(kUnits[index]);
}

std::string VersionsFileLine(const Wording& words, std::string_view fileName,
                             std::optional<std::uint64_t> size,
                             const std::optional<LocalDateTime>& modified) {
  // Without a size the line only names the file as not found.
  if (!size) return Fill(words.Say(Text::FileNotFoundLine), fileName);
  std::string line = std::string(fileName) + " — " + SizeText(words, *size);
  if (modified) line += ", " + words.VersionDate(*modified, false);
  return line;
}

std::string FolderAwayLine(const Wording& words, std::string_view copyFolder) {
  return Fill(words.Say(Text::FolderAway), copyFolder);
}

std::string RestoreQuestion(const Wording& words, std::string_view fileName,
                            std::string_view versionDate) {
  return Fill(words.Say(Text::RestoreQuestion), fileName, versionDate);
}

std::string VersionNotSavedMessage(const Wording& words, CopyResult cause) {
  return Fill(words.Say(Text::VersionNotSaved), CopyCauseText(words, cause));
}

}  // namespace kestrovane
