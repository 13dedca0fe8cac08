#include "app/copies_window.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/status.h"
#include "app/version_texts.h"
#include "backup/backup_name.h"
#include "backup/versions.h"

namespace kestrovane {

CopiesWindow::CopiesWindow(const CopiesWindowPorts& ports, const Wording& words,
                           CopiesWindowHost& host)
    : view_(ports.view),
      dialogs_(ports.dialogs),
      clock_(ports.clock),
      copier_(ports.copier),
      files_(ports.files),
      restoring_(ports.restoring),
      words_(words),
      host_(host) {}

void CopiesWindow::ShowError(const std::string& message) {
  // The box stands over the window of copies: its caption names that window, not another.
  host_.ShowError(message, shown_ ? title_ : std::string());
}

void CopiesWindow::Show(std::shared_ptr<GuardedFile> file) {
  file_ = std::move(file);
  title_ = VersionsTitle(words_, file_->Name());
  view_.Open(title_);
  shown_ = true;
  Refresh();
}

void CopiesWindow::Close() {
  shown_ = false;
  view_.Close();
}

void CopiesWindow::LookUpEnded() {
  if (std::exchange(pending_, false)) Refresh();
}

void CopiesWindow::Refresh() {
  if (!shown_) return;
  const BackupJob& job = file_->job();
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
        read->away = copies.kind == CopiesFolder::Kind::Given && !files.IsFolder(copies.path);
        if (read->away) return;
        read->versions = VersionsOf(job, files, now);
        if (read->versions.current) read->modified = restoring.ModifiedAt(job.source);
      },
      [this, read, job, file = file_] {
        // Another file's window meanwhile: its own look follows.
        if (!shown_ || file != file_) return;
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
  const std::string version = file_->job().Destination().path + name;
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
  if (file_) dialogs_.ShowInFolder(file_->job().Destination().path, name);
}

void CopiesWindow::SaveAs(const std::string& name) {
  if (!file_) return;
  const BackupJob& job = file_->job();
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
  const BackupJob& job = file_->job();
  const std::string file = SplitPath(job.source, job.separators).file;
  const auto when = CopyStamp(name, file, clock_.Now());
  if (!when) return;
  if (!dialogs_.Confirm(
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
