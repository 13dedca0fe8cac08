#include "app/tray_app.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/file_keys.h"
#include "app/status.h"
#include "app/texts.h"
#include "backup/backup_name.h"
#include "backup/versions.h"

namespace kestrovane {
namespace {

// How often a copies' folder that is away is looked for.
constexpr std::int64_t kFolderLookMilliseconds = 30'000;

// The error box's text: a full stop after a message whose last byte sorts above it (compared as
// unsigned, so a message ending in a Cyrillic letter gets one too).
std::string ErrorBoxText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace

TrayApp::TrayApp(const Ports& ports)
    : tray_(ports.tray),
      properties_(ports.properties),
      dialogs_(ports.dialogs),
      loop_(ports.loop),
      background_(ports.background),
      clock_(ports.clock),
      copier_(ports.copier),
      disk_(ports.files),
      restoring_(ports.restoring),
      saves_(ports.saves),
      settings_(ports.store),
      words_(ports.language, ports.dates),
      separators_(ports.pathSeparators),
      namesIgnoreCase_(ports.namesIgnoreCase),
      copies_({ports.versions, ports.dialogs, ports.clock, ports.copier, ports.files,
               ports.restoring, ports.namesIgnoreCase},
              words_, *this),
      window_({ports.properties, ports.dialogs, ports.clock, ports.restoring, ports.loginStart,
               settings_, ports.files},
              words_, ports.pathSeparators, ports.namesIgnoreCase, files_, *this),
      turns_(ports.background, ports.clock) {
  files_.push_back(std::make_shared<GuardedFile>(settings_.File(0), separators_));
  copies_.Attach(files_.front());
  tip_ = FilesTip();
}

void TrayApp::Start(AtStart atStart, const std::string& file) {
  SetTitle(kAppTitle);
  // The window as it stands until the settings fill it in.
  window_.ShowWindowState();

  files_.front()->schedule().Restart(clock_.SteadyMilliseconds());
  ShowTray();
  // The copies opened for viewing before a crash.
  restoring_.RemoveViewingCopies();
  LoadSettings();
  // The program lives in the tray; only a desktop without one gets the window at start.
  if (!tray_.Available()) ShowProperties();
  // Started by a command of a script's or a file manager's, which no program was there to hear.
  if (ended_) return;
  LookAtFilesAtStart();
  if (atStart == AtStart::Backup) {
    if (file.empty()) {
      BackupNow();
    } else if (const std::string refused = BackupNamed(file); !refused.empty()) {
      ShowError(refused);
    }
  }
  if (atStart == AtStart::ShowWindow) StartedAgain();
}

std::string TrayApp::Answer(std::string_view request) {
  const std::optional<ParsedRequest> asked = ParseRequest(request);
  // Before every file is read, the status would leave files out and a command find no file.
  if (!asked || !loaded_) return {};
  switch (asked->kind) {
    case Request::Show:
      StartedAgain();
      break;
    case Request::Backup:
      if (asked->file.empty()) {
        BackupNow();
      } else if (const std::string refused = BackupNamed(asked->file); !refused.empty()) {
        return kestrovane::Answer(kExitFailed, refused);
      }
      break;
    case Request::Quit:
      if (!quitting_) Quit();
      break;
    case Request::Status:
      return kestrovane::Answer(OwnIcon() == TrayIcon::Warning ? kExitFailed : kExitOk,
                                StatusText(words_, States(), clock_.Now()));
  }
  return kestrovane::Answer(kExitOk);
}

std::vector<TrayApp::File> TrayApp::FilesNamed(const std::string& file) const {
  // A folder's path may come with a separator at its end, as a shell completes it.
  for (const File& guarded : files_) {
    const BackupJob& job = guarded->job();
    if (!job.source.empty() && FolderJob::Trimmed(job.source, job.separators) ==
                                   FolderJob::Trimmed(file, job.separators)) {
      return {guarded};
    }
  }
  std::vector<File> named;
  for (const File& guarded : files_) {
    if (!guarded->job().source.empty() && guarded->Name() == file) named.push_back(guarded);
  }
  return named;
}

std::string TrayApp::BackupNamed(const std::string& file) {
  const std::vector<File> named = FilesNamed(file);
  if (named.empty()) return UnknownFileText(file);
  // Copying one of them, or all, would not be what the command meant: the paths tell it apart.
  if (named.size() > 1) {
    std::vector<std::string> paths;
    for (const File& shared : named) paths.push_back(shared->job().source);
    return SharedNameText(words_, file, paths);
  }
  if (!quitting_) {
    Backup(named.front());
    ShowFeedback();
  }
  return {};
}

bool TrayApp::Guards(const File& file) const {
  return std::find(files_.begin(), files_.end(), file) != files_.end();
}

template <class Event>
void TrayApp::Guarded(Event&& event) {
  try {
    event();
  } catch (const SettingsError& error) {
    ShowError(error.what());
  }
  ShowStoreNotice();
}

void TrayApp::ShowStoreNotice() {
  if (const std::string notice = settings_.TakeNotice(); !notice.empty()) ShowError(notice);
}

void TrayApp::ShowError(const std::string& message, const std::string& caption) {
  dialogs_.ShowError(ErrorBoxText(message), caption.empty() ? title_ : caption);
}

void TrayApp::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  properties_.ShowTitle(title_);
}

void TrayApp::LoadSettings() {
  // The first error is shown, once; each file goes on with what it could read.
  std::optional<std::string> firstError;
  const auto note = [&firstError](std::optional<std::string> error) {
    if (error && !firstError) firstError = std::move(error);
  };
  note(files_.front()->Load());
  try {
    const int left = settings_.Left();
    properties_.MoveTo({left, settings_.Top()});
  } catch (const SettingsError& error) {
    note(error.what());
  }
  const std::size_t count = settings_.FileCount();
  const std::int64_t steady = clock_.SteadyMilliseconds();
  for (std::size_t index = 1; index < count; ++index) {
    auto file = std::make_shared<GuardedFile>(settings_.File(index), separators_);
    file->schedule().Restart(steady);
    note(file->Load());
    files_.push_back(std::move(file));
  }
  LeaveOutRepeated();
  // Settings that already give two files the same copies' names: the later one is held, and the
  // user sees it fail from the start, not only at its first copy.
  // Keyed, so that 500 files are not each compared with every other; one notification, the tip
  // names the rest.
  RefreshClaims();
  std::map<std::string, File> owners;
  bool told = false;
  for (const File& file : files_) {
    if (file->job().source.empty()) continue;
    const File owner = ClashIn(owners, file->copiesKey);
    if (!owner) {
      owners.emplace(file->copiesKey, file);
      continue;
    }
    file->CopyDone(NamesShared(owner), steady);
    if (!std::exchange(told, true)) {
      tray_.Notify(kAppTitle, file->Name() + ": " + FailingMessage(words_, *file->last()));
    }
  }
  // The tip tells each file's state from the start, its next copy before its first.
  if (std::string tip = FilesTip(); tip != tip_ || OwnIcon() != trayIcon_) {
    tip_ = std::move(tip);
    trayIcon_ = OwnIcon();
    ShowTray();
  }
  loaded_ = true;
  window_.ShowWindowState();
  ShowTrayFiles();
  FollowSaves();
  if (firstError) ShowError(*firstError);
  ShowStoreNotice();
}

void TrayApp::LeaveOutRepeated() {
  // Keyed by the path's text, so 500 files cost no look at a disk at start. The same file through
  // a link is the system's to know: the look in the background after the start finds it.
  std::map<std::string, std::size_t> seen;
  std::string told;
  for (std::size_t index = 0; index < files_.size();) {
    const std::string& source = files_[index]->job().source;
    if (source.empty()) {
      ++index;
      continue;
    }
    const auto [first, added] = seen.emplace(PathKey(source, separators_, namesIgnoreCase_), index);
    if (added) {
      ++index;
      continue;
    }
    LeaveOut(files_[index], files_[first->second], told);
  }
  if (!told.empty()) ShowError(told);
}

void TrayApp::LeaveOut(const File& file, const File& first, std::string& told) {
  const auto at = std::find(files_.begin(), files_.end(), file);
  const auto index = static_cast<std::size_t>(at - files_.begin());
  // Left in the store as the user wrote it: only not copied twice.
  told += (told.empty() ? "" : "\n") +
          Fill(words_.Say(Text::SameFileListed),
               settings_.GroupName(index) + " (" + file->job().source + ")", first->job().source);
  settings_.LeaveOut(index);
  files_.erase(at);
  FileRemoved(file);
  window_.FileLeftOut(index);
}

TrayApp::File TrayApp::ClashIn(const std::map<std::string, File>& owners, const std::string& key) {
  if (const auto same = owners.find(key); same != owners.end()) return same->second;
  // A folder's copies' tree that holds these copies: its key is one of this key's folders.
  for (std::size_t end = key.find_first_of("/\\"); end != std::string::npos && end + 1 < key.size();
       end = key.find_first_of("/\\", end + 1)) {
    if (const auto holder = owners.find(key.substr(0, end + 1)); holder != owners.end()) {
      return holder->second;
    }
  }
  // A folder's own: any copies below it.
  const auto below = owners.lower_bound(key);
  if (CopiesClash(key, below == owners.end() ? std::string() : below->first)) return below->second;
  return nullptr;
}

void TrayApp::RefreshClaims() {
  for (const File& file : files_) {
    std::string key = CopiesKey(file->job(), namesIgnoreCase_, file->IsFolder());
    if (file->claim != 0 && key == file->copiesKey) continue;
    file->copiesKey = std::move(key);
    file->claim = ++claims_;
  }
}

TrayApp::File TrayApp::NamesTakenBy(const File& file) const {
  if (file->job().source.empty()) return nullptr;
  for (const File& other : files_) {
    if (other != file && !other->job().source.empty() && other->claim < file->claim &&
        CopiesClash(other->copiesKey, file->copiesKey)) {
      return other;
    }
  }
  return nullptr;
}

BackupOutcome TrayApp::NamesShared(const File& owner) const {
  return {BackupOutcome::Kind::NamesShared, clock_.Now(), CopyResult::Copied, owner->job().source};
}

void TrayApp::CopyReleased() {
  RefreshClaims();
  bool copied = false;
  for (const File& file : files_) {
    const auto& last = file->last();
    if (last && last->kind == BackupOutcome::Kind::NamesShared && !file->copying &&
        !NamesTakenBy(file)) {
      Backup(file);
      copied = true;
    }
  }
  if (copied) ShowFeedback();
}

void TrayApp::BackupNow() {
  if (quitting_) return;
  for (const File& file : files_) Backup(file);
  ShowFeedback();
}

void TrayApp::ShowTrayFiles() {
  std::vector<std::string> names;
  for (const File& file : files_) names.push_back(file->Name());
  tray_.ShowFiles(names);
}

void TrayApp::OpenFolder(std::size_t index) {
  // A folder that does not answer keeps its look-up waiting; clicks meanwhile add none.
  if (lookingUp_ || index >= files_.size()) return;
  const BackupJob& job = files_[index]->job();
  const auto [folder, file] = SplitPath(job.source, job.separators);
  const std::string copies = job.Destination().path;
  // The newest copy; else the copies' folder alone; else, while that is not there, the file's
  // folder with the file chosen when it is there.
  const LocalDateTime now = clock_.Now();
  struct Shown {
    std::string folder;
    std::string selected;
  };
  auto shown = std::make_shared<Shown>();
  LookUp(
      [&files = disk_, folder, file, copies, now, shown] {
        if (const auto newest = NewestCopy(CopiesIn(files, copies, file, now), file, now)) {
          *shown = {copies, *newest};
        } else if (copies != folder && files.IsFolder(copies)) {
          *shown = {copies, {}};
        } else {
          const std::vector<std::string> names = files.Names(folder);
          const bool there = std::find(names.begin(), names.end(), file) != names.end();
          *shown = {folder, there ? file : std::string()};
        }
      },
      [this, shown] { dialogs_.ShowInFolder(shown->folder, shown->selected); });
}

void TrayApp::ShowVersions(std::size_t index) {
  if (quitting_ || index >= files_.size()) return;
  // Another file's copies under this one's names: a restore would bring that file's content
  // here, and the copy it keeps first would count among that file's.
  RefreshClaims();
  if (const File owner = NamesTakenBy(files_[index])) {
    ShowError(Fill(words_.Say(Text::NamesSharedRefused), owner->job().source));
    return;
  }
  copies_.Show(files_[index]);
}

bool TrayApp::LookUp(std::function<void()> work, std::function<void()> done) {
  if (lookingUp_) return false;
  lookingUp_ = true;
  background_.LookUp(std::move(work), [this, done = std::move(done)] {
    lookingUp_ = false;
    done();
    copies_.LookUpEnded();
  });
  return true;
}

void TrayApp::LookForCopyFolder(const File& file) {
  const CopiesFolder copies = file->job().Destination();
  file->lastFolderLook = clock_.SteadyMilliseconds();
  // The user has chosen another place meanwhile: the copy tells at once how that goes.
  if (copies.kind != CopiesFolder::Kind::Given) {
    Backup(file);
    return;
  }
  auto back = std::make_shared<bool>(false);
  LookUp([&files = disk_, path = copies.path, back] { *back = files.IsFolder(path); },
         [this, back, file] {
           // The copy missed while it was away, once; the schedule then goes on from it.
           if (*back && file->FolderAway() && Guards(file)) Backup(file);
         });
}

void TrayApp::Quit() {
  quitting_ = true;
  StopFollowingSaves();
  turns_.Stop();
  background_.Stop();
  tray_.RemoveIcon();
  EndAfterSaving();
}

void TrayApp::Tick() {
  // Ticks go on inside the error box of a failed save on the way out: the icon stays removed.
  if (quitting_) return;
  const std::int64_t steady = clock_.SteadyMilliseconds();
  std::optional<LocalDateTime> now;  // read only for a file with a save waiting
  for (const File& file : files_) {
    if (file->schedule().Advance(steady)) {
      Backup(file);
    } else if (file->SavesWaiting()) {
      if (!now) now = clock_.Now();
      if (file->SaveCopyDue(steady, *now)) Backup(file, true);
    }
    // A drive or share that is away is looked for now and then, not at every tick: a look at a
    // share that does not answer may take half a minute.
    if (file->FolderAway() && !file->copying && !lookingUp_ &&
        steady - file->lastFolderLook >= kFolderLookMilliseconds) {
      LookForCopyFolder(file);
    }
  }
  if (!filesLookedAt_) LookAtFilesAtStart();
  // A folder's copies going on: "Копируется 120 из 4 000" in the tip and the window's list.
  bool moved = false;
  for (const File& file : files_) moved = file->TreeProgressMoved() || moved;
  if (moved) {
    tip_ = FilesTip();
    window_.ShowFileList();
  }
  // A work that stopped showing signs of life no longer holds up what waits.
  turns_.StartWaiting();
  ShowFeedback();
}

void TrayApp::TrayRestarted() {
  // Without its icon the program would run on unreachable.
  if (quitting_) return;
  tray_.RemoveIcon();
  ShowTray();
  ShowTrayFiles();
}

void TrayApp::SessionEnding() {
  StopFollowingSaves();
  background_.Stop();
  ended_ = true;
  loop_.Quit();
}

void TrayApp::FileSaved(const std::string& path) {
  for (const File& file : files_) {
    if (file->Holds(path)) file->Saved(clock_.SteadyMilliseconds(), path);
  }
}

void TrayApp::TreeChanged(const std::string& path) {
  // Whatever changed is found by the folder's cycle, which looks at every file.
  for (const File& file : files_) {
    if (file->IsFolder() && file->job().source == path) file->Saved(clock_.SteadyMilliseconds());
  }
}

void TrayApp::WatchesShort(const std::string& path) {
  // Once per tree: the fix is the same however often the limit is met.
  if (watchesShortTold_.insert(path).second) {
    tray_.Notify(kAppTitle, Fill(words_.Say(Text::WatchesShortNotice), path));
  }
}

void TrayApp::CopyOnSaveToggled(bool on) {
  window_.CopyOnSaveToggled(on);
  FilesChanged();
}

void TrayApp::BrowseForFile() {
  window_.BrowseForFile();
  FollowSaves();
}

void TrayApp::StopFollowingSaves() {
  // First, so that a look stuck on a dead mount is given up during the copies' own wait, not
  // after it.
  followed_.clear();
  saves_.Follow({});
}

void TrayApp::LookAtFilesAtStart() {
  if (quitting_ || lookingUp_) return;
  filesLookedAt_ = true;
  // A folder's cycle looks at every file of its tree itself: one now finds what was saved while
  // the program was not running.
  for (const File& file : files_) {
    if (file->IsFolder() && file->CopyOnSave()) file->Saved(clock_.SteadyMilliseconds());
  }
  // What the look needs is copied out: the files themselves stay on this thread.
  struct Look {
    std::string source;
    std::string copies;
    std::string name;
    bool onSave = false;
    std::optional<std::string> identity;
    bool missed = false;
    std::optional<LocalDateTime> newest;  // the time in the newest copy's name
  };
  auto looks = std::make_shared<std::vector<Look>>();
  std::vector<File> looked;
  for (const File& file : files_) {
    if (file->job().source.empty()) continue;
    Look look;
    look.source = file->job().source;
    look.copies = file->job().Destination().path;
    look.name = file->Name();
    look.onSave = file->CopyOnSave() && !file->IsFolder();
    looks->push_back(std::move(look));
    looked.push_back(file);
  }
  const bool many = looked.size() > 1;
  if (!many && std::none_of(looks->begin(), looks->end(), [](const Look& l) { return l.onSave; })) {
    return;
  }
  const LocalDateTime now = clock_.Now();
  // In the background: a file or a copies' folder on a disk that stopped answering holds up
  // nothing else.
  LookUp(
      [&files = disk_, &restoring = restoring_, looks, many, now] {
        for (Look& look : *looks) {
          if (many) look.identity = restoring.Identity(look.source);
          if (!look.onSave) continue;
          const auto stamp = files.Stamp(look.source);
          const auto newest =
              NewestCopy(CopiesIn(files, look.copies, look.name, now), look.name, now);
          // A file with no copy at all may have had its first copy cut short by a kill or a
          // power cut: it is copied too, as nothing says its saves were ever copied.
          look.missed = stamp && (!newest || files.Stamp(look.copies + *newest) != stamp);
          if (newest) look.newest = CopyStamp(*newest, look.name, now);
        }
      },
      [this, looks, looked] {
        const std::int64_t steady = clock_.SteadyMilliseconds();
        std::map<std::string, File> firsts;  // by identity
        std::string told;
        for (std::size_t i = 0; i < looked.size(); ++i) {
          // The file as it was looked at: not removed, nor another chosen meanwhile.
          const File& file = looked[i];
          const Look& look = (*looks)[i];
          if (!Guards(file) || file->job().source != look.source) continue;
          if (look.identity) {
            const auto [first, added] = firsts.emplace(*look.identity, file);
            // The first file's values are the program's own: it is never the one left out.
            if (!added && Guards(first->second) && file != files_.front()) {
              LeaveOut(file, first->second, told);
              continue;
            }
          }
          if (look.newest) file->NewestCopyFound(*look.newest);
          if (look.missed) file->Saved(steady);
        }
        if (told.empty()) return;
        FilesChanged();
        ShowError(told);
      });
}

void TrayApp::FollowSaves() {
  if (quitting_) return;
  std::vector<Followed> followed;
  for (const File& file : files_) {
    if (!file->CopyOnSave() || file->job().source.empty()) continue;
    const bool tree = file->IsFolder();
    followed.push_back({file->job().source, tree, tree ? file->Exclusions() : std::string()});
  }
  if (followed == followed_) return;
  followed_ = followed;
  saves_.Follow(followed);
}

void TrayApp::ShowProperties() {
  window_.ShowProperties();
}

void TrayApp::StartedAgain() {
  window_.StartedAgain();
}

void TrayApp::HideRequested() {
  // Without a notification area a hidden window would leave the program unreachable: it stays a
  // button in the taskbar or dock, while the copies go on.
  Guarded([this] { tray_.Available() ? window_.Hide() : window_.Minimize(); });
  // A path typed in the window is followed from now on.
  FollowSaves();
  // A path or folder typed away from another file's copies frees the file held for them.
  CopyReleased();
}

void TrayApp::FilesChanged() {
  FollowSaves();
  CopyReleased();
  tip_ = FilesTip();
  trayIcon_ = OwnIcon();
  ShowTray();
  ShowTrayFiles();
}

void TrayApp::FileRemoved(const File& file) {
  turns_.Forget(file.get());
  if (copies_.Shows(*file)) copies_.Close();
  if (copies_.About(*file)) copies_.Attach(files_.front());
}

void TrayApp::CloseRequested() {
  // Without a notification area the window is the only way to end the program.
  if (!tray_.Available()) {
    EndAfterSaving();
  } else {
    HideRequested();
  }
}

void TrayApp::Backup(const File& file, bool forSaves) {
  if (quitting_) return;
  // One copy of a file at a time: one that falls due while it is made follows it, once; one that
  // falls due while it waits its turn is that copy.
  if (file->copying) {
    if (!turns_.Waits(file.get())) file->dueAgain = true;
    return;
  }
  file->copying = true;
  turns_.Due(file.get(), [this, file, forSaves] {
    // Looked at as the copy starts, as paths may change while it waits: a file whose copies would
    // take another's names is not copied at all, so that neither the copy nor the number kept,
    // the daily copy, thinning or skipping an unchanged file touches the other's copies.
    RefreshClaims();
    if (const File owner = NamesTakenBy(file)) {
      file->StartCopy(clock_.SteadyMilliseconds());
      return WorkInTurn::Started{
          [](const StopToken&) {},
          [this, file, outcome = NamesShared(owner)] { CopyDone(file, outcome); }};
    }
    const BackupJob job = file->StartCopy(clock_.SteadyMilliseconds(), forSaves);
    if (file->IsFolder()) {
      auto outcome = std::make_shared<FolderOutcome>();
      return WorkInTurn::Started{
          [folder = file->FolderJobOf(job, namesIgnoreCase_), outcome,
           progress = file->TreeCycleStarts(), &clock = clock_, &copier = copier_,
           &files = disk_](const StopToken& stop) {
            *outcome =
                folder.Run(clock, copier, files, stop, [&](std::size_t done, std::size_t of) {
                  progress->done = done;
                  progress->of = of;
                });
          },
          [this, file, outcome] { CopyDone(file, file->TreeCycleDone(*outcome)); }};
    }
    auto outcome = std::make_shared<BackupOutcome>();
    return WorkInTurn::Started{[job, outcome, &clock = clock_, &copier = copier_, &files = disk_,
                                &restoring = restoring_](const StopToken& stop) {
                                 *outcome = job.Run(clock, copier, files, stop,
                                                    restoring.ModifiedAt(job.source));
                               },
                               [this, file, outcome] { CopyDone(file, *outcome); }};
  });
}

void TrayApp::CopyDone(const File& file, const BackupOutcome& outcome) {
  file->copying = false;
  // Removed from the list meanwhile: its copy is made, and nothing more is told of it.
  if (!Guards(file)) return;
  const GuardedFile::Turn turn = file->CopyDone(outcome, clock_.SteadyMilliseconds());
  // With several files the user learns which one the news is about.
  const auto named = [&](const std::string& message) {
    return files_.size() > 1 ? file->Name() + ": " + message : message;
  };
  if (turn == GuardedFile::Turn::Failing) {
    tray_.Notify(kAppTitle, named(FailingMessage(words_, file->Status())));
  } else if (turn == GuardedFile::Turn::Recovered) {
    tray_.Notify(kAppTitle, named(RecoveredMessage(words_)));
  }
  tip_ = FilesTip();
  if (trayIcon_ != TrayIcon::Blank) trayIcon_ = OwnIcon();
  ShowTray();
  window_.ShowFileList();
  // The list of copies shows the copy just made.
  if (copies_.Shows(*file) && outcome.kind == BackupOutcome::Kind::Copied) copies_.Refresh();
  if (std::exchange(file->dueAgain, false)) Backup(file);
}

void TrayApp::RunInTurn(Work work, std::function<void()> done) {
  turns_.Ask(std::move(work), std::move(done));
}

void TrayApp::Restored(const RestoreOutcome& outcome) {
  tip_ = RestoreTip(words_, outcome);
  ShowTray();
  if (outcome.kind == RestoreOutcome::Kind::Restored) {
    tray_.Notify(kAppTitle, RestoreMessage(words_, outcome));
  }
}

TrayIcon TrayApp::OwnIcon() const {
  const bool failing =
      std::any_of(files_.begin(), files_.end(), [](const File& file) { return file->Failing(); });
  return failing ? TrayIcon::Warning : TrayIcon::Normal;
}

std::vector<FileStatus> TrayApp::States() const {
  std::vector<FileStatus> states;
  for (const File& file : files_) states.push_back(file->Status());
  return states;
}

std::string TrayApp::FilesTip() const {
  // The clock is read only for a file whose tip line tells its next copy.
  const bool nextTold =
      files_.size() > 1 &&
      std::any_of(files_.begin(), files_.end(), [](const File& file) { return !file->last(); });
  return TrayTip(words_, States(), nextTold ? std::optional(clock_.Now()) : std::nullopt);
}

void TrayApp::ShowTray() {
  tray_.ShowIcon(trayIcon_, tip_);
}

void TrayApp::ShowFeedback() {
  SetTitle(words_.Say(Text::WindowCaption));
  // The icon blinks in the last tenth of the interval of the file due next; the window's bar
  // counts towards the chosen file's next copy.
  bool lastTenth = false;
  const File next = *std::min_element(
      files_.begin(), files_.end(),
      [](const File& a, const File& b) { return a->SecondsToNext() < b->SecondsToNext(); });
  for (const File& file : files_) {
    const Schedule::Progress progress = file->schedule().NextProgress();
    if (file == next) lastTenth = progress.lastTenth;
    if (file == files_[window_.ChosenIndex()])
      properties_.ShowProgress(progress.maximum, progress.position);
  }
  // In the last tenth the icon goes blank every other second.
  trayIcon_ = trayIcon_ != TrayIcon::Blank && lastTenth ? TrayIcon::Blank : OwnIcon();
  ShowTray();
}

void TrayApp::EndAfterSaving() {
  copies_.Close();
  restoring_.RemoveViewingCopies();
  // A failed save must not keep an ending program running with neither icon nor window: the
  // error is shown, then the program ends.
  Guarded([this] { window_.Hide(); });
  ended_ = true;
  loop_.Quit();
}

}  // namespace kestrovane
