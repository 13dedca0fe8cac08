#pragma once

#include <cstdint>

#include "backup/stop_token.h"

namespace kestrovane {

// A local calendar date and time of day, as the system clock shows it.
struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  // The second pass of an hour the clock repeats (set back when summer time ends): each time
  // of day in it was shown an hour (or the shift) before too.
  bool hourRepeated = false;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The wall clock `seconds` later (or earlier), counted on the calendar: a change to or from
// summer time between is not seen.
LocalDateTime Later(const LocalDateTime& t, std::int64_t seconds);

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time, for the names of copies; it may jump (a new time zone, a user
  // setting the clock).
  virtual LocalDateTime Now() = 0;
  // Milliseconds on a clock that goes on while the computer sleeps and never goes back, for
  // counting intervals.
  virtual std::int64_t SteadyMilliseconds() = 0;
  // Returns after `milliseconds`, or soon after `stop` is raised, with false then. Called away
  // from the windows' thread.
  virtual bool Wait(std::int64_t milliseconds, const StopToken& stop) = 0;
};

}  // namespace kestrovane
