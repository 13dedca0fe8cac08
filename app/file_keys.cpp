#include "app/file_keys.h"

#include <utility>
#include <vector>

#include "backup/folder_job.h"

#include "backup/backup_name.h"
#include "backup/letter_case.h"

namespace kestrovane {

std::string PathKey(std::string_view path, std::string_view separators, bool ignoreCase) {
  const char separator = separators.empty() ? '/' : separators.front();
  // A drive's colon ends no folder here: "C:" stays a part, above which ".." does not go.
  const auto isSeparator = [&](char c) {
    return c != ':' && separators.find(c) != std::string_view::npos;
  };
  // The root as written: "/" or "\\" (a share's "\\server" keeps both).
  std::size_t rootEnd = 0;
  while (rootEnd < path.size() && rootEnd < 2 && isSeparator(path[rootEnd])) ++rootEnd;
  std::vector<std::string_view> parts;
  for (std::size_t at = rootEnd; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      // Above a drive ("C:") or the root there is nothing: ".." stays only in a relative path.
      const bool up = !parts.empty() && parts.back() != ".." &&
                      !(parts.size() == 1 && rootEnd == 0 && parts.back().ends_with(':'));
      if (up) {
        parts.pop_back();
      } else if (rootEnd == 0 && (parts.empty() || parts.back() == "..")) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string key(rootEnd, separator);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    if (index > 0) key += separator;
    key += parts[index];
  }
  return ignoreCase ? Lowered(key) : key;
}

std::string CopiesKey(const BackupJob& job, bool ignoreCase, bool folder) {
  if (folder) {
    const std::string tree = FolderJob::Trimmed(job.source, job.separators);
    const CopiesFolder copies = CopiesFolderOf(tree, job.copyFolder, job.separators);
    // Beside each file: in the tree itself.
    const std::string& where = copies.kind == CopiesFolder::Kind::Beside ? tree : copies.path;
    const char separator = job.separators.empty() ? '/' : job.separators.front();
    std::string key = PathKey(where, job.separators, ignoreCase);
    if (key.empty() || key.back() != separator) key += separator;  // a root ends in one already
    return key;
  }
  const std::string name = SplitPath(job.source, job.separators).file;
  return PathKey(job.Destination().path + name, job.separators, ignoreCase);
}

bool CopiesClash(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  // A folder's key ends in its separator; a file's never does.
  return a == b || (!a.empty() && b.starts_with(a) && (a.back() == '/' || a.back() == '\\'));
}

}  // namespace kestrovane
