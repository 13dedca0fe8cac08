/*
 * Shifts a wall-clock date and time by seconds through std::chrono's calendar, with no time zone,
 * so summer-time changes go unseen.
 */
#include "backup/clock.h"

#include <chrono>

namespace kestrovane {

LocalDateTime Later(const LocalDateTime& t, std::int64_t seconds) {
  using namespace std::chrono;
  const sys_days day{year{t.year} / t.month / t.day};
  const sys_seconds at = day + hours{t.hour} + minutes{t.minute} + std::chrono::seconds{t.second} +
                         std::chrono::seconds{seconds};
  // floor, not a cast, keeps an earlier time on its own day: 00:10 less 1200 seconds is 23:50 the
  // day before.
  const sys_days laterDay = floor<days>(at);
  const year_month_day date{laterDay};
  const hh_mm_ss time{at - laterDay};
  return {int(date.year()),
          static_cast<int>(unsigned(date.month())),
          static_cast<int>(unsigned(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

}  // namespace kestrovane
