#include "backup/schedule.h"

#include <limits>

namespace kestrovane {

std::int32_t Schedule::Threshold() const {
  const std::int32_t unit = secondsPerUnit_ > 0 ? secondsPerUnit_ : kSecondsPerMinute;
  const std::int64_t product = std::int64_t{interval_} * unit;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(product < kMax ? product : kMax);
}

bool Schedule::Advance(std::int64_t now) {
  // To the nearest second: the ticks that read the clock come about a second apart, a little
  // early or late.
  const std::int64_t seconds = (now - start_ + 500) / 1000;
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  elapsed_ = static_cast<std::int32_t>(seconds < 0 ? 0 : seconds < kMost ? seconds : kMost);
  return elapsed_ >= Threshold();
}

Schedule::Progress Schedule::NextProgress() {
  const double lastTenthStarts = shownMaximum_ / 10.0 * 9.0;
  shownMaximum_ = Threshold();
  return {shownMaximum_, elapsed_, elapsed_ > lastTenthStarts};
}

}  // namespace kestrovane
