#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/views.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace kestrovane::qt {

// The window of the file's copies: a line about the file above a list of its versions ("Дата",
// "Размер" and the "как сейчас" mark, sorted by a click on a header) and the buttons that act on
// the chosen one. It is not modal. Its widgets are made when it is first opened; it keeps its
// size while the program runs. The user's actions come out as signals naming the chosen copy;
// Esc and the close box only ask: the presenter hides it. A guarded folder's window has a filter
// box and the list of the folder's files above, whose typing and choosing come out as signals.
class VersionsWindow : public QDialog, public VersionsView {
  Q_OBJECT

 public:
  VersionsWindow();
  ~VersionsWindow() override;

  void Open(const std::string& title) override;
  void Close() override;
  void ShowFile(const std::string& line) override;
  void ShowVersions(const std::vector<VersionRow>& rows) override;
  void ShowTree(bool shown) override;
  void ShowTreeFiles(const std::vector<TreeFileRow>& rows, std::size_t chosen) override;

  // The list's columns.
  enum Column { kDate, kSize, kMark };

 signals:
  void openRequested(const QString& name);  // "Открыть", a double click or Enter
  void showInFolderRequested(const QString& name);
  void saveAsRequested(const QString& name);
  void restoreRequested(const QString& name);
  void refreshRequested();  // F5
  void closeRequested();    // Esc or the close box
  void treeFilterTyped(const QString& text);
  void treeFileChosen(const QString& path);  // a TreeFileRow::path

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Controls;
  void Build();
  void ShowChosen();
  // Hands the chosen row's copy to `signal`; nothing when no row is chosen.
  void Act(void (VersionsWindow::*signal)(const QString&));

  std::unique_ptr<Controls> controls_;  // none until first opened
};

}  // namespace kestrovane::qt
