#pragma once

#include "app/views.h"

class QWidget;

namespace kestrovane::qt {

class PropertiesWindow;

// The file dialog and the error box, application-modal over the properties window while it is
// shown (a window that stays on top would otherwise hide them). Both run their own event loop,
// so the ticks go on meanwhile.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(PropertiesWindow& window) : window_(window) {}

  std::optional<std::string> ChooseFile(const std::string& startWith) override;
  void ShowError(const std::string& message, const std::string& caption) override;

 private:
  QWidget* Parent() const;

  PropertiesWindow& window_;
};

}  // namespace kestrovane::qt
