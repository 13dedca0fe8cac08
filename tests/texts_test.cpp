// The program's language and the core's texts in it.

#include "app/texts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/status.h"
#include "app/version_texts.h"
#include "fake/memory_store.h"

namespace kestrovane {
namespace {

// The stored value is matched ignoring case and surrounding spaces, and with a region or encoding
// after "_", "-" or "." dropped, so "ru_RU", " en " and "en_US.UTF-8" all count. Anything else
// ("fr", "eng", "e", "_en", "ru x") counts as nothing stored. The system's tag then decides, and
// only a primary tag of exactly "ru" gives Russian, so "rue-UA" and "" give English.
TEST(LanguageTest, TheStoredChoiceWinsThenTheSystemsRussianElseEnglish) {
  constexpr auto ru = Language::Russian;
  constexpr auto en = Language::English;
  const struct {
    const char* stored;
    const char* system;
    Language chosen;
  } cases[] = {
      {"", "ru", ru},
      {"", "ru-RU", ru},
      {"", "ru_RU.UTF-8", ru},
      {"", "ru-UA", ru},
      {"", "en-US", en},
      {"", "de-DE", en},
      {"", "rue-UA", en},
      {"", "", en},
      {"en", "ru-RU", en},
      {"ru", "de-DE", ru},
      {"fr", "ru-RU", ru},
      // A stored value in any case and the usual forms of a language tag.
      {"RU", "de-DE", ru},
      {"Ru", "de-DE", ru},
      {"ru_RU", "de-DE", ru},
      {"ru-RU", "de-DE", ru},
      {"en_US", "ru-RU", en},
      {"EN", "ru-RU", en},
      {" en ", "ru-RU", en},
      {"en_US.UTF-8", "ru", en},
      {"eng", "ru-RU", ru},
      {"e", "ru-RU", ru},
      {"ru x", "de-DE", en},
      {"_en", "ru-RU", ru},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChosenLanguage(c.stored, c.system), c.chosen) << c.stored << '/' << c.system;
  }
}

TEST(LanguageTest, AStoredValueThatCannotBeReadCountsAsNone) {
  fake::MemoryStore store;
  // With nothing stored, the system's "ru-RU" decides.
  EXPECT_EQ(ChosenLanguage(store, "ru-RU"), Language::Russian);  // not stored
  store.PutText("Language", "en");
  EXPECT_EQ(ChosenLanguage(store, "ru-RU"), Language::English);
  // A value of the wrong type is ignored like a missing one, not treated as an error that changes
  // the language.
  store.PutWrongType("Language");
  EXPECT_EQ(ChosenLanguage(store, "ru-RU"), Language::Russian);
  // "en" is put back first, so the Russian result below can only come from the failed query.
  store.PutText("Language", "en");
  store.failQuery.insert("Language");
  EXPECT_EQ(ChosenLanguage(store, "ru-RU"), Language::Russian);
}

// What a text leaves to be filled in: each of %1 and %2, in order.
std::string Slots(std::string_view text) {
  std::string slots;
  // i + 1 < size keeps the look-ahead inside the text, so a lone trailing % is ignored. Only %1
  // and %2 are collected, in their order, so two languages that swap the slots differ.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == '1' || text[i + 1] == '2')) slots += text[i + 1];
  }
  return slots;
}

TEST(TextsTest, EachTextLeavesTheSameToFillInBothLanguagesAndEnglishHasNoCyrillic) {
  // Walks every Text value from 0 up to the Count_ sentinel, so a new text is checked with no
  // change here.
  for (int i = 0; i < int(Text::Count_); ++i) {
    const std::string_view russian = Say(Language::Russian, Text(i));
    const std::string_view english = Say(Language::English, Text(i));
    EXPECT_EQ(Slots(russian), Slots(english)) << russian;
    // Cyrillic letters are 0xD0-0xD3 lead bytes in UTF-8.
    for (const char byte : english) {
      EXPECT_FALSE(static_cast<unsigned char>(byte) >= 0xD0 &&
                   static_cast<unsigned char>(byte) <= 0xD3)
          << english;
    }
  }
}

