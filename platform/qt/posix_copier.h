#pragma once

#include "backup/copier.h"

namespace kestrovane::qt {

// Copies onto a new temporary file in the target's folder (made exclusively under a random name,
// so a planted link is never followed), with the kernel's copy path where it has one, keeps the
// source's modification time and permission bits, syncs it to disk and renames it over the
// target. On any failure the temporary file goes and an earlier file of the target's name stays
// as it was, and the outcome says why.
class PosixCopier : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target) override;
};

}  // namespace kestrovane::qt
