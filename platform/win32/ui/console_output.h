#pragma once

#include <string>

namespace kestrovane::win32 {

// What the command line prints, where the user sees it: into the standard handles the program was
// given (a file or a pipe gets UTF-8), else into the console it was started from, else, for
// errors and when `boxWithoutConsole`, in a message box with `caption`.
void PrintForUser(const std::string& output, const std::string& errors, bool boxWithoutConsole,
                  const std::string& caption);

}  // namespace kestrovane::win32
