#pragma once

#include "app/views.h"

class QWidget;

namespace kestrovane::qt {

class PropertiesWindow;

// The file and folder dialogs and the error box, application-modal over the properties window while
// it is shown (a window that stays on top would otherwise hide them). Both run their own event
// loop, so the ticks go on meanwhile. The folder is shown by the desktop's file manager.
class SystemDialogs : public Dialogs {
 public:
  explicit SystemDialogs(PropertiesWindow& window) : window_(window) {}

  std::optional<std::string> ChooseFile(const std::string& startWith) override;
  // Starts in `startWith` when it is a folder, else in the user's home folder.
  std::optional<std::string> ChooseFolder(const std::string& startWith) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  // Asks the file manager over D-Bus (org.freedesktop.FileManager1, which Nautilus, Dolphin,
  // Nemo, Caja and Thunar answer) to show the item chosen in its folder; where none answers, the
  // folder opens with the desktop's handler for folders. Never waits for either.
  void ShowInFolder(const std::string& folder, const std::string& selected) override;

 private:
  QWidget* Parent() const;

  PropertiesWindow& window_;
};

}  // namespace kestrovane::qt
