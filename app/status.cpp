#include "app/status.h"

#include <algorithm>
#include <string_view>

#include "app/texts.h"
#include "backup/schedule.h"

namespace kestrovane {
namespace {

Text CauseOf(CopyResult cause) {
  switch (cause) {
    case CopyResult::NotFound:
      return Text::CauseNotFound;
    case CopyResult::AccessDenied:
      return Text::CauseAccessDenied;
    case CopyResult::NoSpace:
      return Text::CauseNoSpace;
    case CopyResult::InUse:
      return Text::CauseInUse;
    case CopyResult::NotAFile:
      return Text::CauseNotAFile;
    case CopyResult::ChangedDuringCopy:
      return Text::CauseChangedDuringCopy;
    case CopyResult::Copied:
    case CopyResult::Failed:
      break;
  }
  return Text::CauseFailed;
}

// Characters, not bytes, of UTF-8 text.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// `text` cut to at most `limit` characters by taking out its middle, where a long name has least
// to tell: its date in front and its file's extension at the end stay.
std::string ShortenedTo(std::string_view text, std::size_t limit) {
  const std::size_t length = Characters(text);
  if (length <= limit) return std::string(text);
  constexpr std::string_view kEllipsis = "…";
  const std::size_t kept = limit > 1 ? limit - 1 : 0;
  // Byte offset where the character number `n` starts.
  const auto at = [&](std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return i;
  };
  return std::string(text.substr(0, at(kept - kept / 2))) + std::string(kEllipsis) +
         std::string(text.substr(at(length - kept / 2)));
}

// `pattern` filled with `name`, cut to keep the whole within `limit` characters, and `rest`.
std::string FilledWithin(std::string_view pattern, std::string_view name, std::string_view rest,
                         std::size_t limit) {
  const std::size_t room = limit - std::min(limit, Characters(Fill(pattern, {}, rest)));
  return Fill(pattern, ShortenedTo(name, room), rest);
}

// "не удалось удалить 01.01.24(10-00)report.doc: нет доступа", within `limit` characters.
std::string NotRemoved(const Wording& words, const BackupOutcome& outcome, std::size_t limit) {
  return FilledWithin(words.Say(Text::NotRemoved), outcome.copy, words.Say(CauseOf(outcome.cause)),
                      limit);
}

// What Windows shows of a tip and of a notification, in characters.
constexpr std::size_t kTipLimit = 127;
constexpr std::size_t kNotificationLimit = 255;

// "Папка для копий недоступна: E:\Архив", within `limit` characters.
std::string FolderAwayText(const Wording& words, const BackupOutcome& outcome, std::size_t limit) {
  return FilledWithin(words.Say(Text::FolderAway), outcome.copy, {}, limit);
}

// Why a version could not be put back: the backup's causes, but for a file held open, which the
// user is about to close, in the words of that moment.
std::string RestoreCauseText(const Wording& words, CopyResult cause) {
  return words.Say(cause == CopyResult::InUse ? Text::CauseOpenElsewhere : CauseOf(cause));
}

// The words of a restore's outcome, a name in them cut to keep them within `limit` characters.
std::string RestoreText(const Wording& words, const RestoreOutcome& outcome, std::size_t limit) {
  using Kind = RestoreOutcome::Kind;
  const auto failed = [&](std::string_view why) { return Fill(words.Say(Text::NotRestored), why); };
  switch (outcome.kind) {
    case Kind::Restored:
      return Fill(words.Say(Text::Restored),
                  words.VersionDate(outcome.versionTime, outcome.versionDaily));
    case Kind::VersionGone:
      return failed(words.Say(Text::VersionGone));
    case Kind::FolderAway:
      return failed(words.Say(Text::FolderAwayShort));
    case Kind::NotReplaceable:
      return failed(RestoreCauseText(words, outcome.cause));
    case Kind::CurrentNotKept:
      return failed(Fill(words.Say(Text::CurrentNotKept), RestoreCauseText(words, outcome.cause)));
    case Kind::NoNameForKept:
      return failed(Fill(words.Say(Text::CurrentNotKept), words.Say(Text::NameForKeptTaken)));
    case Kind::NotRestored: {
      const std::string head = failed(RestoreCauseText(words, outcome.cause));
      if (outcome.kept.empty()) return head;
      // The file stays as it was, and a new copy of it is in the list: the user learns which.
      return head + FilledWithin(words.Say(Text::KeptAs), outcome.kept, {},
                                 limit - std::min(limit, Characters(head)));
    }
  }
  return failed(words.Say(Text::CauseFailed));
}

}  // namespace

std::string CopyCauseText(const Wording& words, CopyResult cause) {
  return words.Say(CauseOf(cause));
}

std::string TrayTip(const Wording& words, const std::optional<BackupOutcome>& last) {
  const std::string tip = kAppTitle;
  if (!last) return tip;
  const std::string when = words.Moment(last->when);
  const std::string notCopied = words.Say(Text::NotCopied);
  // The user who wonders why old copies stay learns it, in the tip's last line.
  const std::string postponed =
      last->thinningPostponed ? '\n' + words.Say(Text::ThinningPostponed) : std::string();
  switch (last->kind) {
    case BackupOutcome::Kind::Copied:
      return tip + '\n' + Fill(words.Say(Text::LastCopy), when) + postponed;
    case BackupOutcome::Kind::Unchanged:
      return tip + '\n' + Fill(words.Say(Text::Unchanged), when);
    case BackupOutcome::Kind::Failed:
      return tip + '\n' + Fill(notCopied, when, words.Say(CauseOf(last->cause)));
    case BackupOutcome::Kind::OldCopyKept: {
      const std::string head = tip + '\n' + Fill(words.Say(Text::CopiedOldKept), when);
      const std::size_t used = Characters(head) + Characters(postponed);
      return head + NotRemoved(words, *last, kTipLimit - std::min(kTipLimit, used)) + postponed;
    }
    case BackupOutcome::Kind::NoFileChosen:
      return tip + '\n' + words.Say(Text::NoFileChosen);
    case BackupOutcome::Kind::NameTaken:
      return tip + '\n' + Fill(notCopied, when, words.Say(Text::ClockSetBack));
    case BackupOutcome::Kind::FolderAway:
      return tip + '\n' + FolderAwayText(words, *last, kTipLimit - Characters(tip) - 1);
    case BackupOutcome::Kind::NamesShared:
      return tip + '\n' +
             FilledWithin(Fill(notCopied, when, words.Say(Text::NamesShared)), last->copy, {},
                          kTipLimit - Characters(tip) - 1);
  }
  return tip;
}

namespace {

// A folder's cycle as it goes ("Копируется 120 из 4 000"), or how many of its files failed at
// the last and why ("3 файла не копируются: нет доступа"); nothing when neither is to be told.
std::optional<std::string> TreeText(const Wording& words, const FileStatus& file) {
  if (!file.tree) return std::nullopt;
  const TreeStatus& tree = *file.tree;
  if (tree.copying) {
    return Fill(words.Say(Text::FolderCopying), words.Count(tree.copying->first),
                words.Count(tree.copying->second));
  }
  if (tree.failing > 0) {
    return words.Counted(tree.failing, Text::OneNotCopied, Text::FewNotCopied, Text::ManyNotCopied,
                         words.Say(CauseOf(tree.cause)));
  }
  return std::nullopt;
}

// The tip's lines for one file: the program's name, then its last outcome.
std::string ItemTip(const Wording& words, const FileStatus& file) {
  if (auto tree = TreeText(words, file)) return std::string(kAppTitle) + '\n' + *tree;
  return TrayTip(words, file.last);
}

// A file's state in a few words: when its last copy was made, or why it was not.
std::string ShortState(const Wording& words, const FileStatus& file) {
  if (auto tree = TreeText(words, file)) return *tree;
  const std::optional<BackupOutcome>& last = file.last;
  if (!last) return words.Say(Text::NoCopyYet);
  switch (last->kind) {
    case BackupOutcome::Kind::Copied:
    case BackupOutcome::Kind::Unchanged:
      return words.Moment(last->when);
    case BackupOutcome::Kind::OldCopyKept:
      return words.Say(Text::OldCopiesStay);
    case BackupOutcome::Kind::Failed:
      return words.Say(CauseOf(last->cause));
    case BackupOutcome::Kind::NoFileChosen:
      return words.Say(Text::NoFileChosen);
    case BackupOutcome::Kind::NameTaken:
      return words.Say(Text::ClockSetBack);
    case BackupOutcome::Kind::FolderAway:
      return words.Say(Text::FolderAwayShort);
    case BackupOutcome::Kind::NamesShared:
      return words.Say(Text::NamesSharedShort);
  }
  return {};
}

bool Failing(const FileStatus& file) {
  return file.last && file.last->Failing();
}

// "name: state", or the state alone for a file not chosen.
std::string Named(const std::string& name, const std::string& state,
                  std::string_view between = ": ") {
  return name.empty() ? state : name + std::string(between) + state;
}

// "при сохранении и каждые 45 мин": when a file copied on save is copied next.
std::string OnSaveText(const Wording& words, std::int64_t intervalSeconds) {
  std::string every;
  if (intervalSeconds % kSecondsPerHour == 0) {
    every = Fill(words.Say(Text::Hours), std::to_string(intervalSeconds / kSecondsPerHour));
  } else if (intervalSeconds % kSecondsPerMinute == 0) {
    every = Fill(words.Say(Text::Minutes), std::to_string(intervalSeconds / kSecondsPerMinute));
  } else {
    every = Fill(words.Say(Text::Seconds), std::to_string(intervalSeconds));
  }
  return Fill(words.Say(Text::OnSave), every);
}

// When the file's next copy is made: at a moment, or on save and every so long.
std::string NextText(const Wording& words, const FileStatus& file, const LocalDateTime& now) {
  return file.onSave ? OnSaveText(words, file.intervalSeconds)
                     : words.Moment(Later(now, file.secondsToNext));
}

}  // namespace

std::string TrayTip(const Wording& words, const std::vector<FileStatus>& files,
                    const std::optional<LocalDateTime>& now) {
  if (files.size() == 1) {
    const FileStatus& file = files.front();
    std::string tip = ItemTip(words, file);
    if (!file.onSave) return tip;
    const std::string next =
        '\n' + Fill(words.Say(Text::NextCopy), OnSaveText(words, file.intervalSeconds));
    // A tip longer than the system shows would lose its end: the outcome matters more.
    return Characters(tip + next) <= kTipLimit ? tip + next : tip;
  }
  std::string tip = kAppTitle;
  for (const FileStatus& file : files) {
    // Before its first copy, when the next is due: "report.doc: следующая 12.12.26 23:46".
    if (!file.last && now && !file.onSave && !TreeText(words, file)) {
      tip += '\n' + Named(file.name, Fill(words.Say(Text::NextShort), NextText(words, file, *now)));
      continue;
    }
    tip += '\n' + Named(file.name, ShortState(words, file));
    if (file.onSave) tip += words.Say(Text::OnSaveShort);
  }
  if (Characters(tip) <= kTipLimit) return tip;
  // Too many to tell one by one: how many are fine, and the names of those that fail, as many
  // as fit.
  const auto failing = std::count_if(files.begin(), files.end(), Failing);
  tip = std::string(kAppTitle) + '\n' +
        Fill(words.Say(Text::FilesFine), std::to_string(files.size() - std::size_t(failing)),
             std::to_string(files.size()));
  if (failing == 0) return tip;
  std::string names;
  for (const FileStatus& file : files) {
    if (!Failing(file)) continue;
    names += (names.empty() ? "" : ", ") + file.name;
  }
  return tip + '\n' +
         FilledWithin(words.Say(Text::FilesFailing), names, {},
                      kTipLimit - std::min(kTipLimit, Characters(tip) + 1));
}

std::string FileStateText(const Wording& words, const FileStatus& file, const LocalDateTime& now) {
  const std::string state = ShortState(words, file);
  if (Failing(file) || (file.tree && file.tree->copying)) return state;
  // A folder tells how many files it holds: "4 000 файлов, 14.12.26 02:40, следующая ...".
  const std::string count =
      file.tree && file.tree->files
          ? words.Counted(*file.tree->files, Text::OneFile, Text::FewFiles, Text::ManyFiles) + ", "
          : std::string();
  return count + state + ", " + Fill(words.Say(Text::NextShort), NextText(words, file, now));
}

std::string StatusText(const Wording& words, const std::vector<FileStatus>& files,
                       const LocalDateTime& now) {
  std::string text = std::string(kAppTitle) + '\n';
  const std::size_t head = text.size();
  for (const FileStatus& file : files) {
    // The tip's words for the file, on its one line.
    const std::string tip = ItemTip(words, file);
    std::string said = tip.size() > head ? tip.substr(head) : std::string();
    for (std::size_t at = said.find('\n'); at != std::string::npos; at = said.find('\n', at)) {
      said.replace(at, 1, ". ");
    }
    if (!said.empty()) said += ". ";
    said += Fill(words.Say(Text::NextCopy), NextText(words, file, now));
    text += OneLine(Named(file.name, said, " — ")) + '\n';
  }
  return text;
}

std::string OneLine(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = [&](std::size_t n) {
      return i + n < text.size() ? static_cast<unsigned char>(text[i + n]) : 0u;
    };
    if (byte == '\n') {
      line += "\\n";
    } else if (byte == '\r') {
      line += "\\r";
    } else if (byte == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      line += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      // C1 controls, NEL among them, which some terminals take for a line's end.
      line += {'\\', 'u', '0', '0', kHex[next(1) >> 4], kHex[next(1) & 0xF]};
      ++i;
    } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      line += next(2) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      line += static_cast<char>(byte);
    }
  }
  return line;
}

