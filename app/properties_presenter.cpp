#include "app/properties_presenter.h"

#include <algorithm>
#include <utility>

#include "app/file_keys.h"
#include "app/status.h"
#include "backup/backup_name.h"
#include "backup/folder_job.h"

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
      disk_(ports.files),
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
  // A folder never copies an unchanged file: the box says so and cannot be changed.
  properties_.ShowSkipUnchanged(file.IsFolder() || job.skipUnchanged);
  properties_.EnableSkipUnchanged(!file.IsFolder());
  properties_.ShowKeepCopies(job.keepCopies);
  properties_.ShowThinCopies(job.thinCopies);
  properties_.ShowCopyOnSave(file.CopyOnSave());
  properties_.ShowExclusions(file.IsFolder() ? std::optional(file.Exclusions()) : std::nullopt);
  const Schedule::Progress progress = file.schedule().ShownProgress();
  properties_.ShowProgress(progress.maximum, progress.position);
}

void PropertiesPresenter::ShowFileList() {
  // Only an open window shows it: the states read the clock.
  if (!shown_) return;
  std::vector<FileRow> rows;
  const LocalDateTime now = clock_.Now();
  for (const File& file : files_) {
    // A folder's name ends in a separator, as a file manager's path to it does.
    std::string name = file->Name();
    if (file->IsFolder() && !separators_.empty()) name += separators_.front();
    rows.push_back({std::move(name), FileStateText(words_, file->Status(), now), file->Failing()});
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
  SayTypedRefusal();
  chosen_ = index;
  ShowWindowState();
}

void PropertiesPresenter::AddFile() {
  SayTypedRefusal();
  const auto chosen = dialogs_.ChooseFile(lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  // A first file not yet chosen is the one the user means.
  const bool first = files_.size() == 1 && files_.front()->job().source.empty();
  AddIfNew(*chosen, first ? std::optional<std::size_t>(0) : std::nullopt, false);
}

void PropertiesPresenter::AddFolder() {
  SayTypedRefusal();
  const auto chosen = dialogs_.ChooseFolder(lastChosenFolder_);
  if (!chosen) return;
  lastChosenFolder_ = *chosen;
  const bool first = files_.size() == 1 && files_.front()->job().source.empty();
  AddIfNew(*chosen, first ? std::optional<std::size_t>(0) : std::nullopt, true);
}

void PropertiesPresenter::AddIfNew(const std::string& path, std::optional<std::size_t> replacing,
                                   bool folder) {
  // What the look in the background is asked, and what it finds: one object shared by both ends
  // of the look, rather than each capturing its own copies.
  struct Look {
    std::string path;
    std::string trimmed;    // a folder's, without the separator at its end
    std::string separator;  // put back at its end, for the system's looks
    std::string key;        // a folder's FolderKey, which the others' are held against
    std::vector<std::string> others;
    std::vector<std::string> keys;
    std::optional<std::string> proposed;  // the copies' folder to make beside a folder
    std::string copyFolder;               // what it would be
    bool folder = false;
    bool same = false;
    bool missing = false;
    std::optional<CopyResult> notMade;
  };
  auto look = std::make_shared<Look>();
  Look& asked = *look;
  asked.path = path;
  asked.folder = folder;
  asked.trimmed = FolderJob::Trimmed(path, separators_);
  asked.separator = separators_.substr(0, 1);
  for (std::size_t index = 0; index < files_.size(); ++index) {
    if (index == replacing) continue;
    const std::string& other = files_[index]->job().source;
    asked.others.push_back(other);
    // A folder is known by its path without the separator at its end, spelt any way.
    if (folder) asked.keys.push_back(FolderKey(other));
  }
  if (folder) {
    asked.key = FolderKey(path);
    // A folder that was no folder's gets its copies' folder beside it, named after it.
    if (!replacing || !files_[*replacing]->IsFolder()) {
      const PathParts parts = SplitPath(asked.trimmed, separators_);
      asked.proposed = parts.folder + Fill(words_.Say(Text::CopiesFolderName), parts.file);
    }
  }
  asked.copyFolder = asked.proposed ? *asked.proposed
                     : replacing    ? files_[*replacing]->job().copyFolder
                                    : std::string();
  // Refused before anything is made for it.
  if (folder && HoldsFolder(asked.copyFolder, asked.trimmed)) {
    host_.ShowError(Fill(words_.Say(Text::CopiesHoldFolder), path, asked.copyFolder));
    return;
  }
  // The same file under another spelling, or through a link, is known by the system alone; a
  // look that may wait on a disk does not belong on the windows' thread; nor do looking for a
  // folder and making its copies' folder.
  const bool started = host_.LookUp(
      [look, &restoring = restoring_, &disk = disk_] {
        Look& found = *look;
        if (found.folder && !disk.IsFolder(found.trimmed + found.separator)) {
          found.missing = true;
          return;
        }
        for (std::size_t i = 0; i < found.others.size(); ++i) {
          const std::string& other = found.others[i];
          if (other == found.path || (found.folder && found.keys[i] == found.key) ||
              (!other.empty() && restoring.SameFile(found.path, other))) {
            found.same = true;
            return;
          }
        }
        if (found.proposed) found.notMade = disk.MakeFolder(*found.proposed + found.separator);
      },
      [this, look, replacing] {
        const Look& found = *look;
        const std::string& added = found.path;
        if (found.missing) {
          host_.ShowError(Fill(words_.Say(Text::FolderNotFound), added));
          return;
        }
        if (found.same) {
          host_.ShowError(
              Fill(words_.Say(found.folder ? Text::FolderGuardedAlready : Text::FileGuardedAlready),
                   added));
          return;
        }
        if (replacing && *replacing >= files_.size()) return;
        // A file whose copies would replace another's is refused, naming that other file.
        BackupJob job;
        job.source = added;
        job.separators = separators_;
        job.copyFolder = found.copyFolder;
        if (const GuardedFile* other = SharingNames(job, replacing, found.folder)) {
          host_.ShowError(Fill(words_.Say(Text::NamesSharedRefused), other->job().source));
          return;
        }
        Guarded([&] {
          if (replacing) {
            chosen_ = *replacing;
            files_[chosen_]->SetSource(added);
            if (files_[chosen_]->IsFolder() != found.folder) {
              files_[chosen_]->SetFolder(found.folder);
            }
          } else {
            settings_.AddFile(files_.size(), added);
            if (found.folder) settings_.File(files_.size()).SetFolder(true);
            auto file = std::make_shared<GuardedFile>(settings_.File(files_.size()), separators_);
            file->schedule().Restart(clock_.SteadyMilliseconds());
            if (auto error = file->Load()) host_.ShowError(*error);
            files_.push_back(std::move(file));
            chosen_ = files_.size() - 1;
          }
          // Stored with the window, as a folder the user chose.
          if (found.proposed) files_[chosen_]->SetCopyFolder(*found.proposed);
        });
        ShowWindowState();
        host_.FilesChanged();
        if (found.notMade) {
          host_.ShowError(Fill(words_.Say(Text::CopiesFolderNotMade), *found.proposed,
                               CopyCauseText(words_, *found.notMade)));
        }
      });
  // A look at a folder that does not answer holds the others: the user is told, not left waiting.
  if (!started) host_.ShowError(words_.Say(Text::FolderBusy));
}

const GuardedFile* PropertiesPresenter::SharingNames(const BackupJob& job,
                                                     std::optional<std::size_t> self,
                                                     bool folder) const {
  if (job.source.empty()) return nullptr;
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

std::string PropertiesPresenter::FolderKey(std::string_view path) const {
  return PathKey(FolderJob::Trimmed(path, separators_), separators_, namesIgnoreCase_);
}

bool PropertiesPresenter::HoldsFolder(const std::string& copyFolder,
                                      const std::string& folder) const {
  const std::string trimmed = FolderJob::Trimmed(folder, separators_);
  if (trimmed.empty() || separators_.empty()) return false;
  const CopiesFolder copies = CopiesFolderOf(trimmed, copyFolder, separators_);
  // Beside: each file's copies beside it, which the folder's cycle knows for copies.
  if (copies.kind == CopiesFolder::Kind::Beside) return false;
  const char separator = separators_.front();
  const auto key = [&](std::string_view path) {
    std::string made = PathKey(path, separators_, namesIgnoreCase_);
    if (made.empty() || made.back() != separator) made += separator;
    return made;
  };
  return key(trimmed).starts_with(key(copies.path));
}

std::string PropertiesPresenter::HoldsFolderMessage(const std::string& copyFolder) const {
  return Fill(words_.Say(Text::CopiesHoldFolder), files_[chosen_]->job().source, copyFolder);
}

void PropertiesPresenter::SayTypedRefusal() {
  const std::optional<std::string> from = std::exchange(typedFrom_, std::nullopt);
  if (!typedRefused_) return;
  const std::string refused = *std::exchange(typedRefused_, std::nullopt);
  host_.ShowError(HoldsFolderMessage(refused));
  // What was typed on the way to it goes too.
  if (from) Chosen().SetCopyFolder(*from);
  properties_.ShowCopyFolder(Chosen().job().copyFolder);
}

void PropertiesPresenter::RemoveFile() {
  SayTypedRefusal();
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
  // A folder is replaced by a folder, from where it is.
  if (Chosen().IsFolder()) {
    const auto chosen = dialogs_.ChooseFolder(Chosen().job().source);
    if (chosen) AddIfNew(*chosen, chosen_, true);
    return;
  }
  // The dialog starts from the file chosen last in this run, not from the typed path.
  const auto chosen = dialogs_.ChooseFile(lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  if (files_.size() == 1) {
    Chosen().SetSource(*chosen);
    properties_.ShowSource(*chosen);
    return;
  }
  AddIfNew(*chosen, chosen_, false);
}

void PropertiesPresenter::SourceEdited(const std::string& path) {
  Chosen().SetSource(path);  // used by the next copy at once, stored when the window is hidden
}

void PropertiesPresenter::BrowseForCopyFolder() {
  // From the folder the copies go to now; beside the file, from the file's folder.
  const auto chosen = dialogs_.ChooseFolder(Chosen().job().Destination().path);
  if (!chosen) return;
  if (Chosen().IsFolder() && HoldsFolder(*chosen, Chosen().job().source)) {
    host_.ShowError(HoldsFolderMessage(*chosen));
    return;
  }
  BackupJob job = Chosen().job();
  job.copyFolder = *chosen;
  if (const GuardedFile* other = SharingNames(job, chosen_, files_[chosen_]->IsFolder())) {
    host_.ShowError(Fill(words_.Say(Text::NamesSharedRefused), other->job().source));
    return;
  }
  typedFrom_.reset();
  typedRefused_.reset();
  Chosen().SetCopyFolder(*chosen);
  properties_.ShowCopyFolder(Chosen().job().copyFolder);
}

void PropertiesPresenter::CopyFolderEdited(const std::string& path) {
  // Never in force, and said once the user is done typing: on the way to the folder meant, the
  // text may hold the guarded one for a moment.
  if (!typedFrom_) typedFrom_ = Chosen().job().copyFolder;
  if (Chosen().IsFolder() && HoldsFolder(path, Chosen().job().source)) {
    typedRefused_ = path;
    return;
  }
  typedRefused_.reset();
  Chosen().SetCopyFolder(path);
}

void PropertiesPresenter::DailyOnlyToggled(bool dailyOnly) {
  Chosen().SetDailyOnly(dailyOnly);
}

void PropertiesPresenter::SkipUnchangedToggled(bool skip) {
  if (Chosen().IsFolder()) return;  // its box is not offered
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

void PropertiesPresenter::ExclusionsEdited(const std::string& patterns) {
  if (!Chosen().IsFolder()) return;  // its box is not offered
  Guarded([&] { Chosen().SetExclusions(patterns); });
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
  SayTypedRefusal();
  const ScreenPoint at = properties_.Position();
  shown_ = false;
  properties_.Close();
  Store(at);
}

void PropertiesPresenter::Minimize() {
  SayTypedRefusal();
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
