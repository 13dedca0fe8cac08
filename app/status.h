#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/texts.h"
#include "backup/backup_job.h"
#include "backup/restore.h"

namespace kestrovane {

// The tray icon's tip: the program's name, then the last outcome in the user's words (only the
// name before the first one).
std::string TrayTip(const Wording& words, const std::optional<BackupOutcome>& last);

// How the files of a guarded folder stand, beside the folder's last outcome.
struct TreeStatus {
  std::optional<std::size_t> files;       // in its tree at the last cycle; none before the first
  std::size_t failing = 0;                // whose copy failed at the last cycle
  CopyResult cause = CopyResult::Failed;  // why the first of them failed
  // While a cycle copies: how many of its changed files are copied, of how many.
  std::optional<std::pair<std::size_t, std::size_t>> copying = std::nullopt;
  friend bool operator==(const TreeStatus&, const TreeStatus&) = default;
};

// How one guarded file, or folder, stands.
struct FileStatus {
  std::string name;  // without its folder
  std::optional<BackupOutcome> last;
  std::int64_t secondsToNext = 0;  // until its next copy
  // Copied after each save too, besides every `intervalSeconds`.
  bool onSave = false;
  std::int64_t intervalSeconds = 0;
  std::optional<TreeStatus> tree = std::nullopt;  // for a guarded folder
};

// The tip for every file, within what a tip shows: with one file as above, and for a file copied
// on save when its next copy is made; with several a short line each; when those do not fit, how
// many are fine and which fail.
// `now`: when given, a file not yet copied tells when its next copy is made.
std::string TrayTip(const Wording& words, const std::vector<FileStatus>& files,
                    const std::optional<LocalDateTime>& now = std::nullopt);

// A file's state in the window's list: its last copy and its next, or why it fails.
std::string FileStateText(const Wording& words, const FileStatus& file, const LocalDateTime& now);

// What the running program tells a script that asks how copies go: the program's name, then a
// line per file: its name, its last outcome as the tip tells it, and when its next copy is due
// (on save and every so long, for a file copied on save).
// Each line is one file's, whatever its name holds: control characters and the line separators
// are shown escaped, as \n, \r, \t, \xHH or \uHHHH.
std::string StatusText(const Wording& words, const std::vector<FileStatus>& files,
                       const LocalDateTime& now);

// `text` on one line: its control characters (C0, DEL, C1) and U+2028, U+2029 escaped as above.
std::string OneLine(std::string_view text);

// Why a copy was not made, in the user's words: "нет места на диске".
std::string CopyCauseText(const Wording& words, CopyResult cause);

// The desktop notification when copies start failing, and when they work again.
std::string FailingMessage(const Wording& words, const BackupOutcome& outcome);
// As above for a file or folder: a folder some of whose files fail tells how many and why.
std::string FailingMessage(const Wording& words, const FileStatus& file);
std::string RecoveredMessage(const Wording& words);

// The notification after a version was put back in place of the file, or why it was not; and the
// tray icon's tip then: the program's name and the same words, within what a tip shows.
std::string RestoreMessage(const Wording& words, const RestoreOutcome& outcome);
std::string RestoreTip(const Wording& words, const RestoreOutcome& outcome);

}  // namespace kestrovane
