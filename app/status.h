#pragma once

#include <string>

#include "backup/clock.h"
#include "backup/copier.h"

namespace kestrovane {

// What the last backup came to, as the tray tells it.
struct LastBackup {
  enum class Outcome {
    None,       // nothing tried yet
    Copied,     // `when` the copy was made
    Unchanged,  // no copy needed: the file is as it was `when` its newest copy was made
    Failed,     // `when` the attempt failed, for `cause`
    NoFile,     // no file chosen
  };
  Outcome outcome = Outcome::None;
  LocalDateTime when;
  CopyResult cause = CopyResult::Copied;
};

// The tray icon's tip: the program's name, then the last outcome in the user's words.
std::string TrayTip(const LastBackup& last);

}  // namespace kestrovane