std::string FailingMessage(const Wording& words, const BackupOutcome& outcome) {
  if (outcome.kind == BackupOutcome::Kind::OldCopyKept) {
    const std::string pattern = words.Say(Text::OldCopiesKept);
    return Fill(pattern,
                NotRemoved(words, outcome, kNotificationLimit - Characters(Fill(pattern, {}))));
  }
  if (outcome.kind == BackupOutcome::Kind::FolderAway) {
    return FolderAwayText(words, outcome, kNotificationLimit);
  }
  if (outcome.kind == BackupOutcome::Kind::NamesShared) {
    const std::string pattern = Fill(words.Say(Text::CopiesFailing), words.Say(Text::NamesShared));
    return FilledWithin(pattern, outcome.copy, {}, kNotificationLimit);
  }
  return Fill(words.Say(Text::CopiesFailing), words.Say(CauseOf(outcome.cause)));
}

std::string FailingMessage(const Wording& words, const FileStatus& file) {
  if (auto tree = TreeText(words, file); tree && file.tree->failing > 0) return *tree;
  return file.last ? FailingMessage(words, *file.last) : std::string();
}

std::string RecoveredMessage(const Wording& words) {
  return words.Say(Text::CopiesRecovered);
}

std::string RestoreMessage(const Wording& words, const RestoreOutcome& outcome) {
  return RestoreText(words, outcome, kNotificationLimit);
}

std::string RestoreTip(const Wording& words, const RestoreOutcome& outcome) {
  const std::string tip = kAppTitle;
  return tip + '\n' + RestoreText(words, outcome, kTipLimit - Characters(tip) - 1);
}

}  // namespace kestrovane
