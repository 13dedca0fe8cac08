#pragma once

// A fake of every port: each implements its port and keeps what it was asked, for the tests to
// inspect.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tray_app.h"
#include "app/views.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "fake/memory_store.h"

namespace kestrovane::fake {

class FakeClock : public Clock {
 public:
  LocalDateTime Now() override {
    ++reads;
    return now;
  }
  LocalDateTime now{2024, 3, 5, 9, 7, 0};
  int reads = 0;
};

class FakeCopier : public Copier {
 public:
  CopyResult Copy(const std::string& source, const std::string& target) override {
    copies.emplace_back(source, target);
    return result;
  }
  std::vector<std::pair<std::string, std::string>> copies;
  CopyResult result = CopyResult::Copied;
};

class FakeTray : public TrayView {
 public:
  struct Shown {
    TrayIcon icon;
    std::string tip;
  };
  void ShowIcon(TrayIcon icon, const std::string& tip) override { shown.push_back({icon, tip}); }
  void RemoveIcon() override { ++removals; }
  bool Available() override { return available; }

  std::vector<Shown> shown;  // every ShowIcon, in order
  int removals = 0;
  bool available = true;
};

// The window as the presenter last set it.
class FakeProperties : public PropertiesView {
 public:
  void ShowInterval(int count) override { interval = count; }
  void ShowUnit(Unit shown) override { unit = shown; }
  void ShowSource(const std::string& path) override { source = path; }
  void ShowDailyOnly(bool on) override { dailyOnly = on; }
  void ShowProgress(std::int32_t max, std::int32_t at) override {
    progressMax = max;
    progressPosition = at;
  }
  void ShowTitle(const std::string& title) override { titles.push_back(title); }
  void Open() override {
    visible = true;
    ++opened;
  }
  void Close() override { visible = false; }
  void MoveTo(ScreenPoint topLeft) override { position = topLeft; }
  ScreenPoint Position() override { return position; }

  int interval = 0;
  Unit unit = Unit::Minutes;
  std::string source;
  bool dailyOnly = false;
  std::int32_t progressMax = 0;
  std::int32_t progressPosition = 0;
  std::vector<std::string> titles;  // every change of the title, in order
  bool visible = false;
  int opened = 0;
  ScreenPoint position{-1, -1};  // where the system put the window before anything moved it
};

class FakeDialogs : public Dialogs {
 public:
  std::optional<std::string> ChooseFile(const std::string& startWith) override {
    startedWith.push_back(startWith);
    return std::exchange(nextChoice, std::nullopt);
  }
  void ShowError(const std::string& message, const std::string& caption) override {
    errors.emplace_back(message, caption);
  }

  std::optional<std::string> nextChoice;  // the file the user confirms; none cancels
  std::vector<std::string> startedWith;
  std::vector<std::pair<std::string, std::string>> errors;  // message, caption
};

class FakeLoop : public EventLoop {
 public:
  void Quit() override { quit = true; }
  bool quit = false;
};

// A whole fake system; `separators` follows Windows, so names read as the examples show them.
struct FakePorts {
  FakeTray tray;
  FakeProperties properties;
  FakeDialogs dialogs;
  FakeLoop loop;
  FakeClock clock;
  FakeCopier copier;
  MemoryStore store;
  std::string separators = "\\:";

  Ports Get() { return {tray, properties, dialogs, loop, clock, copier, store, separators}; }
};

inline const std::string kSettingsKey = "Software\\Tavrel\\Kestrovane";

}  // namespace kestrovane::fake
