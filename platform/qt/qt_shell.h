#pragma once

#include "app/application.h"

namespace kestrovane::qt {

// The application title is Qt's application display name: Qt shows it as the window title of a
// window that has none and in the task switcher, and leaves a window title that already ends
// with it ("Свойства: Kestrovane") as it is.
class QtShell : public AppShell {
 public:
  void SetTitle(const std::string& title) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  void Terminate() override;
};

}  // namespace kestrovane::qt
