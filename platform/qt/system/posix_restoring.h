#pragma once

#include <optional>
#include <string>

#include "backup/restore.h"
#include "system/posix_copier.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {

// What a restore needs of Linux. Nothing holds a file against writing here (Linux has no
// mandatory locks), so a file may be replaced whenever this user may write it and its folder.
// The copies for viewing go into `view` in the program's own folder (ProgramFolder), both made
// private to the user (0700) when missing and never used when they are not the user's alone. Every
// step there goes through the folders' descriptors, so that no folder swapped for a link meanwhile
// can turn the clean-up on another folder's files.
class PosixRestoring : public Restoring {
 public:
  // `programFolder` empty: no copies for viewing (there is no folder of the user's own for them).
  explicit PosixRestoring(std::string programFolder);

  std::optional<CopyResult> Replaceable(const std::string& path) override;
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen,
                                      const StopToken& stop) override;
  ViewingCopy CopyForViewing(const std::string& version) override;
  void RemoveViewingCopies() override;
  // The device and inode numbers.
  std::optional<std::string> Identity(const std::string& path) override;
  std::optional<LocalDateTime> ModifiedAt(const std::string& path) override;

 private:
  UniqueFd ViewFolder(bool make) const;

  std::string programFolder_;
  PosixCopier copier_;
};

}  // namespace kestrovane::qt
