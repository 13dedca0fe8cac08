#include "qt_toolkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "qt_icons.h"

namespace kestrovane::qt {
namespace {

constexpr char kFormProperty[] = "kestrovaneForm";

QString Text(const std::string& text) {
  return QString::fromStdString(text);  // the core's text is UTF-8
}

// The places were laid out for a narrower Windows font. A text that does not fit its place is
// drawn narrower (a condensed face where the desktop has one, or a stretched one), at the same
// height as the texts around it, and only as much narrower as it needs.
void FitText(QWidget* widget, const std::function<bool(const QFontMetricsF&)>& fits) {
  QFont font = widget->parentWidget() ? widget->parentWidget()->font() : widget->font();
  for (int stretch = QFont::Unstretched; stretch >= QFont::ExtraCondensed; stretch -= 4) {
    font.setStretch(stretch);
    if (fits(QFontMetricsF(font))) break;
  }
  widget->setFont(font);
}

// The room for the text of a radio button or check box: its place less the indicator's.
qreal IndicatorTextRoom(QAbstractButton* button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.rect = button->rect();
  return button->style()->subElementRect(contents, &option, button).width();
}

// The top-level window of a form.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
  // Closing only asks the form: its close handler decides whether the window hides or the
  // program ends, and hides the window itself.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    form_.UserClose();
  }
  // pos() of a window is its frame's top-left corner, as the stored position means it.
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    form_.UserMoved(x(), y());
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      form_.UserEscape();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  TForm& form_;
};

class FormPeer : public WindowPeer {
 public:
  FormPeer(QtToolkit& toolkit, TForm& form)
      : toolkit_(toolkit), form_(form), window_(new FormWindow(form)) {
    window_->setProperty(kFormProperty, true);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.MinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    const bool sizeable = form.BorderStyle == TBorderStyle::Sizeable;
    if (form.MaximizeBox && sizeable) flags |= Qt::WindowMaximizeButtonHint;
    if (form.StayOnTop) flags |= Qt::WindowStaysOnTopHint;
    window_->setWindowFlags(flags);
    if (sizeable) {
      window_->resize(form.Bounds.Width, form.Bounds.Height);
    } else {
      window_->setFixedSize(form.Bounds.Width, form.Bounds.Height);
    }
    toolkit_.Register(form_, window_);
  }
  ~FormPeer() override {
    toolkit_.Unregister(form_);
    delete window_.data();
  }

  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(window_.data()); }

  void Refresh() override {
    if (!window_) return;
    window_->setWindowTitle(Text(form_.Caption()));
    window_->setEnabled(form_.Enabled());
    if (form_.Icon() != icon_) {
      icon_ = form_.Icon();
      window_->setWindowIcon(toolkit_.Icons().Icon(icon_));
    }
    const QPoint at(form_.Bounds.Left, form_.Bounds.Top);
    if (window_->pos() != at) window_->move(at);
    if (form_.Visible() && !window_->isVisible()) {
      if (!built_) Build();
      window_->show();
      window_->raise();
      window_->activateWindow();
    } else if (!form_.Visible() && window_->isVisible()) {
      window_->hide();
    }
  }

 private:
  // The window's inside is built when it is first shown: a program that stays in the tray
  // never pays for its widgets and fonts.
  void Build() {
    built_ = true;
    // The design's font is a Windows one; the desktop's own sans at the designed pixel height
    // keeps the texts in the places laid out for them.
    QFont font = QApplication::font();
    font.setPixelSize(std::abs(form_.Font.Height));
    window_->setFont(font);
    toolkit_.BuildControls();
    SetTabOrder();
  }

  // Tab follows the design's order, and controls that the design leaves out of it take no
  // keyboard focus.
  void SetTabOrder() {
    const std::vector<TControl*> sequence = form_.TabSequence();
    QWidget* previous = nullptr;
    for (TControl* control : sequence) {
      QWidget* widget = toolkit_.WidgetOf(*control);
      if (!widget) continue;
      if (previous) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      const bool inSequence = std::any_of(sequence.begin(), sequence.end(), [&](TControl* control) {
        return toolkit_.WidgetOf(*control) == widget;
      });
      if (!inSequence) widget->setFocusPolicy(Qt::NoFocus);
    }
  }

  QtToolkit& toolkit_;
  TForm& form_;
  QPointer<FormWindow> window_;
  IconHandle icon_ = 0;
  bool built_ = false;
};

