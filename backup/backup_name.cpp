#include "backup/backup_name.h"

namespace kestrovane {
namespace {

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string DateStamp(const LocalDateTime& t) {
  std::string s;
  AppendTwoDigits(s, t.day);
  s += '.';
  AppendTwoDigits(s, t.month);
  s += '.';
  AppendTwoDigits(s, t.year % 100);
  return s;
}

std::string TimeStamp(const LocalDateTime& t) {
  std::string s;
  AppendTwoDigits(s, t.hour);
  s += '-';
  AppendTwoDigits(s, t.minute);
  return s;
}

PathParts SplitPath(std::string_view path, std::string_view separators) {
  // Text is UTF-8, so a separator byte never stands inside a multi-byte character.
  const auto cut = path.find_last_of(separators);
  if (cut == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

std::string BackupName(std::string_view source, std::string_view separators,
                       const LocalDateTime& now, bool dailyOnly) {
  auto [folder, file] = SplitPath(source, separators);
  std::string name = std::move(folder) + DateStamp(now);
  if (!dailyOnly) {
    name += '(';
    name += TimeStamp(now);
    name += ')';
  }
  return name + file;
}

}  // namespace kestrovane
