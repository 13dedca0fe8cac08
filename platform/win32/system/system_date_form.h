#pragma once

#include <string>

#include "app/language.h"

namespace kestrovane::win32 {

// The user's short date and time of day as Windows writes them in the regional settings
// ("12/12/2026", "11:46 PM"), for the texts in English.
class SystemDateForm final : public DateForm {
 public:
  std::string ShortDate(const LocalDateTime& when) const override;
  std::string ShortDateTime(const LocalDateTime& when) const override;
};

}  // namespace kestrovane::win32
