#pragma once

// A small control layer: each component keeps its own state and event rules, and mirrors its
// state to a native peer that a face (Win32 or Qt) supplies. Events from the user and the timer
// enter through the User*/Tick methods, each under the application's error guard.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/handles.h"

namespace kestrovane {

class TApplication;
class TForm;
class TWinControl;
class TControl;
class TTimer;
class TPopupMenu;
class TOpenDialog;

using TNotifyEvent = std::function<void()>;

// The native side of one component: it reads the component's state again when told.
class ComponentPeer {
 public:
  virtual ~ComponentPeer() = default;
  virtual void Refresh() = 0;
};

class WindowPeer : public ComponentPeer {
 public:
  virtual WindowHandle Handle() = 0;
};

// Makes the native peers of a window and its parts.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form) = 0;
  virtual std::unique_ptr<ComponentPeer> CreateControlPeer(TControl& control) = 0;
  virtual std::unique_ptr<ComponentPeer> CreateTimerPeer(TTimer& timer) = 0;
};

// Native interactions that hold the user until they end; timer ticks go on meanwhile.
class ModalUi {
 public:
  virtual ~ModalUi() = default;
  // Shows the menu with its top-left corner at `at` (screen coordinates).
  virtual void Popup(TPopupMenu& menu, TPoint at) = 0;
  // Runs the open dialog; on confirmation stores the chosen path in its FileName.
  virtual bool ExecuteOpenDialog(TOpenDialog& dialog) = 0;
};

class TComponent {
 public:
  TComponent(TForm& owner, std::string name);
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  TForm& Owner() const { return owner_; }
  ComponentPeer* Peer() const { return peer_.get(); }

  // Asks the toolkit for this component's peer, if it has one.
  virtual void CreatePeer(Toolkit&) {}

 protected:
  void AttachPeer(std::unique_ptr<ComponentPeer> peer) { peer_ = std::move(peer); }
  void Changed() const {
    if (peer_) peer_->Refresh();
  }
  void Guarded(const TNotifyEvent& handler) const;

 private:
  TForm& owner_;
  std::string name_;
  std::unique_ptr<ComponentPeer> peer_;
};

enum class ControlKind {
  Form,
  GroupBox,
  Label,
  Image,
  Button,
  SpeedButton,
  RadioButton,
  CheckBox,
  Edit,
  TrackBar,
  ProgressBar
};

// Place and size in pixels at 96 dpi, relative to the parent's client area.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

class TControl : public TComponent {
 public:
  TControl(TForm& owner, TWinControl* parent, std::string name, ControlKind kind);

  ControlKind Kind() const { return kind_; }
  TWinControl* Parent() const { return parent_; }

  // Design data, set by the layout before the peers exist.
  TBounds Bounds;
  std::string Hint;
  int TabOrder = -1;  // -1: not reached by Tab

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  void CreatePeer(Toolkit& toolkit) override;

 private:
  ControlKind kind_;
  TWinControl* parent_;
  std::string caption_;
  bool enabled_ = true;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  const std::vector<TControl*>& Controls() const { return controls_; }

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

class TGroupBox : public TWinControl {
 public:
  TGroupBox(TForm& owner, TWinControl* parent, std::string name)
      : TWinControl(owner, parent, std::move(name), ControlKind::GroupBox) {}
};

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::Label) {}
  bool AutoSize = true;
  bool WordWrap = false;
};

class TImage : public TControl {
 public:
  TImage(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::Image) {}
  std::string Picture;  // an icon resource
};

class TButton : public TControl {
 public:
  TButton(TForm& owner, TWinControl* parent, std::string name,
          ControlKind kind = ControlKind::Button)
      : TControl(owner, parent, std::move(name), kind) {}
  bool Cancel = false;  // pressed by Esc
  TNotifyEvent OnClick;
  void UserClick() const { Guarded(OnClick); }
};

class TSpeedButton : public TButton {
 public:
  TSpeedButton(TForm& owner, TWinControl* parent, std::string name)
      : TButton(owner, parent, std::move(name), ControlKind::SpeedButton) {}
  std::string Glyph;  // a bitmap resource whose white is transparent
};

class TRadioButton : public TControl {
 public:
  TRadioButton(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::RadioButton) {}
  TNotifyEvent OnClick;

  bool Checked() const { return checked_; }
  // Unchecked → checked runs OnClick and unchecks the siblings without running theirs;
  // checking a checked button does nothing.
  void SetChecked(bool checked);
  // A click, or the keyboard focus arriving on the button.
  void UserCheck() {
    Guarded([this] { SetChecked(true); });
  }

 private:
  bool checked_ = false;
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::CheckBox) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void UserToggle(bool checked) { checked_ = checked; }

 private:
  bool checked_ = false;
};

class TEdit : public TControl {
 public:
  TEdit(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::Edit) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  void UserEdit(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

class TTrackBar : public TControl {
 public:
  TTrackBar(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::TrackBar) {}
  // Design data.
  int Min = 0;
  int Max = 10;
  int LineSize = 1;
  int PageSize = 2;
  int ThumbLength = 20;
  bool TickMarks = true;
  TNotifyEvent OnChange;

  int Position() const { return position_; }
  // Clamped to Min..Max; OnChange runs only when the clamped value differs.
  void SetPosition(int position);
  // Every scroll notification of the slider runs OnChange, moved or not.
  void UserScroll(int position);

 private:
  int Clamp(int position) const;
  int position_ = 0;
};

class TProgressBar : public TControl {
 public:
  TProgressBar(TForm& owner, TWinControl* parent, std::string name)
      : TControl(owner, parent, std::move(name), ControlKind::ProgressBar) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // A maximum below the minimum is refused with an error.
  void SetMax(int max);
  void SetPosition(int position);  // kept within Min..Max

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

class TTimer : public TComponent {
 public:
  using TComponent::TComponent;
  bool Enabled = true;
  int Interval = 1000;  // ms
  TNotifyEvent OnTimer;
  void Tick() const { Guarded(OnTimer); }
  void CreatePeer(Toolkit& toolkit) override { AttachPeer(toolkit.CreateTimerPeer(*this)); }
};

class TMenuItem : public TComponent {
 public:
  using TComponent::TComponent;
  std::string Caption;  // "-" makes a separator
  TNotifyEvent OnClick;
  bool IsSeparator() const { return Caption == "-"; }
  void UserClick() const { Guarded(OnClick); }
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu(TForm& owner, std::string name, ModalUi& ui)
      : TComponent(owner, std::move(name)), ui_(ui) {}
  std::vector<TMenuItem*> Items;
  void Popup(int x, int y) { ui_.Popup(*this, {x, y}); }

 private:
  ModalUi& ui_;
};

class TOpenDialog : public TComponent {
 public:
  TOpenDialog(TForm& owner, std::string name, ModalUi& ui)
      : TComponent(owner, std::move(name)), ui_(ui) {}
  std::string Filter;    // "description|pattern" pairs
  std::string FileName;  // the last confirmed choice; the dialog starts from it
  bool HideReadOnly = false;
  bool EnableSizing = false;
  int MaxFileName = 260;
  bool Execute() { return ui_.ExecuteOpenDialog(*this); }

 private:
  ModalUi& ui_;
};

}  // namespace kestrovane
