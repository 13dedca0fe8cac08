/*
 * Reads and writes the INI text of QSettings' files without QSettings. Parse splits the lines,
 * follows the current section, and decodes keys (%XX, %UXXXX, '\' for '/') and values (quotes,
 * escapes, comments). It files each value under the first part of its whole key, as QSettings
 * groups it when writing. A line that is not text, or that has no key, marks the result damaged.
 * Values in QSettings' typed forms are kept as written. Serialize sorts the sections, re-encodes
 * names and plain values as QSettings writes them, and skips empty sections. Set, MoveGroup and
 * RemoveGroup edit the parsed sections and return whether anything changed.
 */
#include "system/settings_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestrovane::qt {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only called on a digit that IsHexDigit accepted. Setting bit 0x20 folds 'A'–'F' onto 'a'–'f', so
// 'C' (0x43) becomes 'c' (0x63), giving 12.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Drops spaces and tabs at both ends; an empty or all-blank text gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Folds ASCII letters only; the four-iterator std::equal makes texts of different lengths unequal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

// One to four bytes by range. For example, U+00E9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 |
// (0xE9 & 0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The next code point of valid UTF-8 at `at`, which it moves past; nothing when the bytes there
// are not UTF-8 (and then `at` is undefined).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t point = 0;
  // 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form; 0xF4 is
  // the last lead byte whose sequences can stay within U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Each continuation byte must be 10xxxxxx and adds six bits; text that ends mid-sequence fails.
  for (int i = 0; i < more; ++i) {
    if (at >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3F);
  }
  constexpr std::array<char32_t, 4> kSmallest{0, 0x80, 0x800, 0x10000};
  // For example, E0 80 80 decodes to 0 with more = 2, which is below 0x800 and so refused.
  // Surrogate halves and points past U+10FFFF are refused on the next line.
  if (point < kSmallest[static_cast<std::size_t>(more)]) return std::nullopt;  // overlong
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
  return point;
}

// A line of text: UTF-8, and no control character but the tab (QSettings writes them escaped).
bool IsTextLine(std::string_view line) {
  // Any invalid UTF-8, or a control character such as a NUL, fails the line; Parse then marks the
  // file damaged.
  for (std::size_t at = 0; at < line.size();) {
    const auto point = NextCodePoint(line, at);
    if (!point || (*point < 0x20 && *point != '\t')) return false;
  }
  return true;
}

// Text built from UTF-16 code units, as QSettings' escapes give them: a surrogate pair becomes
// one character, a lone surrogate the replacement character.
class Utf16Text {
 public:
  // A high surrogate waits in high_ for the next unit. The destructor flushes a trailing one as
  // U+FFFD, so the object must end before `out` is used further.
  explicit Utf16Text(std::string& out) : out_(out) {}
  ~Utf16Text() { Flush(); }
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;

