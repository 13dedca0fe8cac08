#include "ui/properties_window.h"

#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <iterator>

#include "app/texts.h"

namespace kestrovane::qt {

// The widgets that show the presenter's state; the window owns them as its children.
struct PropertiesWindow::Controls {
  QTreeWidget* files = nullptr;
  QPushButton* addFile = nullptr;
  QPushButton* addFolder = nullptr;
  QPushButton* removeFile = nullptr;
  QRadioButton* hours = nullptr;
  QRadioButton* minutes = nullptr;
  QSlider* interval = nullptr;
  QLabel* intervalCount = nullptr;
  QLineEdit* source = nullptr;
  QCheckBox* dailyOnly = nullptr;
  QLabel* exclusionsLabel = nullptr;
  QLineEdit* exclusions = nullptr;  // with its label, shown for a folder only
  QCheckBox* skipUnchanged = nullptr;
  QSpinBox* keepCopies = nullptr;
  QCheckBox* thinCopies = nullptr;
  QCheckBox* startAtLogin = nullptr;
  QLineEdit* copyFolder = nullptr;
  QCheckBox* copyOnSave = nullptr;
  QProgressBar* progress = nullptr;
};

namespace {

template <class Widget, class... Args>
Widget* Make(const char* name, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)...);
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

PropertiesWindow::PropertiesWindow(Language language) {
  setObjectName(QStringLiteral("propertiesWindow"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QString::fromUtf8(Say(language, Text::WindowCaption).data()));
}

PropertiesWindow::~PropertiesWindow() = default;

void PropertiesWindow::Build() {
  controls_ = std::make_unique<Controls>();
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->setSizeConstraint(QLayout::SetFixedSize);
  MakeFileList(windowLayout);
  windowLayout->addWidget(MakeIntervalBox());
  windowLayout->addWidget(MakeSourceBox());
  windowLayout->addWidget(MakeCopiesBox());
  // The program's, not the chosen file's: below the file's groups.
  controls_->startAtLogin = Make<QCheckBox>("startAtLoginCheck", tr("Start at login"));
  // The presenter shows what the system did with the user's click, which may differ from it.
  connect(controls_->startAtLogin, &QCheckBox::clicked, this,
          &PropertiesWindow::startAtLoginToggled);
  windowLayout->addWidget(controls_->startAtLogin, 0, Qt::AlignLeft);
  auto* bottomRow = new QHBoxLayout;
  controls_->progress = Make<QProgressBar>("progressBar");
  controls_->progress->setTextVisible(false);
  controls_->progress->setMaximumHeight(fontMetrics().height() / 2);  // a thin line
  bottomRow->addWidget(controls_->progress, 1);
  auto* closeButton = Make<QPushButton>("closeButton", tr("Close"));
  closeButton->setToolTip(tr("Saves the settings"));
  connect(closeButton, &QPushButton::clicked, this, &PropertiesWindow::hideRequested);
  bottomRow->addWidget(closeButton);
  windowLayout->addLayout(bottomRow);

  // Tab goes round in this order: the list and its buttons, then the controls as they were with
  // one file (the start at login keeps its place after the options, where it was when it lay in
  // their group), "Закрыть" last, where the keyboard starts. The list is made first and the
  // button last, so Tab comes back round to the list even in Qt 6.4, which does not move a widget
  // behind the last one of the chain.
  const Controls& c = *controls_;
  QWidget* const tabOrder[] = {
      c.files,      c.addFile,      c.addFolder,  c.removeFile, c.hours,         c.minutes,
      c.interval,   c.source,       c.dailyOnly,  c.exclusions, c.skipUnchanged, c.keepCopies,
      c.thinCopies, c.startAtLogin, c.copyFolder, c.copyOnSave, closeButton};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  closeButton->setFocus();
}

void PropertiesWindow::MakeFileList(QVBoxLayout* windowLayout) {
  Controls& c = *controls_;
  c.files = Make<QTreeWidget>("fileList");
  c.files->setColumnCount(2);
  c.files->setHeaderLabels({tr("File"), tr("State")});
  c.files->setRootIsDecorated(false);
  c.files->setSelectionMode(QAbstractItemView::SingleSelection);
  // The names as wide as they need, up to most of the width (FitFileList), the states in the
  // rest; what does not fit loses its middle, so a name keeps its extension.
  c.files->setTextElideMode(Qt::ElideMiddle);
  c.files->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.files->header()->setStretchLastSection(true);
  c.files->header()->setSectionsMovable(false);
  // Its width follows the window's, set by the fields below; its height by its rows.
  c.files->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The user's choice, by mouse or keyboard; the presenter's own showing is blocked.
  connect(c.files, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current) {
      emit fileChosen(static_cast<std::size_t>(controls_->files->indexOfTopLevelItem(current)));
    }
  });
  windowLayout->addWidget(c.files);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  c.addFile = Make<QPushButton>("addFileButton", tr("Add..."));
  connect(c.addFile, &QPushButton::clicked, this, &PropertiesWindow::addFileRequested);
  buttons->addWidget(c.addFile);
  c.addFolder = Make<QPushButton>("addFolderButton", tr("Add folder..."));
  connect(c.addFolder, &QPushButton::clicked, this, &PropertiesWindow::addFolderRequested);
  buttons->addWidget(c.addFolder);
  c.removeFile = Make<QPushButton>("removeFileButton", tr("Remove"));
  c.removeFile->setEnabled(false);  // offered with several files only
  connect(c.removeFile, &QPushButton::clicked, this, &PropertiesWindow::removeFileRequested);
  buttons->addWidget(c.removeFile);
  windowLayout->addLayout(buttons);
  FitFileList();
}

