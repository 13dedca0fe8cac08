#pragma once

#include <optional>
#include <string>

#include "backup/restore.h"

namespace kestrovane::win32 {

// What putting a version back asks of Windows. Paths are UTF-8, and of any length.
class FileRestoring final : public Restoring {
 public:
  // Viewing copies go to `viewFolder` (ending in a backslash); by default the user's local
  // application data's "Kestrovane\view\". Neither that folder nor the one it is in may be a
  // junction or a link: no copy is made there then (AccessDenied), and none removed.
  FileRestoring();
  explicit FileRestoring(std::wstring viewFolder) : viewFolder_(std::move(viewFolder)) {}

  // Opened for writing and deleting, sharing everything: only another program's handle that
  // shares no writing (or deleting) refuses it, and that is InUse.
  std::optional<CopyResult> Replaceable(const std::string& path) override;
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen,
                                      const StopToken& stop) override;
  // Read-only, so that a viewer's "save" can never change a backup.
  ViewingCopy CopyForViewing(const std::string& version) override;
  void RemoveViewingCopies() override;
  // The volume's serial number and the file's index on it.
  std::optional<std::string> Identity(const std::string& path) override;
  std::optional<LocalDateTime> ModifiedAt(const std::string& path) override;

  const std::wstring& ViewFolder() const { return viewFolder_; }

 private:
  std::wstring viewFolder_;
};

}  // namespace kestrovane::win32
