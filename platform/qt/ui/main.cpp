// kestrovane: the Linux face. It makes the Qt views and system services, starts the program
// in the tray and runs Qt's event loop until the program ends.

#include <unistd.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/tray_app.h"
#include "system/inotify_save_watch.h"
#include "system/local_clock.h"
#include "system/posix_copier.h"
#include "system/posix_files.h"
#include "system/posix_restoring.h"
#include "system/private_folder.h"
#include "system/session_end.h"
#include "system/settings_file.h"
#include "system/single_instance.h"
#include "system/thread_background.h"
#include "system/xdg_login_start.h"
#include "ui/face_language.h"
#include "ui/presenter_wiring.h"
#include "ui/properties_window.h"
#include "ui/system_dialogs.h"
#include "ui/system_tray.h"
#include "ui/versions_window.h"

namespace {

class QtEventLoop : public kestrovane::EventLoop {
 public:
  // Ends nested loops too (an error box open at the time), then the main one.
  void Quit() override { QCoreApplication::exit(0); }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrovane;
  // Before Qt and anything of the program's: a command from a script needs no display, and a
  // second start only hands its command (by default: show the window) to the first one, making no
  // copy and no icon of its own. Before SIGTERM is caught, so that it still ends a start waiting
  // here.
  // The program's own folder, where later starts meet it and copies for viewing go; the cache is
  // the last resort, where a session has no runtime folder of the user's.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  const std::string ownFolder = qt::ProgramFolder(
      {qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString(), "/run/user", cache.toStdString()});
  const QString meetingPlace = QString::fromStdString(ownFolder);
  qt::SingleInstance instance(meetingPlace);
  const Launch launch =
      LaunchFromCommandLine(std::vector<std::string>(argv + 1, argv + argc), instance, false);
  std::fputs(launch.output.c_str(), stdout);
  std::fputs(launch.errors.c_str(), stderr);
  if (!launch.run) return launch.exitCode;

  QApplication application(argc, argv);
  // Also the window class that the desktop (and the tests) know the program's windows by.
  QCoreApplication::setApplicationName(QStringLiteral("kestrovane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrovane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON")));
  // The window only hides when closed; the program ends from the tray menu.
  QApplication::setQuitOnLastWindowClosed(false);
  qt::SessionEnd sessionEnd;
  // The language, before any window or text is made: the stored choice, else the system's.
  qt::SettingsFile store(qt::SettingsFile::DefaultConfigHome());
  const Language language = ChosenLanguage(store, qt::SystemLanguage());
  const qt::FaceTranslations translations(language);
  const qt::QtDateForm dates;

  qt::SystemTray tray;
  qt::PropertiesWindow properties(language);
  qt::VersionsWindow versions;
  qt::SystemDialogs dialogs(properties, &versions);
  QtEventLoop loop;
  qt::LocalClock clock;
  qt::PosixCopier copier;
  qt::PosixFiles files;
  qt::PosixRestoring restoring(ownFolder);
  // Made after what its work uses, so that it is stopped, and its thread joined, before they go.
  qt::ThreadBackground background;
  qt::XdgLoginStart loginStart(qt::SettingsFile::DefaultConfigHome(),
                               QCoreApplication::applicationFilePath());
  qt::InotifySaveWatch saves;

  TrayApp app({tray, properties, versions, dialogs, loop, background, clock, copier, files,
               restoring, store, loginStart, saves, "/", language, &dates});
  saves.OnSaved([&app](const std::string& path) { app.FileSaved(path); });
  saves.OnTreeChanged([&app](const std::string& tree) { app.TreeChanged(tree); });
  saves.OnWatchesShort([&app](const std::string& tree) { app.WatchesShort(tree); });
  qt::ConnectToPresenter(tray, properties, versions, app);
  QObject::connect(&sessionEnd, &qt::SessionEnd::ending, [&app] { app.SessionEnding(); });
  instance.Hear([&app](const std::string& request) { return app.Answer(request); });
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&app] { app.Tick(); });
  ticker.start(1000);
  app.Start(launch.atStart, launch.file);
  // No folder of the user's own where later starts would look: they will not find this one, and
  // the user is told once why a second icon may come.
  if (meetingPlace.isEmpty() && !app.Ended()) {
    tray.Notify(kAppTitle, QCoreApplication::translate(
                               "main",
                               "A second start will not find this program: the folder %1 "
                               "belongs to someone else.")
                               .arg(cache + QStringLiteral("/kestrovane"))
                               .toStdString());
  }

  if (!app.Ended()) QApplication::exec();
  saves.Stop();
  // A copy, a look-up or a look for saves left waiting on a file system that stopped answering
  // still uses what the destructors would free, and its thread cannot be joined: the program ends
  // here, its settings already saved. The kernel keeps such a thread until the file system answers,
  // and with it the process's descriptors: they are closed first, so that the icon goes and a later
  // start finds the socket free.
  if (background.Abandoned() || saves.Abandoned()) {
    std::fflush(nullptr);
    ::close_range(3, ~0U, 0);
    std::_Exit(0);
  }
  return 0;
}