// The widget of one control, placed in its parent's widget; it shows the control's state again
// at every Refresh and hands the user's actions to the control.
class ControlPeer : public ComponentPeer {
 public:
  ControlPeer(QtToolkit& toolkit, TControl& control, QWidget* widget)
      : toolkit_(toolkit), widget_(widget) {
    QWidget* parent = control.Parent() ? toolkit.WidgetOf(*control.Parent()) : nullptr;
    widget->setParent(parent);
    const TBounds& b = control.Bounds;
    widget->setGeometry(b.Left, b.Top, b.Width, b.Height);
    if (control.Owner().ShowHint && !control.Hint.empty()) widget->setToolTip(Text(control.Hint));
    toolkit.Register(control, widget);
    control_ = &control;
  }
  ~ControlPeer() override {
    toolkit_.Unregister(*control_);
    delete widget_.data();
  }

  void Refresh() final {
    if (!widget_) return;
    widget_->setEnabled(control_->Enabled());
    Update();
  }

 protected:
  virtual void Update() = 0;
  template <class W>
  W* widget() const {
    return static_cast<W*>(widget_.data());
  }
  template <class C>
  C& control() const {
    return static_cast<C&>(*control_);
  }

 private:
  QtToolkit& toolkit_;
  QPointer<QWidget> widget_;
  TControl* control_ = nullptr;
};

class GroupBoxPeer : public ControlPeer {
 public:
  GroupBoxPeer(QtToolkit& toolkit, TControl& control)
      : ControlPeer(toolkit, control, new QGroupBox) {}
  void Update() override {
    auto* w = widget<QGroupBox>();
    w->setTitle(Text(control<TControl>().Caption()));
    FitText(w, [w](const QFontMetricsF& m) {
      return m.horizontalAdvance(w->title()) + 2 * m.averageCharWidth() <= w->width();
    });
  }
};

class LabelPeer : public ControlPeer {
 public:
  LabelPeer(QtToolkit& toolkit, TLabel& label) : ControlPeer(toolkit, label, new QLabel) {
    widget<QLabel>()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget<QLabel>()->setWordWrap(label.WordWrap);
  }
  void Update() override {
    auto* w = widget<QLabel>();
    const auto& label = control<TLabel>();
    w->setText(Text(label.Caption()));
    const QSize place(label.Bounds.Width, label.Bounds.Height);
    FitText(w, [w, place, &label](const QFontMetricsF& m) {
      if (!label.WordWrap) return m.horizontalAdvance(w->text()) <= place.width();
      const QRectF room(0, 0, place.width(), 1e6);
      return m.boundingRect(room, Qt::TextWordWrap, w->text()).height() <= place.height();
    });
    // An auto-sized label grows or shrinks to its text from its left edge.
    if (label.AutoSize && !label.WordWrap) w->resize(w->sizeHint());
  }
};

class ImagePeer : public ControlPeer {
 public:
  ImagePeer(QtToolkit& toolkit, TImage& image) : ControlPeer(toolkit, image, new QLabel) {
    widget<QLabel>()->setPixmap(QtIcons::Picture(image.Picture));
  }
  void Update() override {}
};

class ButtonPeer : public ControlPeer {
 public:
  ButtonPeer(QtToolkit& toolkit, TButton& button) : ControlPeer(toolkit, button, new QPushButton) {
    QObject::connect(widget<QPushButton>(), &QPushButton::clicked,
                     [&button] { button.UserClick(); });
  }
  void Update() override {
    auto* w = widget<QPushButton>();
    w->setText(Text(control<TButton>().Caption()));
    FitText(w, [w](const QFontMetricsF& m) {
      const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
      return m.horizontalAdvance(w->text()) + 2 * margin <= w->width();
    });
  }
};

class SpeedButtonPeer : public ControlPeer {
 public:
  SpeedButtonPeer(QtToolkit& toolkit, TSpeedButton& button)
      : ControlPeer(toolkit, button, new QToolButton) {
    auto* w = widget<QToolButton>();
    const QPixmap glyph = QtIcons::Picture(button.Glyph);
    w->setIcon(glyph);
    w->setIconSize(glyph.size());
    QObject::connect(w, &QToolButton::clicked, [&button] { button.UserClick(); });
  }
  void Update() override {}
};

// Exclusivity is the control's rule, not Qt's: a click only asks the control, which checks this
// button, unchecks its siblings and runs the handler only for a change.
class RadioButton : public QRadioButton {
 public:
  explicit RadioButton(TRadioButton& control) : control_(control) {}

