#pragma once

#include <string>
#include <string_view>

#include "backup/copier.h"

namespace kestrovane::win32 {

// What ends the folder part of a path on Windows: the backslash, the forward slash
// ("Z:/data/report.doc"), and the colon of a name relative to a drive ("C:report.doc").
inline constexpr std::string_view kPathSeparators = "\\/:";

// Copies onto a fresh temporary file beside the target, then puts it in the target's place in
// one step. A copy that fails half-way thus never spoils an earlier backup of the same name, and
// no temporary file stays behind. Paths are UTF-8; relative ones resolve against the current
// directory, as Windows resolves them.
class FileCopier final : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target) override;
};

}  // namespace kestrovane::win32
