/*
 * Lowers the case of UTF-8 text for comparing names: ASCII capitals and the two-byte Cyrillic
 * capitals noted below change, every other byte passes through, and the length stays the same.
 */
#include "backup/letter_case.h"

namespace kestrovane {

std::string Lowered(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 'A' && byte <= 'Z') {
      lowered += static_cast<char>(byte - 'A' + 'a');
      continue;
    }
    if (at + 1 < text.size() && (byte == 0xD0 || byte == 0xD1)) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      // The code point, and the one in lower case for А-Я (U+0410..042F), Ѐ-Џ (U+0400..040F).
      const unsigned point = ((byte & 0x1Fu) << 6) | (next & 0x3Fu);
      unsigned small = point;
      if (point >= 0x410 && point <= 0x42F) small = point + 0x20;
      if (point >= 0x400 && point <= 0x40F) small = point + 0x50;
      // For example "Я" (D0 AF) is point 0x42F, lowered to 0x44F and written back as D1 8F.
      lowered += static_cast<char>(0xC0 | (small >> 6));
      lowered += static_cast<char>(0x80 | (small & 0x3F));
      ++at;
      continue;
    }
    lowered += static_cast<char>(byte);
  }
  return lowered;
}

}  // namespace kestrovane
