/*
 * Implements the control setters: each stores its new state, then calls Changed so that the peer
 * re-reads it. Construction registers each component with its owning form and each control with
 * its parent's list. The form later uses these lists to create peers and to walk the tree.
 */
#include "ui/controls.h"

#include <algorithm>
#include <stdexcept>

#include "app/application.h"
#include "ui/form.h"

namespace kestrovane {

TComponent::TComponent(TForm& owner, std::string name) : owner_(owner), name_(std::move(name)) {
  // A form passes itself as owner, so it stays out of its own component list.
  if (&owner != this) owner.components_.push_back(this);
}

void TComponent::Guarded(const TNotifyEvent& handler) const {
  if (handler) owner_.Application().HandleEvent(handler);
}

TControl::TControl(TForm& owner, TWinControl* parent, std::string name, ControlKind kind)
    : TComponent(owner, std::move(name)), kind_(kind), parent_(parent) {
  if (parent_) parent_->controls_.push_back(this);
}

void TControl::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Changed();
}

void TControl::CreatePeer(Toolkit& toolkit) {
  AttachPeer(toolkit.CreateControlPeer(*this));
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
  if (!checked) return;
  if (Parent()) {
    for (TControl* sibling : Parent()->Controls()) {
      if (sibling != this && sibling->Kind() == ControlKind::RadioButton) {
        // SetChecked(false) returns right after Changed, so the siblings' OnClick handlers never
        // run.
        static_cast<TRadioButton*>(sibling)->SetChecked(false);
      }
    }
  }
  if (OnClick) OnClick();
}

void TCheckBox::SetChecked(bool checked) {
  checked_ = checked;
  Changed();
}

void TEdit::SetText(std::string text) {
  text_ = std::move(text);
  Changed();
}

int TTrackBar::Clamp(int position) const {
  // std::max keeps the range valid when Max is below Min. With Min=5 and Max=3 the range becomes
  // 5..5, so every position gives 5.
  return std::clamp(position, Min, std::max(Min, Max));
}

void TTrackBar::SetPosition(int position) {
  position = Clamp(position);
  if (position == position_) return;
  position_ = position;
  Changed();
  if (OnChange) OnChange();
}

void TTrackBar::UserScroll(int position) {
  position_ = Clamp(position);
  Guarded(OnChange);
}

void TProgressBar::SetMax(int max) {
  if (max == max_) return;
  if (max < min_) throw std::range_error("TProgressBar property out of range");
  max_ = max;
  // Lowering the maximum pulls the position down with it: a maximum of 40 with position 70 leaves
  // 40.
  position_ = std::min(position_, max_);
  Changed();
}

void TProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  Changed();
}

}  // namespace kestrovane
