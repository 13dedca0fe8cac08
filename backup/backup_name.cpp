#include "backup/backup_name.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kestrovane {
namespace {

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// Two decimal digits at `at`, or nothing.
std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
  if (text.size() < at + 2) return std::nullopt;
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
  return (high - '0') * 10 + (low - '0');
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The year of two digits `yy` nearest to `today`'s, counting the past nearer: copies are made in
// the past, and a clock that started at 1970 names them "..70" (read in 2026, 1970, not 2070),
// while a clock runs ahead by years hardly ever. So a year at most 20 years ahead, else one of
// the 80 before: "..30" is 2030.
int NearestYear(int yy, int today) {
  constexpr int kAhead = 20;
  // A clock showing a year before this program was made was reset (a flat battery, a machine
  // that has not yet asked the network): read against it, "..26" would be 1926.
  const int latest = std::max(today, kYearMade) + kAhead;
  return latest - ((latest - yy) % 100 + 100) % 100;
}

// "dd.mm.yy" at the start of `text`, a real date, its year read as above.
std::optional<LocalDateTime> ReadDate(std::string_view text, const LocalDateTime& today) {
  const auto day = TwoDigits(text, 0);
  const auto month = TwoDigits(text, 3);
  const auto year = TwoDigits(text, 6);
  if (!day || !month || !year || text[2] != '.' || text[5] != '.') return std::nullopt;
  LocalDateTime when;
  when.year = NearestYear(*year, today.year);
  when.month = *month;
  when.day = *day;
  if (when.month < 1 || when.month > 12) return std::nullopt;
  if (when.day < 1 || when.day > DaysInMonth(when.year, when.month)) return std::nullopt;
  return when;
}

auto SortKey(const LocalDateTime& t) {
  return std::tie(t.year, t.month, t.day, t.hour, t.minute);
}

// Later than `now` to the minute a name shows: made while the clock ran ahead.
bool IsFuture(const LocalDateTime& stamp, const LocalDateTime& now) {
  return SortKey(now) < SortKey(stamp);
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

std::optional<LocalDateTime> CopyStamp(std::string_view name, std::string_view file,
                                       const LocalDateTime& today) {
  constexpr std::size_t kDate = 8;  // "dd.mm.yy"
  constexpr std::size_t kTime = 7;  // "(hh-mm)"
  std::optional<LocalDateTime> when = ReadDate(name, today);
  if (!when) return std::nullopt;
  const std::string_view rest = name.substr(kDate);
  if (rest == file) return when;  // one a day
  if (rest.size() != kTime + file.size() || rest.substr(kTime) != file) return std::nullopt;
  const auto hour = TwoDigits(rest, 1);
  const auto minute = TwoDigits(rest, 4);
  if (rest[0] != '(' || rest[3] != '-' || rest[6] != ')' || !hour || !minute || *hour > 23 ||
      *minute > 59) {
    return std::nullopt;
  }
  when->hour = *hour;
  when->minute = *minute;
  return when;
}

std::optional<std::string_view> CopiedFileName(std::string_view name, const LocalDateTime& today) {
  // A timed name read as a daily one would name a file "(hh-mm)name": the timed form first.
  for (const std::size_t stamp : {std::size_t{15}, std::size_t{8}}) {  // dd.mm.yy(hh-mm), dd.mm.yy
    if (name.size() > stamp && CopyStamp(name, name.substr(stamp), today)) {
      return name.substr(stamp);
    }
  }
  return std::nullopt;
}

std::vector<std::string> OwnCopiesOldestFirst(const std::vector<std::string>& names,
                                              std::string_view file, const LocalDateTime& now) {
  struct Copy {
    bool upToNow;  // else made while the clock ran ahead: older than any copy up to now
    LocalDateTime when;
    std::string name;
    auto Key() const { return std::tuple_cat(std::tie(upToNow), SortKey(when), std::tie(name)); }
  };
  std::vector<Copy> copies;
  for (const std::string& name : names) {
    if (auto when = CopyStamp(name, file, now)) {
      copies.push_back({!IsFuture(*when, now), *when, name});
    }
  }
  // Copies of the same minute (one a day and one with a time) in the order of their names, so
  // that the order never depends on the order the folder lists them in.
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.Key() < b.Key(); });
  std::vector<std::string> ordered;
  ordered.reserve(copies.size());
  for (Copy& copy : copies) ordered.push_back(std::move(copy.name));
  return ordered;
}

std::optional<std::string> NewestCopy(const std::vector<std::string>& names, std::string_view file,
                                      const LocalDateTime& now) {
  std::vector<std::string> copies = OwnCopiesOldestFirst(names, file, now);
  if (copies.empty() || IsFuture(*CopyStamp(copies.back(), file, now), now)) return std::nullopt;
  return std::move(copies.back());
}

std::vector<std::string> CopiesBeyond(const std::vector<std::string>& names, std::string_view file,
                                      int keep, const LocalDateTime& now) {
  if (keep <= 0) return {};
  std::vector<std::string> copies = OwnCopiesOldestFirst(names, file, now);
  const auto surplus = copies.size() > static_cast<std::size_t>(keep)
                           ? copies.size() - static_cast<std::size_t>(keep)
                           : std::size_t{0};
  copies.resize(surplus);
  return copies;
}

}  // namespace kestrovane
