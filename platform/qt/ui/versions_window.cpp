#include "ui/versions_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrovane::qt {
namespace {

// Where a row keeps what its cells do not show.
constexpr int kNameRole = Qt::UserRole;      // the copy's name, on the date's cell
constexpr int kSortRole = Qt::UserRole + 1;  // the order of each sortable cell

// Sorts dates by the order the rows came in (the presenter's, newest first: a date alone does
// not tell a daily copy's place, nor a copy dated ahead of now), sizes by their bytes.
class VersionItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == VersionsWindow::kMark) return QTreeWidgetItem::operator<(other);
    return data(column, kSortRole).toLongLong() < other.data(column, kSortRole).toLongLong();
  }
};

}  // namespace

struct VersionsWindow::Controls {
  QWidget* tree = nullptr;  // a guarded folder's filter box and list of files
  QLineEdit* filter = nullptr;
  QListWidget* files = nullptr;
  QLabel* file = nullptr;
  QTreeWidget* list = nullptr;
  std::vector<QPushButton*> actions;
};

VersionsWindow::VersionsWindow() = default;

VersionsWindow::~VersionsWindow() = default;

void VersionsWindow::Build() {
  controls_ = std::make_unique<Controls>();
  auto* layout = new QVBoxLayout(this);
  controls_->tree = new QWidget(this);
  auto* tree = new QVBoxLayout(controls_->tree);
  tree->setContentsMargins(0, 0, 0, 0);
  controls_->filter = new QLineEdit(controls_->tree);
  controls_->filter->setObjectName(QStringLiteral("treeFilter"));
  controls_->filter->setPlaceholderText(tr("Filter"));
  controls_->filter->setClearButtonEnabled(true);
  tree->addWidget(controls_->filter);
  controls_->files = new QListWidget(controls_->tree);
  controls_->files->setObjectName(QStringLiteral("treeFiles"));
  controls_->files->setUniformItemSizes(true);  // many thousands of rows, laid out at once
  controls_->files->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->addWidget(controls_->files);
  controls_->tree->hide();
  layout->addWidget(controls_->tree, 1);
  connect(controls_->filter, &QLineEdit::textEdited, this, &VersionsWindow::treeFilterTyped);
  connect(controls_->files, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) emit treeFileChosen(item->data(kNameRole).toString());
  });

  controls_->file = new QLabel(this);
  controls_->file->setObjectName(QStringLiteral("fileLine"));
  controls_->file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(controls_->file);

  auto* list = new QTreeWidget(this);
  controls_->list = list;
  list->setObjectName(QStringLiteral("versionList"));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHeaderLabels({tr("Date"), tr("Size"), QString()});
  list->headerItem()->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->header()->setStretchLastSection(true);
  list->setSortingEnabled(true);
  list->sortByColumn(kDate, Qt::DescendingOrder);
  layout->addWidget(list, 1);

  auto* buttons = new QHBoxLayout;
  const auto addButton = [this, buttons](const char* name, const QString& text,
                                         void (VersionsWindow::*signal)(const QString&)) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    // Enter in the list is "Открыть", never whichever button the dialog would make its default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, signal] { Act(signal); });
    buttons->addWidget(button);
    controls_->actions.push_back(button);
  };
  addButton("openButton", tr("Open"), &VersionsWindow::openRequested);
  addButton("showInFolderButton", tr("Show in Folder"), &VersionsWindow::showInFolderRequested);
  addButton("saveAsButton", tr("Save As..."), &VersionsWindow::saveAsRequested);
  addButton("restoreButton", tr("Restore"), &VersionsWindow::restoreRequested);
  buttons->addStretch();
  layout->addLayout(buttons);

  // The row activated, which the keyboard may reach before any is chosen (the list gives its
  // first row the keyboard's focus without choosing it).
  connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (item) emit openRequested(item->data(kDate, kNameRole).toString());
  });
  connect(list, &QTreeWidget::itemSelectionChanged, this, &VersionsWindow::ShowChosen);

  // Room for a year's daily copies without a scroll at once; the user may make it larger.
  resize(fontMetrics().averageCharWidth() * 64, fontMetrics().height() * 24);
  ShowChosen();
}

