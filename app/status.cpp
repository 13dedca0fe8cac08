#include "app/status.h"

#include <chrono>

#include "app/texts.h"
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

}  // namespace

std::string TrayTip(const std::optional<BackupOutcome>& last) {
  std::string tip = texts::kTrayTip;
  if (!last) return tip;
  const std::string when = Moment(last->when);
  switch (last->kind) {
    case BackupOutcome::Kind::Copied:
      return tip + "\nПоследняя копия: " + when;
    case BackupOutcome::Kind::Unchanged:
      return tip + "\nФайл не изменился с " + when;
    case BackupOutcome::Kind::Failed:
      return tip + "\nКопия не сделана " + when + ": " + CauseText(last->cause);
    case BackupOutcome::Kind::OldCopyKept:
      return tip + "\nКопия сделана " + when + ", старая не удалена: " + CauseText(last->cause);
    case BackupOutcome::Kind::NoFileChosen:
      return tip + "\nФайл не выбран";
  }
  return tip;
}

std::string StatusText(const std::optional<BackupOutcome>& last, const LocalDateTime& now,
                       std::int64_t secondsToNext) {
  return TrayTip(last) + "\nСледующая копия: " + Moment(Later(now, secondsToNext)) + '\n';
}

std::string FailingMessage(const BackupOutcome& outcome) {
  if (outcome.kind == BackupOutcome::Kind::OldCopyKept) {
    return std::string("Старые копии не удаляются: ") + CauseText(outcome.cause);
  }
  return std::string("Копии не делаются: ") + CauseText(outcome.cause);
}

std::string RecoveredMessage() {
  return "Копии снова делаются";
}

}  // namespace kestrovane
