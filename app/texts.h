#pragma once

#include <string>
#include <string_view>

#include "app/language.h"

// The texts the core decides, in every language the program speaks; each face holds the texts of
// its own windows and menu with their design.

namespace kestrovane {

// The program's name, the same in every language.
inline constexpr char kAppTitle[] = "Kestrovane";

enum class Text {
  WindowCaption,  // "Свойства: Kestrovane"
  StartAtLoginNotEnabled,
  StartAtLoginNotDisabled,
  NoFileChosen,
  VersionNotOpened,
  VersionNotCopiedForViewing,  // "Не удалось открыть копию: %1", the cause
  NotSavedOverTheFile,
  NotSavedOverACopy,
  // Why a copy was not made.
  CauseNotFound,
  CauseAccessDenied,
  CauseNoSpace,
  CauseInUse,
  CauseNotAFile,
  CauseChangedDuringCopy,
  CauseFailed,
  CauseOpenElsewhere,  // the file a version is put back in place of is open
  // The tip and the notifications; %1, %2 stand for what is filled in.
  LastCopy,       // "Последняя копия: %1"
  Unchanged,      // "Файл не изменился с %1"
  NotCopied,      // "Копия не сделана %1: %2"
  CopiedOldKept,  // "Копия сделана %1, %2"
  NotRemoved,     // "не удалось удалить %1: %2"
  ClockSetBack,   // the cause of a copy whose name the clock set back gave again
  FolderAway,     // "Папка для копий недоступна: %1"
  NextCopy,       // "Следующая копия: %1"
  ThinningPostponed,  // "Прореживание отложено: часы не сходятся с копиями"
  OldCopiesKept,    // "Старые копии не удаляются: %1"
  CopiesFailing,    // "Копии не делаются: %1"
  CopiesRecovered,  // "Копии снова делаются"
  Restored,         // "Восстановлена копия от %1"
  NotRestored,      // "Не удалось восстановить: %1"
  VersionGone,
  FolderAwayShort,   // "папка для копий недоступна"
  CurrentNotKept,    // "текущий файл не сохранён в копию (%1)"
  NameForKeptTaken,  // "имя копии занято"
  KeptAs,            // ". Прежний файл сохранён в копии %1"
  // The window of copies.
  VersionsTitle,     // "Копии — %1"
  FileNotFoundLine,  // "%1 — файл не найден"
  RestoreQuestion,   // "Заменить %1 копией от %2? ..."
  VersionNotSaved,   // "Не удалось сохранить копию: %1"
  // Several files.
  NoCopyYet,           // "копий ещё не было"
  OldCopiesStay,       // "старые копии не удаляются"
  NextShort,           // "следующая %1"
  FilesFine,           // "В порядке: %1 из %2"
  FilesFailing,        // "Не копируются: %1"
  FileGuardedAlready,  // "Этот файл уже копируется: %1"
  // Two files whose copies would have the same names in the same folder.
  NamesShared,  // "копии легли бы под те же имена, что копии %1"
  NamesSharedShort,  // "копии совпали бы с копиями другого файла"
  NamesSharedRefused,  // "Копии этого файла легли бы под те же имена ... %1 ..."
  SameFileListed,  // "%1 — тот же файл, что %2: он копируется один раз"
  RemoveFileQuestion,  // "Больше не копировать %1? ..."
  FolderBusy,          // a look at a folder still runs
  NameShared,          // "Имя %1 носят несколько файлов...:%2", the paths
  OnSave,              // when a file copied on save is copied next: "%1" every so long
  OnSaveShort,         // the same, in a tip's line of several files
  Hours,               // "%1 ч": an interval
  Minutes,
  Seconds,
  // Sizes.
  OneByte,      // "байт" after 1, 21, 101...
  FewBytes,     // "байта" after 2-4, 22-24...
  ManyBytes,    // "байт" after 0, 5-20, 25...
  Kilobytes,    // "КБ"
  Megabytes,    // "МБ"
  Gigabytes,    // "ГБ"
  DecimalMark,  // ","
  // " (удалён)" after a guarded folder's file that is no longer there.
  DeletedFileMark,
  Count_,
};

// `text` in `language`.
std::string_view Say(Language language, Text text);

// The language the texts are written in, and the form of their moments.
class Wording {
 public:
  explicit Wording(Language language = Language::Russian, const DateForm* dates = nullptr)
      : language_(language), dates_(dates) {}
  Language language() const { return language_; }
  std::string Say(Text text) const { return std::string(kestrovane::Say(language_, text)); }
  // A moment in the tip and the status: "12.12.26 23:46", the date as the copies' names carry it;
  // in English the system's short form.
  std::string Moment(const LocalDateTime& when) const;
  // A copy's moment in the list of copies: "05.03.2024 09:07", or "05.03.2024" for a daily copy,
  // the full year as a list read by people shows it; in English the system's short form.
  std::string VersionDate(const LocalDateTime& when, bool daily) const;

 private:
  Language language_;
  const DateForm* dates_;  // none: ISO 8601, "2026-12-12 23:46"
};

// `pattern` with %1 and %2 replaced by `first` and `second`.
std::string Fill(std::string_view pattern, std::string_view first, std::string_view second = {});

}  // namespace kestrovane
