#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/texts.h"
#include "backup/backup_job.h"
#include "backup/restore.h"

namespace kestrovane {

// The tray icon's tip: the program's name, then the last outcome in the user's words (only the
// name before the first one).
std::string TrayTip(const Wording& words, const std::optional<BackupOutcome>& last);

// What the running program tells a script that asks how copies go: the tip, then when the next
// copy is due, `secondsToNext` after `now`.
std::string StatusText(const Wording& words, const std::optional<BackupOutcome>& last,
                       const LocalDateTime& now, std::int64_t secondsToNext);

// Why a copy was not made, in the user's words: "нет места на диске".
std::string CopyCauseText(const Wording& words, CopyResult cause);

// The desktop notification when copies start failing, and when they work again.
std::string FailingMessage(const Wording& words, const BackupOutcome& outcome);
std::string RecoveredMessage(const Wording& words);

// The notification after a version was put back in place of the file, or why it was not; and the
// tray icon's tip then: the program's name and the same words, within what a tip shows.
std::string RestoreMessage(const Wording& words, const RestoreOutcome& outcome);
std::string RestoreTip(const Wording& words, const RestoreOutcome& outcome);

}  // namespace kestrovane
