#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/language.h"
#include "app/views.h"

class QGroupBox;
class QVBoxLayout;

namespace kestrovane::qt {

// The properties window: the list of guarded files and folders with "Добавить...", "Добавить
// папку..." and "Удалить", then the chosen one's interval and its unit, the file (or folder), the
// daily choice and what a folder leaves out, the options for its copies,
// their folder and the copy on every save; the start at login below them, and the progress
// towards the next copy.
// Qt's layouts size it for the desktop's font. Its widgets are made when it is first opened, so a
// program that stays in the tray never pays for them (4 MiB resident, most of it the fonts they
// load); until then what it is told to show goes nowhere, as the presenter tells it everything
// again once it is open. The user's actions come out as signals, and closing it only asks: the
// presenter hides it.
class PropertiesWindow : public QWidget, public PropertiesView {
  Q_OBJECT

 public:
  // Its title in `language`; its other texts in the language of the translations installed.
  explicit PropertiesWindow(Language language = Language::Russian);
  ~PropertiesWindow() override;

  void ShowFiles(const std::vector<FileRow>& rows, std::size_t chosen) override;
  void ShowInterval(int count) override;
  void ShowUnit(Unit unit) override;
  void ShowSource(const std::string& path) override;
  void ShowCopyFolder(const std::string& path) override;
  void ShowDailyOnly(bool dailyOnly) override;
  void ShowSkipUnchanged(bool skip) override;
  void EnableSkipUnchanged(bool enabled) override;
  void ShowKeepCopies(int count) override;
  void ShowThinCopies(bool thin) override;
  void ShowCopyOnSave(bool on) override;
  void ShowStartAtLogin(bool on) override;
  void ShowExclusions(const std::optional<std::string>& patterns) override;
  void ShowProgress(std::int32_t maximum, std::int32_t position) override;
  void ShowTitle(const std::string& title) override;
  void Open() override;
  void Close() override;
  void Minimize() override;
  void MoveTo(ScreenPoint topLeft) override;
  ScreenPoint Position() override;

 signals:
  void fileChosen(std::size_t row);  // the user's choice of a row, by mouse or keyboard
  void addFileRequested();
  void addFolderRequested();
  void removeFileRequested();
  void intervalMoved(int count);  // every step of the user's, moved or not
  void unitChosen(kestrovane::Unit unit);
  void browseRequested();
  void sourceEdited(const QString& path);
  void copyFolderBrowseRequested();
  void copyFolderEdited(const QString& path);  // every change of the user's
  void dailyOnlyToggled(bool dailyOnly);
  void skipUnchangedToggled(bool skip);
  void keepCopiesChanged(int count);  // once the user has typed the number, or at each step
  void thinCopiesToggled(bool thin);
  void copyOnSaveToggled(bool on);
  void startAtLoginToggled(bool on);
  void exclusionsEdited(const QString& patterns);  // every change of the user's
  void hideRequested();                            // "Закрыть" or Esc
  void closeRequested();                           // the window manager's close

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Controls;
  void Build();
  void MakeFileList(QVBoxLayout* windowLayout);
  // The list as high as its rows need, between two and six of them: the window grows with it.
  void FitFileList();
  QGroupBox* MakeIntervalBox();
  QGroupBox* MakeSourceBox();
  QGroupBox* MakeCopiesBox();
  void CreateAtFramePosition();
  void ShowCheckedUnit();

  std::unique_ptr<Controls> controls_;  // none until first opened
  // The presenter's unit: Qt's own toggling of a clicked button is undone unless it changes.
  Unit unit_ = Unit::Minutes;
};

}  // namespace kestrovane::qt
