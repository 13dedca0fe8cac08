/*
 * Counts one-second ticks toward a threshold of interval times unit, makes the dated copy when it
 * is due, and picks the tray icon, which blinks near the interval's end.
 */
#include "backup/tick.h"

#include <limits>

#include "backup/backup_name.h"

namespace kestrovane {

std::int32_t EffectiveUnit(std::int32_t tipTime) {
  return tipTime > 0 ? tipTime : kSecondsPerMinute;
}

std::int32_t Threshold(std::int32_t interval, std::int32_t tipTime) {
  // Interval 45 with tipTime 0 gives 45 × 60 = 2700 ticks; the 64-bit product cannot wrap before
  // the cap.
  const std::int64_t product = std::int64_t{interval} * EffectiveUnit(tipTime);
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(product < kMax ? product : kMax);
}

bool CountTick(std::int32_t& elapsed, std::int32_t threshold) {
  if (elapsed < std::numeric_limits<std::int32_t>::max()) ++elapsed;
  return elapsed >= threshold;
}

void MakeBackup(const BackupServices& services, const std::string& source, bool dailyOnly) {
  const LocalDateTime now = services.clock.Now();
  (void)services.copier.Copy(source, BackupName(source, services.separators, now, dailyOnly));
}

IconHandle NextTrayIcon(IconHandle current, IconHandle main, IconHandle blank,
                        std::int32_t previousMax, std::int32_t elapsed) {
  if (current != main) return main;
  // With previousMax 3600 the icon can go blank only once elapsed passes 3240.
  const double lastTenth = previousMax / 10.0 * 9.0;
  return elapsed > lastTenth ? blank : main;
}

}  // namespace kestrovane