  void Check() {
    control_.UserCheck();
    if (control_.Peer()) control_.Peer()->Refresh();  // Qt toggled it; show the control's state
  }

 protected:
  // Keyboard focus arriving on a radio button checks it, as on Windows.
  void focusInEvent(QFocusEvent* event) override {
    QRadioButton::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) Check();
  }

 private:
  TRadioButton& control_;
};

class RadioButtonPeer : public ControlPeer {
 public:
  RadioButtonPeer(QtToolkit& toolkit, TRadioButton& button)
      : ControlPeer(toolkit, button, new RadioButton(button)) {
    auto* w = static_cast<RadioButton*>(widget<QRadioButton>());
    w->setAutoExclusive(false);
    QObject::connect(w, &QRadioButton::clicked, [w] { w->Check(); });
  }
  void Update() override {
    auto* w = widget<QRadioButton>();
    const auto& button = control<TRadioButton>();
    w->setText(Text(button.Caption()));
    w->setChecked(button.Checked());
    FitText(w, [w](const QFontMetricsF& m) {
      return m.horizontalAdvance(w->text()) <= IndicatorTextRoom(w, QStyle::SE_RadioButtonContents);
    });
  }
};

class CheckBoxPeer : public ControlPeer {
 public:
  CheckBoxPeer(QtToolkit& toolkit, TCheckBox& box) : ControlPeer(toolkit, box, new QCheckBox) {
    QObject::connect(widget<QCheckBox>(), &QCheckBox::clicked,
                     [&box](bool checked) { box.UserToggle(checked); });
  }
  void Update() override {
    auto* w = widget<QCheckBox>();
    const auto& box = control<TCheckBox>();
    w->setText(Text(box.Caption()));
    w->setChecked(box.Checked());
    FitText(w, [w](const QFontMetricsF& m) {
      return m.horizontalAdvance(w->text()) <= IndicatorTextRoom(w, QStyle::SE_CheckBoxContents);
    });
  }
};

class EditPeer : public ControlPeer {
 public:
  EditPeer(QtToolkit& toolkit, TEdit& edit) : ControlPeer(toolkit, edit, new QLineEdit) {
    QObject::connect(widget<QLineEdit>(), &QLineEdit::textEdited,
                     [&edit](const QString& text) { edit.UserEdit(text.toStdString()); });
  }
  void Update() override {
    auto* w = widget<QLineEdit>();
    const QString text = Text(control<TEdit>().Text());
    if (w->text() != text) w->setText(text);  // leaves the cursor alone when nothing changed
  }
};

class TrackBarPeer : public ControlPeer {
 public:
  TrackBarPeer(QtToolkit& toolkit, TTrackBar& bar)
      : ControlPeer(toolkit, bar, new QSlider(Qt::Horizontal)) {
    auto* w = widget<QSlider>();
    w->setTickPosition(bar.TickMarks ? QSlider::TicksBelow : QSlider::NoTicks);
    // Every step of the user's (keys, wheel, each move of a drag), moved or not, and once more
    // when a drag ends: the slider's change handler runs for each, as the design expects.
    QObject::connect(w, &QSlider::actionTriggered,
                     [w, &bar](int) { bar.UserScroll(w->sliderPosition()); });
    QObject::connect(w, &QSlider::sliderReleased,
                     [w, &bar] { bar.UserScroll(w->sliderPosition()); });
  }
  void Update() override {
    auto* w = widget<QSlider>();
    const auto& bar = control<TTrackBar>();
    w->setRange(bar.Min, bar.Max);
    w->setSingleStep(bar.LineSize);
    w->setPageStep(bar.PageSize);
    w->setValue(bar.Position());
  }
};

class ProgressBarPeer : public ControlPeer {
 public:
  ProgressBarPeer(QtToolkit& toolkit, TProgressBar& bar)
      : ControlPeer(toolkit, bar, new QProgressBar) {
    widget<QProgressBar>()->setTextVisible(false);
  }
  void Update() override {
    auto* w = widget<QProgressBar>();
    const auto& bar = control<TProgressBar>();
    if (w->minimum() != bar.Min() || w->maximum() != bar.Max()) w->setRange(bar.Min(), bar.Max());
    w->setValue(bar.Position());
  }
};

