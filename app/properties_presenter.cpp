#include "app/properties_presenter.h"

#include <algorithm>
#include <utility>

#include "app/file_keys.h"
#include "app/status.h"

namespace kestrovane {

PropertiesPresenter::PropertiesPresenter(const PropertiesPorts& ports, const Wording& words,
                                         std::string_view separators, bool namesIgnoreCase,
                                         std::vector<std::shared_ptr<GuardedFile>>& files,
                                         PropertiesHost& host)
    : properties_(ports.view),
      dialogs_(ports.dialogs),
      clock_(ports.clock),
      restoring_(ports.restoring),
      loginStart_(ports.loginStart),
      settings_(ports.settings),
      words_(words),
      separators_(separators),
      namesIgnoreCase_(namesIgnoreCase),
      files_(files),
      host_(host) {}

template <class Event>
void PropertiesPresenter::Guarded(Event&& event) {
  try {
    event();
  } catch (const SettingsError& error) {
    host_.ShowError(error.what());
  }
  host_.ShowStoreNotice();
}

void PropertiesPresenter::ShowProperties() {
  if (shown_) return;
  shown_ = true;
  properties_.Open();
  // Told afresh once open: a face may make its controls only when the window first opens, and
  // keeps nothing for them meanwhile.
  ShowWindowState();
  properties_.ShowStartAtLogin(loginStart_.Enabled());
}

void PropertiesPresenter::ShowWindowState() {
  ShowFileList();
  const GuardedFile& file = Chosen();
  const BackupJob& job = file.job();
  properties_.ShowInterval(file.schedule().Interval());
  properties_.ShowUnit(file.unit());
  properties_.ShowSource(job.source);
  properties_.ShowCopyFolder(job.copyFolder);
  properties_.ShowDailyOnly(job.dailyOnly);
  properties_.ShowSkipUnchanged(job.skipUnchanged);
  properties_.ShowKeepCopies(job.keepCopies);
  properties_.ShowThinCopies(job.thinCopies);
  properties_.ShowCopyOnSave(file.CopyOnSave());
  const Schedule::Progress progress = file.schedule().ShownProgress();
  properties_.ShowProgress(progress.maximum, progress.position);
}

void PropertiesPresenter::ShowFileList() {
  // Only an open window shows it: the states read the clock.
  if (!shown_) return;
  std::vector<FileRow> rows;
  const LocalDateTime now = clock_.Now();
  for (const File& file : files_) {
    rows.push_back({file->Name(), FileStateText(words_, file->Status(), now), file->Failing()});
  }
  properties_.ShowFiles(rows, chosen_);
}

void PropertiesPresenter::StartedAgain() {
  // Unlike the tray's command, a window already open comes to the front: the user who started the
  // program again is looking for it.
  if (shown_) {
    properties_.Open();
  } else {
    ShowProperties();
  }
}

void PropertiesPresenter::FileChosen(std::size_t index) {
  if (index >= files_.size() || index == chosen_) return;
  chosen_ = index;
  ShowWindowState();
}

void PropertiesPresenter::AddFile() {
  const auto chosen = dialogs_.ChooseFile(lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  // A first file not yet chosen is the one the user means.
  const bool first = files_.size() == 1 && files_.front()->job().source.empty();
  AddIfNew(*chosen, first ? std::optional<std::size_t>(0) : std::nullopt);
}

void PropertiesPresenter::AddIfNew(const std::string& path, std::optional<std::size_t> replacing) {
  std::vector<std::string> others;
  for (std::size_t index = 0; index < files_.size(); ++index) {
    if (index != replacing) others.push_back(files_[index]->job().source);
  }
  // The same file under another spelling, or through a link, is known by the system alone; a
  // look that may wait on a disk does not belong on the windows' thread.
  auto same = std::make_shared<bool>(false);
  const bool started = host_.LookUp(
      [path, others, same, &restoring = restoring_] {
        for (const std::string& other : others) {
          if (other == path || (!other.empty() && restoring.SameFile(path, other))) {
            *same = true;
            return;
          }
        }
      },
      [this, path, replacing, same] {
        if (*same) {
          host_.ShowError(Fill(words_.Say(Text::FileGuardedAlready), path));
          return;
        }
        if (replacing && *replacing >= files_.size()) return;
        // A file whose copies would replace another's is refused, naming that other file.
        BackupJob job;
        job.source = path;
        job.separators = separators_;
        if (replacing) job.copyFolder = files_[*replacing]->job().copyFolder;
        if (const GuardedFile* other = SharingNames(job, replacing)) {
          host_.ShowError(Fill(words_.Say(Text::NamesSharedRefused), other->job().source));
          return;
        }
        if (replacing) {
          chosen_ = *replacing;
          files_[chosen_]->SetSource(path);
        } else {
          Guarded([&] {
            settings_.AddFile(files_.size(), path);
            auto file = std::make_shared<GuardedFile>(settings_.File(files_.size()), separators_);
            file->schedule().Restart(clock_.SteadyMilliseconds());
            if (auto error = file->Load()) host_.ShowError(*error);
            files_.push_back(std::move(file));
            chosen_ = files_.size() - 1;
          });
        }
        ShowWindowState();
        host_.FilesChanged();
      });
  // A look at a folder that does not answer holds the others: the user is told, not left waiting.
  if (!started) host_.ShowError(words_.Say(Text::FolderBusy));
}

const GuardedFile* PropertiesPresenter::SharingNames(const BackupJob& job,
                                                     std::optional<std::size_t> self,
                                                     bool newFolder) const {
  if (job.source.empty()) return nullptr;
  const bool folder = self ? files_[*self]->IsFolder() : newFolder;
  const std::string key = CopiesKey(job, namesIgnoreCase_, folder);
  for (std::size_t index = 0; index < files_.size(); ++index) {
    const GuardedFile& other = *files_[index];
    if (index != self && !other.job().source.empty() &&
        CopiesClash(CopiesKey(other.job(), namesIgnoreCase_, other.IsFolder()), key)) {
      return &other;
    }
  }
  return nullptr;
}

void PropertiesPresenter::RemoveFile() {
  if (files_.size() < 2) return;
  const File file = files_[chosen_];
  const std::string name = file->job().source.empty() ? file->Name() : file->job().source;
  if (!dialogs_.Confirm(Fill(words_.Say(Text::RemoveFileQuestion), name), host_.Title())) return;
  // The window's list may have changed meanwhile.
  const auto at = std::find(files_.begin(), files_.end(), file);
  if (at == files_.end()) return;
  const auto index = static_cast<std::size_t>(at - files_.begin());
  Guarded([&] {
    settings_.RemoveFile(index, files_.size());
    files_.erase(at);
    // The others keep their settings, now under their new numbers.
    for (std::size_t later = index; later < files_.size(); ++later) {
      files_[later]->Renumber(settings_.File(later));
    }
    host_.FileRemoved(file);
    chosen_ = std::min(index, files_.size() - 1);
  });
  ShowWindowState();
  host_.FilesChanged();
}

void PropertiesPresenter::FileLeftOut(std::size_t index) {
  if (chosen_ > index) --chosen_;
  chosen_ = std::min(chosen_, files_.size() - 1);
  ShowWindowState();
}

void PropertiesPresenter::IntervalMoved(int count) {
  // Shown before it is stored, as the slider stands there whatever the store does.
  properties_.ShowInterval(std::clamp(count, GuardedFile::kFewestUnits, GuardedFile::kMostUnits));
  Guarded([&] { Chosen().SetInterval(count); });
}

void PropertiesPresenter::UnitChosen(Unit unit) {
  if (unit == Chosen().unit()) return;
  properties_.ShowUnit(unit);
  Guarded([&] { Chosen().SetUnit(unit); });
}

void PropertiesPresenter::BrowseForFile() {
  // The dialog starts from the file chosen last in this run, not from the typed path.
  const auto chosen = dialogs_.ChooseFile(lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  if (files_.size() == 1) {
    Chosen().SetSource(*chosen);
    properties_.ShowSource(*chosen);
    return;
  }
  AddIfNew(*chosen, chosen_);
}

void PropertiesPresenter::SourceEdited(const std::string& path) {
  Chosen().SetSource(path);  // used by the next copy at once, stored when the window is hidden
}

void PropertiesPresenter::BrowseForCopyFolder() {
  // From the folder the copies go to now; beside the file, from the file's folder.
  const auto chosen = dialogs_.ChooseFolder(Chosen().job().Destination().path);
  if (!chosen) return;
  BackupJob job = Chosen().job();
  job.copyFolder = *chosen;
  if (const GuardedFile* other = SharingNames(job, chosen_)) {
    host_.ShowError(Fill(words_.Say(Text::NamesSharedRefused), other->job().source));
    return;
  }
  CopyFolderEdited(*chosen);
  properties_.ShowCopyFolder(Chosen().job().copyFolder);
}

void PropertiesPresenter::CopyFolderEdited(const std::string& path) {
  Chosen().SetCopyFolder(path);
}

void PropertiesPresenter::DailyOnlyToggled(bool dailyOnly) {
  Chosen().SetDailyOnly(dailyOnly);
}

void PropertiesPresenter::SkipUnchangedToggled(bool skip) {
  Guarded([&] { Chosen().SetSkipUnchanged(skip); });
}

void PropertiesPresenter::KeepCopiesChanged(int count) {
  Guarded([&] { Chosen().SetKeepCopies(count); });
}

void PropertiesPresenter::ThinCopiesToggled(bool thin) {
  Guarded([&] { Chosen().SetThinCopies(thin); });
}

void PropertiesPresenter::CopyOnSaveToggled(bool on) {
  Guarded([&] { Chosen().SetCopyOnSave(on); });
  ShowFileList();
}

void PropertiesPresenter::StartAtLoginToggled(bool on) {
  if (!loginStart_.Enable(on)) {
    host_.ShowError(on ? words_.Say(Text::StartAtLoginNotEnabled)
                       : words_.Say(Text::StartAtLoginNotDisabled));
  }
  // The box shows what the system did, whatever was asked.
  properties_.ShowStartAtLogin(loginStart_.Enabled());
}

void PropertiesPresenter::Hide() {
  const ScreenPoint at = properties_.Position();
  shown_ = false;
  properties_.Close();
  Store(at);
}

void PropertiesPresenter::Minimize() {
  const ScreenPoint at = properties_.Position();
  properties_.Minimize();
  Store(at);
}

void PropertiesPresenter::Store(ScreenPoint at) {
  GuardedFile& first = *files_.front();
  SettingsValues others;
  for (std::size_t index = 1; index < files_.size(); ++index) {
    const SettingsValues values = files_[index]->ValuesToSave();
    others.insert(others.end(), values.begin(), values.end());
  }
  settings_.SaveWindow(first.job().dailyOnly, at.x, at.y, first.job().source,
                       first.ChangedCopyFolder(), others);
  for (const auto& file : files_) file->CopyFolderStored();
}

}  // namespace kestrovane
