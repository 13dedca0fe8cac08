#pragma once

#include <QString>

#include "app/login_start.h"

namespace kestrovane::qt {

// Start at login as freedesktop.org desktops keep it: a desktop entry in the user's autostart
// folder, `<config>/autostart/kestrovane.desktop` ($XDG_CONFIG_HOME, by default ~/.config), whose
// Exec line starts the program. The entry names the program by its absolute path, so that it
// starts the very file that wrote it; its TryExec names the same file, so that a program since
// removed is skipped at login without an error. An entry that the desktop skips (Hidden=true, or
// switched off in GNOME's list) or that starts another file counts as off; turning the option on
// writes the entry anew, in one step, and turning it off removes it.
class XdgLoginStart : public LoginStart {
 public:
  // `program`: this program's absolute path.
  XdgLoginStart(const QString& configHome, QString program);

  bool Enabled() override;
  bool Enable(bool on) override;

  const QString& EntryPath() const { return entry_; }

 private:
  QString folder_;
  QString entry_;
  QString program_;
};

}  // namespace kestrovane::qt
