#pragma once

#include <atomic>
#include <cstddef>

#include "backup/copier.h"

namespace kestrovane::qt {

// Copies a regular file into a new file in the target's folder (see ReplacementFile: unnamed
// while it is written, so a crash leaves nothing behind), with the kernel's copy path where it has
// one, keeps the source's modification time and permission bits, syncs it to disk and puts it in
// place of the target in one step. A source that is not a regular file is refused without being
// opened for reading in a way that could block. A source rewritten during the copy is copied once
// more; rewritten again, no copy is made. Temporaries that earlier runs left in the target's folder
// go before the copy. On any failure the new file goes, an earlier file of the target's name stays
// as it was, and the outcome says why. The content goes in chunks; a stop asked for through
// `stopRequest` abandons the copy at the next one, as a failure that leaves nothing behind.
class PosixCopier : public Copier {
 public:
  PosixCopier();  // never asked to stop
  explicit PosixCopier(const std::atomic<bool>& stopRequest) : stopRequest_(stopRequest) {}

  CopyResult Copy(const std::string& source, const std::string& target) override;

 protected:
  // Seams for the tests: after each chunk of the content; once an attempt has copied the source's
  // content, before the source is looked at again.
  virtual void ChunkCopied() {}
  virtual void SourceCopied() {}

 private:
  bool GoOn(std::size_t bytesCopied);

  const std::atomic<bool>& stopRequest_;
};

}  // namespace kestrovane::qt