void PropertiesWindow::FitFileList() {
  QTreeWidget& list = *controls_->files;
  const int count = list.topLevelItemCount();
  // A row not there yet as high as one with the warning's picture.
  const int emptyRow = std::max(list.fontMetrics().height(), list.iconSize().height());
  int height = list.header()->sizeHint().height() + 2 * list.frameWidth();
  for (int row = 0; row < std::clamp(count, 2, 6); ++row) {
    height += row < count ? list.sizeHintForRow(row) : emptyRow;
  }
  list.setFixedHeight(height);
  list.resizeColumnToContents(0);
  const int widest = list.viewport()->width() * 3 / 5;
  if (list.columnWidth(0) > widest) list.setColumnWidth(0, widest);
}

QGroupBox* PropertiesWindow::MakeIntervalBox() {
  Controls& c = *controls_;
  auto* box = Make<QGroupBox>("intervalBox", tr("Interval"));
  auto* boxLayout = new QVBoxLayout(box);

  auto* introRow = new QHBoxLayout;
  auto* picture = Make<QLabel>("picture");
  picture->setPixmap(QPixmap(QStringLiteral(":/icons/MAINICON")));
  introRow->addWidget(picture, 0, Qt::AlignTop);
  auto* description =
      Make<QLabel>("description", tr("Set here how often the chosen file is copied."));
  description->setWordWrap(true);
  // The sentence wraps to the width the controls below it need instead of widening the window
  // to one line.
  description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  introRow->addWidget(description, 1);
  boxLayout->addLayout(introRow);

  // The unit shown is the presenter's: Qt's own toggling of a clicked button is undone unless
  // the presenter shows the new unit. Tab arriving on a button chooses it too (eventFilter).
  const auto makeUnitButton = [this](const char* name, const QString& text, Unit unit) {
    auto* button = Make<QRadioButton>(name, text);
    button->setAutoExclusive(false);
    button->installEventFilter(this);
    connect(button, &QRadioButton::clicked, this, [this, unit] {
      emit unitChosen(unit);
      ShowCheckedUnit();
    });
    return button;
  };
  c.hours = makeUnitButton("hoursRadio", tr("Hours"), Unit::Hours);
  boxLayout->addWidget(c.hours, 0, Qt::AlignLeft);  // a click beside its text misses it

  auto* sliderRow = new QHBoxLayout;
  c.minutes = makeUnitButton("minutesRadio", tr("Minutes"), Unit::Minutes);
  sliderRow->addWidget(c.minutes);
  c.interval = Make<QSlider>("intervalSlider", Qt::Horizontal);
  c.interval->setRange(1, 60);
  c.interval->setSingleStep(1);
  c.interval->setPageStep(2);
  c.interval->setTickPosition(QSlider::NoTicks);
  // Every step of the user's (keys, wheel, each move of a drag), moved or not, and once more
  // when a drag ends.
  connect(c.interval, &QSlider::actionTriggered, this,
          [this](int) { emit intervalMoved(controls_->interval->sliderPosition()); });
  connect(c.interval, &QSlider::sliderReleased, this,
          [this] { emit intervalMoved(controls_->interval->sliderPosition()); });
  sliderRow->addWidget(c.interval, 1);
  c.intervalCount = Make<QLabel>("intervalCount");
  c.intervalCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // As wide as the widest number, so the slider keeps its length as the number changes.
  c.intervalCount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("60")));
  sliderRow->addWidget(c.intervalCount);
  boxLayout->addLayout(sliderRow);
  return box;
}

