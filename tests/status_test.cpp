#include "app/status.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovane {
namespace {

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
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл менялся во время копирования"},
      {BackupOutcome{Failed, evening, CopyResult::Failed},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: ошибка системы"},
      {BackupOutcome{OldCopyKept, evening, CopyResult::AccessDenied},
       "Kestrovane\nКопия сделана 12.12.26 23:46, старая не удалена: нет доступа"},
  };
  for (const auto& c : cases) {
    const std::string tip = TrayTip(c.last);
    EXPECT_EQ(tip, c.tip);
    // Windows shows at most 127 characters of a tip: UTF-8 bytes that start a character.
    const auto characters =
        std::count_if(tip.begin(), tip.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
    EXPECT_LE(characters, 127) << tip;
  }
}

}  // namespace
}  // namespace kestrovane
