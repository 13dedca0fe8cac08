/*
 * Shows the file chooser and the error box, parented to the properties window only while it is
 * visible, so they stay above it; otherwise they have no parent.
 */
#include "qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "properties_window.h"

namespace kestrovane::qt {

std::optional<std::string> QtDialogs::ChooseFile(const std::string& startWith) {
  QFileDialog dialog(Parent());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a file that does not exist yet may be chosen
  dialog.setNameFilter(QStringLiteral("Все файлы (*)"));
  if (!startWith.empty()) dialog.selectFile(QString::fromStdString(startWith));
  // Cancelling, or accepting with nothing selected, gives no file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst().toStdString();
}

void QtDialogs::ShowError(const std::string& message, const std::string& caption) {
  QMessageBox::critical(Parent(), QString::fromStdString(caption), QString::fromStdString(message));
}

QWidget* QtDialogs::Parent() const {
  return window_.isVisible() ? &window_ : nullptr;
}

}  // namespace kestrovane::qt
