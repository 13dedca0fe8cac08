#include "app/language.h"

#include <optional>

namespace kestrovane {

namespace {

// The language a tag names by its first part, in any case and any of the usual forms: "ru",
// "RU", "ru-RU", "ru_RU", "ru_RU.UTF-8", "en_US"; nothing for any other.
std::optional<Language> LanguageOf(std::string_view tag) {
  // Blanks around a hand-written value are no part of it.
  const auto first = tag.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  tag = tag.substr(first, tag.find_last_not_of(" \t") + 1 - first);
  const std::string_view language = tag.substr(0, tag.find_first_of("-_.@"));
  const auto is = [&](std::string_view name) {
    return language.size() == 2 && (language[0] | 0x20) == name[0] &&
           (language[1] | 0x20) == name[1];
  };
  if (is("ru")) return Language::Russian;
  if (is("en")) return Language::English;
  return std::nullopt;
}

}  // namespace

Language ChosenLanguage(std::string_view stored, std::string_view systemLanguage) {
  if (const auto chosen = LanguageOf(stored)) return *chosen;
  return LanguageOf(systemLanguage) == Language::Russian ? Language::Russian : Language::English;
}

Language ChosenLanguage(SettingsStore& store, std::string_view systemLanguage) {
  const StoredText stored = store.Read("Language");
  return ChosenLanguage(stored.kind == StoredText::Kind::Text ? stored.text : std::string(),
                        systemLanguage);
}

}  // namespace kestrovane
