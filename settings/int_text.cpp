/*
 * Converts stored integer text in both directions. TextToInt skips leading spaces and sends text
 * with a hex prefix to ParseHex and anything else to ParseDecimal; nothing may follow the digits,
 * so "12 " fails.
 */
#include "settings/int_text.h"

#include <algorithm>

namespace kestrovane {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits form a 32-bit pattern; for example, "FFFFFFFF" gives -1, and nine or more digits are
// rejected.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t pattern = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    pattern = pattern << 4 | static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // A negative number may reach 2147483648, so "-2147483648" fits. Checking after each digit keeps
  // the 64-bit value from overflowing.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> TextToInt(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) return ParseHex(text.substr(prefix.size()));
  }
  return ParseDecimal(text);
}

std::string IntToText(std::int32_t value) {
  return std::to_string(value);
}

}  // namespace kestrovane
