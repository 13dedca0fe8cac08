#pragma once

// The tests' own desktop: a D-Bus session bus of their own, a catcher of the URLs the program
// asks the desktop to open, so that no test ever reaches the user's file manager, and its
// language: Russian, the language of the texts most tests check.

#include <QObject>
#include <QUrl>
#include <QVector>
#include <optional>

#include "ui/face_language.h"

namespace kestrovane::qt::testing {

// Starts a private session bus for this process and points DBUS_SESSION_BUS_ADDRESS at it; before
// the QApplication, as Qt may look at the bus from then on. Without dbus-daemon there is no
// session bus at all.
void StartPrivateSessionBus();
void StopPrivateSessionBus();

// The face's and Qt's Russian translations, installed for the tests while this lives (made after
// the QApplication, gone before it).
class InRussian {
 public:
  InRussian();
  ~InRussian();
  InRussian(const InRussian&) = delete;
  InRussian& operator=(const InRussian&) = delete;
  bool Installed() const;

 private:
  std::optional<FaceTranslations> translations_;
  friend class InEnglish;
};

// While one lives, the face's texts are its own English ones: made before the windows and the
// tray of a test, they are built in English.
class InEnglish {
 public:
  InEnglish();
  ~InEnglish();
  InEnglish(const InEnglish&) = delete;
  InEnglish& operator=(const InEnglish&) = delete;
};

// Every URL that QDesktopServices::openUrl was given for a local file, in order.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  static OpenedUrls& Catch();  // from now on, in place of the desktop's handler
  QVector<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

}  // namespace kestrovane::qt::testing
