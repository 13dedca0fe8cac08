#include "backup/thinning.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

sys_days DayOf(const LocalDateTime& t) {
  return sys_days{std::chrono::year{t.year} / std::chrono::month(unsigned(t.month)) /
                  std::chrono::day(unsigned(t.day))};
}

// Minutes on one local scale: the names hold no seconds, and a shift of summer time is an hour
// that the 24 hours may be off by, no more.
std::int64_t MinuteOf(const LocalDateTime& t) {
  return std::int64_t(DayOf(t).time_since_epoch().count()) * 24 * 60 + t.hour * 60 + t.minute;
}

struct Copy {
  std::int64_t minute;
  sys_days day;
  const std::string* name;
};

}  // namespace

std::vector<std::string> CopiesThinned(const std::vector<std::string>& names, std::string_view file,
                                       const LocalDateTime& now) {
  const std::int64_t nowMinute = MinuteOf(now);
  const sys_days today = DayOf(now);
  std::vector<Copy> copies;
  for (const std::string& name : names) {
    const auto stamp = CopyStamp(name, file, now);
    if (!stamp) continue;
    const std::int64_t minute = MinuteOf(*stamp);
    if (minute > nowMinute) continue;  // dated ahead: stays, and competes with none
    copies.push_back({minute, DayOf(*stamp), &name});
  }
  // Oldest first; of two copies of one minute (a daily copy and one made at midnight) the one
  // later by name counts as the newer, so that exactly one is the newest of its day.
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return std::pair(a.minute, *a.name) < std::pair(b.minute, *b.name);
  });

  // The newest copy of each day, week and month: the last one seen of each, walking oldest first.
  std::map<std::int64_t, std::size_t> newestOfDay, newestOfWeek, newestOfMonth;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const sys_days day = copies[i].day;
    const std::chrono::year_month_day date{day};
    // Days since a Monday (1970-01-05 was one), counted down to the week's Monday.
    const std::int64_t sinceEpoch = day.time_since_epoch().count();
    const std::int64_t monday = sinceEpoch - (((sinceEpoch - 4) % 7) + 7) % 7;
    newestOfDay[sinceEpoch] = i;
    newestOfWeek[monday] = i;
    newestOfMonth[int(date.year()) * 12 + int(unsigned(date.month()))] = i;
  }
  std::set<std::size_t> kept;
  for (const auto& [day, i] : newestOfDay) {
    if ((today - copies[i].day).count() < 31) kept.insert(i);
  }
  for (const auto& [monday, i] : newestOfWeek) {
    if ((today - copies[i].day).count() < 365) kept.insert(i);
  }
  for (const auto& [month, i] : newestOfMonth) kept.insert(i);

  std::vector<std::string> thinned;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (nowMinute - copies[i].minute < 24 * 60 || kept.contains(i)) continue;
    thinned.push_back(*copies[i].name);
  }
  return thinned;
}

bool ClockAgrees(const std::vector<std::string>& others, std::string_view file,
                 const LocalDateTime& now, const std::optional<LocalDateTime>& fileModified,
                 std::int64_t slackMinutes, const std::optional<LocalDateTime>& expected) {
  // Summer time shifts the clock by an hour, and a clock drifts by some minutes before the
  // network sets it: no reason to wait.
  constexpr std::int64_t kShiftMinutes = 90;
  const std::int64_t nowMinute = MinuteOf(now);
  std::optional<std::int64_t> latestTrue;  // of the copies, those a jumped clock did not date
  if (expected) {
    const std::int64_t expectedMinute = MinuteOf(*expected);
    if (nowMinute >= expectedMinute - kShiftMinutes &&
        nowMinute <= expectedMinute + kShiftMinutes) {
      return true;
    }
    latestTrue = expectedMinute + kShiftMinutes;
  }
  std::optional<std::int64_t> newest, newestUpToNow;
  for (const std::string& name : others) {
    const auto stamp = CopyStamp(name, file, now);
    if (!stamp) continue;
    const std::int64_t minute = MinuteOf(*stamp);
    if (latestTrue && minute > *latestTrue) continue;
    newest = std::max(newest.value_or(minute), minute);
    if (minute <= nowMinute) newestUpToNow = std::max(newestUpToNow.value_or(minute), minute);
  }
  const std::optional<std::int64_t> modified =
      fileModified ? std::optional(MinuteOf(*fileModified)) : std::nullopt;
  // Behind: a copy from the future alone may be one made while the clock ran ahead, since set
  // right; the file's own time, set by the system's clock too, confirms it.
  if (newest && modified && *newest > nowMinute + kShiftMinutes &&
      *modified > nowMinute + kShiftMinutes) {
    return false;
  }
  // Ahead: a long pause (the computer off for a week) also looks like this; it costs that one
  // cycle's thinning, as the next cycle's copy is its own newest then.
  if (!newestUpToNow) return true;  // no copy a wrong clock could thin
  const std::int64_t latest = std::max(*newestUpToNow, modified.value_or(*newestUpToNow));
  return nowMinute - latest <= slackMinutes + kShiftMinutes;
}

}  // namespace kestrovane
