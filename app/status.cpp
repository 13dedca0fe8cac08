#include "app/status.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "app/texts.h"
#include "app/version_texts.h"
#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// "12.12.26 23:46": the date as the copies' names carry it, the time as people write it.
std::string Moment(const LocalDateTime& when) {
  std::string time = TimeStamp(when);
  time[2] = ':';
  return DateStamp(when) + ' ' + time;
}

// The wall clock `seconds` later, counted on the calendar (a change to or from summer time
// between is not seen).
LocalDateTime Later(const LocalDateTime& t, std::int64_t seconds) {
  using namespace std::chrono;
  const sys_days day{year{t.year} / t.month / t.day};
  const sys_seconds at = day + hours{t.hour} + minutes{t.minute} + std::chrono::seconds{t.second} +
                         std::chrono::seconds{seconds};
  const sys_days laterDay = floor<days>(at);
  const year_month_day date{laterDay};
  const hh_mm_ss time{at - laterDay};
  return {int(date.year()),
          static_cast<int>(unsigned(date.month())),
          static_cast<int>(unsigned(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

const char* CauseText(CopyResult cause) {
  switch (cause) {
    case CopyResult::NotFound:
      return "файл не найден";
    case CopyResult::AccessDenied:
      return "нет доступа";
    case CopyResult::NoSpace:
      return "нет места на диске";
    case CopyResult::InUse:
      return "файл занят другой программой";
    case CopyResult::NotAFile:
      return "это не обычный файл";
    case CopyResult::ChangedDuringCopy:
      return "файл менялся во время копирования";
    case CopyResult::Copied:
    case CopyResult::Failed:
      break;
  }
  return "ошибка системы";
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

// "не удалось удалить 01.01.24(10-00)report.doc: нет доступа", within `limit` characters.
std::string NotRemoved(const BackupOutcome& outcome, std::size_t limit) {
  const std::string before = "не удалось удалить ";
  const std::string after = std::string(": ") + CauseText(outcome.cause);
  const std::size_t room = limit - std::min(limit, Characters(before) + Characters(after));
  return before + ShortenedTo(outcome.copy, room) + after;
}

// What Windows shows of a tip and of a notification, in characters.
constexpr std::size_t kTipLimit = 127;
constexpr std::size_t kNotificationLimit = 255;

// "Папка для копий недоступна: E:\Архив", within `limit` characters.
std::string FolderAwayText(const BackupOutcome& outcome, std::size_t limit) {
  const std::string head = "Папка для копий недоступна: ";
  return head + ShortenedTo(outcome.copy, limit - std::min(limit, Characters(head)));
}

// Why a version could not be put back: the backup's causes, but for a file held open, which the
// user is about to close, in the words of that moment.
std::string RestoreCauseText(CopyResult cause) {
  return cause == CopyResult::InUse ? "файл открыт в другой программе" : CauseText(cause);
}

// The words of a restore's outcome, a name in them cut to keep them within `limit` characters.
std::string RestoreText(const RestoreOutcome& outcome, std::size_t limit) {
  using Kind = RestoreOutcome::Kind;
  const std::string failed = "Не удалось восстановить: ";
  switch (outcome.kind) {
    case Kind::Restored:
      return "Восстановлена копия от " + VersionDate(outcome.versionTime, outcome.versionDaily);
    case Kind::VersionGone:
      return failed + "копии больше нет";
    case Kind::FolderAway:
      return failed + "папка для копий недоступна";
    case Kind::NotReplaceable:
      return failed + RestoreCauseText(outcome.cause);
    case Kind::CurrentNotKept:
      return failed + "текущий файл не сохранён в копию (" + RestoreCauseText(outcome.cause) + ')';
    case Kind::NoNameForKept:
      return failed + "текущий файл не сохранён в копию (имя копии занято)";
    case Kind::NotRestored: {
      const std::string head = failed + RestoreCauseText(outcome.cause);
      if (outcome.kept.empty()) return head;
      // The file stays as it was, and a new copy of it is in the list: the user learns which.
      const std::string kept = ". Прежний файл сохранён в копии ";
      return head + kept +
             ShortenedTo(outcome.kept,
                         limit - std::min(limit, Characters(head) + Characters(kept)));
    }
  }
  return failed + CauseText(CopyResult::Failed);
}

}  // namespace

std::string CopyCauseText(CopyResult cause) {
  return CauseText(cause);
}

std::string TrayTip(const std::optional<BackupOutcome>& last) {
  std::string tip = kAppTitle;
  if (!last) return tip;
  const std::string when = Moment(last->when);
  switch (last->kind) {
    case BackupOutcome::Kind::Copied:
      return tip + "\nПоследняя копия: " + when;
    case BackupOutcome::Kind::Unchanged:
      return tip + "\nФайл не изменился с " + when;
    case BackupOutcome::Kind::Failed:
      return tip + "\nКопия не сделана " + when + ": " + CauseText(last->cause);
    case BackupOutcome::Kind::OldCopyKept: {
      const std::string head = tip + "\nКопия сделана " + when + ", ";
      return head + NotRemoved(*last, kTipLimit - Characters(head));
    }
    case BackupOutcome::Kind::NoFileChosen:
      return tip + "\nФайл не выбран";
    case BackupOutcome::Kind::NameTaken:
      return tip + "\nКопия не сделана " + when +
             ": часы переведены назад, копия с этим временем уже есть";
    case BackupOutcome::Kind::FolderAway:
      return tip + '\n' + FolderAwayText(*last, kTipLimit - Characters(tip) - 1);
  }
  return tip;
}

std::string StatusText(const std::optional<BackupOutcome>& last, const LocalDateTime& now,
                       std::int64_t secondsToNext) {
  return TrayTip(last) + "\nСледующая копия: " + Moment(Later(now, secondsToNext)) + '\n';
}

std::string FailingMessage(const BackupOutcome& outcome) {
  if (outcome.kind == BackupOutcome::Kind::OldCopyKept) {
    const std::string head = "Старые копии не удаляются: ";
    return head + NotRemoved(outcome, kNotificationLimit - Characters(head));
  }
  if (outcome.kind == BackupOutcome::Kind::FolderAway) {
    return FolderAwayText(outcome, kNotificationLimit);
  }
  return std::string("Копии не делаются: ") + CauseText(outcome.cause);
}

std::string RecoveredMessage() {
  return "Копии снова делаются";
}

std::string RestoreMessage(const RestoreOutcome& outcome) {
  return RestoreText(outcome, kNotificationLimit);
}

std::string RestoreTip(const RestoreOutcome& outcome) {
  const std::string tip = kAppTitle;
  return tip + '\n' + RestoreText(outcome, kTipLimit - Characters(tip) - 1);
}

}  // namespace kestrovane
