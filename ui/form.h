#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace kestrovane {

enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// A window message as the native face delivers it.
struct TMessage {
  std::uint32_t Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // pixels at 96 dpi: 8 points
};

enum class TBorderStyle { Sizeable, Single };

// A top-level window. Its Bounds hold its left and top edges and its client size.
class TForm : public TWinControl {
 public:
  TForm(TApplication& application, std::string name);

  TApplication& Application() const { return application_; }

  // Design data.
  TBorderStyle BorderStyle = TBorderStyle::Sizeable;
  bool SystemMenu = true;
  bool MinimizeBox = true;
  bool MaximizeBox = true;
  bool StayOnTop = false;
  bool ShowHint = false;
  TFont Font;

  bool Visible() const { return visible_; }
  void Show();  // a shown window stays as it is
  void Hide();
  IconHandle Icon() const { return icon_; }
  void SetIcon(IconHandle icon);
  void SetLeft(int left);
  void SetTop(int top);
  // The native window's handle; asking for it creates the window.
  WindowHandle Handle() const;

  // Runs the close handler; any action but caNone ends the application for its main window.
  void Close();

  // Makes the native peers of the window and of everything it owns, parents first.
  void CreateHandles(Toolkit& toolkit);
  void CreatePeer(Toolkit& toolkit) override;

  // Events from the native face.
  void UserMoved(int left, int top);
  void UserClose() {
    Guarded([this] { Close(); });
  }
  void UserEscape() const;  // presses the cancel button
  void UserMessage(const TMessage& message) {
    Guarded([this, message] {
      TMessage m = message;
      Dispatch(m);
    });
  }

  // Every component the window owns, in the order it was made.
  const std::vector<TComponent*>& Components() const { return components_; }
  // The controls reached by Tab, in order.
  std::vector<TControl*> TabSequence() const;

 protected:
  virtual void DoClose(TCloseAction&) {}
  virtual void Dispatch(TMessage&) {}

 private:
  friend class TComponent;
  TApplication& application_;
  std::vector<TComponent*> components_;
  WindowPeer* windowPeer_ = nullptr;
  bool visible_ = false;
  IconHandle icon_ = 0;
};

}  // namespace kestrovane
