#include "ui/system_dialogs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "ui/properties_window.h"

namespace kestrovane::qt {

std::optional<std::string> SystemDialogs::ChooseFile(const std::string& startWith) {
  QFileDialog dialog(Parent());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a file that does not exist yet may be chosen
  dialog.setNameFilter(tr("All files (*)"));
  if (!startWith.empty()) dialog.selectFile(QString::fromStdString(startWith));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst().toStdString();
}

std::optional<std::string> SystemDialogs::ChooseFolder(const std::string& startWith) {
  // Looking at the folder here is no worse than the dialog listing it, which the user asked for.
  const QString start = QString::fromStdString(startWith);
  const QString from = !start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath();
  const QString chosen = QFileDialog::getExistingDirectory(Parent(), tr("Folder for Copies"), from,
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void SystemDialogs::ShowError(const std::string& message, const std::string& caption) {
  QMessageBox::critical(Parent(), QString::fromStdString(caption), QString::fromStdString(message));
}

void SystemDialogs::ShowInFolder(const std::string& folder, const std::string& selected) {
  const QDir dir(folder.empty() ? QDir::currentPath() : QString::fromStdString(folder));
  const QUrl folderUrl = QUrl::fromLocalFile(dir.absolutePath());
  const QString item =
      selected.empty() ? QString() : dir.absoluteFilePath(QString::fromStdString(selected));
  // Without an item to choose (no copy yet and the file gone), the folder alone. Nothing here
  // looks at the folder: one that stopped answering would hold up the windows' thread.
  const bool choose = !item.isEmpty();
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"),
      choose ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders"));
  // The URIs, and the start-up id of a program started without one.
  const QUrl shown = choose ? QUrl::fromLocalFile(item) : folderUrl;
  call << QStringList{shown.toString(QUrl::FullyEncoded)} << QString();
  // A bus that is not there answers with an error at once; a file manager being started may take
  // seconds, so the answer is awaited in the event loop.
  auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer,
                   [folderUrl](QDBusPendingCallWatcher* finished) {
                     if (finished->isError()) QDesktopServices::openUrl(folderUrl);
                     finished->deleteLater();
                   });
}

bool SystemDialogs::Confirm(const std::string& question, const std::string& caption) {
  return QMessageBox::question(Parent(), QString::fromStdString(caption),
                               QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> SystemDialogs::ChooseSaveFile(const std::string& startWith) {
  const QString chosen =
      QFileDialog::getSaveFileName(Parent(), tr("Save As"), QString::fromStdString(startWith));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

bool SystemDialogs::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

QWidget* SystemDialogs::Parent() const {
  if (versions_ && versions_->isVisible() &&
      (versions_->isActiveWindow() || !window_.isVisible())) {
    return versions_;
  }
  return window_.isVisible() ? &window_ : nullptr;
}

}  // namespace kestrovane::qt
