#pragma once

#include <QCoreApplication>

#include "app/views.h"

class QWidget;

namespace kestrovane::qt {

class PropertiesWindow;

// The file and folder dialogs, the question and the error box, application-modal over the window of
// the copies while it is the one in use, else over the properties window while it is shown (a
// window that stays on top would otherwise hide them). Both run their own event
// loop, so the ticks go on meanwhile. The folder is shown by the desktop's file manager.
class SystemDialogs : public Dialogs {
  Q_DECLARE_TR_FUNCTIONS(SystemDialogs)

 public:
  explicit SystemDialogs(PropertiesWindow& window, QWidget* versions = nullptr)
      : window_(window), versions_(versions) {}

  std::optional<std::string> ChooseFile(const std::string& startWith) override;
  // Starts in `startWith` when it is a folder, else in the user's home folder.
  std::optional<std::string> ChooseFolder(const std::string& startWith) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  // Asks the file manager over D-Bus (org.freedesktop.FileManager1, which Nautilus, Dolphin,
  // Nemo, Caja and Thunar answer) to show the item chosen in its folder; where none answers, the
  // folder opens with the desktop's handler for folders. Never waits for either.
  void ShowInFolder(const std::string& folder, const std::string& selected) override;
  bool Confirm(const std::string& question, const std::string& caption) override;
  // Qt's save dialog, which asks before it lets a file be replaced.
  std::optional<std::string> ChooseSaveFile(const std::string& startWith) override;
  // The desktop's handler for the file's type (xdg-open and its kin).
  bool OpenDocument(const std::string& path) override;

 private:
  QWidget* Parent() const;

  PropertiesWindow& window_;
  QWidget* versions_;
};

}  // namespace kestrovane::qt
