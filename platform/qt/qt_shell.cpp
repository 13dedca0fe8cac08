#include "qt_shell.h"

#include <QApplication>
#include <QMessageBox>

#include "app/program.h"
#include "qt_toolkit.h"

namespace kestrovane::qt {

void QtShell::SetTitle(const std::string& title) {
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void QtShell::ShowError(const std::string& message, const std::string& caption) {
  // Application-modal: the program's windows are disabled until the user answers, while its
  // timer goes on ticking in the box's event loop.
  QMessageBox::critical(DialogParent(), QString::fromStdString(caption),
                        QString::fromStdString(message));
}

void QtShell::Terminate() {
  QCoreApplication::exit(Program::kExitCode);
}

}  // namespace kestrovane::qt
