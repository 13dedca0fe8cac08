#pragma once

#include <string>
#include <string_view>

#include "backup/clock.h"
#include "settings/settings_store.h"

namespace kestrovane {

// The language of everything the program shows. The copies' names never change with it.
enum class Language { Russian, English };

// The stored choice, "ru" or "en" (in any case, and as "ru_RU", "ru-RU", "en_US" and the like),
// wins; otherwise Russian for a user whose interface language is Russian ("ru", "ru-RU",
// "ru_RU.UTF-8"), English for everyone else.
Language ChosenLanguage(std::string_view stored, std::string_view systemLanguage);

// The same, with the choice read from the setting "Language", which is only ever written by hand:
// a value that cannot be read, or any other value, counts as none.
Language ChosenLanguage(SettingsStore& store, std::string_view systemLanguage);

// How the user's system writes a moment in its short form ("12/12/26", "12/12/26 11:46 PM"):
// texts in English follow it, while Russian keeps its own ("12.12.26 23:46").
class DateForm {
 public:
  virtual ~DateForm() = default;
  virtual std::string ShortDate(const LocalDateTime& when) const = 0;
  virtual std::string ShortDateTime(const LocalDateTime& when) const = 0;
};

}  // namespace kestrovane