QGroupBox* PropertiesWindow::MakeSourceBox() {
  Controls& c = *controls_;
  auto* box = Make<QGroupBox>("sourceBox");
  auto* grid = new QGridLayout(box);
  grid->addWidget(Make<QLabel>("sourceLabel", tr("Chosen file")), 0, 0);
  c.source = Make<QLineEdit>("sourceEdit");
  // Room for a usual path; the window's width follows from it.
  c.source->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  connect(c.source, &QLineEdit::textEdited, this, &PropertiesWindow::sourceEdited);
  grid->addWidget(c.source, 0, 1);
  auto* browse = Make<QToolButton>("browseButton");
  browse->setIcon(QIcon(QStringLiteral(":/icons/FOLDER")));
  browse->setToolTip(tr("Browse for a file"));
  browse->setFocusPolicy(Qt::NoFocus);  // Tab passes it, as it passes a toolbar's button
  connect(browse, &QToolButton::clicked, this, &PropertiesWindow::browseRequested);
  grid->addWidget(browse, 0, 2);
  c.dailyOnly = Make<QCheckBox>("dailyOnlyCheck", tr("Keep only the daily copy"));
  connect(c.dailyOnly, &QCheckBox::clicked, this, &PropertiesWindow::dailyOnlyToggled);
  grid->addWidget(c.dailyOnly, 1, 0, 1, 3, Qt::AlignLeft);
  // Below the daily choice, so that a file's controls keep their places.
  c.exclusionsLabel = Make<QLabel>("exclusionsLabel", tr("Leave out:"));
  grid->addWidget(c.exclusionsLabel, 2, 0);
  c.exclusions = Make<QLineEdit>("exclusionsEdit");
  c.exclusionsLabel->setBuddy(c.exclusions);
  connect(c.exclusions, &QLineEdit::textEdited, this, &PropertiesWindow::exclusionsEdited);
  grid->addWidget(c.exclusions, 2, 1, 1, 2);
  c.exclusionsLabel->hide();
  c.exclusions->hide();
  return box;
}

