/*
 * Holds every text the core decides, in Russian and English, in one compile-time table indexed by
 * the Text enum, and builds composite strings from it. Say looks an entry up, Fill substitutes %1
 * and %2, Plural chooses the one, few or many form, and Count groups digits; Counted chains all
 * four. Moment and VersionDate format times either through the optional DateForm or through fixed
 * zero-padded digits. The static_assert makes the table's order part of the contract: each new
 * Text value needs its entry at the same position, in both languages.
 */
#include "app/texts.h"

#include <array>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// `text` is carried only so that InOrderAndWhole can prove each row sits at its enum value's
// index.
struct Entry {
  Text text;
  const char* russian;
  const char* english;
};

// Every text in both languages, in the order of Text, which the compiler checks below.
constexpr std::array<Entry, std::size_t(Text::Count_)> kTexts = {{
    {Text::WindowCaption, "Свойства: Kestrovane", "Kestrovane Properties"},
    {Text::StartAtLoginNotEnabled, "Не удалось включить запуск при входе в систему",
     "Could not turn on starting at login"},
    {Text::StartAtLoginNotDisabled, "Не удалось отключить запуск при входе в систему",
     "Could not turn off starting at login"},
    {Text::NoFileChosen, "Файл не выбран", "No file chosen"},
    {Text::VersionNotOpened, "Не удалось открыть копию", "Could not open the copy"},
    {Text::VersionNotCopiedForViewing, "Не удалось открыть копию: %1",
     "Could not open the copy: %1"},
    {Text::NotSavedOverTheFile,
     "Копия не сохранена: это сам файл. Чтобы вернуть его к копии, выберите «Восстановить».",
     "The copy was not saved: that is the file itself. To bring the file back to the copy, "
     "choose \u201cRestore\u201d."},
    {Text::NotSavedOverACopy, "Копия не сохранена: на этом месте другая копия.",
     "The copy was not saved: another copy is in that place."},
    {Text::CauseNotFound, "файл не найден", "file not found"},
    {Text::CauseAccessDenied, "нет доступа", "access denied"},
    {Text::CauseNoSpace, "нет места на диске", "not enough space on the disk"},
    {Text::CauseInUse, "файл занят другой программой", "the file is in use by another program"},
    {Text::CauseNotAFile, "это не обычный файл", "not a regular file"},
    {Text::CauseChangedDuringCopy, "файл всё время меняется", "the file keeps changing"},
    {Text::CauseFailed, "ошибка системы", "system error"},
    {Text::CauseOpenElsewhere, "файл открыт в другой программе",
     "the file is open in another program"},
    {Text::LastCopy, "Последняя копия: %1", "Last copy: %1"},
    {Text::Unchanged, "Файл не изменился с %1", "File unchanged since %1"},
    {Text::NotCopied, "Копия не сделана %1: %2", "No copy made %1: %2"},
    {Text::CopiedOldKept, "Копия сделана %1, %2", "Copy made %1, %2"},
    {Text::NotRemoved, "не удалось удалить %1: %2", "could not delete %1: %2"},
    {Text::ClockSetBack, "часы переведены назад, копия с этим временем уже есть",
     "the clock was set back, a copy with this time exists"},
    {Text::FolderAway, "Папка для копий недоступна: %1", "Folder for copies unavailable: %1"},
    {Text::NextCopy, "Следующая копия: %1", "Next copy: %1"},
    {Text::ThinningPostponed, "Прореживание отложено: часы не сходятся с копиями",
     "Thinning postponed: the clock disagrees with the copies"},
    {Text::OldCopiesKept, "Старые копии не удаляются: %1", "Old copies are not deleted: %1"},
    {Text::CopiesFailing, "Копии не делаются: %1", "Copies are not being made: %1"},
    {Text::CopiesRecovered, "Копии снова делаются", "Copies are being made again"},
    {Text::Restored, "Восстановлена копия от %1", "Restored the copy of %1"},
    {Text::NotRestored, "Не удалось восстановить: %1", "Could not restore: %1"},
    {Text::VersionGone, "копии больше нет", "the copy is gone"},
    {Text::FolderAwayShort, "папка для копий недоступна", "the folder for copies is unavailable"},
    {Text::CurrentNotKept, "текущий файл не сохранён в копию (%1)",
     "the current file was not kept as a copy (%1)"},
    {Text::NameForKeptTaken, "имя копии занято", "the copy's name is taken"},
    {Text::KeptAs, ". Прежний файл сохранён в копии %1",
     ". The file as it was is kept in the copy %1"},
    {Text::VersionsTitle, "Копии — %1", "Copies — %1"},
    {Text::FileNotFoundLine, "%1 — файл не найден", "%1 — file not found"},
    {Text::RestoreQuestion,
     "Заменить %1 копией от %2? Текущий файл будет сохранён как новая копия.",
     "Replace %1 with the copy of %2? The current file will be kept as a new copy."},
    {Text::VersionNotSaved, "Не удалось сохранить копию: %1", "Could not save the copy: %1"},
    {Text::NoCopyYet, "копий ещё не было", "no copy yet"},
    {Text::OldCopiesStay, "старые копии не удаляются", "old copies are not removed"},
    {Text::NextShort, "следующая %1", "next %1"},
    {Text::FilesFine, "В порядке: %1 из %2", "Fine: %1 of %2"},
    {Text::FilesFailing, "Не копируются: %1", "Failing: %1"},
    {Text::FileGuardedAlready, "Этот файл уже копируется: %1", "This file is copied already: %1"},
    {Text::NamesShared, "копии легли бы под те же имена, что копии %1",
     "its copies would take the names of the copies of %1"},
    {Text::NamesSharedShort, "копии совпали бы с копиями другого файла",
     "its copies would take another file's names"},
    {Text::NamesSharedRefused,
     "Копии этого файла легли бы в ту же папку под те же имена, что копии %1, и заменили бы их. "
     "Выберите для него другую папку для копий.",
     "This file's copies would go to the same folder under the same names as the copies of %1, "
     "and replace them. Choose another folder for its copies."},
    {Text::SameFileListed, "В настройках %1 — тот же файл, что %2: он копируется один раз",
     "The settings list %1, the same file as %2: it is copied once"},
    {Text::RemoveFileQuestion, "Больше не копировать %1? Сделанные копии останутся на месте.",
     "Stop copying %1? The copies made so far stay where they are."},
    {Text::FolderBusy, "Папка ещё не ответила. Попробуйте чуть позже",
     "A folder has not answered yet. Try again in a moment"},
    {Text::NameShared, "Имя %1 носят несколько файлов; укажите полный путь одного из них:%2",
     "Several files are named %1; give the full path of one of them:%2"},
    {Text::OnSave, "при сохранении и каждые %1", "on save and every %1"},
    {Text::OnSaveShort, ", при сохранении", ", on save"},
    {Text::FolderCopying, "Копируется %1 из %2", "Copying %1 of %2"},
    {Text::OneFile, "%1 файл", "%1 file"},
    {Text::FewFiles, "%1 файла", "%1 files"},
    {Text::ManyFiles, "%1 файлов", "%1 files"},
    {Text::OneNotCopied, "%1 файл не копируется: %2", "%1 file is not copied: %2"},
    {Text::FewNotCopied, "%1 файла не копируются: %2", "%1 files are not copied: %2"},
    {Text::ManyNotCopied, "%1 файлов не копируются: %2", "%1 files are not copied: %2"},
    {Text::WatchesShortNotice,
     "Системе не хватает наблюдений за папками: часть %1 проверяется на сохранения раз в минуту. "
     "Чтобы видеть каждое сохранение сразу, увеличьте предел fs.inotify.max_user_watches",
     "The system has run out of folder watches: part of %1 is looked at for saves once a minute. "
     "To see every save at once, raise the limit fs.inotify.max_user_watches"},
    {Text::ThousandsMark, " ", ","},
    {Text::Hours, "%1 ч", "%1 h"},
    {Text::Minutes, "%1 мин", "%1 min"},
    {Text::Seconds, "%1 с", "%1 s"},
    {Text::OneByte, "байт", "byte"},
    {Text::FewBytes, "байта", "bytes"},
    {Text::ManyBytes, "байт", "bytes"},
    {Text::Kilobytes, "КБ", "KB"},
    {Text::Megabytes, "МБ", "MB"},
    {Text::Gigabytes, "ГБ", "GB"},
    {Text::DecimalMark, ",", "."},
    {Text::FolderGuardedAlready, "Эта папка уже копируется: %1",
     "This folder is copied already: %1"},
    {Text::FolderNotFound, "Папка не найдена: %1", "Folder not found: %1"},
    {Text::CopiesFolderName, "%1 (копии)", "%1 (copies)"},
    {Text::CopiesFolderNotMade,
     "Не удалось создать папку для копий %1: %2. Выберите для этой папки другую папку для копий",
     "Could not make the folder for copies %1: %2. Choose another folder for this folder's "
     "copies"},
    {Text::CopiesHoldFolder,
     "Папку %1 нельзя копировать в %2: копии попадали бы в неё саму. Выберите другую папку для "
     "копий",
     "The folder %1 cannot be copied into %2: its copies would land inside it. Choose another "
     "folder for its copies"},
    {Text::DeletedFileMark, " (удалён)", " (deleted)"},
}};

