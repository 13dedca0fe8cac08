#pragma once

// The tests' own desktop: a D-Bus session bus of their own and a catcher of the URLs the program
// asks the desktop to open, so that no test ever reaches the user's file manager.

#include <QObject>
#include <QUrl>
#include <QVector>

namespace kestrovane::qt::testing {

// Starts a private session bus for this process and points DBUS_SESSION_BUS_ADDRESS at it; before
// the QApplication, as Qt may look at the bus from then on. Without dbus-daemon there is no
// session bus at all.
void StartPrivateSessionBus();
void StopPrivateSessionBus();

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