QGroupBox* PropertiesWindow::MakeCopiesBox() {
  Controls& c = *controls_;
  auto* box = Make<QGroupBox>("copiesBox", tr("Copies"));
  // One option a row; a later one takes the next row.
  auto* rows = new QVBoxLayout(box);
  c.skipUnchanged =
      Make<QCheckBox>("skipUnchangedCheck", tr("Do not copy if the file has not changed"));
  connect(c.skipUnchanged, &QCheckBox::clicked, this, &PropertiesWindow::skipUnchangedToggled);
  rows->addWidget(c.skipUnchanged, 0, Qt::AlignLeft);

  auto* keepRow = new QHBoxLayout;
  auto* keepBefore = Make<QLabel>("keepCopiesLabel", tr("Keep at most"));
  keepRow->addWidget(keepBefore);
  c.keepCopies = Make<QSpinBox>("keepCopiesSpin");
  c.keepCopies->setRange(0, 9999);
  // The number counts once typed whole (Enter, or the keyboard leaving the field), so that
  // typing 25 never keeps 2 copies for a moment; the arrows and the wheel count at each step.
  c.keepCopies->setKeyboardTracking(false);
  keepBefore->setBuddy(c.keepCopies);
  connect(c.keepCopies, &QSpinBox::valueChanged, this, &PropertiesWindow::keepCopiesChanged);
  keepRow->addWidget(c.keepCopies);
  keepRow->addWidget(Make<QLabel>("keepCopiesUnit", tr("copies (0 — all)")));
  keepRow->addStretch(1);
  rows->addLayout(keepRow);

  c.thinCopies = Make<QCheckBox>("thinCopiesCheck", tr("Thin out old copies"));
  c.thinCopies->setToolTip(
      tr("Every copy of the last day, then one a day for a month, one a week for a year and one "
         "a month for ever"));
  connect(c.thinCopies, &QCheckBox::clicked, this, &PropertiesWindow::thinCopiesToggled);
  rows->addWidget(c.thinCopies, 0, Qt::AlignLeft);

  // Last in the group, so that every earlier control keeps its place.
  auto* folderGrid = new QGridLayout;
  auto* folderLabel = Make<QLabel>("copyFolderLabel", tr("Folder for copies:"));
  folderGrid->addWidget(folderLabel, 0, 0);
  c.copyFolder = Make<QLineEdit>("copyFolderEdit");
  folderLabel->setBuddy(c.copyFolder);
  connect(c.copyFolder, &QLineEdit::textEdited, this, &PropertiesWindow::copyFolderEdited);
  folderGrid->addWidget(c.copyFolder, 0, 1);
  auto* browse = Make<QToolButton>("copyFolderButton");
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(tr("Browse for a folder"));
  browse->setFocusPolicy(Qt::NoFocus);  // as the file's button
  connect(browse, &QToolButton::clicked, this, &PropertiesWindow::copyFolderBrowseRequested);
  folderGrid->addWidget(browse, 0, 2);
  auto* hint = Make<QLabel>("copyFolderHint", tr("empty — beside the file"));
  hint->setForegroundRole(QPalette::PlaceholderText);  // a hint, quieter than the labels
  folderGrid->addWidget(hint, 1, 1, 1, 2);
  folderGrid->setColumnStretch(1, 1);
  rows->addLayout(folderGrid);

  // Added after the folder, so it comes last and moves nothing.
  c.copyOnSave = Make<QCheckBox>("copyOnSaveCheck", tr("Copy on every save"));
  connect(c.copyOnSave, &QCheckBox::clicked, this, &PropertiesWindow::copyOnSaveToggled);
  rows->addWidget(c.copyOnSave, 0, Qt::AlignLeft);
  return box;
}

void PropertiesWindow::ShowFiles(const std::vector<FileRow>& rows, std::size_t chosen) {
  if (!controls_) return;
  QTreeWidget& list = *controls_->files;
  const QSignalBlocker onlyTheUsersChoice(list);
  const int count = static_cast<int>(rows.size());
  while (list.topLevelItemCount() > count) delete list.takeTopLevelItem(count);
  while (list.topLevelItemCount() < count) list.addTopLevelItem(new QTreeWidgetItem);
  // Rows are changed in place, only where they differ: the list is told at every tick.
  for (int i = 0; i < count; ++i) {
    const FileRow& row = rows[static_cast<std::size_t>(i)];
    QTreeWidgetItem& item = *list.topLevelItem(i);
    const QString name = QString::fromStdString(row.name);
    const QString state = QString::fromStdString(row.state);
    // The whole text as the row's tip, for what the columns' width cut short.
    if (item.text(0) != name) {
      item.setText(0, name);
      item.setToolTip(0, name);
    }
    if (item.text(1) != state) {
      item.setText(1, state);
      item.setToolTip(1, state);
    }
    const bool failing = item.data(1, Qt::UserRole).toBool();
    if (failing != row.failing || item.data(1, Qt::UserRole).isNull()) {
      item.setData(1, Qt::UserRole, row.failing);
      item.setIcon(1, row.failing ? QIcon(QStringLiteral(":/icons/WARNING")) : QIcon());
      item.setForeground(1, row.failing ? QBrush(Qt::red) : QBrush());
    }
  }
  if (chosen < rows.size()) {
    QTreeWidgetItem* item = list.topLevelItem(static_cast<int>(chosen));
    if (list.currentItem() != item) list.setCurrentItem(item);
  }
  // Leaving the one button with the keyboard on it would leave the keyboard nowhere.
  const bool several = rows.size() > 1;
  if (!several && controls_->removeFile->hasFocus()) controls_->files->setFocus();
  controls_->removeFile->setEnabled(several);
  FitFileList();
}

void PropertiesWindow::ShowInterval(int count) {
  if (!controls_) return;
  controls_->interval->setValue(count);
  controls_->intervalCount->setNum(count);
}

void PropertiesWindow::ShowUnit(Unit unit) {
  unit_ = unit;
  ShowCheckedUnit();
}

