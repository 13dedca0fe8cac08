/*
 * Shows the core's popup menus and open dialogs with Qt widgets, and turns the core's
 * pipe-separated file filter into Qt name filters. Popup pairs each Qt action with its menu item,
 * so that the choice can still be matched to its item after the menu has closed.
 */
#include "qt_modal.h"

#include <QFileDialog>
#include <QMenu>
#include <QStringList>
#include <utility>
#include <vector>

#include "qt_toolkit.h"

namespace kestrovane::qt {

void QtModal::Popup(TPopupMenu& menu, TPoint at) {
  QMenu popup;
  std::vector<std::pair<QAction*, const TMenuItem*>> actions;
  for (const TMenuItem* item : menu.Items) {
    if (item->IsSeparator()) {
      popup.addSeparator();
    } else {
      actions.emplace_back(popup.addAction(QString::fromStdString(item->Caption)), item);
    }
  }
  // The chosen item runs after the menu has closed, as a menu command does.
  QAction* chosen = popup.exec(QPoint(at.x, at.y));
  // A dismissed menu gives a null action, which matches no item, so nothing runs.
  for (const auto& [action, item] : actions) {
    if (action == chosen) item->UserClick();
  }
}

bool QtModal::ExecuteOpenDialog(TOpenDialog& dialog) {
  QFileDialog box(DialogParent());
  box.setAcceptMode(QFileDialog::AcceptOpen);
  box.setFileMode(QFileDialog::AnyFile);  // a name that does not exist yet is accepted too
  box.setNameFilters(NameFilters(dialog.Filter));
  if (!dialog.FileName.empty()) box.selectFile(QString::fromStdString(dialog.FileName));
  // On cancel the dialog's FileName keeps its earlier value.
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = box.selectedFiles().constFirst().toStdString();
  return true;
}

QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Reads description and pattern two at a time, dropping a trailing description that has no
  // pattern: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QStringLiteral(")");
  }
  return filters;
}

}  // namespace kestrovane::qt
