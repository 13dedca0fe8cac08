#pragma once

#include <optional>

#include "backup/copier.h"

namespace kestrovane::qt {

// Copies a regular file into a new file in the target's folder (see ReplacementFile: unnamed
// while it is written, so a crash leaves nothing behind): first as a clone sharing the source's
// blocks, where the volume can (no room taken); otherwise, once the target's volume has been found
// to have room for it (RoomForCopy; NoSpace before a byte is written), with the kernel's copy path
// where it has one. It keeps the source's modification time, syncs the copy to disk and puts it in
// place of the target in one step. A copy under a new name gets the source's permission bits; one
// that replaces a file gets that file's own access rules: its mode, its owner and group where this
// user may give them, and its extended attributes (its ACL among them), so that a restore changes
// the file's content and nothing else. A source that is not a regular file is
// refused without being opened for reading in a way that could block. A source that is not as
// `seen` as the copy starts, or is rewritten during the copy (its size, modification or change
// time moved), gives no copy but ChangedDuringCopy; CopyGrowing reads exactly the part the source
// has as it starts, hashing it, then reads that part again and keeps the copy only when both
// reads agree and the source was not cut below it. Temporaries that earlier runs left in the
// target's folder go before the copy. On any failure (a disk that fills midway
// too) the new file goes, an earlier file of the target's name stays as it was, and the outcome
// says why. The content goes in chunks; a stop abandons the copy at the next one, as a failure that
// leaves nothing behind.
class PosixCopier : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target,
                  const std::optional<FileStamp>& seen, const StopToken& stop) override;
  // The part is read by the copier itself, never cloned, and hashed as it is read.
  CopyResult CopyGrowing(const std::string& source, const std::string& target,
                         const StopToken& stop) override;
  void RemoveLeftovers(const std::string& folder) override;
  // As Copy, but never over anything already named `target`: nothing, with nothing left behind,
  // when it is there before the copy or appears by the time the copy is put in place.
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen, const StopToken& stop);
  // As Copy, under the name `name` in the folder open at `folder`: for a folder checked through
  // its descriptor, where nothing swapped on the way to it can redirect the copy.
  CopyResult CopyInto(const std::string& source, int folder, const std::string& name,
                      const std::optional<FileStamp>& seen, const StopToken& stop);

 protected:
  // Seams for the tests: after each chunk of the content; once the source's content is copied,
  // before the source is looked at again.
  virtual void ChunkCopied() {}
  virtual void SourceCopied() {}

 private:
  // `target` is a path, or with `folder` a descriptor, a name in that folder.
  std::optional<CopyResult> CopyTo(const std::string& source, int folder, const std::string& target,
                                   const std::optional<FileStamp>& seen, const StopToken& stop,
                                   bool replace, bool growing = false);
};

}  // namespace kestrovane::qt