// A control's peer until its window is first shown: it then makes the real one, which reads
// the control's state as it is by then.
class LazyPeer : public ComponentPeer, public PendingPeer {
 public:
  LazyPeer(QtToolkit& toolkit, std::function<std::unique_ptr<ComponentPeer>()> make)
      : toolkit_(toolkit), make_(std::move(make)) {
    toolkit_.AddPending(this);
  }
  ~LazyPeer() override {
    toolkit_.RemovePending(this);
    peer_.reset();
  }
  void Build() override {
    if (peer_) return;
    peer_ = make_();
    if (peer_) peer_->Refresh();
  }
  void Refresh() override {
    if (peer_) peer_->Refresh();
  }

 private:
  QtToolkit& toolkit_;
  std::function<std::unique_ptr<ComponentPeer>()> make_;
  std::unique_ptr<ComponentPeer> peer_;
};

class TimerPeer : public ComponentPeer {
 public:
  explicit TimerPeer(TTimer& timer) : timer_(timer) {
    QObject::connect(&qtimer_, &QTimer::timeout, [&timer] { timer.Tick(); });
  }
  void Refresh() override {
    if (qtimer_.interval() != timer_.Interval) qtimer_.setInterval(timer_.Interval);
    if (timer_.Enabled != qtimer_.isActive()) {
      if (timer_.Enabled) {
        qtimer_.start();
      } else {
        qtimer_.stop();
      }
    }
  }

 private:
  TTimer& timer_;
  QTimer qtimer_;
};

}  // namespace

std::unique_ptr<WindowPeer> QtToolkit::CreateWindowPeer(TForm& form) {
  auto peer = std::make_unique<FormPeer>(*this, form);
  peer->Refresh();
  return peer;
}

std::unique_ptr<ComponentPeer> QtToolkit::CreateControlPeer(TControl& control) {
  return std::make_unique<LazyPeer>(*this, [this, &control] { return MakeControlPeer(control); });
}

void QtToolkit::BuildControls() {
  // In the order the controls were made: parents before their children.
  const std::vector<PendingPeer*> pending = std::exchange(pending_, {});
  for (PendingPeer* peer : pending) peer->Build();
}

std::unique_ptr<ComponentPeer> QtToolkit::MakeControlPeer(TControl& control) {
  switch (control.Kind()) {
    case ControlKind::GroupBox:
      return std::make_unique<GroupBoxPeer>(*this, control);
    case ControlKind::Label:
      return std::make_unique<LabelPeer>(*this, static_cast<TLabel&>(control));
    case ControlKind::Image:
      return std::make_unique<ImagePeer>(*this, static_cast<TImage&>(control));
    case ControlKind::Button:
      return std::make_unique<ButtonPeer>(*this, static_cast<TButton&>(control));
    case ControlKind::SpeedButton:
      return std::make_unique<SpeedButtonPeer>(*this, static_cast<TSpeedButton&>(control));
    case ControlKind::RadioButton:
      return std::make_unique<RadioButtonPeer>(*this, static_cast<TRadioButton&>(control));
    case ControlKind::CheckBox:
      return std::make_unique<CheckBoxPeer>(*this, static_cast<TCheckBox&>(control));
    case ControlKind::Edit:
      return std::make_unique<EditPeer>(*this, static_cast<TEdit&>(control));
    case ControlKind::TrackBar:
      return std::make_unique<TrackBarPeer>(*this, static_cast<TTrackBar&>(control));
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressBarPeer>(*this, static_cast<TProgressBar&>(control));
    case ControlKind::Form:
      break;
  }
  return nullptr;
}

std::unique_ptr<ComponentPeer> QtToolkit::CreateTimerPeer(TTimer& timer) {
  auto peer = std::make_unique<TimerPeer>(timer);
  peer->Refresh();  // armed now, as the design has it
  return peer;
}

QWidget* QtToolkit::WidgetOf(const TControl& control) const {
  const auto found = widgets_.find(&control);
  return found == widgets_.end() ? nullptr : found->second.data();
}

TForm* QtToolkit::FormOf(WindowHandle handle) const {
  for (const auto& [control, widget] : widgets_) {
    if (control->Kind() == ControlKind::Form &&
        reinterpret_cast<WindowHandle>(widget.data()) == handle) {
      return &control->Owner();  // a window owns itself
    }
  }
  return nullptr;
}

QWidget* DialogParent() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->property(kFormProperty).toBool() && window->isVisible()) return window;
  }
  return nullptr;
}

}  // namespace kestrovane::qt
