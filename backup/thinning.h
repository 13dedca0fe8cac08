#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/clock.h"

namespace kestrovane {

// The copies that thinning removes from the names in the copies' folder, oldest first. Of the
// file's own copies (the names OwnCopiesOldestFirst counts), each dated by its name, a daily copy
// at the start of its day, a copy stays when any of these holds:
// - it was made less than 24 hours before `now`;
// - it is the newest copy of its calendar day, and that day is less than 31 days before today;
// - it is the newest copy of its week (Monday to Sunday), and its day is less than 365 days
//   before today;
// - it is the newest copy of its calendar month.
// A copy dated later than `now` was made while the clock ran ahead: its real time is unknown, so
// it stays, and takes no other copy's place as the newest of a day, week or month.
std::vector<std::string> CopiesThinned(const std::vector<std::string>& names, std::string_view file,
                                       const LocalDateTime& now);

// Whether `now`, the time of a copy just made, agrees with what the copies and the file tell of
// the time, so that thinning may trust it: a clock a year ahead would take every copy for a year
// old and keep one a week of them. `others` are the names in the copies' folder but that copy's,
// `fileModified` the file's own time where known. The clock disagrees when:
// - it is behind: the newest copy and the file's own time are both later than `now`, by more
//   than a shift of summer time;
// - it is ahead: `now` is later than both the newest copy dated up to it and the file's own time,
//   by more than `slackMinutes` (the interval between copies, and some).
// With no copy dated up to `now` (the first copy) there is nothing a wrong clock could thin: it
// agrees.
// `expected`, where known, is the time the clock should show by the time that really passed
// since a copy whose clock agreed (the program watched it pass, sleep included). A clock within
// a summer time shift of it agrees whatever the gap since the newest copy; one apart from it has
// jumped, and the copies dated later than `expected` were made by it, so they tell nothing of the
// time: a clock that stays wrong keeps disagreeing, until it is set right again.
bool ClockAgrees(const std::vector<std::string>& others, std::string_view file,
                 const LocalDateTime& now, const std::optional<LocalDateTime>& fileModified,
                 std::int64_t slackMinutes,
                 const std::optional<LocalDateTime>& expected = std::nullopt);

}  // namespace kestrovane
