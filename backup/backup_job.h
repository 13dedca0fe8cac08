#pragma once

#include <string>
#include <string_view>

#include "backup/clock.h"
#include "backup/copier.h"

namespace kestrovane {

// The file to back up and how: each run copies it beside itself under a name stamped with the
// date, and the time of day unless only one copy a day is kept.
class BackupJob {
 public:
  // `separators`: the characters that end the folder part of a path on this system.
  BackupJob(Clock& clock, Copier& copier, std::string_view separators)
      : clock_(clock), copier_(copier), separators_(separators) {}

  std::string source;  // as typed or chosen; may be empty or relative
  bool dailyOnly = false;

  // Copies the source under its dated name now.
  CopyResult Run();

 private:
  Clock& clock_;
  Copier& copier_;
  std::string separators_;
};

}  // namespace kestrovane
