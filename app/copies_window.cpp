#include "app/copies_window.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/status.h"
#include "app/version_texts.h"
#include "backup/backup_name.h"
#include "backup/letter_case.h"
#include "backup/tree_walk.h"
#include "backup/versions.h"

namespace kestrovane {
namespace {

// What the walks through a guarded folder and its copies found.
struct TreeListing {
  std::vector<TreeFileRow> rows;  // by path, as the list shows them
  bool away = false;              // the copies' folder the user gave is not there
};

// The files of `folder`'s tree now, and those whose copies are in the copies' mirror of it but
// that are no longer there: one walk of the tree and, unless the copies are beside each file,
// one of the mirror. `mark` follows a deleted file's path.
TreeListing ListTree(const FolderJob& folder, Files& files, const LocalDateTime& now,
                     const std::string& mark) {
  TreeListing listing;
  const char separator = folder.each.separators.empty() ? '/' : folder.each.separators.front();
  const std::string root = folder.folder + separator;
  BackupJob job = folder.each;
  job.tree = folder.folder;
  job.source = root;  // a file at the top, for the copies' folder itself
  const CopiesFolder copies = job.Destination();
  if (copies.kind == CopiesFolder::Kind::Given && !files.IsFolder(copies.path)) {
    listing.away = true;
    return listing;
  }
  const std::string copiesKey = folder.ignoreCase ? Lowered(copies.path) : copies.path;
  const Exclusions leftOut(folder.exclusions, folder.ignoreCase);
  const StopToken never;
  const auto nowhere = [](const std::string&) { return false; };
  // Of a name that is a copy's, the path below the folder of the file it is a copy of.
  const auto original = [&](const std::string& path) -> std::optional<std::string> {
    const PathParts parts = SplitPath(path, folder.each.separators);
    const auto file = CopiedFileName(parts.file, now);
    if (!file) return std::nullopt;
    return parts.folder + std::string(*file);
  };
  // By the path lowered, so that "b.txt" never waits behind "Z.txt" in the list, and where names
  // tell case apart, the path itself after it.
  const auto order = [&](const std::string& path) {
    return folder.ignoreCase ? Lowered(path) : Lowered(path) + '\0' + path;
  };
  std::map<std::string, TreeFileRow> found;
  std::vector<std::string> copied;
  if (copies.kind == CopiesFolder::Kind::Beside) {
    // The copies lie among the files: one walk finds both.
    for (std::string& path :
         FilesOfTree(files, root, separator, leftOut, nowhere, std::nullopt, never).files) {
      if (auto file = original(path)) {
        copied.push_back(std::move(*file));
      } else {
        std::string at = order(path);
        found.emplace(std::move(at), TreeFileRow{path, std::move(path), false});
      }
    }
  } else {
    const auto isCopies = [&](const std::string& path) {
      return (folder.ignoreCase ? Lowered(path) : path) == copiesKey;
    };
    for (std::string& path :
         FilesOfTree(files, root, separator, leftOut, isCopies, std::nullopt, never).files) {
      std::string at = order(path);
      found.emplace(std::move(at), TreeFileRow{path, std::move(path), false});
    }
    // The mirror: whatever the patterns leave out now is not one of the folder's files.
    const Exclusions nothing({}, folder.ignoreCase);
    for (const std::string& path :
         FilesOfTree(files, copies.path, separator, nothing, nowhere, std::nullopt, never).files) {
      if (auto file = original(path)) copied.push_back(std::move(*file));
    }
  }
  for (std::string& path : copied) {
    if (found.contains(order(path))) continue;
    bool excluded = false;
    for (std::size_t start = 0; !excluded;) {
      const std::size_t end = path.find_first_of(folder.each.separators, start);
      const std::string_view part = std::string_view(path).substr(start, end - start);
      excluded =
          end == std::string::npos ? leftOut.LeavesOutFile(part) : leftOut.LeavesOutFolder(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (excluded) continue;
    std::string at = order(path);
    std::string text = path + mark;
    found.emplace(std::move(at), TreeFileRow{std::move(path), std::move(text), true});
  }
  listing.rows.reserve(found.size());
  for (auto& [_, row] : found) listing.rows.push_back(std::move(row));
  return listing;
}

}  // namespace

CopiesWindow::CopiesWindow(const CopiesWindowPorts& ports, const Wording& words,
                           CopiesWindowHost& host)
    : view_(ports.view),
      dialogs_(ports.dialogs),
      clock_(ports.clock),
      copier_(ports.copier),
      files_(ports.files),
      restoring_(ports.restoring),
      words_(words),
      host_(host),
      namesIgnoreCase_(ports.namesIgnoreCase) {}

void CopiesWindow::ShowError(const std::string& message) {
  // The box stands over the window of copies: its caption names that window, not another.
  host_.ShowError(message, shown_ ? title_ : std::string());
}

void CopiesWindow::Show(std::shared_ptr<GuardedFile> file) {
  if (!shown_ || file != file_) {
    // Another item, or the window opened anew: a folder's list starts whole, nothing chosen.
    view_.ShowTree(file->IsFolder());
    tree_.clear();
    filter_.clear();
    chosen_.clear();
  }
  file_ = std::move(file);
  title_ = VersionsTitle(words_, file_->Name());
  view_.Open(title_);
  shown_ = true;
  Refresh();
}

BackupJob CopiesWindow::Job() const {
  if (!file_->IsFolder()) return file_->job();
  FolderJob folder = file_->FolderJobOf(file_->job(), namesIgnoreCase_);
  BackupJob job = std::move(folder.each);
  if (chosen_.empty()) {
    job.source.clear();
    return job;
  }
  job.tree = folder.folder;
  const char separator = job.separators.empty() ? '/' : job.separators.front();
  job.source = folder.folder + separator + chosen_;
  return job;
}

bool CopiesWindow::ChosenDeleted() const {
  return std::any_of(tree_.begin(), tree_.end(),
                     [this](const TreeFileRow& row) { return row.deleted && row.path == chosen_; });
}

void CopiesWindow::Filter(const std::string& text) {
  filter_ = Lowered(text);
  if (shown_ && file_->IsFolder()) ShowTreeFiles();
}

void CopiesWindow::Choose(const std::string& path) {
  if (!shown_ || !file_->IsFolder() || path == chosen_) return;
  chosen_ = path;
  RefreshVersions();
}

void CopiesWindow::ShowTreeFiles() {
  std::vector<TreeFileRow> rows;
  std::size_t chosen = 0;
  bool found = false;
  for (const TreeFileRow& row : tree_) {
    if (!filter_.empty() && Lowered(row.path).find(filter_) == std::string::npos) continue;
    if (row.path == chosen_) {
      chosen = rows.size();
      found = true;
    }
    rows.push_back(row);
  }
  view_.ShowTreeFiles(rows, found ? chosen : rows.size());
}

void CopiesWindow::RefreshTree() {
  if (!shown_ || !file_->IsFolder()) return;
  if (file_->job().source.empty()) {
    // No folder chosen yet: nothing to walk (an empty path would be the root of a drive).
    tree_.clear();
    ShowTreeFiles();
    return;
  }
  auto listing = std::make_shared<TreeListing>();
  auto folder =
      std::make_shared<const FolderJob>(file_->FolderJobOf(file_->job(), namesIgnoreCase_));
  // A tree of many thousands of files takes its time to walk: never on the windows' thread.
  const bool started =
      host_.LookUp([folder, now = clock_.Now(), mark = words_.Say(Text::DeletedFileMark), listing,
                    &files = files_] { *listing = ListTree(*folder, files, now, mark); },
                   [this, listing, file = file_] {
                     if (!shown_ || file != file_) return;
                     tree_ = std::move(listing->rows);
                     ShowTreeFiles();
                     // The line under the list tells it, as for a file.
                     if (listing->away) {
                       view_.ShowFile(FolderAwayLine(words_, file_->job().copyFolder));
                       view_.ShowVersions({});
                     }
                   });
  if (!started) treePending_ = true;
}

void CopiesWindow::Close() {
  shown_ = false;
  view_.Close();
}

void CopiesWindow::LookUpEnded() {
  // Each starts once the look before it has ended.
  if (std::exchange(treePending_, false)) RefreshTree();
  if (std::exchange(pending_, false)) RefreshVersions();
}

void CopiesWindow::Refresh() {
  RefreshTree();
  RefreshVersions();
}

void CopiesWindow::RefreshVersions() {
  if (!shown_) return;
  const BackupJob job = Job();
  if (file_->IsFolder() && chosen_.empty()) {
    view_.ShowFile({});
    view_.ShowVersions({});
    return;
  }
  if (job.source.empty()) {
    view_.ShowFile(words_.Say(Text::NoFileChosen));
    view_.ShowVersions({});
    return;
  }
  struct Read {
    Versions versions;
    std::optional<LocalDateTime> modified;
    bool away = false;
  };
  auto read = std::make_shared<Read>();
  // Read beside the windows' thread: a folder of many copies, or on a share, takes its time.
  const bool started = host_.LookUp(
      [job, now = clock_.Now(), read, &files = files_, &restoring = restoring_] {
        const CopiesFolder copies = job.Destination();
        // The folder the user named: a guarded folder's mirror below it is made as copies go.
        read->away =
            copies.kind == CopiesFolder::Kind::Given &&
            !files.IsFolder(copies.path.substr(0, copies.path.size() - copies.below.size()));
        if (read->away) return;
        read->versions = VersionsOf(job, files, now);
        if (read->versions.current) read->modified = restoring.ModifiedAt(job.source);
      },
      [this, read, job, file = file_] {
        // Another file's window meanwhile, or another file of the folder: its own look follows.
        if (!shown_ || file != file_ || (file_->IsFolder() && job.source != Job().source)) return;
        const std::string name = SplitPath(job.source, job.separators).file;
        if (read->away) {
          view_.ShowFile(FolderAwayLine(words_, job.copyFolder));
          view_.ShowVersions({});
          return;
        }
        const auto& current = read->versions.current;
        view_.ShowFile(VersionsFileLine(
            words_, name, current ? std::optional(std::uint64_t(current->size)) : std::nullopt,
            read->modified));
        std::vector<VersionRow> rows;
        rows.reserve(read->versions.versions.size());
        for (const Version& version : read->versions.versions) {
          rows.push_back({version.name, words_.VersionDate(version.when, version.daily),
                          SizeText(words_, std::uint64_t(version.stamp.size)), version.stamp.size,
                          version.asNow});
        }
        view_.ShowVersions(rows);
      });
  if (!started) pending_ = true;
}

void CopiesWindow::Open(const std::string& name) {
  if (!file_) return;
  const BackupJob job = Job();
  if (job.source.empty()) return;
  const std::string version = job.Destination().path + name;
  auto viewing = std::make_shared<ViewingCopy>();
  host_.RunInTurn([version, viewing, &restoring = restoring_](
                      const StopToken&) { *viewing = restoring.CopyForViewing(version); },
                  [this, viewing] {
                    if (!*viewing) {
                      ShowError(Fill(words_.Say(Text::VersionNotCopiedForViewing),
                                     CopyCauseText(words_, viewing->cause)));
                    } else if (!dialogs_.OpenDocument(viewing->path)) {
                      ShowError(words_.Say(Text::VersionNotOpened));
                    }
                  });
}

void CopiesWindow::ShowInFolder(const std::string& name) {
  if (!file_) return;
  const BackupJob job = Job();
  if (!job.source.empty()) dialogs_.ShowInFolder(job.Destination().path, name);
}

void CopiesWindow::SaveAs(const std::string& name) {
  if (!file_) return;
  const BackupJob job = Job();
  if (job.source.empty()) return;
  const auto target = dialogs_.ChooseSaveFile(SplitPath(job.source, job.separators).folder + name);
  if (!target) return;
  struct Saved {
    std::optional<CopyResult> result;
    std::optional<Text> refused;
  };
  auto saved = std::make_shared<Saved>();
  host_.RunInTurn(
      [job, name, target = *target, now = clock_.Now(), saved, &files = files_, &copier = copier_,
       &restoring = restoring_](const StopToken& stop) {
        const std::string folder = job.Destination().path;
        // Over the file is what "Восстановить" does, keeping the file first; over a copy would
        // lose a version.
        if (restoring.SameFile(target, job.source)) {
          saved->refused = Text::NotSavedOverTheFile;
          return;
        }
        for (const std::string& copy :
             CopiesIn(files, folder, SplitPath(job.source, job.separators).file, now)) {
          if (restoring.SameFile(target, folder + copy)) {
            saved->refused = Text::NotSavedOverACopy;
            return;
          }
        }
        const std::string version = folder + name;
        saved->result = copier.Copy(version, target, files.Stamp(version), stop);
      },
      [this, saved] {
        if (saved->refused) {
          ShowError(words_.Say(*saved->refused));
        } else if (saved->result && *saved->result != CopyResult::Copied) {
          ShowError(VersionNotSavedMessage(words_, *saved->result));
        }
      });
}

void CopiesWindow::Restore(const std::string& name) {
  if (!file_) return;
  const BackupJob job = Job();
  const std::string file = SplitPath(job.source, job.separators).file;
  const auto when = CopyStamp(name, file, clock_.Now());
  if (!when) return;
  // A file deleted from a guarded folder is made again: there is nothing to replace.
  if (!ChosenDeleted() &&
      !dialogs_.Confirm(
          RestoreQuestion(words_, file, words_.VersionDate(*when, DailyCopyName(name, file))),
          kAppTitle)) {
    return;
  }
  auto outcome = std::make_shared<RestoreOutcome>();
  host_.RunInTurn(
      [job, name, outcome, &clock = clock_, &copier = copier_, &files = files_,
       &restoring = restoring_](const StopToken& stop) {
        *outcome = kestrovane::RestoreVersion(job, name, clock, copier, files, restoring, stop);
      },
      [this, outcome] {
        host_.Restored(*outcome);
        if (outcome->kind != RestoreOutcome::Kind::Restored) {
          ShowError(RestoreMessage(words_, *outcome));
        }
        Refresh();
      });
}

}  // namespace kestrovane
