/*
 * Tests TextToInt and IntToText. TextToInt takes optional leading spaces, an optional sign and
 * decimal digits, or a hex form after 0x, 0X, $, x or X, with nothing after. Hex of up to eight
 * digits is a 32-bit pattern, so $FFFFFFFF gives -1. A sign before hex, an overflow or stray text
 * gives nullopt.
 */
#include "settings/int_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrovane {
namespace {

struct Case {
  const char* text;
  std::optional<std::int32_t> value;
};

TEST(TextToInt, ConvertsOnlyTheStoredIntegerForms) {
  const Case cases[] = {
      {"45", 45},
      {"  45", 45},            // leading spaces
      {"45 ", std::nullopt},   // nothing may follow the digits
      {"\t45", std::nullopt},  // spaces only
      {"4.5", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-7", -7},
      {"+7", 7},
      {"-", std::nullopt},
      {"010", 10},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"0x1E", 30},
      {"0X1e", 30},
      {"$1E", 30},
      {"x1E", 30},
      {"X1E", 30},
      {"$FFFFFFFF", -1},  // a 32-bit pattern
      {"$80000000", INT32_MIN},
      {"$100000000", std::nullopt},  // more than eight digits
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"$1G", std::nullopt},
      {"-$10", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    // Quoting the text shows empty and space-padded cases in a failure message.
    EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(IntToText, WritesPlainSignedDecimal) {
  EXPECT_EQ(IntToText(45), "45");
  EXPECT_EQ(IntToText(-200), "-200");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace kestrovane
