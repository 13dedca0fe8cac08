#include "app/application.h"

namespace kestrovane {

void TApplication::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  shell_.SetTitle(title_);
}

void TApplication::Terminate() {
  terminated_ = true;
  shell_.Terminate();
}

void TApplication::HandleEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  shell_.ShowError(ErrorBoxText(error.what()), title_);
}

std::string ErrorBoxText(const std::string& message) {
  // Compared as unsigned bytes, so a message ending in a Cyrillic letter gets its full stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

}  // namespace kestrovane
