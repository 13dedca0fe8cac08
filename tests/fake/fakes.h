#pragma once

// A fake of every port: each implements its port and keeps what it was asked, for the tests to
// inspect.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/background.h"
#include "app/tray_app.h"
#include "app/views.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/restore.h"
#include "fake/memory_store.h"

namespace kestrovane::fake {

class FakeClock : public Clock {
 public:
  LocalDateTime Now() override {
    ++reads;
    return now;
  }
  std::int64_t SteadyMilliseconds() override { return steady; }
  // Waits not at all (the steady time stays for the schedule's tests); `duringWait` happens
  // meanwhile.
  bool Wait(std::int64_t milliseconds, const StopToken& stop) override {
    waits.push_back(milliseconds);
    if (duringWait) duringWait();
    return !stop.StopRequested();
  }
  LocalDateTime now{2024, 3, 5, 9, 7, 0};
  int reads = 0;
  std::int64_t steady = 1'000'000;
  std::vector<std::int64_t> waits;  // every wait asked for, in order
  std::function<void()> duringWait;
};

// A folder tree in memory: file stamps by path; Names lists the files of a folder.
class FakeFiles : public Files {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override {
    ++stampLooks;
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> Names(const std::string& folder) override {
    std::vector<std::string> names;
    for (const auto& [path, stamp] : files) {
      if (path.size() > folder.size() && path.starts_with(folder) &&
          path.find_first_of("\\:", folder.size()) == std::string::npos) {
        names.push_back(path.substr(folder.size()));
      }
    }
    return names;
  }
  // The files directly in `folder`, and the folders of `folders` and those holding files
  // further down, once each.
  std::vector<FolderEntry> Entries(const std::string& folder) override {
    std::vector<FolderEntry> entries;
    std::set<std::string> below;
    const auto add = [&](const std::string& path, bool file) {
      if (path.size() <= folder.size() || !path.starts_with(folder)) return;
      const std::string rest = path.substr(folder.size());
      const std::size_t cut = rest.find_first_of("\\/");
      if (cut == std::string::npos || cut + 1 == rest.size()) {
        const std::string name = rest.substr(0, cut);
        if (cut != std::string::npos) {
          if (below.insert(name).second) entries.push_back({name, FolderEntry::Kind::Folder});
        } else {
          using Kind = FolderEntry::Kind;
          entries.push_back({name, !file                     ? Kind::Folder
                                   : notFiles.contains(path) ? Kind::Other
                                                             : Kind::File});
        }
      } else if (below.insert(rest.substr(0, cut)).second) {
        entries.push_back({rest.substr(0, cut), FolderEntry::Kind::Folder});
      }
    };
    for (const auto& [path, stamp] : files) add(path, true);
    for (const std::string& path : folders) add(path, false);
    return entries;
  }
  bool IsRegularFile(const std::string& path) override {
    return files.contains(path) && !notFiles.contains(path);
  }
  bool IsFolder(const std::string& folder) override {
    ++folderLooks;
    return folders.contains(folder);
  }
  std::optional<CopyResult> MakeFolder(const std::string& folder) override {
    made.push_back(folder);
    if (folderRefused) return *folderRefused;
    folders.insert(folder);
    return std::nullopt;
  }
  std::optional<DiskSpace> Space(const std::string& folder) override {
    spaceAsked.push_back(folder);
    return space;
  }
  std::optional<CopyResult> Remove(const std::string& path) override {
    removed.push_back(path);
    if (refuseRemoval) return CopyResult::AccessDenied;
    if (const auto why = refused.find(path); why != refused.end()) return why->second;
    files.erase(path);
    return std::nullopt;
  }