void PropertiesWindow::ShowCheckedUnit() {
  if (!controls_) return;
  controls_->hours->setChecked(unit_ == Unit::Hours);
  controls_->minutes->setChecked(unit_ == Unit::Minutes);
}

void PropertiesWindow::ShowSource(const std::string& path) {
  const QString text = QString::fromStdString(path);
  // Only a change: setting the same text would move the cursor of the user typing it.
  if (controls_ && controls_->source->text() != text) controls_->source->setText(text);
}

void PropertiesWindow::ShowCopyFolder(const std::string& path) {
  const QString text = QString::fromStdString(path);
  if (controls_ && controls_->copyFolder->text() != text) controls_->copyFolder->setText(text);
}

void PropertiesWindow::ShowDailyOnly(bool dailyOnly) {
  if (controls_) controls_->dailyOnly->setChecked(dailyOnly);
}

void PropertiesWindow::ShowSkipUnchanged(bool skip) {
  if (controls_) controls_->skipUnchanged->setChecked(skip);
}

void PropertiesWindow::EnableSkipUnchanged(bool enabled) {
  if (controls_) controls_->skipUnchanged->setEnabled(enabled);
}

void PropertiesWindow::ShowExclusions(const std::optional<std::string>& patterns) {
  if (!controls_) return;
  controls_->exclusionsLabel->setVisible(patterns.has_value());
  controls_->exclusions->setVisible(patterns.has_value());
  const QString text = QString::fromStdString(patterns.value_or(std::string()));
  // Only a change, as for the file's path: the user may be typing it.
  if (controls_->exclusions->text() != text) controls_->exclusions->setText(text);
}

void PropertiesWindow::ShowKeepCopies(int count) {
  if (!controls_) return;
  const QSignalBlocker onlyTheUsersChanges(controls_->keepCopies);
  controls_->keepCopies->setValue(count);
}

void PropertiesWindow::ShowThinCopies(bool thin) {
  if (controls_) controls_->thinCopies->setChecked(thin);
}

void PropertiesWindow::ShowCopyOnSave(bool on) {
  if (controls_) controls_->copyOnSave->setChecked(on);
}

void PropertiesWindow::ShowStartAtLogin(bool on) {
  if (controls_) controls_->startAtLogin->setChecked(on);
}

void PropertiesWindow::ShowProgress(std::int32_t maximum, std::int32_t position) {
  if (!controls_) return;
  QProgressBar& bar = *controls_->progress;
  if (bar.maximum() != maximum) bar.setRange(0, maximum);
  bar.setValue(position);
}

void PropertiesWindow::ShowTitle(const std::string&) {
  // Nothing to do: the title captions the boxes, and the presenter passes it to them. As Qt's
  // display name it would end every window's own title ("Копии — отчёт.doc — Свойства:
  // Kestrovane"), and each window already names itself in the task switcher.
}

void PropertiesWindow::Open() {
  if (!controls_) {
    Build();
    CreateAtFramePosition();
  }
  // Also to the front when it is already open, perhaps minimised or behind other windows: the
  // user who asked again is looking for it.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void PropertiesWindow::Close() {
  hide();
}

void PropertiesWindow::Minimize() {
  showMinimized();
}

void PropertiesWindow::MoveTo(ScreenPoint topLeft) {
  if (QWindow* native = windowHandle()) {
    native->setFramePosition({topLeft.x, topLeft.y});
  } else {
    move(topLeft.x, topLeft.y);
  }
}

void PropertiesWindow::CreateAtFramePosition() {
  // Showing a window for the first time, Qt places its inside where it was moved to; the
  // settings mean its frame. The native window is made at its final size and placed by its
  // frame before it is shown, so the window manager puts the frame there.
  layout()->activate();
  const QPoint place = pos();
  winId();
  if (testAttribute(Qt::WA_Moved)) windowHandle()->setFramePosition(place);
}

ScreenPoint PropertiesWindow::Position() {
  return {pos().x(), pos().y()};  // the frame's top-left corner, as the settings keep it
}

void PropertiesWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

void PropertiesWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit hideRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool PropertiesWindow::eventFilter(QObject* watched, QEvent* event) {
  // Tab bringing the keyboard to a unit chooses it, as Windows' radio buttons do.
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      emit unitChosen(watched == controls_->hours ? Unit::Hours : Unit::Minutes);
      ShowCheckedUnit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrovane::qt
