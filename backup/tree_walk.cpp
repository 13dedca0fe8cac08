#include "backup/tree_walk.h"

#include <cstddef>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// Windows' longest path holds about 16,000 folders of one letter; no user's work comes near this.
constexpr std::size_t kDeepest = 256;

}  // namespace

TreeFiles FilesOfTree(Files& files, const std::string& root, char separator,
                      const Exclusions& exclusions,
                      const std::function<bool(const std::string& folder)>& skip,
                      const std::optional<LocalDateTime>& copiesBeside, const StopToken& stop) {
  TreeFiles found;
  // The folders still to read, as paths below the root ("" the root itself), with their depth:
  // a list, not a recursion, so that a deep tree takes no stack.
  std::vector<std::pair<std::string, std::size_t>> waiting{{std::string(), 0}};
  while (!waiting.empty()) {
    if (stop.StopRequested()) {
      found.stopped = true;
      return found;
    }
    const auto [below, depth] = std::move(waiting.back());
    waiting.pop_back();
    for (FolderEntry& entry : files.Entries(root + below)) {
      if (entry.kind == FolderEntry::Kind::File) {
        if (!exclusions.LeavesOutFile(entry.name) &&
            !(copiesBeside && CopiedFileName(entry.name, *copiesBeside))) {
          found.files.push_back(below + entry.name);
        }
      } else if (entry.kind == FolderEntry::Kind::Folder && depth + 1 < kDeepest &&
                 !exclusions.LeavesOutFolder(entry.name)) {
        std::string folder = below + entry.name + separator;
        if (!skip(root + folder)) waiting.emplace_back(std::move(folder), depth + 1);
      }
    }
  }
  return found;
}

}  // namespace kestrovane