  std::map<std::string, FileStamp> files;
  int stampLooks = 0;                // every Stamp asked for
  std::vector<std::string> removed;  // every removal asked for, in order
  bool refuseRemoval = false;
  std::map<std::string, CopyResult> refused;  // the paths that cannot be removed, and why
  std::set<std::string> notFiles;  // the entries of `files` that are links, folders and the like
  // The folders there, each ending in its separator; the file's own folder need not be listed.
  std::set<std::string> folders;
  int folderLooks = 0;
  std::vector<std::string> made;  // every folder asked to be made, in order
  std::optional<CopyResult> folderRefused;
  std::optional<DiskSpace> space;
  std::vector<std::string> spaceAsked;
};

// Copies within `files` (when given one), keeping the source's stamp, unless told to fail; a copy
// that would be made is ChangedDuringCopy when the source there is not as the job saw it at the
// end of the copy.
class FakeCopier : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target,
                  const std::optional<FileStamp>& seen, const StopToken& stop) override {
    copies.emplace_back(source, target);
    seenStamps.push_back(seen);
    if (duringCopy) duringCopy();
    stopsSeen.push_back(stop.StopRequested());
    CopyResult outcome = result;
    if (!results.empty()) {
      outcome = results.front();
      results.erase(results.begin());
    }
    if (outcome == CopyResult::Copied && files && files->Stamp(source) != seen) {
      outcome = CopyResult::ChangedDuringCopy;
    }
    if (outcome == CopyResult::Copied && files) files->files[target] = files->files[source];
    return outcome;
  }
  std::vector<std::pair<std::string, std::string>> copies;
  std::vector<std::optional<FileStamp>> seenStamps;  // the stamp each copy was handed
  std::vector<bool> stopsSeen;      // whether each copy's token was raised by its end
  std::vector<CopyResult> results;  // the outcomes of the next copies, in turn; then `result`
  CopyResult result = CopyResult::Copied;
  std::function<void()> duringCopy;  // what happens while a copy runs (a stop, say)
  // Copies the file as it is when `growingResult` is Copied, keeping its stamp.
  CopyResult CopyGrowing(const std::string& source, const std::string& target,
                         const StopToken&) override {
    growingCopies.emplace_back(source, target);
    CopyResult outcome = growingResult;
    if (outcome == CopyResult::Copied && files) {
      if (const auto stamp = files->Stamp(source)) {
        files->files[target] = *stamp;
      } else {
        outcome = CopyResult::NotFound;
      }
    }
    return outcome;
  }
  std::vector<std::pair<std::string, std::string>> growingCopies;  // every CopyGrowing asked for
  CopyResult growingResult = CopyResult::Copied;
  void RemoveLeftovers(const std::string& folder) override { cleaned.push_back(folder); }
  std::vector<std::string> cleaned;  // every folder whose leftovers were asked to go, in order
  FakeFiles* files = nullptr;
};

// Tells which files are held open, and copies within `files` as FakeCopier does, but never over a
// file that is there.
class FakeRestoring : public Restoring {
 public:
  std::optional<CopyResult> Replaceable(const std::string& path) override {
    looked.push_back(path);
    if (const auto why = locked.find(path); why != locked.end()) return why->second;
    return std::nullopt;
  }
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen,
                                      const StopToken&) override {
    copies.emplace_back(source, target);
    if (files->files.contains(target)) return std::nullopt;
    CopyResult outcome = result;
    if (outcome == CopyResult::Copied && files->Stamp(source) != seen) {
      outcome = CopyResult::ChangedDuringCopy;
    }
    if (outcome == CopyResult::Copied) files->files[target] = files->files[source];
    return outcome;
  }
  ViewingCopy CopyForViewing(const std::string& version) override {
    if (!files->files.contains(version)) return {{}, CopyResult::NotFound};
    if (!viewable) return {{}, CopyResult::AccessDenied};
    const std::string copy = "T:\\view\\" + version.substr(version.find_last_of("\\/") + 1);
    viewing.push_back(copy);
    return {copy};
  }
  void RemoveViewingCopies() override {
    viewing.clear();
    ++viewingRemoved;
  }
  // The path itself, or the first of the paths `same` pairs it with.
  std::optional<std::string> Identity(const std::string& path) override {
    if (!files->files.contains(path)) return std::nullopt;
    std::string first = path;
    for (const auto& [a, b] : same) {
      if (a == path || b == path) first = std::min({first, a, b});
    }
    return first;
  }
  std::optional<LocalDateTime> ModifiedAt(const std::string& path) override {
    if (!files->files.contains(path)) return std::nullopt;
    return modifiedAt;
  }
  FakeRestoring() = default;
  explicit FakeRestoring(FakeFiles& in) : files(&in) {}

  FakeFiles* files = nullptr;
  std::map<std::string, CopyResult> locked;  // the files held open, and what that means
  std::vector<std::string> looked;           // every file asked about, in order
  std::vector<std::pair<std::string, std::string>> copies;  // every copy asked for: source, target
  CopyResult result = CopyResult::Copied;                   // of each copy to a free name
  bool viewable = true;                                // whether copies for viewing can be made
  std::vector<std::string> viewing;                    // the copies for viewing there are now
  int viewingRemoved = 0;                              // how often they were all removed
  std::set<std::pair<std::string, std::string>> same;  // pairs of paths that name one file
  LocalDateTime modifiedAt{2026, 12, 12, 23, 46, 0};   // of every file
};