// Russian picks its form from the last digits: 1 and 21 take "файл", 2, 4 and 22 take "файла", and
// 0, 5, 11-14 and 111 take "файлов". English has "file" for 1 only. Digit groups are split by a
// space in Russian and by a comma in English.
TEST(TextsTest, CountsTakeTheLanguagesPluralAndGroupTheirDigits) {
  const Wording english(Language::English);
  const struct {
    std::uint64_t n;
    const char* russian;
    const char* english;
  } cases[] = {
      {0, "0 файлов", "0 files"},
      {1, "1 файл", "1 file"},
      {2, "2 файла", "2 files"},
      {4, "4 файла", "4 files"},
      {5, "5 файлов", "5 files"},
      {11, "11 файлов", "11 files"},
      {12, "12 файлов", "12 files"},
      {14, "14 файлов", "14 files"},
      {21, "21 файл", "21 files"},
      {22, "22 файла", "22 files"},
      {111, "111 файлов", "111 files"},
      {4000, "4 000 файлов", "4,000 files"},
      {1234567, "1 234 567 файлов", "1,234,567 files"},
  };
  for (const auto& c : cases) {
    // Wording with no arguments is the Russian one.
    const Wording russian;
    EXPECT_EQ(russian.Counted(c.n, Text::OneFile, Text::FewFiles, Text::ManyFiles), c.russian);
    EXPECT_EQ(english.Counted(c.n, Text::OneFile, Text::FewFiles, Text::ManyFiles), c.english);
  }
  // The extra argument fills the chosen form's slot, here the cause after the colon.
  EXPECT_EQ(Wording().Counted(3, Text::OneNotCopied, Text::FewNotCopied, Text::ManyNotCopied,
                              "нет доступа"),
            "3 файла не копируются: нет доступа");
}

// The system's short form of a moment, as an English system in the United States writes it.
class UsDateForm : public DateForm {
 public:
  // Month, day and two-digit year with no zero padding, as in "12/12/26".
  std::string ShortDate(const LocalDateTime& t) const override {
    return std::to_string(t.month) + '/' + std::to_string(t.day) + '/' +
           std::to_string(t.year % 100);
  }
  std::string ShortDateTime(const LocalDateTime& t) const override {
    // Hours 0 and 12 both show as 12. Minutes below 10 get a leading zero, and times before noon
    // get AM, so 23:46 becomes "11:46 PM".
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return ShortDate(t) + ' ' + std::to_string(hour12) + ':' + (t.minute < 10 ? "0" : "") +
           std::to_string(t.minute) + (t.hour < 12 ? " AM" : " PM");
  }
};

// English moments come from the DateForm passed in, so the same evening reads "12/12/26 11:46 PM"
// here.
TEST(TextsTest, EnglishTextsTakeTheSystemsFormOfMomentsAndEnglishSizes) {
  const UsDateForm us;
  const Wording english(Language::English, &us);
  const LocalDateTime evening{2026, 12, 12, 23, 46, 0};
  using Kind = BackupOutcome::Kind;
  EXPECT_EQ(TrayTip(english, BackupOutcome{Kind::Copied, evening}),
            "Kestrovane\nLast copy: 12/12/26 11:46 PM");
  EXPECT_EQ(TrayTip(english, BackupOutcome{Kind::Failed, evening, CopyResult::NoSpace}),
            "Kestrovane\nNo copy made 12/12/26 11:46 PM: not enough space on the disk");
  // Passing true gives the short date alone, with no time.
  EXPECT_EQ(english.VersionDate(evening, true), "12/12/26");
  EXPECT_EQ(SizeText(english, 1), "1 byte");
  EXPECT_EQ(SizeText(english, 2), "2 bytes");
  // Sizes count in units of 1024: 1.4 × 1024 × 1024 bytes shows as "1.4 MB", and 830 × 1024 as
  // "830 KB".
  EXPECT_EQ(SizeText(english, 1024 * 1024 * 14 / 10), "1.4 MB");
  EXPECT_EQ(SizeText(english, 830 * 1024), "830 KB");
  EXPECT_EQ(RestoreQuestion(english, "report.doc", "3/5/24 9:07 AM"),
            "Replace report.doc with the copy of 3/5/24 9:07 AM? The current file will be kept "
            "as a new copy.");
  // Without the system's form, a form every reader understands.
  EXPECT_EQ(Wording(Language::English).Moment(evening), "2026-12-12 23:46");
  // Russian keeps its own form whatever the system's.
  EXPECT_EQ(Wording(Language::Russian, &us).Moment(evening), "12.12.26 23:46");
}

}  // namespace
}  // namespace kestrovane
