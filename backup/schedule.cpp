#include "backup/schedule.h"

#include <limits>

namespace kestrovane {

std::int32_t Schedule::Threshold() const {
  const std::int32_t unit = secondsPerUnit_ > 0 ? secondsPerUnit_ : kSecondsPerMinute;
  const std::int64_t product = std::int64_t{interval_} * unit;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(product < kMax ? product : kMax);
}

bool Schedule::Advance() {
  if (elapsed_ < std::numeric_limits<std::int32_t>::max()) ++elapsed_;
  return elapsed_ >= Threshold();
}

Schedule::Progress Schedule::NextProgress() {
  const double lastTenthStarts = shownMaximum_ / 10.0 * 9.0;
  shownMaximum_ = Threshold();
  return {shownMaximum_, elapsed_, elapsed_ > lastTenthStarts};
}

}  // namespace kestrovane
