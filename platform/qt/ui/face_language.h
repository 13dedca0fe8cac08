#pragma once

#include <QTranslator>
#include <string>

#include "app/language.h"

namespace kestrovane::qt {

// The user's interface language as the system tells it ("ru-RU", "en-US"): the first of its
// interface languages, which LANGUAGE and LC_MESSAGES decide.
std::string SystemLanguage();

// The face's own texts are written in English; for Russian these translate them, and Qt's
// dialogs (a file chooser's buttons, an error box's Yes and No) with them. Made before any
// window, so that every text is built translated; they are taken back when this goes.
class FaceTranslations {
 public:
  explicit FaceTranslations(Language language);
  ~FaceTranslations();
  FaceTranslations(const FaceTranslations&) = delete;
  FaceTranslations& operator=(const FaceTranslations&) = delete;

  // Whether the face's own Russian texts were found (they are built into the program).
  bool Installed() const { return installed_; }

 private:
  QTranslator face_;
  QTranslator qt_;
  bool installed_ = false;
};

// The system's short form of a moment ("12/12/26 11:46 PM"), for texts in English.
class QtDateForm final : public DateForm {
 public:
  std::string ShortDate(const LocalDateTime& when) const override;
  std::string ShortDateTime(const LocalDateTime& when) const override;
};

}  // namespace kestrovane::qt
