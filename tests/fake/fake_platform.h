/*
 * Fakes for the platform ports: a clock, a copier, a shell, a widget toolkit, modal menus and
 * dialogs, a tray and an icon loader. Each answers from public fields the test sets and records
 * its calls in public fields. FakePlatform holds one of each, with a memory store and a separator
 * set, and Get hands them over together as a Platform.
 */
#pragma once

// A whole fake system for the core: each fake implements its port and keeps what it was asked,
// for the tests to inspect.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform.h"
#include "fake/memory_store.h"
#include "ui/form.h"

namespace kestrovane::fake {

class FakeClock : public Clock {
 public:
  // Time stands still: a test moves it by setting `now`, and `reads` counts how often the core
  // asked.
  LocalDateTime Now() override {
    ++reads;
    return now;
  }
  LocalDateTime now{2024, 3, 5, 9, 7, 0};
  int reads = 0;
};

class FakeCopier : public Copier {
 public:
  // Every call is recorded, failed ones too, so `copies` also lists the attempts that `fail`
  // turned down.
  bool Copy(const std::string& source, const std::string& target) override {
    copies.emplace_back(source, target);
    return !fail;
  }
  std::vector<std::pair<std::string, std::string>> copies;
  bool fail = false;
};

class FakeShell : public AppShell {
 public:
  void SetTitle(const std::string& title) override { titles.push_back(title); }
  void ShowError(const std::string& message, const std::string& caption) override {
    errors.emplace_back(message, caption);
  }
  void Terminate() override { terminated = true; }
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> errors;  // message, caption
  bool terminated = false;
};

// Counts how often each component's state was pushed to its peer.
class FakeToolkit : public Toolkit {
 public:
  static constexpr WindowHandle kWindow = 0x1234;

  class Peer : public WindowPeer {
   public:
    // The peer keeps a reference to its toolkit, so it must not outlive the FakeToolkit that made
    // it.
    Peer(FakeToolkit& toolkit, std::string name) : toolkit_(toolkit), name_(std::move(name)) {}
    // Refreshes are counted by component name, so peers of components that share a name share one
    // count.
    void Refresh() override { ++toolkit_.refreshes[name_]; }
    // Every peer answers with the same handle, whichever component it belongs to.
    WindowHandle Handle() override { return kWindow; }

   private:
    FakeToolkit& toolkit_;
    std::string name_;
  };

  std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form) override { return Make(form); }
  std::unique_ptr<ComponentPeer> CreateControlPeer(TControl& control) override {
    return Make(control);
  }
  std::unique_ptr<ComponentPeer> CreateTimerPeer(TTimer& timer) override { return Make(timer); }

  std::vector<std::string> created;  // component names, in the order of their peers
  std::map<std::string, int> refreshes;

 private:
  // All three Create methods pass through here, so `created` lists windows, controls and timers in
  // one order.
  std::unique_ptr<Peer> Make(const TComponent& component) {
    created.push_back(component.Name());
    return std::make_unique<Peer>(*this, component.Name());
  }
};

class FakeModal : public ModalUi {
 public:
  void Popup(TPopupMenu&, TPoint at) override { popups.push_back(at); }
  bool ExecuteOpenDialog(TOpenDialog& dialog) override {
    // The starting name is recorded before the answer, so cancelled dialogs are logged too.
    dialogStartedWith.push_back(dialog.FileName);
    if (!nextChoice) return false;
    // The exchange uses up the choice, so a second dialog with no new `nextChoice` is cancelled.
    dialog.FileName = *std::exchange(nextChoice, std::nullopt);
    return true;
  }
  std::vector<TPoint> popups;
  std::optional<std::string> nextChoice;  // the file the user confirms; none cancels
  std::vector<std::string> dialogStartedWith;
};

class FakeTray : public TrayShell {
 public:
  bool Notify(TrayOp op, const TTrayData& data) override {
    calls.emplace_back(op, data);
    return true;
  }
  TPoint CursorPos() override { return cursor; }
  bool IsAvailable() override { return available; }
  std::vector<std::pair<TrayOp, TTrayData>> calls;
  TPoint cursor{500, 700};
  bool available = true;
};

class FakeIcons : public IconLoader {
 public:
  IconHandle Load(const std::string& name) override {
    // The arguments are read before the insert, so the first new name gets 100 and the next gets
    // 101. A name seen before keeps its first handle.
    return handles.try_emplace(name, 100 + handles.size()).first->second;
  }
  std::map<std::string, IconHandle> handles;
};

struct FakePlatform {
  FakeShell shell;
  FakeToolkit toolkit;
  FakeModal modal;
  FakeTray tray;
  FakeIcons icons;
  FakeClock clock;
  FakeCopier copier;
  MemoryStore store;
  std::string separators =
      "\\:";  // the Windows rule, so names read as users of the examples see them

  Platform Get() { return {shell, toolkit, modal, tray, icons, clock, copier, store, separators}; }
};

inline const std::string kSettingsKey = "Software\\Tavrel\\Kestrovane";

}  // namespace kestrovane::fake
