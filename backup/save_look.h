#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "backup/copier.h"
#include "backup/files.h"

namespace kestrovane {

// How often a file whose folder gives no change notifications is looked at for a save.
inline constexpr std::int64_t kSaveLookMilliseconds = 3000;

// One file followed for saves: a save is a look that finds the file with another size or time
// than the look before. The first look only takes its stamp; a file gone is no save, but the file
// there again is one.
class SaveLook {
 public:
  explicit SaveLook(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // True when the file was saved since the last look.
  bool Look(Files& files) {
    const std::optional<FileStamp> now = files.Stamp(path_);
    const bool saved = looked_ && now && now != stamp_;
    looked_ = true;
    stamp_ = now;
    return saved;
  }

 private:
  std::string path_;
  bool looked_ = false;
  std::optional<FileStamp> stamp_;
};

}  // namespace kestrovane