  // Masks the unit to 16 bits, so \x10041 acts as 0x0041. D83D followed by DE00 joins to 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600.
  void Unit(std::uint32_t unit) {
    unit &= 0xFFFF;
    if (high_ && unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    Flush();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = static_cast<char32_t>(unit);
    } else {
      AppendUtf8(out_, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }
  // A plain byte ends any pending high surrogate, which is written as U+FFFD before the byte.
  void Byte(char byte) {
    Flush();
    out_ += byte;
  }

 private:
  void Flush() {
    if (high_) AppendUtf8(out_, 0xFFFD);
    high_ = 0;
  }
  std::string& out_;
  char32_t high_ = 0;
};

// Covers the one-letter escapes and the characters that escape to themselves. Any other code gives
// nothing, and DecodeValue then tries hex and octal or drops it.
std::optional<char> SimpleEscape(char code) {
  switch (code) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
      return code;
    default:
      return std::nullopt;
  }
}

// A value's text as QSettings reads it (quotes, escapes, a comment after an unquoted ';',
// unquoted blanks at either end dropped), except that the value ends with its line and a comma
// is text.
std::string DecodeValue(std::string_view raw) {
  std::string out;
  bool quoted = false;  // blanks at the end are kept once a quote was seen, as QSettings keeps them
  {
    // Scoped so that its destructor flushes a pending surrogate into `out` before the trailing
    // blanks are trimmed below.
    Utf16Text text(out);
    bool inQuotes = false;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
      while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    };
    skipBlanks();
    while (i < raw.size()) {
      const char c = raw[i++];
      if (c == '\\') {
        // A backslash at the very end of the line is dropped.
        if (i == raw.size()) break;
        const char code = raw[i++];
        std::uint32_t unit = 0;
        if (const auto simple = SimpleEscape(code)) {
          text.Byte(*simple);
        } else if (code == 'x') {
          // A \x with no hex digit after it yields nothing. Otherwise the digits run while they
          // are hex, so \x41 gives 'A', and Unit keeps only 16 bits.
          if (i == raw.size() || !IsHexDigit(raw[i])) continue;
          while (i < raw.size() && IsHexDigit(raw[i])) unit = unit * 16 + HexValue(raw[i++]);
          text.Unit(unit);
        } else if (code >= '0' && code <= '7') {
          // Octal runs while the digits are 0–7: \101 gives 65, 'A', and \0 gives NUL.
          unit = code - '0';
          while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
            unit = unit * 8 + (raw[i++] - '0');
          text.Unit(unit);
        }  // any other character after a backslash is dropped with it, as QSettings drops it
      } else if (c == '"') {
        // Quotes toggle. After a closing quote, blanks up to the next character are skipped, so
        // "a" "b" reads as ab.
        quoted = true;
        inQuotes = !inQuotes;
        if (!inQuotes) skipBlanks();
      } else if (c == ';' && !inQuotes) {
        break;  // the rest of the line is a comment
      } else {
        text.Byte(c);
      }
    }
  }
  // On an empty or all-blank result, npos + 1 wraps to 0 and everything is erased.
  if (!quoted) out.erase(out.find_last_not_of(kBlanks) + 1);
  return out;
}

// A key or section name as QSettings escapes it: '/' as '\', %XX and %UXXXX for other characters.
std::string DecodeKey(std::string_view raw) {
  std::string out;
  Utf16Text text(out);
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '\\') {
      text.Byte('/');
      ++i;
      continue;
    }
    // %U takes four hex digits and % takes two. A % without enough valid digits stays a literal
    // '%', so %20 gives a space and %U00E9 gives two UTF-8 bytes.
    const bool wide = c == '%' && i + 1 < raw.size() && raw[i + 1] == 'U';
    const std::size_t digits = wide ? 4 : 2;
    const std::size_t first = i + (wide ? 2 : 1);
    if (c != '%' || first + digits > raw.size() ||
        !std::all_of(raw.begin() + first, raw.begin() + first + digits, IsHexDigit)) {
      text.Byte(c);
      ++i;
      continue;
    }
    std::uint32_t unit = 0;
    for (std::size_t d = first; d < first + digits; ++d) unit = unit * 16 + HexValue(raw[d]);
    text.Unit(unit);
    i = first + digits;
  }
  return out;
}

