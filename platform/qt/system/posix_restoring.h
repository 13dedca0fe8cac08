#pragma once

#include <optional>
#include <string>

#include "backup/restore.h"
#include "system/posix_copier.h"

namespace kestrovane::qt {

// What a restore needs of Linux. Nothing holds a file against writing here (Linux has no
// mandatory locks), so a file may be replaced whenever this user may write it and its folder.
// The copies for viewing go into `viewFolder`, which is made private to the user (0700) with its
// parent when missing, and is never used when another user owns either.
class PosixRestoring : public Restoring {
 public:
  explicit PosixRestoring(std::string viewFolder);

  // $XDG_RUNTIME_DIR/kestrovane/view where the session has a runtime folder of the user's own,
  // else /tmp/kestrovane-<uid>/view.
  static std::string DefaultViewFolder();

  std::optional<CopyResult> Replaceable(const std::string& path) override;
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen,
                                      const StopToken& stop) override;
  ViewingCopy CopyForViewing(const std::string& version) override;
  void RemoveViewingCopies() override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::optional<LocalDateTime> ModifiedAt(const std::string& path) override;

 private:
  bool MakeViewFolder() const;

  std::string viewFolder_;
  PosixCopier copier_;
};

}  // namespace kestrovane::qt
