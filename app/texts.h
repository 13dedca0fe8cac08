#pragma once

#include <cstdint>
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
  // A guarded folder: its files counted, with the language's plural.
  FolderCopying,       // "Копируется %1 из %2"
  OneFile,             // "%1 файл" after 1, 21, 101...
  FewFiles,            // "%1 файла" after 2-4, 22-24...
  ManyFiles,           // "%1 файлов"
  OneNotCopied,        // "%1 файл не копируется: %2", the cause
  FewNotCopied,        // "%1 файла не копируются: %2"
  ManyNotCopied,       // "%1 файлов не копируются: %2"
  WatchesShortNotice,  // part of the tree %1 is looked at every minute only: the fix
  ThousandsMark,       // between groups of three digits: "4 000"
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
  // A guarded folder in the window.
  FolderGuardedAlready,  // "Эта папка уже копируется: %1"
  FolderNotFound,        // "Папка не найдена: %1"
  CopiesFolderName,      // "%1 (копии)": the folder proposed for a folder's copies, beside it
  CopiesFolderNotMade,  // "Не удалось создать папку для копий %1: %2..."
  CopiesHoldFolder,     // "Папку %1 нельзя копировать в %2..."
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
  // A count with its digits grouped by three: "4 000", "4,000".
  std::string Count(std::uint64_t n) const;
  // The one of three texts for `n` by the language's plural, filled with the count: one ("1 файл",
  // "21 файл"), few ("3 файла"), many ("5 файлов", "11 файлов"); English has one and many.
  // `second` fills %2.
  std::string Counted(std::uint64_t n, Text one, Text few, Text many,
                      std::string_view second = {}) const;
  // A copy's moment in the list of copies: "05.03.2024 09:07", or "05.03.2024" for a daily copy,
  // the full year as a list read by people shows it; in English the system's short form.
  std::string VersionDate(const LocalDateTime& when, bool daily) const;

 private:
  Language language_;
  const DateForm* dates_;  // none: ISO 8601, "2026-12-12 23:46"
};

// Of three texts, the one for `n` by `language`'s plural (see Wording::Counted).
Text Plural(Language language, std::uint64_t n, Text one, Text few, Text many);

// `pattern` with %1 and %2 replaced by `first` and `second`.
std::string Fill(std::string_view pattern, std::string_view first, std::string_view second = {});

}  // namespace kestrovane