// The inverse of DecodeKey. Letters, digits, '_', '-' and '.' stay; '/' becomes '\'; points up to
// 0xFF become %XX and larger ones %UXXXX; invalid UTF-8 is written as U+FFFD.
void AppendEscapedKey(std::string& out, std::string_view key) {
  for (std::size_t at = 0; at < key.size();) {
    const char32_t point = NextCodePoint(key, at).value_or(0xFFFD);
    const bool plain = (point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') ||
                       (point >= '0' && point <= '9') || point == '_' || point == '-' ||
                       point == '.';
    if (point == '/') {
      out += '\\';
    } else if (plain) {
      out += static_cast<char>(point);
    } else if (point <= 0xFF) {
      out += '%';
      out += kUpperHex[point / 16];
      out += kUpperHex[point % 16];
    } else {
      const auto appendUnit = [&out](char32_t unit) {
        out += "%U";
        for (int shift = 12; shift >= 0; shift -= 4) out += kUpperHex[(unit >> shift) & 0xF];
      };
      if (point < 0x10000) {
        appendUnit(point);
      } else {
        // For example, U+1F600: 0xF600 >> 10 = 0x3D gives %UD83D, and 0xF600 & 0x3FF = 0x200 gives
        // %UDE00.
        appendUnit(0xD800 + ((point - 0x10000) >> 10));
        appendUnit(0xDC00 + ((point - 0x10000) & 0x3FF));
      }
    }
  }
}

// Lowercase, with no leading zero: 10 gives "a" and 31 gives "1f"; values here stay below 256.
void AppendLowerHex(std::string& out, unsigned value) {
  if (value >= 16) out += kLowerHex[value / 16];
  out += kLowerHex[value % 16];
}

// A text as QSettings writes a string: escapes for control characters, quotes and backslashes,
// the whole in quotes when it holds ';', ',' or '=' or starts or ends with a blank, and an extra
// '@' before a text that starts with one (a lone '@' would start a typed value).
void AppendEncodedText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  // Parse removes one '@' from a leading "@@", so this gives the text back.
  if (!text.empty() && text.front() == '@') out += '@';
  bool needsQuotes = false;
  bool escapeNextIfHex = false;  // a hex digit after \x.. would read as part of the escape
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    // After \0 or \x.., a following hex digit is escaped too, so NUL then '7' becomes \0\x37,
    // because \07 would read as one octal escape. The flag stays set here, so a whole run of
    // digits is escaped.
    if (escapeNextIfHex && IsHexDigit(c)) {
      out += "\\x";
      AppendLowerHex(out, byte);
      continue;
    }
    escapeNextIfHex = false;
    switch (c) {
      case '\0':
        out += "\\0";
        escapeNextIfHex = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        if (byte <= 0x1F) {
          out += "\\x";
          AppendLowerHex(out, byte);
          escapeNextIfHex = true;
        } else {
          out += c;
        }
    }
  }
  // The quotes go around everything written for this text, including a doubled '@'. The space
  // check looks at the escaped output, where a tab is already \t.
  if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
    out.insert(start, 1, '"');
    out += '"';
  }
}

// QSettings' forms of values of other types, which it reads as those types.
bool IsTypedForm(std::string_view text) {
  // Such a value is stored as typed: Serialize writes it back unescaped, and Holds never counts it
  // as equal to a plain text.
  constexpr std::string_view kTypes[] = {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(",
                                         "@Size(",      "@Point(",   "@String(",   "@Invalid("};
  return text.ends_with(')') &&
         std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](std::string_view t) { return text.starts_with(t); });
}

}  // namespace

