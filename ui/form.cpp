/*
 * Implements the top-level window. It owns every component made with it and creates their peers
 * after its own, in construction order. It sends close requests through DoClose to the
 * application. It finds the cancel button and the Tab order by walking its components and its
 * control tree.
 */
#include "ui/form.h"

#include <algorithm>

#include "app/application.h"

namespace kestrovane {

TForm::TForm(TApplication& application, std::string name)
    : TWinControl(*this, nullptr, std::move(name), ControlKind::Form), application_(application) {}

void TForm::Show() {
  if (visible_) return;
  visible_ = true;
  Changed();
}

void TForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  Changed();
}

void TForm::SetIcon(IconHandle icon) {
  icon_ = icon;
  Changed();
}

void TForm::SetLeft(int left) {
  Bounds.Left = left;
  Changed();
}

void TForm::SetTop(int top) {
  Bounds.Top = top;
  Changed();
}

WindowHandle TForm::Handle() const {
  return windowPeer_ ? windowPeer_->Handle() : 0;
}

void TForm::Close() {
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Once DoClose has not chosen caNone, any action ends the application for the main window. Other
  // windows are hidden only on caHide, so caFree and caMinimize leave them as they are.
  if (application_.MainForm == this) {
    application_.Terminate();
  } else if (action == caHide) {
    Hide();
  }
}

void TForm::CreatePeer(Toolkit& toolkit) {
  auto peer = toolkit.CreateWindowPeer(*this);
  // A raw pointer of the WindowPeer type is kept before ownership moves to the base, so that
  // Handle can reach it. Handle returns 0 until this runs.
  windowPeer_ = peer.get();
  AttachPeer(std::move(peer));
}

void TForm::CreateHandles(Toolkit& toolkit) {
  CreatePeer(toolkit);
  for (TComponent* component : components_) component->CreatePeer(toolkit);
}

void TForm::UserMoved(int left, int top) {
  Bounds.Left = left;
  Bounds.Top = top;
}

void TForm::UserEscape() const {
  for (TComponent* component : components_) {
    auto* control = dynamic_cast<TButton*>(component);
    if (control && control->Cancel && control->Enabled()) {
      control->UserClick();
      return;
    }
  }
}

std::vector<TControl*> TForm::TabSequence() const {
  std::vector<TControl*> sequence;
  auto visit = [&sequence](const TWinControl& parent, auto& self) -> void {
    std::vector<TControl*> stops;
    for (TControl* child : parent.Controls()) {
      if (child->TabOrder >= 0) stops.push_back(child);
    }
    // A stable sort keeps construction order among equal TabOrder values. A container with a stop
    // is replaced by its own stops, and a container at -1 hides its children. For example, A(1)
    // beside box(0) holding C(0) gives C, A.
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
      return a->TabOrder < b->TabOrder;
    });
    for (TControl* stop : stops) {
      if (auto* container = dynamic_cast<TWinControl*>(stop); container) {
        self(*container, self);
      } else {
        sequence.push_back(stop);
      }
    }
  };
  visit(*this, visit);
  return sequence;
}

}  // namespace kestrovane
