#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kestrovane {

class TForm;

// The native side of the application object: its title (the caption of the taskbar button and
// of error boxes), its error box, and the end of its message loop.
class AppShell {
 public:
  virtual ~AppShell() = default;
  virtual void SetTitle(const std::string& title) = 0;
  // Modal: the program's windows are disabled until the user answers.
  virtual void ShowError(const std::string& message, const std::string& caption) = 0;
  virtual void Terminate() = 0;
};

class TApplication {
 public:
  explicit TApplication(AppShell& shell) : shell_(shell) {}

  const std::string& Title() const { return title_; }
  // The native caption changes only when the text does.
  void SetTitle(const std::string& title);

  bool ShowMainForm = true;
  TForm* MainForm = nullptr;

  void Terminate();
  bool Terminated() const { return terminated_; }

  // The guard around every event: an error escaping the handler is shown in the error box,
  // the rest of the handler is skipped and the program goes on.
  void HandleEvent(const std::function<void()>& handler);
  void ShowException(const std::exception& error);

 private:
  AppShell& shell_;
  std::string title_;
  bool terminated_ = false;
};

// The error box's text: a full stop is added after a message whose last character sorts above it.
std::string ErrorBoxText(const std::string& message);

}  // namespace kestrovane