SettingsText SettingsText::Parse(std::string_view text) {
  SettingsText parsed;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string section;
  while (!text.empty()) {
    // A line ends at \r\n, \r or \n; \r\n is consumed as one break.
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end);
    if (text.starts_with("\r\n")) {
      text.remove_prefix(2);
    } else if (!text.empty()) {
      text.remove_prefix(1);
    }

    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;
    if (!IsTextLine(content)) {
      parsed.damaged_ = true;
      continue;
    }
    if (content.front() == '[') {
      // A '[' line without ']' is damage; any text after ']' is ignored.
      const std::size_t close = content.find(']');
      if (close == std::string_view::npos) {
        parsed.damaged_ = true;
        continue;
      }
      const std::string_view name = Trimmed(content.substr(1, close - 1));
      // [General] holds the values outside any section; a section of that name is [%General].
      if (EqualsIgnoringCase(name, "general")) {
        section.clear();
      } else if (EqualsIgnoringCase(name, "%general")) {
        // The '%' is dropped, so [%General] names a section "General", which Serialize writes back
        // as [%General].
        section = std::string(name.substr(1));
      } else {
        section = DecodeKey(name);
      }
      continue;
    }
    // The first '=' splits the key from the value, so a value may hold '='. A line with no '=' or
    // an empty key is damage.
    const std::size_t equals = content.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : Trimmed(content.substr(0, equals));
    if (key.empty()) {
      parsed.damaged_ = true;
      continue;
    }
    std::string value = DecodeValue(content.substr(equals + 1));
    const bool typed = IsTypedForm(value);
    if (typed) {
      // Keeps the raw text, quotes and escapes included, so Serialize gives back what was read.
      value = std::string(Trimmed(content.substr(equals + 1)));  // kept as written
    } else if (value.starts_with("@@")) {
      // A plain text starting with '@' is written with the '@' doubled; one of them is removed
      // here.
      value.erase(0, 1);
    }
    // The value's whole key, split where QSettings splits it when it writes the file.
    std::string whole = section.empty() ? DecodeKey(key) : section + '/' + DecodeKey(key);
    // Only the first '/' splits. Under [Kestrovane], the key Files\2\Interval gives section
    // "Kestrovane" and name "Files/2/Interval"; in [General], it gives section "Files" and name
    // "2/Interval".
    const std::size_t slash = whole.find('/');
    const std::string_view valueSection =
        slash == std::string::npos ? std::string_view() : std::string_view(whole).substr(0, slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    // A repeated key overwrites the earlier value, so the last one in the file counts.
    parsed.SectionNamed(valueSection).values[std::move(name)] = {std::move(value), typed};
  }
  return parsed;
}

// A linear search by exact name. It appends an empty section when none matches, so a lookup made
// for writing always yields one.
SettingsText::Section& SettingsText::SectionNamed(std::string_view name) {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& s) { return s.name == name; });
  if (found != sections_.end()) return *found;
  return sections_.emplace_back(Section{std::string(name), {}});
}

// As SectionNamed, but never adds a section; null when the section is absent, which the editing
// methods read as nothing to change.
SettingsText::Section* SettingsText::FindSection(std::string_view name) {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& s) { return s.name == name; });
  return found == sections_.end() ? nullptr : &*found;
}

// Typed values are found too, as their raw text.
const std::string* SettingsText::Find(std::string_view section, std::string_view name) const {
  for (const Section& s : sections_) {
    if (s.name != section) continue;
    const auto value = s.values.find(std::string(name));
    return value == s.values.end() ? nullptr : &value->second.text;
  }
  return nullptr;
}

bool SettingsText::Holds(std::string_view section, std::string_view name,
                         std::string_view text) const {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& s) { return s.name == section; });
  if (found == sections_.end()) return false;
  const auto value = found->values.find(std::string(name));
  // A typed value never holds a text, so Set over a typed value rewrites it as plain.
  return value != found->values.end() && !value->second.typed && value->second.text == text;
}

bool SettingsText::Set(std::string_view section, std::string_view name, std::string text) {
  // False when an equal plain value is already there, which lets a caller skip writing the file.
  if (Holds(section, name, text)) return false;
  SectionNamed(section).values[std::string(name)] = {std::move(text), false};
  return true;
}

bool SettingsText::HasGroup(std::string_view section, std::string_view group) const {
  // Keys are ordered, so lower_bound lands on the first key under group + '/' if there is one. For
  // example, Files/2/Interval makes both Files and Files/2 groups.
  const std::string prefix = std::string(group) + '/';
  for (const Section& s : sections_) {
    if (s.name != section) continue;
    const auto first = s.values.lower_bound(prefix);
    return first != s.values.end() && first->first.starts_with(prefix);
  }
  return false;
}

