#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovane {

// Reads a stored integer: leading spaces, then an optionally signed decimal number in 32-bit
// range, or "$", "x", "X", "0x", "0X" and one to eight hexadecimal digits taken as a 32-bit
// pattern; nothing may follow. Anything else does not convert.
std::optional<std::int32_t> TextToInt(std::string_view text);

// Plain signed decimal: no plus sign, no leading zeros.
std::string IntToText(std::int32_t value);

}  // namespace kestrovane
