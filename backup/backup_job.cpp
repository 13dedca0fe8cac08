#include "backup/backup_job.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "backup/backup_name.h"
#include "backup/thinning.h"

namespace kestrovane {
namespace {

// A file rewritten every few hundred milliseconds is never quiet: after ten spells in which it
// changed, only the part it had as the copy began is copied (Copier::CopyGrowing), which a file
// that only grows (a log) gives and a file rewritten in place refuses.
constexpr int kMostQuietSpells = 10;
// A file that was quiet but changed while it was copied is copied once more from its start: a
// program that has just saved it has likely finished; one that goes on writing makes the second
// try fail too, and its part is copied as for a file never quiet.
constexpr int kMostCopies = 2;

// How far the clock may be past the newest copy and the file's own time before thinning waits.
// Two intervals, as one copy may have failed; and a day at least, which is what a clock ahead by
// less can thin early (copies of the last day), so that a computer off for the night does not
// hold it back each morning.
std::int64_t SlackMinutes(std::int64_t intervalSeconds) {
  constexpr std::int64_t kDay = 24 * 60;
  return std::max(2 * intervalSeconds / 60, kDay);
}

CopyResult CopyOneVersion(Clock& clock, Copier& copier, Files& files, const std::string& source,
                          const std::string& target, const StopToken& stop) {
  int spells = 0;
  for (int copies = 0;;) {
    std::optional<FileStamp> seen = files.Stamp(source);
    // No regular file to look at: the copier tells why at once.
    while (seen) {
      if (spells == kMostQuietSpells) return copier.CopyGrowing(source, target, stop);
      ++spells;
      // A stopped copy is dropped like a failed one; the program ending does not look at why.
      if (!clock.Wait(kQuietMilliseconds, stop)) return CopyResult::Failed;
      const std::optional<FileStamp> now = files.Stamp(source);
      if (now == seen) break;
      seen = now;
    }
    const CopyResult result = copier.Copy(source, target, seen, stop);
    if (result != CopyResult::ChangedDuringCopy || stop.StopRequested()) return result;
    if (++copies == kMostCopies) return copier.CopyGrowing(source, target, stop);
  }
}

// A path that names the same place from any folder: from a root ("/x", "\\x", "\\\\server\\x"),
// or, where a backslash separates (Windows), on a drive ("E:", "E:\\x").
bool IsAbsolute(std::string_view path, std::string_view separators) {
  if (!path.empty() && separators.find(path.front()) != std::string_view::npos) return true;
  const bool drives = separators.find('\\') != std::string_view::npos;
  return drives && path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

CopiesFolder CopiesFolderOf(std::string_view source, std::string_view setting,
                            std::string_view separators) {
  std::string folder = SplitPath(source, separators).folder;
  // Blanks alone are no name: a folder named by a space would be made and hard to see.
  if (setting.find_first_not_of(" \t") == std::string_view::npos) {
    return {CopiesFolder::Kind::Beside, std::move(folder)};
  }
  const char separator = separators.empty() ? '/' : separators.front();
  if (setting.find_first_of(separators) == std::string_view::npos) {
    return {CopiesFolder::Kind::Inside, folder + std::string(setting) + separator};
  }
  std::string given(setting);
  if (separators.find(given.back()) == std::string_view::npos) given += separator;
  // "./old" or "..\\Архив" is meant from the file, as the bare name is: the program's own working
  // folder is nothing the user sees.
  if (!IsAbsolute(given, separators)) given = folder + given;
  return {CopiesFolder::Kind::Given, std::move(given)};
}

CopiesFolder BackupJob::Destination() const {
  if (tree.empty()) return CopiesFolderOf(source, copyFolder, separators);
  CopiesFolder destination = CopiesFolderOf(tree, copyFolder, separators);
  std::string folder = SplitPath(source, separators).folder;
  if (destination.kind == CopiesFolder::Kind::Beside) return {destination.kind, std::move(folder)};
  // The file's folder past the guarded one and its separator.
  destination.below = folder.size() > tree.size() ? folder.substr(tree.size() + 1) : std::string();
  destination.path += destination.below;
  return destination;
}

std::vector<std::string> CopiesIn(Files& files, const std::string& folder, std::string_view file,
                                  const LocalDateTime& now) {
  std::vector<std::string> copies;
  for (std::string& name : files.Names(folder)) {
    // Only names of copies are looked at more closely: a folder may hold many other files.
    if (CopyStamp(name, file, now) && files.IsRegularFile(folder + name)) {
      copies.push_back(std::move(name));
    }
  }
  return copies;
}

BackupOutcome BackupJob::Run(Clock& clock, Copier& copier, Files& files, const StopToken& stop,
                             const std::optional<LocalDateTime>& fileModified) const {
  using Kind = BackupOutcome::Kind;
  if (source.empty()) return {Kind::NoFileChosen, {}, CopyResult::Copied};
  const std::string file = SplitPath(source, separators).file;
  const CopiesFolder destination = Destination();
  const std::string& folder = destination.path;

  // One reading of the clock for both stamps: a copy at midnight never takes the old day's date
  // with the new day's time. It is also the "now" that tells copies made while the clock ran
  // ahead, and the century of the copies' years.
  const LocalDateTime now = clock.Now();

  // A folder the user named that is not there is a drive or share away: nothing is written
  // anywhere else. A folder inside the file's own is the program's to make.
  if (destination.kind != CopiesFolder::Kind::Beside && !files.IsFolder(folder)) {
    const std::string named = folder.substr(0, folder.size() - destination.below.size());
    if (destination.below.empty() || !files.IsFolder(named)) {
      if (destination.kind == CopiesFolder::Kind::Given) {
        return {Kind::FolderAway, now, CopyResult::Copied, copyFolder};
      }
      if (const auto why = files.MakeFolder(named)) return {Kind::Failed, now, *why};
    }
    // The levels that mirror a guarded folder's tree, each made in the one above it.
    for (std::size_t end = named.size(); end < folder.size();) {
      const std::size_t next = folder.find_first_of(separators, end);
      if (next == std::string::npos) break;
      end = next + 1;
      if (const auto why = files.MakeFolder(folder.substr(0, end))) {
        return {Kind::Failed, now, *why};
      }
    }
  }

  if (skipUnchanged) {
    // The copier keeps the file's modification time: a newest copy of the same size and time
    // holds what the file holds, without reading either.
    if (const auto newest = NewestCopy(CopiesIn(files, folder, file, now), file, now)) {
      const auto stamp = files.Stamp(source);
      if (stamp && stamp == files.Stamp(folder + *newest)) {
        return {Kind::Unchanged, *CopyStamp(*newest, file, now), CopyResult::Copied};
      }
    }
  }

  const std::string name = BackupName(file, separators, now, dailyOnly);
  const std::string target = folder + name;
  // In the hour repeated after the clock is set back, a copy's name is that of one made an hour
  // before: that one stays. The day's copy, kept one a day, is replaced as on any other hour.
  if (now.hourRepeated && !dailyOnly && files.Stamp(target)) {
    return {Kind::NameTaken, now, CopyResult::Copied};
  }
  // A clock that disagrees with the copies' history thins nothing: one cycle a year ahead
  // would otherwise leave one copy a week of the last year. The number kept is kept regardless.
  bool thin = false;
  if (thinCopies) {
    std::vector<std::string> others = CopiesIn(files, folder, file, now);
    std::erase(others, name);
    thin = ClockAgrees(others, file, now, fileModified, SlackMinutes(intervalSeconds), expectedNow);
  }
  // A restore that could not finish may have left its temporary beside the file; the copier
  // clears the copies' folder itself as it copies into it.
  if (destination.kind != CopiesFolder::Kind::Beside) {
    copier.RemoveLeftovers(SplitPath(source, separators).folder);
  }
  const auto copyOne = [&] {
    return quietStamp ? copier.Copy(source, target, quietStamp, stop)
                      : CopyOneVersion(clock, copier, files, source, target, stop);
  };
  CopyResult result = copyOne();
  if (result == CopyResult::NoSpace && MadeRoom(files, folder, name, now, thin)) result = copyOne();
  if (result != CopyResult::Copied) {
    // A drive unplugged or a share gone in the middle of the copy fails it with whatever the
    // system says of the vanished path ("not found", most often): the folder away is the news,
    // and like any folder away it is looked for until it is back, and the copy made then.
    if (destination.kind == CopiesFolder::Kind::Given && !files.IsFolder(folder)) {
      return {Kind::FolderAway, now, CopyResult::Copied, copyFolder};
    }
    return {Kind::Failed, now, result};
  }

  BackupOutcome outcome{Kind::Copied, now, CopyResult::Copied};
  for (const std::string& old : Doomed(files, folder, name, now, thin)) {
    // A copy that cannot go keeps none of the others from going.
    const auto why = files.Remove(folder + old);
    if (why && outcome.kind == Kind::Copied) outcome = {Kind::OldCopyKept, now, *why, old};
  }
  outcome.thinningPostponed = thinCopies && !thin;
  return outcome;
}

std::vector<std::string> BackupJob::Doomed(Files& files, const std::string& folder,
                                           const std::string& name, const LocalDateTime& now,
                                           bool thin) const {
  const std::string file = SplitPath(source, separators).file;
  std::vector<std::string> copies = CopiesIn(files, folder, file, now);
  // Before the copy is made it is counted as made: room is made for exactly what goes after it.
  if (std::find(copies.begin(), copies.end(), name) == copies.end()) copies.push_back(name);
  std::vector<std::string> doomed;
  if (thin) {
    doomed = CopiesThinned(copies, file, now);
    std::erase_if(copies, [&](const std::string& copy) {
      return std::find(doomed.begin(), doomed.end(), copy) != doomed.end();
    });
  }
  for (std::string& old : CopiesBeyond(copies, file, keepCopies, now)) {
    doomed.push_back(std::move(old));
  }
  // The copy just made stays even where a clock set back makes it look the oldest.
  std::erase(doomed, name);
  return doomed;
}

bool BackupJob::MadeRoom(Files& files, const std::string& folder, const std::string& name,
                         const LocalDateTime& now, bool thin) const {
  std::vector<std::string> doomed = Doomed(files, folder, name, now, thin);
  // The newest copy there is stays until the new one is whole: a copy that fails after the room
  // was made (another program took it) must never leave no copy at all.
  const std::string file = SplitPath(source, separators).file;
  const std::vector<std::string> existing =
      OwnCopiesOldestFirst(CopiesIn(files, folder, file, now), file, now);
  if (!existing.empty()) std::erase(doomed, existing.back());
  const auto space = files.Space(folder);
  const auto stamp = files.Stamp(source);
  if (doomed.empty() || !space || !stamp) return false;
  std::uint64_t freed = 0;
  for (const std::string& old : doomed) {
    if (const auto copy = files.Stamp(folder + old)) freed += std::uint64_t(copy->size);
  }
  if (!RoomForCopy({space->available + freed, space->total}, std::uint64_t(stamp->size))) {
    return false;
  }
  for (const std::string& old : doomed) {
    if (files.Remove(folder + old)) return false;
  }
  return true;
}

}  // namespace kestrovane