std::vector<std::string> SettingsText::Groups(std::string_view section,
                                              std::string_view parent) const {
  const std::string prefix = std::string(parent) + '/';
  std::vector<std::string> groups;
  for (const Section& s : sections_) {
    if (s.name != section) continue;
    for (auto at = s.values.lower_bound(prefix);
         at != s.values.end() && at->first.starts_with(prefix); ++at) {
      // Only the next level is listed. Every key of one group shares the prefix group + '/', so
      // those keys are adjacent, and Files/2/Interval with Files/2/Name gives 2 once.
      const std::size_t end = at->first.find('/', prefix.size());
      // A value of the parent itself is no group.
      if (end == std::string::npos) continue;
      std::string group = at->first.substr(prefix.size(), end - prefix.size());
      if (groups.empty() || groups.back() != group) groups.push_back(std::move(group));
    }
  }
  return groups;
}

bool SettingsText::Remove(std::string_view section, std::string_view name) {
  Section* s = FindSection(section);
  return s != nullptr && s->values.erase(std::string(name)) > 0;
}

bool SettingsText::RemoveGroup(std::string_view section, std::string_view group) {
  Section* s = FindSection(section);
  if (s == nullptr) return false;
  // The keys under the prefix form one contiguous run, which is erased. An emptied section stays
  // in place, and Serialize skips it.
  const std::string prefix = std::string(group) + '/';
  auto at = s->values.lower_bound(prefix);
  const auto first = at;
  while (at != s->values.end() && at->first.starts_with(prefix)) ++at;
  s->values.erase(first, at);
  return first != at;
}

bool SettingsText::MoveGroup(std::string_view section, std::string_view from, std::string_view to,
                             const std::vector<std::string>& names) {
  // An empty `to` moves the group's values to the top of the section.
  const std::string into = to.empty() ? std::string() : std::string(to) + '/';
  bool changed = false;
  // The listed names are removed at the destination first, so no old value the moved group lacks
  // stays there. Moving Files/3 to Files/2 with {Interval, Name} drops Files/2/Interval and
  // Files/2/Name.
  for (const std::string& name : names) changed |= Remove(section, into + name);
  Section* s = FindSection(section);
  if (s == nullptr) return changed;
  const std::string prefix = std::string(from) + '/';
  // Collected before reinsertion. When `to` starts with `from` (Files to Files/old), keys written
  // back during the walk would land inside the range being walked.
  std::vector<std::pair<std::string, Value>> moving;
  for (auto at = s->values.lower_bound(prefix);
       at != s->values.end() && at->first.starts_with(prefix);) {
    moving.emplace_back(into + at->first.substr(prefix.size()), std::move(at->second));
    at = s->values.erase(at);
  }
  // A moved key replaces any destination value that `names` did not list.
  for (auto& [name, value] : moving) s->values[std::move(name)] = std::move(value);
  return changed || !moving.empty();
}

std::string SettingsText::Serialize() const {
  // QSettings writes the sections sorted by name, the values outside any ("") first.
  std::vector<const Section*> sorted;
  for (const Section& section : sections_) sorted.push_back(&section);
  std::sort(sorted.begin(), sorted.end(),
            [](const Section* a, const Section* b) { return a->name < b->name; });
  std::string out;
  for (const Section* sectionAt : sorted) {
    const Section& section = *sectionAt;
    if (section.values.empty()) continue;  // QSettings writes no empty section
    // One blank line separates the sections.
    if (!out.empty()) out += '\n';
    // The unnamed section is written as [General]. A real section named general, in any case, is
    // written as [%General], so Parse does not read it back as the unnamed one.
    if (section.name.empty()) {
      out += "[General]";
    } else if (EqualsIgnoringCase(section.name, "general")) {
      out += "[%General]";
    } else {
      out += '[';
      AppendEscapedKey(out, section.name);
      out += ']';
    }
    out += '\n';
    for (const auto& [name, value] : section.values) {
      AppendEscapedKey(out, name);
      out += '=';
      // Typed values go out as they were read; plain ones are escaped and quoted by
      // AppendEncodedText.
      if (value.typed) {
        out += value.text;
      } else {
        AppendEncodedText(out, value.text);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace kestrovane::qt
