#include "app/language.h"

namespace kestrovane {

Language ChosenLanguage(std::string_view stored, std::string_view systemLanguage) {
  if (stored == "ru") return Language::Russian;
  if (stored == "en") return Language::English;
  const bool russian = systemLanguage.substr(0, 2) == "ru" &&
                       (systemLanguage.size() == 2 || systemLanguage[2] == '-' ||
                        systemLanguage[2] == '_' || systemLanguage[2] == '.');
  return russian ? Language::Russian : Language::English;
}

Language ChosenLanguage(SettingsStore& store, std::string_view systemLanguage) {
  const StoredText stored = store.Read("Language");
  return ChosenLanguage(stored.kind == StoredText::Kind::Text ? stored.text : std::string(),
                        systemLanguage);
}

}  // namespace kestrovane
