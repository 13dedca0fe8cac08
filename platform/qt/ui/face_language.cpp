#include "ui/face_language.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>

namespace kestrovane::qt {
namespace {

// As UTC, so that a time the clock skipped or repeated is written as it was read, not moved.
QDateTime ToQt(const LocalDateTime& when) {
  return {QDate(when.year, when.month, when.day), QTime(when.hour, when.minute, when.second),
          Qt::UTC};
}

}  // namespace

std::string SystemLanguage() {
  return QLocale::system().uiLanguages().value(0).toStdString();
}

FaceTranslations::FaceTranslations(Language language) {
  if (language != Language::Russian) return;
  // Built in by qt_add_translations under the prefix /i18n.
  installed_ = face_.load(QStringLiteral(":/i18n/kestrovane_ru.qm"));
  if (installed_) QCoreApplication::installTranslator(&face_);
  // Qt's own, from the system's Qt (qt6-translations-l10n): without it its dialogs stay English.
  if (qt_.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt_);
  }
}

FaceTranslations::~FaceTranslations() {
  // Removing one never installed does nothing.
  QCoreApplication::removeTranslator(&qt_);
  QCoreApplication::removeTranslator(&face_);
}

std::string QtDateForm::ShortDate(const LocalDateTime& when) const {
  return QLocale::system().toString(ToQt(when).date(), QLocale::ShortFormat).toStdString();
}

std::string QtDateForm::ShortDateTime(const LocalDateTime& when) const {
  return QLocale::system().toString(ToQt(when), QLocale::ShortFormat).toStdString();
}

}  // namespace kestrovane::qt
