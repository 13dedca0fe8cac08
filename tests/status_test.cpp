#include "app/status.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovane {
namespace {

TEST(TrayTip, BeginsWithTheProgramsNameAndTellsTheLastOutcome) {
  const LocalDateTime evening{2026, 12, 12, 23, 46, 5};
  using enum LastBackup::Outcome;
  const struct {
    LastBackup last;
    const char* tip;
  } cases[] = {
      {{None, {}, {}}, "Kestrovane"},
      {{Copied, evening, {}}, "Kestrovane\nПоследняя копия: 12.12.26 23:46"},
      {{Unchanged, evening, {}}, "Kestrovane\nФайл не изменился с 12.12.26 23:46"},
      {{NoFile, {}, {}}, "Kestrovane\nФайл не выбран"},
      {{Failed, evening, CopyResult::NotFound},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл не найден"},
      {{Failed, evening, CopyResult::AccessDenied},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: нет доступа"},
      {{Failed, evening, CopyResult::NoSpace},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: нет места на диске"},
      {{Failed, evening, CopyResult::InUse},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл занят другой программой"},
      {{Failed, evening, CopyResult::NotAFile},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: это не обычный файл"},
      {{Failed, evening, CopyResult::ChangedDuringCopy},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: файл менялся во время копирования"},
      {{Failed, evening, CopyResult::Failed},
       "Kestrovane\nКопия не сделана 12.12.26 23:46: ошибка системы"},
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
