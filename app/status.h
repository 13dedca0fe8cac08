#pragma once

#include <optional>
#include <string>

#include "backup/backup_job.h"

namespace kestrovane {

// The tray icon's tip: the program's name, then the last outcome in the user's words (only the
// name before the first one).
std::string TrayTip(const std::optional<BackupOutcome>& last);

// The desktop notification when copies start failing, and when they work again.
std::string FailingMessage(const BackupOutcome& outcome);
std::string RecoveredMessage();

}  // namespace kestrovane
