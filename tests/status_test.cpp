/*
 * Tests the status texts built from backup outcomes: the tray tip for one outcome or for a list of
 * file statuses, a file's row and status text, the failing message, and the restore message and
 * tip. All of them use the default Wording, whose expected texts are Russian. Besides comparing
 * whole texts, the tests count characters as UTF-8 bytes that start a character. A tip must stay
 * within 127 characters and a message within 255. Long names and paths lose their middle to an
 * ellipsis so that the cause after them still shows.
 */
#include "app/status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovane {

// Default-constructed, so every expectation in this file is the Russian wording; texts_test shows
// the same default producing Russian counts.
const Wording kRussian;

// Characters, not bytes, of UTF-8 text.
std::size_t CharactersOf(const std::string& text) {
  std::size_t count = 0;
  // A byte counts unless its top two bits are 10, the mark of a UTF-8 continuation byte, so a
  // two-byte Cyrillic letter adds one, not two.
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}
namespace {

// The moment shows as dd.mm.yy hh:mm, so evening's 5 seconds never appear. No outcome gives the
// name alone. Failed adds its CopyResult's wording after the moment, and OldCopyKept names the
// copy that stayed. The trailing true adds a second line saying thinning was postponed, and that
// line costs the long kept name almost all of its room, down to "01…c". A moment flagged as after
// a clock change gives the NameTaken text.
TEST(TrayTip, BeginsWithTheProgramsNameAndTellsTheLastOutcome) {
  const LocalDateTime evening{2026, 12, 12, 23, 46, 5};
  using enum BackupOutcome::Kind;
  const struct {
    std::optional<BackupOutcome> last;
    const char* tip;
  } cases[] = {
      {std::nullopt, "Kestrovane"},
      {BackupOutcome{Copied, evening, {}}, "Kestrovane\nПоследняя копия: 12.12.26 23:46"},
      {BackupOutcome{Unchanged, evening, {}}, "Kestrovane\nФайл не изменился с 12.12.26 23:46"},
      {BackupOutcome{NoFileChosen, {}, {}}, "Kestrovane\nФайл не выбран"},
      {BackupOutcome{Failed, evening, CopyResult::NotFound},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл не найден"},
      {BackupOutcome{Failed, evening, CopyResult::AccessDenied},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: нет доступа"},
      {BackupOutcome{Failed, evening, CopyResult::NoSpace},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: нет места на диске"},
      {BackupOutcome{Failed, evening, CopyResult::InUse},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл занят другой программой"},
      {BackupOutcome{Failed, evening, CopyResult::NotAFile},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: это не обычный файл"},
      {BackupOutcome{Failed, evening, CopyResult::ChangedDuringCopy},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл всё время меняется"},
      {BackupOutcome{Failed, evening, CopyResult::Failed},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: ошибка системы"},
      {BackupOutcome{OldCopyKept, evening, CopyResult::AccessDenied, "01.01.24(10-00)report.doc"},
       "Kestrovane\nКопия сделана 12.12.26 23:46, не удалось удалить 01.01.24(10-00)report.doc: "
       "нет доступа"},
      {BackupOutcome{OldCopyKept, evening, CopyResult::NotAFile, "01.01.24отчёт.doc"},
       "Kestrovane\nКопия сделана 12.12.26 23:46, не удалось удалить 01.01.24отчёт.doc: это не "
       "обычный файл"},
      // A long name loses its middle, so that the cause still shows.
      {BackupOutcome{OldCopyKept, evening, CopyResult::AccessDenied,
                     "01.01.24(10-00)" + std::string(100, 'x') + "ёжик.doc"},
       "Kestrovane\nКопия сделана 12.12.26 23:46, не удалось удалить 01.01.24(10-00)xxxxxxxxxxxx…"
       "xxxxxxxxxxxxxxxxxxёжик.doc: нет доступа"},
      {BackupOutcome{Copied, evening, {}, {}, true},
       "Kestrovane\nПоследняя копия: 12.12.26 23:46\nПрореживание отложено: часы не сходятся с "
       "копиями"},
      {BackupOutcome{OldCopyKept, evening, CopyResult::AccessDenied,
                     "01.01.24(10-00)" + std::string(100, 'x') + "ёжик.doc", true},
       "Kestrovane\nКопия сделана 12.12.26 23:46, не удалось удалить 01…c: нет доступа\n"
       "Прореживание отложено: часы не сходятся с копиями"},
      {BackupOutcome{NameTaken, {2026, 10, 25, 1, 10, 0, true}, {}},
       "Kestrovane\nКопия не сделана 25.10.26 01:10: часы переведены назад, копия с этим временем "
       "уже есть"},
      {BackupOutcome{FolderAway, evening, {}, "\\\\nas\\backup\\отчёты"},
       "Kestrovane\nПапка для копий недоступна: \\\\nas\\backup\\отчёты"},
      // A long path keeps its drive in front and its last folder at the end.
      {BackupOutcome{FolderAway, evening, {}, "E:\\" + std::string(120, 'x') + "\\Архив"},
       "Kestrovane\nПапка для копий недоступна: E:\\xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\Архив"},
  };
  // Each tip is compared whole, then measured on its own, so a tip that matches but runs over the
  // limit still fails.
  for (const auto& c : cases) {
    const std::string tip = TrayTip(kRussian, c.last);
    EXPECT_EQ(tip, c.tip);
    // Windows shows at most 127 characters of a tip: UTF-8 bytes that start a character.
    const auto characters =
        std::count_if(tip.begin(), tip.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
    // 127 is the limit stated in the comment above, counted in characters, not bytes.
    EXPECT_LE(characters, 127) << tip;
  }
}

TEST(TrayTip, TellsEveryFileWithinWhatATipShows) {
  const LocalDateTime morning{2026, 12, 14, 9, 5, 0};
  const BackupOutcome copied{BackupOutcome::Kind::Copied, morning};
  const BackupOutcome denied{BackupOutcome::Kind::Failed, morning, CopyResult::AccessDenied};
  // One file: the tip as it always was.
  EXPECT_EQ(TrayTip(kRussian, {{"a.doc", copied, 60}}), TrayTip(kRussian, copied));
  // Three: a short line each.
  EXPECT_EQ(TrayTip(kRussian, {{"отчёт.doc", copied, 60},
                               {"база.mdb", denied, 60},
                               {"план.txt", std::nullopt, 60}}),
            "Kestrovane\nотчёт.doc: 14.12.26 09:05\nбаза.mdb: нет доступа\n"
            "план.txt: копий ещё не было");
  // Copied on save: said in the file's line; with one file, as the next copy when it fits.
  EXPECT_EQ(TrayTip(kRussian, {{"отчёт.doc", copied, 60, true, 2700}, {"база.mdb", denied, 60}}),
            "Kestrovane\nотчёт.doc: 14.12.26 09:05, при сохранении\nбаза.mdb: нет доступа");
  // The 2700 given with the on-save flag is seconds, and it shows as "каждые 45 мин": 2700 / 60 =
  // 45. This extra next-copy line appears only when one file is listed.
  EXPECT_EQ(TrayTip(kRussian, {{"a.doc", copied, 60, true, 2700}}),
            TrayTip(kRussian, copied) + "\nСледующая копия: при сохранении и каждые 45 мин");
  const BackupOutcome keptLong{BackupOutcome::Kind::OldCopyKept, morning, CopyResult::AccessDenied,
                               std::string(90, 'x')};
  // An OldCopyKept line with a 90-character name leaves no room within the limit, so the next-copy
  // line is dropped and the tip equals the single-outcome tip.
  EXPECT_EQ(TrayTip(kRussian, {{"a.doc", keptLong, 60, true, 2700}}), TrayTip(kRussian, keptLong));
  // Twelve do not fit: how many are fine, and which fail, cut to the tip's length.
  std::vector<FileStatus> twelve;
  // Every fourth file fails (4, 8 and 12), so the summary reads 9 of 12 fine and names exactly
  // those three.
  for (int i = 1; i <= 12; ++i) {
    twelve.push_back({"файл номер " + std::to_string(i) + ".doc", i % 4 == 0 ? denied : copied});
  }
  EXPECT_EQ(TrayTip(kRussian, twelve),
            "Kestrovane\nВ порядке: 9 из 12\n"
            "Не копируются: файл номер 4.doc, файл номер 8.doc, файл номер 12.doc");
  // With all twelve failing, the names cannot all fit, so the list is cut with an ellipsis while
  // the tip still keeps the 127-character limit.
  for (auto& file : twelve) file.last = denied;
  const std::string tip = TrayTip(kRussian, twelve);
  EXPECT_THAT(tip, testing::StartsWith("Kestrovane\nВ порядке: 0 из 12\nНе копируются: файл"));
  EXPECT_THAT(tip, testing::HasSubstr("…"));
  EXPECT_LE(CharactersOf(tip), 127u);
}

TEST(TrayTip, AFolderTellsItsCopiesAsTheyGoAndHowManyFilesFail) {
  const LocalDateTime morning{2026, 12, 14, 9, 5, 0};
  const BackupOutcome copied{BackupOutcome::Kind::Copied, morning};
  const BackupOutcome denied{BackupOutcome::Kind::Failed, morning, CopyResult::AccessDenied};
  FileStatus fine{"Диплом", copied, 60};
  // A folder of 4000 files: its row groups the digits as "4 000", and the next copy shows at
  // 09:06, one minute after the last, matching the 60 given with the file.
  fine.tree = TreeStatus{4000};
  FileStatus copying = fine;
  // A copy in progress, 120 of 4000, replaces both the tip's line and the row with the progress.
  copying.tree->copying.emplace(120, 4000);
  FileStatus failing{"Диплом", denied, 60};
  // Three failing files with one cause: the count takes the plural form for 3 ("файла") and the
  // cause follows after a colon.
  failing.tree = TreeStatus{4000, 3, CopyResult::AccessDenied};
  const struct {
    // A reference, so the cases point at the locals above and see the tree set on each.
    const FileStatus& folder;
    const char* tip;
    const char* row;
  } cases[] = {
      {fine, "Kestrovane\nПоследняя копия: 14.12.26 09:05",
       "4 000 файлов, 14.12.26 09:05, следующая 14.12.26 09:06"},
      {copying, "Kestrovane\nКопируется 120 из 4 000", "Копируется 120 из 4 000"},
      {failing, "Kestrovane\n3 файла не копируются: нет доступа",
       "3 файла не копируются: нет доступа"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrayTip(kRussian, {c.folder}), c.tip);
    EXPECT_EQ(FileStateText(kRussian, c.folder, morning), c.row);
  }
  // Among several, its line; in the status, its one line starting with its name.
  EXPECT_EQ(TrayTip(kRussian, {copying, {"a.doc", copied, 60}}),
            "Kestrovane\nДиплом: Копируется 120 из 4 000\na.doc: 14.12.26 09:05");
  // StatusText joins the name and the failing message with a dash, then adds the next copy moment
  // and a closing newline.
  EXPECT_EQ(StatusText(kRussian, {failing}, morning),
            "Kestrovane\nДиплом — 3 файла не копируются: нет доступа. "
            "Следующая копия: 14.12.26 09:06\n");
  EXPECT_EQ(FailingMessage(kRussian, failing), "3 файла не копируются: нет доступа");
  // For a plain file without a tree, the FileStatus overload gives the same text as its outcome
  // alone.
  EXPECT_EQ(FailingMessage(kRussian, FileStatus{"a.doc", denied}),
            FailingMessage(kRussian, denied));
}

TEST(FailingMessage, TellsWhatFailsAndTheOldCopyThatStayedByName) {
  const LocalDateTime evening{2026, 12, 12, 23, 46, 5};
  using enum BackupOutcome::Kind;
  EXPECT_EQ(FailingMessage(kRussian, {Failed, evening, CopyResult::NoSpace}),
            "Копии не делаются: нет места на диске");
  EXPECT_EQ(FailingMessage(kRussian,
                           {OldCopyKept, evening, CopyResult::AccessDenied, "01.01.24report.doc"}),
            "Старые копии не удаляются: не удалось удалить 01.01.24report.doc: нет доступа");
  EXPECT_EQ(FailingMessage(kRussian, {FolderAway, evening, {}, "/media/anna/USB/backup"}),
            "Папка для копий недоступна: /media/anna/USB/backup");
  // A 400-character name is cut to exactly 255 characters in all. Its tail and the whole cause are
  // kept at the end.
  const std::string message =
      FailingMessage(kRussian, {OldCopyKept, evening, CopyResult::InUse, std::string(400, 'y')});
  EXPECT_TRUE(message.ends_with("y: файл занят другой программой")) << message;
  EXPECT_EQ(std::count_if(message.begin(), message.end(),
                          [](char byte) { return (byte & 0xC0) != 0x80; }),
            255);
}

}  // namespace
}  // namespace kestrovane

namespace kestrovane {
namespace {

// Restore messages show a four-digit year, unlike the tip's two digits. The trailing true on an
// outcome drops the time and leaves only the date. A NotRestored with a kept name adds where the
// previous file was saved.
TEST(RestoreMessage, TellsTheVersionBroughtBackOrWhyNot) {
  using enum RestoreOutcome::Kind;
  const LocalDateTime morning{2024, 3, 5, 9, 7, 0};
  const struct {
    RestoreOutcome outcome;
    const char* message;
  } cases[] = {
      {{Restored, CopyResult::Copied, "13.12.26(10-00)report.doc", morning},
       "Восстановлена копия от 05.03.2024 09:07"},
      {{Restored, CopyResult::Copied, "", {2024, 3, 5, 0, 0, 0}, true},
       "Восстановлена копия от 05.03.2024"},
      {{VersionGone, CopyResult::Copied, "", morning}, "Не удалось восстановить: копии больше нет"},
      {{FolderAway, CopyResult::Copied, "", morning},
       "Не удалось восстановить: папка для копий недоступна"},
      {{NotReplaceable, CopyResult::InUse, "", morning},
       "Не удалось восстановить: файл открыт в другой программе"},
      {{NotReplaceable, CopyResult::AccessDenied, "", morning},
       "Не удалось восстановить: нет доступа"},
      {{CurrentNotKept, CopyResult::NoSpace, "", morning},
       "Не удалось восстановить: текущий файл не сохранён в копию (нет места на диске)"},
      {{NoNameForKept, CopyResult::Copied, "", morning},
       "Не удалось восстановить: текущий файл не сохранён в копию (имя копии занято)"},
      {{NotRestored, CopyResult::Failed, "", morning}, "Не удалось восстановить: ошибка системы"},
      {{NotRestored, CopyResult::NoSpace, "13.12.26(10-00)report.doc", morning},
       "Не удалось восстановить: нет места на диске. Прежний файл сохранён в копии "
       "13.12.26(10-00)report.doc"},
  };
  for (const auto& c : cases) EXPECT_EQ(RestoreMessage(kRussian, c.outcome), c.message);
  // A long name of the kept copy loses its middle within what a notification shows.
  const std::string message = RestoreMessage(
      kRussian,
      {NotRestored, CopyResult::InUse, "13.12.26(10-00)" + std::string(300, 'z') + ".doc"});
  const std::string tip = RestoreTip(
      kRussian,
      {NotRestored, CopyResult::InUse, "13.12.26(10-00)" + std::string(300, 'z') + ".doc"});
  EXPECT_TRUE(tip.starts_with("Kestrovane\nНе удалось восстановить: файл открыт")) << tip;
  // Both texts are shortened to exactly their limits, 255 for the message and 127 for the tip, and
  // each still ends with the tail of the kept name.
  for (const auto& [text, limit] : {std::pair{message, 255}, std::pair{tip, 127}}) {
    EXPECT_TRUE(text.ends_with("zz.doc")) << text;
    EXPECT_EQ(
        std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }),
        limit);
  }
  // RestoreTip is RestoreMessage after a first line with the program's name.
  EXPECT_EQ(RestoreTip(kRussian, {Restored, CopyResult::Copied, "", morning}),
            "Kestrovane\nВосстановлена копия от 05.03.2024 09:07");
}

}  // namespace
}  // namespace kestrovane
