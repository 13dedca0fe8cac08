#include "backup/exclusions.h"

#include <cstddef>

#include "backup/letter_case.h"

namespace kestrovane {
namespace {

// Whether `name` matches `pattern` ('*' any run, '?' one byte of a character). The classic
// walk with one point to go back to: the last '*' and where the name stood then, so that a
// name is read once per '*' at most, never in exponential time.
bool Glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == name[n] || pattern[p] == '?')) {
      // '?' takes a whole character: the continuation bytes of a UTF-8 one come with it.
      if (pattern[p] == '?') {
        while (n + 1 < name.size() && (static_cast<unsigned char>(name[n + 1]) & 0xC0) == 0x80) ++n;
      }
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Exclusions::Exclusions(std::string_view patterns, bool ignoreCase) : ignoreCase_(ignoreCase) {
  while (!patterns.empty()) {
    const std::size_t end = patterns.find(';');
    std::string_view pattern = Trimmed(patterns.substr(0, end));
    patterns = end == std::string_view::npos ? std::string_view{} : patterns.substr(end + 1);
    const bool folder = !pattern.empty() && pattern.back() == '/';
    if (folder) pattern.remove_suffix(1);
    if (pattern.empty()) continue;
    (folder ? folders_ : files_).push_back(ignoreCase ? Lowered(pattern) : std::string(pattern));
  }
}

bool Exclusions::Matches(const std::vector<std::string>& patterns, std::string_view name) const {
  const std::string lowered = ignoreCase_ ? Lowered(name) : std::string();
  const std::string_view seen = ignoreCase_ ? std::string_view(lowered) : name;
  for (const std::string& pattern : patterns) {
    if (Glob(pattern, seen)) return true;
  }
  return false;
}

}  // namespace kestrovane
