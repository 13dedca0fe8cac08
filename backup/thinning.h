#pragma once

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

}  // namespace kestrovane
