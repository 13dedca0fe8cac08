#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/clock.h"
#include "backup/copier.h"
#include "ui/handles.h"

namespace kestrovane {

inline constexpr std::int32_t kSecondsPerMinute = 60;
inline constexpr std::int32_t kSecondsPerHour = 3600;

// Seconds per interval unit as the engine counts them: a unit of 0 or less (stored so, or never
// read because loading stopped early) counts as minutes, or every tick would attempt a copy.
std::int32_t EffectiveUnit(std::int32_t tipTime);

// Interval count × seconds per unit, capped at the largest 32-bit value instead of wrapping
// round to a negative threshold for an outlandish stored unit.
std::int32_t Threshold(std::int32_t interval, std::int32_t tipTime);

// Advances the counter by one tick of one second; true when the interval is over.
bool CountTick(std::int32_t& elapsed, std::int32_t threshold);

// What the copy step needs of the platform.
struct BackupServices {
  Clock& clock;
  Copier& copier;
  std::string_view separators;
};

// Copies `source` under its dated name. The outcome changes nothing: a failed copy is retried
// one full interval later, like any other.
void MakeBackup(const BackupServices& services, const std::string& source, bool dailyOnly);

// The tray icon after this tick: blank during the last tenth of the interval, every other tick.
// `previousMax` is the progress bar's maximum before this tick updates it.
IconHandle NextTrayIcon(IconHandle current, IconHandle main, IconHandle blank,
                        std::int32_t previousMax, std::int32_t elapsed);

}  // namespace kestrovane