// Runs each work at once, or, when `held`, keeps it until the test finishes it. Stopped work never
// runs.
class FakeBackground : public Background {
 public:
  void Run(std::function<void(const StopToken&)> work, std::function<void()> done) override {
    queue.emplace_back(std::move(work), std::move(done));
    if (!held) FinishAll();
  }
  // Look-ups wait apart from the copies, as a folder may answer while a copy is stuck.
  void LookUp(std::function<void()> work, std::function<void()> done) override {
    lookUps.emplace_back(std::move(work), std::move(done));
    if (!lookUpsHeld) FinishLookUps();
  }
  void Stop() override {
    ++stops;
    queue.clear();
    lookUps.clear();
  }
  void FinishLookUps() {
    while (!lookUps.empty()) {
      auto [work, done] = std::move(lookUps.front());
      lookUps.erase(lookUps.begin());
      work();
      done();
    }
  }
  // Finishes the work number `index` (0 the oldest waiting), as another thread would.
  void Finish(std::size_t index) {
    auto [work, done] = std::move(queue.at(index));
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
    work(StopToken());
    done();
  }
  void FinishAll() {
    while (!queue.empty()) {
      auto [work, done] = std::move(queue.front());
      queue.erase(queue.begin());
      work(StopToken());
      done();
    }
  }
  bool held = false;
  std::vector<std::pair<std::function<void(const StopToken&)>, std::function<void()>>> queue;
  bool lookUpsHeld = false;
  std::vector<std::pair<std::function<void()>, std::function<void()>>> lookUps;
  int stops = 0;
};

class FakeTray : public TrayView {
 public:
  struct Shown {
    TrayIcon icon;
    std::string tip;
  };
  void ShowIcon(TrayIcon icon, const std::string& tip) override { shown.push_back({icon, tip}); }
  void RemoveIcon() override { ++removals; }
  void Notify(const std::string& title, const std::string& message) override {
    notes.emplace_back(title, message);
  }
  bool Available() override { return available; }
  void ShowFiles(const std::vector<std::string>& names) override { files = names; }

  std::vector<Shown> shown;  // every ShowIcon, in order
  int removals = 0;
  std::vector<std::pair<std::string, std::string>> notes;  // title, message
  bool available = true;
  std::vector<std::string> files;  // the names the menu lists
};

// The window as the presenter last set it.
class FakeProperties : public PropertiesView {
 public:
  void ShowFiles(const std::vector<FileRow>& shown, std::size_t row) override {
    rows = shown;
    chosen = row;
  }
  void ShowInterval(int count) override { interval = count; }
  void ShowUnit(Unit shown) override { unit = shown; }
  void ShowSource(const std::string& path) override { source = path; }
  void ShowCopyFolder(const std::string& path) override { copyFolder = path; }
  void ShowDailyOnly(bool on) override { dailyOnly = on; }
  void ShowSkipUnchanged(bool on) override { skipUnchanged = on; }
  void EnableSkipUnchanged(bool on) override { skipUnchangedEnabled = on; }
  void ShowExclusions(const std::optional<std::string>& patterns) override {
    exclusions = patterns;
  }
  void ShowKeepCopies(int count) override { keepCopies = count; }
  void ShowThinCopies(bool on) override { thinCopies = on; }
  void ShowCopyOnSave(bool on) override { copyOnSave = on; }
  void ShowStartAtLogin(bool on) override { startAtLogin = on; }
  void ShowProgress(std::int32_t max, std::int32_t at) override {
    progressMax = max;
    progressPosition = at;
  }
  void ShowTitle(const std::string& title) override { titles.push_back(title); }
  void Open() override {
    visible = true;
    minimized = false;
    ++opened;
  }
  void Close() override { visible = false; }
  void Minimize() override { minimized = true; }
  void MoveTo(ScreenPoint topLeft) override { position = topLeft; }
  ScreenPoint Position() override { return position; }

  std::vector<FileRow> rows;
  std::size_t chosen = 0;
  int interval = 0;
  Unit unit = Unit::Minutes;
  std::string source;
  bool dailyOnly = false;
  bool skipUnchanged = false;
  bool skipUnchangedEnabled = true;
  std::optional<std::string> exclusions;  // none: the box is hidden
  int keepCopies = -1;
  bool thinCopies = false;
  bool copyOnSave = false;
  std::string copyFolder = "unset";
  std::optional<bool> startAtLogin;  // never shown yet
  std::int32_t progressMax = 0;
  std::int32_t progressPosition = 0;
  std::vector<std::string> titles;  // every change of the title, in order
  bool visible = false;
  bool minimized = false;  // still visible: the taskbar's button
  int opened = 0;
  ScreenPoint position{-1, -1};  // where the system put the window before anything moved it
};

