// A bare Qt program with one tray icon and one hidden window: what any Qt tray utility costs.

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QWidget window;
  QSystemTrayIcon tray{QIcon{QStringLiteral(":/icons/MAIN")}};
  tray.setToolTip(QStringLiteral("bare"));
  tray.show();
  return QApplication::exec();
}
