#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"

namespace kestrovane::qt {

class QtIcons;

// A peer whose widget is made only when its window is first shown.
class PendingPeer {
 public:
  virtual ~PendingPeer() = default;
  virtual void Build() = 0;
};

// Makes a QWidget for each window and control at its designed place and size, and a QTimer for
// each timer. Each peer owns its widget; child widgets sit inside their parent's widget.
class QtToolkit : public Toolkit {
 public:
  explicit QtToolkit(QtIcons& icons) : icons_(icons) {}

  std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form) override;
  std::unique_ptr<ComponentPeer> CreateControlPeer(TControl& control) override;
  std::unique_ptr<ComponentPeer> CreateTimerPeer(TTimer& timer) override;

  // The widget that shows a control or window; nullptr when it has none.
  QWidget* WidgetOf(const TControl& control) const;
  // The window behind a handle that a window peer gave out (messages from the tray name it).
  TForm* FormOf(WindowHandle handle) const;

  QtIcons& Icons() const { return icons_; }
  // Makes the widgets of the controls made so far (the window is being shown for the first time).
  void BuildControls();
  void AddPending(PendingPeer* peer) { pending_.push_back(peer); }
  void RemovePending(PendingPeer* peer) { std::erase(pending_, peer); }
  void Register(const TControl& control, QWidget* widget) { widgets_[&control] = widget; }
  void Unregister(const TControl& control) { widgets_.erase(&control); }

 private:
  std::unique_ptr<ComponentPeer> MakeControlPeer(TControl& control);

  QtIcons& icons_;
  std::vector<PendingPeer*> pending_;
  std::map<const TControl*, QPointer<QWidget>> widgets_;
};

// The program's visible window, if any: dialogs and error boxes open over it rather than behind
// a window that stays on top.
QWidget* DialogParent();

}  // namespace kestrovane::qt