class FakeDialogs : public Dialogs {
 public:
  std::optional<std::string> ChooseFile(const std::string& startWith) override {
    startedWith.push_back(startWith);
    return std::exchange(nextChoice, std::nullopt);
  }
  std::optional<std::string> ChooseFolder(const std::string& startWith) override {
    folderStartedWith.push_back(startWith);
    return std::exchange(nextFolder, std::nullopt);
  }
  void ShowError(const std::string& message, const std::string& caption) override {
    errors.emplace_back(message, caption);
  }
  void ShowInFolder(const std::string& folder, const std::string& selected) override {
    shownInFolder.emplace_back(folder, selected);
  }
  bool Confirm(const std::string& question, const std::string& caption) override {
    questions.emplace_back(question, caption);
    return answerYes;
  }
  std::optional<std::string> ChooseSaveFile(const std::string& startWith) override {
    saveStartedWith.push_back(startWith);
    return std::exchange(nextSaveAs, std::nullopt);
  }
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return openWorks;
  }

  std::optional<std::string> nextChoice;  // the file the user confirms; none cancels
  std::vector<std::string> startedWith;
  std::optional<std::string> nextFolder;  // the folder the user confirms; none cancels
  std::vector<std::string> folderStartedWith;
  std::vector<std::pair<std::string, std::string>> errors;         // message, caption
  std::vector<std::pair<std::string, std::string>> shownInFolder;  // folder, selected
  bool answerYes = true;
  std::vector<std::pair<std::string, std::string>> questions;  // question, caption
  std::optional<std::string> nextSaveAs;  // the name the user confirms to save as; none cancels
  std::vector<std::string> saveStartedWith;
  bool openWorks = true;
  std::vector<std::string> opened;  // documents opened with their programs
};

// The window of the file's copies as the presenter last set it.
class FakeVersions : public VersionsView {
 public:
  void Open(const std::string& shownTitle) override {
    title = shownTitle;
    visible = true;
    ++opened;
  }
  void Close() override { visible = false; }
  void ShowFile(const std::string& line) override { file = line; }
  void ShowVersions(const std::vector<VersionRow>& shown) override {
    rows = shown;
    ++lists;
  }
  void ShowTree(bool shown) override {
    tree = shown;
    treeRows.clear();
    treeChosen = 0;
  }
  void ShowTreeFiles(const std::vector<TreeFileRow>& shown, std::size_t chosen) override {
    treeRows = shown;
    treeChosen = chosen;
  }
  std::string title;
  bool visible = false;
  bool minimized = false;  // still visible: the taskbar's button
  int opened = 0;
  std::string file;
  std::vector<VersionRow> rows;
  int lists = 0;      // how often a list was shown
  bool tree = false;  // a guarded folder's list of files shown
  std::vector<TreeFileRow> treeRows;
  std::size_t treeChosen = 0;
};

// The system's login entry; it refuses changes while `refuse` is set.
class FakeLoginStart : public LoginStart {
 public:
  bool Enabled() override {
    ++reads;
    return enabled;
  }
  bool Enable(bool on) override {
    if (refuse) return false;
    enabled = on;
    return true;
  }
  bool enabled = false;
  bool refuse = false;
  int reads = 0;
};

class FakeLoop : public EventLoop {
 public:
  void Quit() override { quit = true; }
  bool quit = false;
};

// A whole fake system; `separators` follows Windows, so names read as the examples show them.
// The files followed for saves, as the program last asked.
class FakeSaveWatch : public SaveWatch {
 public:
  void Follow(const std::vector<Followed>& items) override {
    followed.clear();
    for (const Followed& item : items) followed.push_back(item.path);
    trees.clear();
    for (const Followed& item : items) trees.push_back(item.tree);
  }
  std::vector<std::string> followed;  // their paths
  std::vector<bool> trees;            // and whether each is a tree
};

struct FakePorts {
  FakeTray tray;
  FakeProperties properties;
  FakeVersions versions;
  FakeDialogs dialogs;
  FakeLoop loop;
  FakeBackground background;
  FakeClock clock;
  FakeFiles files;
  FakeRestoring restoring;
  FakeCopier copier;
  MemoryStore store;
  FakeLoginStart loginStart;
  FakeSaveWatch saves;
  std::string separators = "\\:";
  bool namesIgnoreCase = false;
  Language language = Language::Russian;  // the program's texts

  Ports Get() {
    copier.files = &files;
    restoring.files = &files;
    Ports ports{tray,   properties, versions,  dialogs, loop,       background, clock,
                copier, files,      restoring, store,   loginStart, saves,      separators};
    ports.namesIgnoreCase = namesIgnoreCase;
    ports.language = language;
    return ports;
  }
};

}  // namespace kestrovane::fake