// Also catches a missing row: the array's size is Count_, so rows left out are value-initialized
// with a null text pointer. It also refuses empty strings, which is why even marks such as
// ThousandsMark must be non-empty.
constexpr bool InOrderAndWhole() {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const Entry& entry = kTexts[i];
    if (std::size_t(entry.text) != i || !entry.russian || !entry.english || !*entry.russian ||
        !*entry.english) {
      return false;
    }
  }
  return true;
}
static_assert(InOrderAndWhole(), "every text in its place, in both languages");

// Pads with leading zeros only and never truncates: 7 with 2 digits gives "07", while 2026 with 2
// digits stays "2026".
void AppendDigits(std::string& out, int value, int digits) {
  const std::string text = std::to_string(value);
  if (text.size() < std::size_t(digits)) out.append(std::size_t(digits) - text.size(), '0');
  out += text;
}

// Used only when no DateForm is given, e.g. year 2026, month 3, day 5 gives "2026-03-05".
std::string IsoDate(const LocalDateTime& when) {
  std::string text;
  AppendDigits(text, when.year, 4);
  text += '-';
  AppendDigits(text, when.month, 2);
  text += '-';
  AppendDigits(text, when.day, 2);
  return text;
}

// Hours and minutes only, no seconds: 9:07 gives "09:07".
std::string ClockTime(const LocalDateTime& when) {
  std::string text;
  AppendDigits(text, when.hour, 2);
  text += ':';
  AppendDigits(text, when.minute, 2);
  return text;
}

}  // namespace

