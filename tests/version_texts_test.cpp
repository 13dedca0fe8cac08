// The texts of the versions' list: dates with the full year, sizes in Russian units.

#include "app/version_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kestrovane {

const Wording kRussian;
namespace {

TEST(VersionTextsTest, SizesInUnitsOf1024WithOneDecimalBelowTen) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * 1024;
  constexpr std::uint64_t kGiB = kMiB * 1024;
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 байт"},
      {1, "1 байт"},
      {2, "2 байта"},
      {5, "5 байт"},
      {12, "12 байт"},
      {21, "21 байт"},
      {104, "104 байта"},
      {111, "111 байт"},
      {1023, "1023 байта"},
      {kKiB, "1 КБ"},
      {kKiB + kKiB / 2, "1,5 КБ"},
      {kKiB * 9 + kKiB * 96 / 100, "10 КБ"},  // 9,96 rounds to ten: whole
      {kKiB * 10 + kKiB / 2, "11 КБ"},        // 10,5 rounds up
      {830 * kKiB, "830 КБ"},
      {kMiB - 1, "1 МБ"},  // 1023,999 КБ would read as 1024 КБ
      {kMiB * 14 / 10, "1,4 МБ"},
      {kMiB * 2 + kMiB / 100, "2 МБ"},  // 2,01: no ",0"
      {5 * kGiB, "5 ГБ"},
      {5 * kGiB + kGiB * 25 / 100, "5,3 ГБ"},  // 5,25 rounds up
      {3000 * kGiB, "3000 ГБ"},                // no larger unit
      {std::numeric_limits<std::uint64_t>::max(), "17179869184 ГБ"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(kRussian, c.bytes), c.text) << c.bytes;
}

TEST(VersionTextsTest, DatesWithTheFullYearAndTheTimeUnlessDaily) {
  EXPECT_EQ(kRussian.VersionDate({2024, 3, 5, 9, 7, 0}, false), "05.03.2024 09:07");
  EXPECT_EQ(kRussian.VersionDate({2024, 3, 5, 0, 0, 0}, true), "05.03.2024");
  EXPECT_EQ(kRussian.VersionDate({1999, 12, 31, 23, 59, 59}, false), "31.12.1999 23:59");
  EXPECT_EQ(VersionsTitle(kRussian, "отчёт.doc"), "Копии — отчёт.doc");
}

}  // namespace
}  // namespace kestrovane
