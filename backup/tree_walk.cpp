#include "backup/tree_walk.h"

#include <cstddef>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// Windows' longest path holds about 16,000 folders of one letter; no user's work comes near this.
constexpr std::size_t kDeepest = 256;

bool FileLeftOut(const std::string& name, const Exclusions& exclusions,
                 const std::optional<LocalDateTime>& copiesBeside) {
  return exclusions.LeavesOutFile(name) || (copiesBeside && CopiedFileName(name, *copiesBeside));
}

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
        if (!FileLeftOut(entry.name, exclusions, copiesBeside)) {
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

std::vector<std::string> FilesNamed(Files& files, const std::string& root, char separator,
                                    const Exclusions& exclusions,
                                    const std::function<bool(const std::string& folder)>& skip,
                                    const std::optional<LocalDateTime>& copiesBeside,
                                    const std::vector<std::string>& paths) {
  std::vector<std::string> found;
  for (const std::string& path : paths) {
    if (path.size() <= root.size() || !path.starts_with(root)) continue;
    const std::string below = path.substr(root.size());
    // Each folder on the way down, as the walk would meet it.
    bool followed = true;
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t end = below.find(separator); followed && end != std::string::npos;
         start = end + 1, end = below.find(separator, start)) {
      followed = ++depth < kDeepest && end > start &&
                 !exclusions.LeavesOutFolder(below.substr(start, end - start)) &&
                 !skip(root + below.substr(0, end + 1));
    }
    if (!followed || start == below.size() ||
        FileLeftOut(below.substr(start), exclusions, copiesBeside) || !files.IsRegularFile(path)) {
      continue;
    }
    found.push_back(below);
  }
  return found;
}

}  // namespace kestrovane
