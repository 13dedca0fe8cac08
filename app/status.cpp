#include "app/status.h"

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

std::string TrayTip(const LastBackup& last) {
  std::string tip = texts::kTrayTip;
  switch (last.outcome) {
    case LastBackup::Outcome::None:
      return tip;
    case LastBackup::Outcome::Copied:
      return tip + "\nПоследняя копия: " + Moment(last.when);
    case LastBackup::Outcome::Unchanged:
      return tip + "\nФайл не изменился с " + Moment(last.when);
    case LastBackup::Outcome::Failed:
      return tip + "\nКопия не сделана " + Moment(last.when) + ": " + CauseText(last.cause);
    case LastBackup::Outcome::NoFile:
      return tip + "\nФайл не выбран";
  }
  return tip;
}

}  // namespace kestrovane