void VersionsWindow::Open(const std::string& title) {
  if (!controls_) Build();
  setWindowTitle(QString::fromStdString(title));
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
  // A folder's window starts at its filter: the user looks for a file first.
  if (controls_->tree->isHidden()) {
    controls_->list->setFocus();
  } else {
    controls_->filter->setFocus();
  }
}

void VersionsWindow::Close() {
  hide();
}

void VersionsWindow::ShowFile(const std::string& line) {
  if (controls_) controls_->file->setText(QString::fromStdString(line));
}

void VersionsWindow::ShowVersions(const std::vector<VersionRow>& rows) {
  if (!controls_) return;
  QTreeWidget& list = *controls_->list;
  const QTreeWidgetItem* was = list.currentItem();
  const QString chosen = was ? was->data(kDate, kNameRole).toString() : QString();
  list.setSortingEnabled(false);  // rows go in as they came, then sorted once
  list.clear();
  QTreeWidgetItem* keep = nullptr;
  const auto count = static_cast<qlonglong>(rows.size());
  for (qlonglong i = 0; i < count; ++i) {
    const VersionRow& row = rows[static_cast<std::size_t>(i)];
    auto* item = new VersionItem(&list);
    const QString name = QString::fromStdString(row.name);
    item->setText(kDate, QString::fromStdString(row.date));
    item->setData(kDate, kNameRole, name);
    item->setData(kDate, kSortRole, count - i);  // the oldest first when ascending
    item->setToolTip(kDate, name);
    item->setText(kSize, QString::fromStdString(row.size));
    item->setData(kSize, kSortRole, static_cast<qlonglong>(row.bytes));
    item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    if (row.asNow) item->setText(kMark, tr("same as now"));
    if (name == chosen) keep = item;
  }
  list.setSortingEnabled(true);
  if (keep) list.setCurrentItem(keep);
  ShowChosen();
}

void VersionsWindow::ShowTree(bool shown) {
  if (!controls_) Build();
  const QSignalBlocker quiet(controls_->files);
  controls_->filter->clear();
  controls_->files->clear();
  controls_->tree->setVisible(shown);
}

void VersionsWindow::ShowTreeFiles(const std::vector<TreeFileRow>& rows, std::size_t chosen) {
  if (!controls_) return;
  QListWidget& files = *controls_->files;
  // Told by the presenter, not chosen by the user: no signal.
  const QSignalBlocker quiet(&files);
  files.setUpdatesEnabled(false);
  files.clear();
  const QColor gone = palette().color(QPalette::Disabled, QPalette::Text);
  for (const TreeFileRow& row : rows) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.text), &files);
    item->setData(kNameRole, QString::fromStdString(row.path));
    if (row.deleted) item->setForeground(gone);
  }
  if (chosen < rows.size()) {
    files.setCurrentRow(static_cast<int>(chosen));
    files.scrollToItem(files.currentItem());
  }
  files.setUpdatesEnabled(true);
}

void VersionsWindow::reject() {
  emit closeRequested();
}

void VersionsWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit closeRequested();
}

void VersionsWindow::keyPressEvent(QKeyEvent* event) {
  // What the list and the buttons leave comes here.
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    emit refreshRequested();
    return;
  }
  QDialog::keyPressEvent(event);
}

void VersionsWindow::ShowChosen() {
  const bool any = !controls_->list->selectedItems().isEmpty();
  for (QPushButton* button : controls_->actions) button->setEnabled(any);
}

void VersionsWindow::Act(void (VersionsWindow::*signal)(const QString&)) {
  const QList<QTreeWidgetItem*> chosen = controls_->list->selectedItems();
  if (!chosen.isEmpty())
    emit(this->*signal)(chosen.constFirst()->data(kDate, kNameRole).toString());
}

}  // namespace kestrovane::qt
