#pragma once

#include <string>

#include "backup/copier.h"

namespace kestrovane::win32 {

// Copies onto a fresh temporary file beside the target, then puts it in the target's place in
// one step. A copy that fails half-way thus never spoils an earlier backup of the same name, and
// no temporary file stays behind. Paths are UTF-8; relative ones resolve against the current
// directory, as Windows resolves them.
class FileCopier final : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target) override;
};

}  // namespace kestrovane::win32
