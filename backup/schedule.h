#pragma once

#include <cstdint>

namespace kestrovane {

inline constexpr std::int32_t kSecondsPerMinute = 60;
inline constexpr std::int32_t kSecondsPerHour = 3600;

// When the next copy is due: an interval of `count` units of `secondsPerUnit` seconds, counted in
// the seconds that really passed since the last copy attempt, sleep and busy spells included. A
// change of either takes effect at the next second and never resets the count.
class Schedule {
 public:
  int Interval() const { return interval_; }
  void SetInterval(int count) { interval_ = count; }
  // As stored: the window offers minutes and hours, a hand-edited setting may hold any number.
  std::int32_t SecondsPerUnit() const { return secondsPerUnit_; }
  void SetSecondsPerUnit(std::int32_t seconds) { secondsPerUnit_ = seconds; }

  // The interval in seconds. A unit of 0 or less counts as a minute (or every second would
  // copy), and an outlandish one is capped rather than wrapped round to a negative number.
  std::int32_t Threshold() const;
  std::int32_t Elapsed() const { return elapsed_; }

  // The steady clock reads `now` (milliseconds); true when a copy is due.
  bool Advance(std::int64_t now);
  // A copy is being made at `now`: the next one is a full interval away.
  void Restart(std::int64_t now) {
    start_ = now;
    elapsed_ = 0;
  }

  // What the progress bar shows after this second, and whether the count is in the last tenth
  // of the interval. The last tenth is measured against the interval shown the time before, so
  // a change of the interval shows in the blink one second after it shows in the bar.
  struct Progress {
    std::int32_t maximum = 0;
    std::int32_t position = 0;
    bool lastTenth = false;
  };
  Progress NextProgress();
  // What the progress bar shows now.
  Progress ShownProgress() const { return {shownMaximum_, elapsed_, false}; }

 private:
  int interval_ = 10;
  std::int32_t secondsPerUnit_ = 0;
  std::int64_t start_ = 0;
  std::int32_t elapsed_ = 0;
  std::int32_t shownMaximum_ = 100;  // the progress bar's range before anything is shown
};

}  // namespace kestrovane