// English prefers the system's form through `dates_` and falls back to ISO. Russian always uses
// DateStamp, the same date as the copies' names, followed by the clock time.
std::string Wording::Moment(const LocalDateTime& when) const {
  if (language_ == Language::English) {
    return dates_ ? dates_->ShortDateTime(when) : IsoDate(when) + ' ' + ClockTime(when);
  }
  return DateStamp(when) + ' ' + ClockTime(when);
}

// Groups by counting from the right. For 4000 the digits are "4000" (size 4); at i=1, (4-1)%3 is
// 0, so the mark goes before the first '0', giving "4 000" in Russian and "4,000" in English. For
// 400 no position satisfies the test, so it stays "400".
std::string Wording::Count(std::uint64_t n) const {
  const std::string digits = std::to_string(n);
  // Looked up once per call, not once per group.
  const std::string mark = Say(Text::ThousandsMark);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += mark;
    text += digits[i];
  }
  return text;
}

// For example, Russian, n=3 with the NotCopied texts picks the few form, then Fill puts "3" at %1
// and `second` at %2. English n=3 picks many.
std::string Wording::Counted(std::uint64_t n, Text one, Text few, Text many,
                             std::string_view second) const {
  return Fill(Say(Plural(language_, n, one, few, many)), Count(n), second);
}

// English has only two forms, so `few` is never returned for it, and 0 counts as many.
Text Plural(Language language, std::uint64_t n, Text one, Text few, Text many) {
  if (language == Language::English) return n == 1 ? one : many;
  // 21 gives one (21%10 is 1 and 21%100 is 21), but 11 and 111 fall through because n%100 is 11.
  if (n % 10 == 1 && n % 100 != 11) return one;
  // 22 gives few, while 12 to 14 (and 112 to 114) have a last digit of 2 to 4 but land in many. 0,
  // 5 to 20 and 25 also give many.
  return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? few : many;
}

// `daily` drops the time in every branch, since a daily copy's time carries no meaning in the
// list.
std::string Wording::VersionDate(const LocalDateTime& when, bool daily) const {
  if (language_ == Language::English) {
    if (dates_) return daily ? dates_->ShortDate(when) : dates_->ShortDateTime(when);
    return daily ? IsoDate(when) : IsoDate(when) + ' ' + ClockTime(when);
  }
  // Day, month, then the four-digit year: 5 March 2024 at 09:07 gives "05.03.2024 09:07".
  std::string text;
  AppendDigits(text, when.day, 2);
  text += '.';
  AppendDigits(text, when.month, 2);
  text += '.';
  AppendDigits(text, when.year, 4);
  return daily ? text : text + ' ' + ClockTime(when);
}

// at() throws std::out_of_range for Count_ or any value cast from outside the enum rather than
// reading past the table. The returned view points into string literals, so it stays valid for the
// whole run.
std::string_view Say(Language language, Text text) {
  const Entry& entry = kTexts.at(std::size_t(text));
  return language == Language::English ? entry.english : entry.russian;
}

// Only the pattern is scanned. Text inside `first` or `second` that holds "%1" or "%2" is copied
// as-is, never substituted again. A '%' followed by anything other than 1 or 2, or a '%' at the
// very end, is kept literally.
std::string Fill(std::string_view pattern, std::string_view first, std::string_view second) {
  std::string out;
  // Exact when each placeholder occurs at most once; a repeated placeholder only makes the string
  // grow past this size.
  out.reserve(pattern.size() + first.size() + second.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      // The pre-increment consumes the digit so that it is not copied as a plain character. An
      // empty `second` simply removes %2.
      out += pattern[++i] == '1' ? first : second;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace kestrovane
