/*
 * Backs up a guarded folder in one cycle. Run walks the tree, or only the named files, and checks
 * each file's stamp against its newest copy in the copies' folder its own per-file job picks. It
 * then waits one quiet spell and copies, one at a time through that job, the files whose stamp
 * held still. CopiesByFile lists each copies' folder once, grouped by the file each copy belongs
 * to, so files sharing a folder share one listing. FolderOutcome gathers the counts of each step,
 * and Summary folds them into one outcome.
 */
#include "backup/folder_job.h"

#include <map>

#include "backup/backup_name.h"
#include "backup/letter_case.h"
#include "backup/tree_walk.h"

namespace kestrovane {
namespace {

// The copies in one copies' folder, by the name of the file each is a copy of: one listing for
// every file whose copies go there.
class CopiesByFile {
 public:
  CopiesByFile(Files& files, const std::string& folder, const LocalDateTime& now) {
    for (std::string& name : files.Names(folder)) {
      // Names that CopiedFileName takes for no copy are left out.
      if (const auto file = CopiedFileName(name, now)) byFile_[std::string(*file)].push_back(name);
    }
  }
  // A file with no copies gets the shared empty listing, so a lookup never adds to the map.
  const std::vector<std::string>& Of(const std::string& file) const {
    static const std::vector<std::string> kNone;
    const auto found = byFile_.find(file);
    return found == byFile_.end() ? kNone : found->second;
  }

 private:
  std::map<std::string, std::vector<std::string>> byFile_;
};

}  // namespace

BackupOutcome FolderOutcome::Summary() const {
  if (folder) return *folder;
  // Only the first failure is told; the others stay in `failed`.
  if (!failed.empty()) return failed.front().second;
  using Kind = BackupOutcome::Kind;
  // The cause is Copied for Unchanged too, as nothing failed.
  return {copied > 0 ? Kind::Copied : Kind::Unchanged, when, CopyResult::Copied};
}

std::string FolderJob::Trimmed(std::string_view path, std::string_view separators) {
  std::string trimmed(path);
  // Stops at one character, so "/" stays, and at three with a colon second, so "C:\\" stays;
  // "/a//" becomes "/a".
  while (trimmed.size() > 1 && separators.find(trimmed.back()) != std::string_view::npos &&
         !(trimmed.size() == 3 && trimmed[1] == ':')) {
    trimmed.pop_back();
  }
  return trimmed;
}

FolderOutcome FolderJob::Run(Clock& clock, Copier& copier, Files& files, const StopToken& stop,
                             const std::function<void(std::size_t, std::size_t)>& progress) const {
  FolderOutcome outcome;
  outcome.when = clock.Now();
  const char separator = each.separators.empty() ? '/' : each.separators.front();
  // With the separator at its end, every file's path is just root plus its path below.
  const std::string root = folder + separator;
  if (!files.IsFolder(root)) {
    outcome.folder = BackupOutcome{BackupOutcome::Kind::Failed, outcome.when, CopyResult::NotFound};
    return outcome;
  }
  BackupJob job = each;
  job.tree = folder;
  job.skipUnchanged = false;  // looked at here, once for the tree
  job.source = root;          // a file at the top, for the copies' folder itself
  // With the source at the root, Destination answers for the tree's top, which is where the walk
  // must find and skip the copies' folder.
  const CopiesFolder copies = job.Destination();
  if (copies.kind == CopiesFolder::Kind::Given && !files.IsFolder(copies.path)) {
    outcome.folder = BackupOutcome{BackupOutcome::Kind::FolderAway, outcome.when,
                                   CopyResult::Copied, each.copyFolder};
    return outcome;
  }
  // The copies' folder inside the guarded one is never part of what is copied.
  const std::string copiesKey = ignoreCase ? Lowered(copies.path) : copies.path;
  const auto isCopiesFolder = [&](const std::string& path) {
    return (ignoreCase ? Lowered(path) : path) == copiesKey;
  };
  const Exclusions leftOut(exclusions, ignoreCase);
  const bool beside = copies.kind == CopiesFolder::Kind::Beside;
  const auto copiesBeside = beside ? std::optional(outcome.when) : std::nullopt;
  const TreeFiles tree =
      named ? TreeFiles{FilesNamed(files, root, separator, leftOut, isCopiesFolder, copiesBeside,
                                   *named)}
            : FilesOfTree(files, root, separator, leftOut, isCopiesFolder, copiesBeside, stop);
  // With `named`, no tree was walked, so `files` stays empty.
  if (!named) outcome.files = tree.files.size();
  if (tree.stopped) {
    outcome.stopped = true;
    return outcome;
  }

  // The files unlike their newest copy, with their stamps; each copies' folder listed once.
  struct Changed {
    std::string below;
    FileStamp stamp;
  };
  std::vector<Changed> changed;
  std::map<std::string, CopiesByFile> listed;
  for (const std::string& below : tree.files) {
    if (stop.StopRequested()) {
      outcome.stopped = true;
      return outcome;
    }
    job.source = root + below;
    const std::optional<FileStamp> stamp = files.Stamp(job.source);
    if (!stamp) continue;  // gone since the walk
    // Each file may have its own copies' folder mirroring its place in the tree, hence one
    // Destination per file and the listings keyed by that path.
    const std::string there = job.Destination().path;
    auto found = listed.find(there);
    if (found == listed.end()) {
      found = listed.emplace(there, CopiesByFile(files, there, outcome.when)).first;
    }
    const std::string name = SplitPath(job.source, each.separators).file;
    std::vector<std::string> own;
    for (const std::string& copy : found->second.Of(name)) {
      // Only regular files count, so something else named like a copy is never taken for the
      // newest.
      if (files.IsRegularFile(there + copy)) own.push_back(copy);
    }
    const auto newest = NewestCopy(own, name, outcome.when);
    // A newest copy whose stamp cannot be read also compares unequal, so the file counts as
    // changed.
    if (!newest || files.Stamp(there + *newest) != stamp) changed.push_back({below, *stamp});
  }
  outcome.changed = changed.size();
  if (changed.empty()) return outcome;

  // One quiet spell for all: a file still being written shows another stamp after it.
  if (!clock.Wait(kQuietMilliseconds, stop)) {
    outcome.stopped = true;
    return outcome;
  }
  std::vector<Changed> still;
  for (Changed& file : changed) {
    // A file gone after the spell has no stamp, compares unequal and is counted as changing.
    if (files.Stamp(root + file.below) == file.stamp) {
      still.push_back(std::move(file));
    } else {
      ++outcome.changing;
    }
  }
  if (progress) progress(0, still.size());
  for (std::size_t done = 0; done < still.size(); ++done) {
    if (stop.StopRequested()) {
      outcome.stopped = true;
      return outcome;
    }
    job.source = root + still[done].below;
    job.quietStamp = still[done].stamp;
    const BackupOutcome copied = job.Run(clock, copier, files, stop);
    using Kind = BackupOutcome::Kind;
    if (copied.kind == Kind::Copied || copied.kind == Kind::OldCopyKept) ++outcome.copied;
    // A file that changed during its copy counts as changing, not as failed, and is left to a
    // later cycle.
    if (copied.kind == Kind::Failed && copied.cause == CopyResult::ChangedDuringCopy) {
      ++outcome.changing;
    } else if (copied.Failing()) {
      outcome.failed.emplace_back(still[done].below, copied);
    }
    // Told after each file, failed or not, so `done` reaches the number of files that kept still.
    if (progress) progress(done + 1, still.size());
  }
  return outcome;
}

}  // namespace kestrovane
