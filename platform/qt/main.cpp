// kestrovane: the Linux face. It supplies the Qt peers of the core's ports, starts the program
// hidden in the tray and runs Qt's event loop until the program ends.

#include <QApplication>

#include "app/program.h"
#include "posix_copier.h"
#include "qt_clock.h"
#include "qt_icons.h"
#include "qt_modal.h"
#include "qt_session.h"
#include "qt_settings_store.h"
#include "qt_shell.h"
#include "qt_toolkit.h"
#include "qt_tray.h"

int main(int argc, char** argv) {
  using namespace kestrovane;
  QApplication app(argc, argv);
  // Also the window class that the desktop (and the tests) know the program's windows by.
  QCoreApplication::setApplicationName(QStringLiteral("kestrovane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrovane"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON")));
  // The window only hides when closed; the program ends from the tray menu.
  QApplication::setQuitOnLastWindowClosed(false);
  qt::SessionEnd sessionEnd;

  qt::QtShell shell;
  qt::QtIcons icons;
  qt::QtToolkit toolkit(icons);
  qt::QtModal modal;
  qt::QtTray tray(icons, toolkit);
  qt::QtClock clock;
  qt::PosixCopier copier;
  qt::QtSettingsStore store(qt::QtSettingsStore::DefaultConfigHome());
  const Platform platform{shell, toolkit, modal, tray, icons, clock, copier, store, "/"};

  Program program(platform);
  if (!program.Application.Terminated()) QApplication::exec();
  return Program::kExitCode;
}
