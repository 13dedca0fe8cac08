#pragma once

#include <windows.h>

#include <string>

#include "app/login_start.h"

namespace kestrovane::win32 {

// The start at login as Windows keeps it for one user: the value "Kestrovane" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, holding the running program's full path in
// quotes (Explorer runs each value there as a command line when the user logs in).
class RunKeyLoginStart final : public LoginStart {
 public:
  RunKeyLoginStart();
  // Another key below `root`, such as a scratch key for tests.
  RunKeyLoginStart(HKEY root, std::wstring keyPath);

  // The value exists and, without its quotes, names the running .exe (case aside, as Windows
  // compares paths). A value naming another file counts as off.
  bool Enabled() override;
  // Writes the running .exe's quoted path, replacing whatever the value held; or deletes the
  // value (one already gone is fine). False when the registry refuses.
  bool Enable(bool on) override;

 private:
  HKEY root_;
  std::wstring keyPath_;
};

// The running .exe's full path, however long.
std::wstring RunningProgramPath();

}  // namespace kestrovane::win32
