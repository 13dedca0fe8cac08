// The Linux face as the user meets it: the properties window, the tray's menu and icon, the
// file dialog and the error box, over the real presenter with the core's fakes for the settings
// store, the clock and the copier.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/tray_app.h"
#include "backup/exclusions.h"
#include "fake/fakes.h"
#include "private_desktop.h"
#include "ui/face_language.h"
#include "ui/presenter_wiring.h"
#include "ui/properties_window.h"
#include "ui/system_dialogs.h"
#include "ui/system_tray.h"
#include "ui/versions_window.h"

// gtest shows texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrovane::qt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Answers the next modal window (a dialog or an error box) once it is open; `answer` gets it
// and closes it.
void WhenModalOpens(std::function<void(QWidget*)> answer) {
  // The zero-delay timer runs only once the event loop turns again, which is inside the modal
  // window's own loop, so this call must come before the click or call that opens the modal;
  // `qWaitFor` then polls for an active modal widget while processing events, and if none appears
  // before its timeout, `answer` is never called.
  QTimer::singleShot(0, [answer = std::move(answer)] {
    QWidget* box = nullptr;
    if (QTest::qWaitFor([&box] { return (box = QApplication::activeModalWidget()) != nullptr; })) {
      answer(box);
    }
  });
}

// Members are built in the order they are declared and destroyed in reverse, so `files` must come
// before `restoring`, `window` and `versions` before `dialogs`, and `app`, declared last, is
// destroyed first, before the fakes and widgets it was handed.
class QtFaceTest : public ::testing::Test {
 protected:
  // Russian unless a subclass asks otherwise, as `EnglishFaceTest` does with English.
  explicit QtFaceTest(Language spoken = Language::Russian) : language(spoken) {}
  // Hands the presenter the fakes, the fake tray, the real windows and dialogs, the language and
  // the date form, then connects the real tray and windows to it before starting it; every test
  // that seeds `store` does so before calling this.
  void Start() {
    app = std::make_unique<TrayApp>(Ports{shownTray, window, versions, dialogs, loop, background,
                                          clock, copier, files, restoring, store, loginStart, saves,
                                          "/", language, &dates});
    // It is the real `tray` that is connected here, not `shownTray`, so the menu's actions and the
    // icon's signals reach `app` through it.
    ConnectToPresenter(tray, window, versions, *app);
    app->Start();
  }
  // An `ASSERT` inside a helper ends only the helper, so a window that never shows fails the test
  // here while the caller carries on.
  void Open() {
    app->ShowProperties();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // `findChild` searches every descendant of the properties window by object name; a missing one
  // throws, which gtest reports as a failure of the running test; widgets of the copies window are
  // not reached this way.
  template <class Widget>
  Widget& Find(const char* name) {
    auto* widget = window.findChild<Widget*>(QLatin1String(name));
    if (!widget) throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
  }

  const Language language;  // the presenter's and the window's title's; the rest follows the
                            // translations installed
  QtDateForm dates;
  fake::FakeBackground background;
  fake::FakeClock clock;
  fake::FakeCopier copier;
  fake::FakeFiles files;
  // Built on `files`, which is declared above it for that reason.
  fake::FakeRestoring restoring{files};
  fake::MemoryStore store;
  fake::FakeLoginStart loginStart;
  fake::FakeSaveWatch saves;
  fake::FakeLoop loop;
  fake::FakeTray shownTray;  // Qt's offscreen platform has no tray: the presenter is told of one
  SystemTray tray;           // whose menu and clicks are the real tray's
  // The language sets the window's title, as the Russian and English title checks show.
  PropertiesWindow window{language};
  VersionsWindow versions;
  // Dialogs are parented on `window`, which the file and folder choosers' checks rely on.
  SystemDialogs dialogs{window, &versions};
  std::unique_ptr<TrayApp> app;
};

TEST_F(QtFaceTest, TheWindowIsBuiltWhenFirstOpenedAndShowsTheSettings) {
  // Every setting is put in the store before `Start`, so the window's first showing reads them.
  store.PutText("Interval", "30");
  // 3600 shows as hours: the hours radio is checked below, and a later test writes 60 for minutes.
  store.PutText("TipTime", "3600");
  store.PutText("Shell", "/home/я/отчёт.doc");
  store.PutText("denCopy", "0");
  store.PutText("SkipUnchanged", "1");
  store.PutText("KeepCopies", "12");
  Start();
  EXPECT_FALSE(window.isVisible());
  // Before `Open` the window has no child widgets at all.
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());  // a window never shown costs nothing

  Open();
  EXPECT_EQ(window.windowTitle(), "Свойства: Kestrovane");
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Equal minimum and maximum sizes make the window fixed in size, and it is shown at that size.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.size(), window.minimumSize());
  // 200 and 100 are the same values a close later writes as "Left" and "Top".
  EXPECT_EQ(window.pos(), QPoint(200, 100));  // the stored place (the defaults here)

  const auto& slider = Find<QSlider>("intervalSlider");
  EXPECT_EQ(slider.value(), 30);
  // The slider runs from 1 to 60 in steps of 1, with Page Up or Down moving 2.
  EXPECT_EQ(std::make_pair(slider.minimum(), slider.maximum()), std::make_pair(1, 60));
  EXPECT_EQ(std::make_pair(slider.singleStep(), slider.pageStep()), std::make_pair(1, 2));
  EXPECT_EQ(slider.tickPosition(), QSlider::NoTicks);
  EXPECT_EQ(Find<QLabel>("intervalCount").text(), "30");
  EXPECT_TRUE(Find<QRadioButton>("hoursRadio").isChecked());
  EXPECT_FALSE(Find<QRadioButton>("minutesRadio").isChecked());
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), "/home/я/отчёт.doc");
  EXPECT_FALSE(Find<QCheckBox>("dailyOnlyCheck").isChecked());
  EXPECT_EQ(Find<QGroupBox>("copiesBox").title(), "Копии");
  EXPECT_EQ(Find<QCheckBox>("skipUnchangedCheck").text(), "Не копировать, если файл не изменился");
  EXPECT_TRUE(Find<QCheckBox>("skipUnchangedCheck").isChecked());
  EXPECT_EQ(Find<QLabel>("keepCopiesLabel").text(), "Хранить не более");
  EXPECT_EQ(Find<QLabel>("keepCopiesUnit").text(), "копий (0 — все)");
  const auto& keep = Find<QSpinBox>("keepCopiesSpin");
  EXPECT_EQ(keep.value(), 12);
  EXPECT_EQ(std::make_pair(keep.minimum(), keep.maximum()), std::make_pair(0, 9999));
  EXPECT_EQ(Find<QCheckBox>("thinCopiesCheck").text(), "Прореживать старые копии");
  EXPECT_FALSE(Find<QCheckBox>("thinCopiesCheck").isChecked());
  EXPECT_THAT(Find<QCheckBox>("thinCopiesCheck").toolTip().toStdString(), HasSubstr("в неделю"));
  // Shown, not written: the options are written only when the user changes them.
  EXPECT_THAT(store.writes, Not(Contains(HasSubstr("SkipUnchanged"))));
  EXPECT_THAT(store.writes, Not(Contains(HasSubstr("KeepCopies"))));
  EXPECT_FALSE(Find<QProgressBar>("progressBar").isTextVisible());
  EXPECT_EQ(Find<QPushButton>("closeButton").toolTip(), "Сохранение настроек");
  EXPECT_EQ(Find<QToolButton>("browseButton").toolTip(), "Обзор файлов");
  EXPECT_FALSE(Find<QToolButton>("browseButton").icon().isNull());
  EXPECT_FALSE(Find<QLabel>("picture").pixmap().isNull());
}

// Qt's layouts size the window for the desktop's font: at any size every text is whole.
TEST_F(QtFaceTest, EveryTextIsShownWholeAtAnyFontSize) {
  // No presenter here: each round builds its own window under a changed application font, and the
  // desktop font is put back at the end for the tests that follow.
  const QFont desktopFont = QApplication::font();
  QSize previous;
  // The pixel sizes rise, so each window must come out strictly wider and taller than the one
  // before.
  for (const int pixels : {11, 13, 20}) {
    QFont font = desktopFont;
    font.setPixelSize(pixels);
    QApplication::setFont(font);
    // A fresh window each round, so its widgets are created under the font just set.
    PropertiesWindow sized;
    sized.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sized));
    for (QLabel* label : sized.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      // A wrapped label is whole when the height it needs at its width fits in its height; any
      // other label, when its size hint's width fits in its width.
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << pixels;
      } else {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
      }
    }
    for (QAbstractButton* button : sized.findChildren<QAbstractButton*>()) {
      EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
      EXPECT_LE(button->sizeHint().height(), button->height()) << button->text().toStdString();
    }
    for (QSpinBox* spin : sized.findChildren<QSpinBox*>()) {
      EXPECT_LE(spin->sizeHint().width(), spin->width()) << pixels;  // room for 9999
    }
    for (QGroupBox* box : sized.findChildren<QGroupBox*>()) {
      // Strictly less, so the title leaves room within the group's frame.
      EXPECT_LT(box->fontMetrics().horizontalAdvance(box->title()), box->width());
    }
    // A default `QSize` is invalid and counts as empty, so the first round has nothing to compare
    // with.
    EXPECT_TRUE(previous.isEmpty() ||
                (sized.width() > previous.width() && sized.height() > previous.height()))
        << pixels;
    previous = sized.size();
  }
  QApplication::setFont(desktopFont);
}

TEST_F(QtFaceTest, TheKeyboardStartsOnCloseAndTabFollowsTheForm) {
  // A second file is stored under the "Files\2" group; with two files "Удалить" is enabled and
  // takes a place in the Tab order.
  store.PutText("Files\\2\\Shell", "/home/я/план.doc");  // two files: "Удалить" is offered
  Start();
  Open();
  // Focus is read only once the window is active, since before that there is no focus widget to
  // compare.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), &Find<QPushButton>("closeButton"))
      << QApplication::focusWidget()->objectName().toStdString();
  // The next widget that Tab reaches, as Qt's own walk of the focus chain finds it.
  const auto nextTabStop = [](QWidget* widget) {
    // The walk starts at the widget after the given one and goes on until a widget would take Tab
    // focus, enabled, visible and with no focus proxy.
    do {
      widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
             !widget->isVisible() ||  // a folder's box while a file is chosen
             widget->focusProxy());   // a spin box's own line edit
    return widget;
  };
  // The list and its buttons first, then the controls as they were with one file, "Закрыть"
  // last: from it Tab goes round to the list, Shift+Tab back to the copy on save.
  const std::vector<QWidget*> order = {
      &Find<QTreeWidget>("fileList"),        &Find<QPushButton>("addFileButton"),
      &Find<QPushButton>("addFolderButton"), &Find<QPushButton>("removeFileButton"),
      &Find<QRadioButton>("hoursRadio"),     &Find<QRadioButton>("minutesRadio"),
      &Find<QSlider>("intervalSlider"),      &Find<QLineEdit>("sourceEdit"),
      &Find<QCheckBox>("dailyOnlyCheck"),    &Find<QCheckBox>("skipUnchangedCheck"),
      &Find<QSpinBox>("keepCopiesSpin"),     &Find<QCheckBox>("thinCopiesCheck"),
      &Find<QCheckBox>("startAtLoginCheck"), &Find<QLineEdit>("copyFolderEdit"),
      &Find<QCheckBox>("copyOnSaveCheck"),   &Find<QPushButton>("closeButton")};
  // The index wraps: with sixteen stops, the step from "Закрыть" at index 15 checks index 16 % 16
  // = 0, the file list.
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(nextTabStop(order[i]), order[(i + 1) % order.size()]) << i;
  }
}

// The same four writes in the same order, and no quit, whichever of the three ways the window is
// closed.
TEST_F(QtFaceTest, TheCloseBoxEscAndCloseHideAndSaveAndTheProgramRunsOn) {
  Start();
  // Esc is sent to the source box, a widget inside the window, so it must pass up to the window to
  // close it.
  const std::pair<const char*, std::function<void()>> closers[] = {
      {"the close box", [this] { window.close(); }},
      {"Esc", [this] { QTest::keyClick(&Find<QLineEdit>("sourceEdit"), Qt::Key_Escape); }},
      {"Закрыть", [this] { QTest::mouseClick(&Find<QPushButton>("closeButton"), Qt::LeftButton); }},
  };
  for (const auto& [name, close] : closers) {
    Open();
    // Cleared after `Open`, so only the writes made by the close itself are compared.
    store.writes.clear();
    close();
    EXPECT_FALSE(window.isVisible()) << name;
    // Writes are "key=value" texts; "Shell=" carries an empty value because no file was stored.
    EXPECT_THAT(store.writes, ElementsAre("denCopy=1", "Left=200", "Top=100", "Shell=")) << name;
    EXPECT_FALSE(loop.quit) << name;
  }
}

TEST_F(QtFaceTest, TheUsersEditsReachTheProgram) {
  Start();
  Open();
  auto& edit = Find<QLineEdit>("sourceEdit");
  QTest::keyClicks(&edit, "/tmp/");
  // The Cyrillic part arrives as one key press that carries its whole text and no key code.
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "отчёт");
  QApplication::sendEvent(&edit, &typed);
  // The click comes before the backup, so the copy made reflects the box as the user left it.
  QTest::mouseClick(&Find<QCheckBox>("dailyOnlyCheck"), Qt::LeftButton);
  app->BackupNow();
  // The fake copier records each copy as a (source, target) pair.
  ASSERT_EQ(copier.copies.size(), 1U);
  EXPECT_EQ(copier.copies[0].first, "/tmp/отчёт");
  // The target carries the time in brackets after the date, where the daily copy in a later test
  // has the date alone.
  EXPECT_EQ(copier.copies[0].second, "/tmp/05.03.24(09-07)отчёт");  // not only a daily copy

  store.writes.clear();
  // The slider starts at 45: Right gives 46, Page Up adds 2 for 48, End goes to 60, and a Right at
  // 60 still writes 60 once more.
  auto& slider = Find<QSlider>("intervalSlider");
  QTest::keyClick(&slider, Qt::Key_Right);
  QTest::keyClick(&slider, Qt::Key_PageUp);
  QTest::keyClick(&slider, Qt::Key_End);
  QTest::keyClick(&slider, Qt::Key_Right);  // at the end: the slider reports the step anyway
  EXPECT_THAT(store.writes,
              ElementsAre("Interval=46", "Interval=48", "Interval=60", "Interval=60"));
  EXPECT_EQ(Find<QLabel>("intervalCount").text(), "60");
}

// The group lies between the source group and the close button, as wide as the source group and in
// line with it.
TEST_F(QtFaceTest, TheCopiesGroupAddsItsHeightBelowTheFileAndMovesNothingElse) {
  Start();
  Open();
  const auto& copies = Find<QGroupBox>("copiesBox");
  const auto& source = Find<QGroupBox>("sourceBox");
  const auto& interval = Find<QGroupBox>("intervalBox");
  const auto& closeButton = Find<QPushButton>("closeButton");
  EXPECT_GT(copies.y(), source.geometry().bottom());
  EXPECT_LT(copies.geometry().bottom(), closeButton.y());
  EXPECT_EQ(std::make_pair(copies.x(), copies.width()), std::make_pair(source.x(), source.width()));

  // The window as it was without the group: the same but for the group's height.
  const QSize withGroup = window.size();
  const QRect intervalPlace = interval.geometry();
  const QRect sourcePlace = source.geometry();
  const int closeFromBottom = window.height() - closeButton.y();
  Find<QGroupBox>("copiesBox").hide();
  // Applies the layout at once, so the window's new size can be read on the next line without
  // waiting for the event loop.
  window.layout()->activate();
  EXPECT_EQ(window.width(), withGroup.width());
  // The window loses exactly the group's height plus one spacing of the layout, the gap that went
  // with the group.
  EXPECT_EQ(window.height(), withGroup.height() - copies.height() - window.layout()->spacing());
  EXPECT_EQ(interval.geometry(), intervalPlace);
  EXPECT_EQ(source.geometry(), sourcePlace);
  // The close button keeps its distance from the bottom, so it moves up with the window's edge.
  EXPECT_EQ(window.height() - closeButton.y(), closeFromBottom);
}

TEST_F(QtFaceTest, TheUsersChoicesOfCopiesReachTheProgramAndTheProgramsDoNotComeBack) {
  // Three copies to keep, so the Up step below writes 4.
  store.PutText("KeepCopies", "3");
  Start();
  Open();
  auto& skip = Find<QCheckBox>("skipUnchangedCheck");
  auto& keep = Find<QSpinBox>("keepCopiesSpin");
  store.writes.clear();
  // Two clicks on the skip box write 1 then 0, so it started unchecked; the thinning box starts
  // unchecked too and writes 1.
  QTest::mouseClick(&skip, Qt::LeftButton);
  QTest::mouseClick(&skip, Qt::LeftButton);
  QTest::mouseClick(&Find<QCheckBox>("thinCopiesCheck"), Qt::LeftButton);
  EXPECT_THAT(store.writes, ElementsAre("SkipUnchanged=1", "SkipUnchanged=0", "ThinCopies=1"));

  store.writes.clear();
  keep.setFocus();
  // From 3, one Up writes 4 at once, while the digits typed after it write nothing until Return;
  // then 7 is written once Tab moves the focus on.
  QTest::keyClick(&keep, Qt::Key_Up);  // each step counts at once
  keep.selectAll();
  QTest::keyClicks(&keep, "250");  // a typed number only once it is whole
  EXPECT_THAT(store.writes, ElementsAre("KeepCopies=4"));
  QTest::keyClick(&keep, Qt::Key_Return);
  keep.selectAll();
  QTest::keyClicks(&keep, "7");
  QTest::keyClick(&keep, Qt::Key_Tab);  // the keyboard leaving the field
  EXPECT_THAT(store.writes, ElementsAre("KeepCopies=4", "KeepCopies=250", "KeepCopies=7"));

  store.writes.clear();
  // These calls set the controls as the program sees them and must not write anything back to the
  // store.
  window.ShowKeepCopies(9);  // the program's own showing is not the user's change
  window.ShowSkipUnchanged(true);
  EXPECT_EQ(keep.value(), 9);
  EXPECT_TRUE(skip.isChecked());
  EXPECT_THAT(store.writes, ::testing::IsEmpty());
}

TEST_F(QtFaceTest, TheCopiesFolderIsTypedOrChosenAndTheCopiesGoThere) {
  store.PutText("Shell", "/home/я/отчёт.doc");
  store.PutText("CopyFolder", "/media/флешка");
  Start();
  Open();
  auto& edit = Find<QLineEdit>("copyFolderEdit");
  // The folder's box sits inside the copies group, and its label is the box's buddy, so the
  // label's shortcut moves the focus to it.
  EXPECT_EQ(edit.parentWidget(), &Find<QGroupBox>("copiesBox"));
  EXPECT_EQ(Find<QLabel>("copyFolderLabel").text(), "Папка для копий:");
  EXPECT_EQ(Find<QLabel>("copyFolderLabel").buddy(), &edit);
  EXPECT_EQ(Find<QLabel>("copyFolderHint").text(), "пусто — рядом с файлом");
  EXPECT_EQ(Find<QToolButton>("copyFolderButton").text(), "...");
  EXPECT_EQ(edit.text(), "/media/флешка");
  // Below the box, and the row under every option that was there before it.
  EXPECT_GT(Find<QLabel>("copyFolderHint").y(), edit.geometry().bottom());
  EXPECT_GT(edit.y(), Find<QCheckBox>("thinCopiesCheck").geometry().bottom());

  // Each edit counts at once: a bare name is a folder beside the file, made for the copy.
  edit.selectAll();
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "Архив");
  QApplication::sendEvent(&edit, &typed);
  app->BackupNow();
  ASSERT_EQ(copier.copies.size(), 1U);
  // A bare name resolves beside the stored file, at "/home/я/Архив/", and the fake records that
  // folder as made once.
  EXPECT_EQ(copier.copies[0].second, "/home/я/Архив/05.03.24отчёт.doc");  // the daily copy
  EXPECT_THAT(files.made, ElementsAre("/home/я/Архив/"));
  store.writes.clear();
  QTest::mouseClick(&Find<QPushButton>("closeButton"), Qt::LeftButton);
  // The store keeps the name as typed, not the path it resolved to.
  EXPECT_THAT(store.writes, Contains("CopyFolder=Архив"));

  // "..." chooses a folder: it starts where the copies go when that folder is there.
  QTemporaryDir chosen;
  Open();
  QString startedIn;
  // Each call arms the answer first and then clicks "...", whose dialog blocks until the answer
  // accepts or rejects it.
  const auto choose = [&](bool accept) {
    WhenModalOpens([&](QWidget* box) {
      auto* dialog = qobject_cast<QFileDialog*>(box);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->parentWidget(), &window);
      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
      startedIn = dialog->directory().absolutePath();
      if (accept) {
        dialog->setDirectory(chosen.path());
        static_cast<QDialog*>(dialog)->accept();
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(&Find<QToolButton>("copyFolderButton"), Qt::LeftButton);
  };
  choose(true);
  // The first dialog starts in the home folder because the folder named "Архив" is not on the real
  // disk.
  EXPECT_EQ(startedIn, QDir::homePath());  // /home/я/Архив is no folder here
  EXPECT_EQ(edit.text(), chosen.path());
  choose(false);  // cancelled: the folder stays
  // Cancelled, the second dialog shows that it started in the folder chosen the first time, which
  // does exist.
  EXPECT_EQ(startedIn, chosen.path());
  EXPECT_EQ(edit.text(), chosen.path());
  // The fake file system learns of the chosen folder, and the next backup targets it, as the
  // second recorded copy shows.
  files.folders.insert(chosen.path().toStdString() + "/");
  app->BackupNow();
  ASSERT_EQ(copier.copies.size(), 2U);
  EXPECT_EQ(copier.copies[1].second, chosen.path().toStdString() + "/05.03.24отчёт.doc");
}

TEST_F(QtFaceTest, TheStartAtLoginBoxShowsTheSystemsEntryAndAClickChangesIt) {
  // The box reflects the fake login entry as it stands when the window opens, not a setting in the
  // store.
  loginStart.enabled = true;  // an entry made elsewhere, before the window opens
  Start();
  Open();
  auto& box = Find<QCheckBox>("startAtLoginCheck");
  EXPECT_EQ(box.text(), "Запускать при входе в систему");
  // The program's, not a file's: out of the file's group "Копии", below it.
  EXPECT_EQ(box.parentWidget(), &window);
  EXPECT_GT(box.y(), Find<QGroupBox>("copiesBox").geometry().bottom());
  EXPECT_LT(box.geometry().bottom(), Find<QPushButton>("closeButton").y());
  EXPECT_TRUE(box.isChecked());

  // A mouse click and a space key each flip the entry through `loginStart`, and the box follows.
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_FALSE(loginStart.enabled);
  EXPECT_FALSE(box.isChecked());
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_TRUE(loginStart.enabled);
  EXPECT_TRUE(box.isChecked());

  // Refused: the error box, and the box shows the entry as it still is.
  loginStart.refuse = true;
  QString text;
  // Whatever modal window opens is closed; its text is kept only if it is a message box.
  WhenModalOpens([&text](QWidget* shown) {
    if (auto* message = qobject_cast<QMessageBox*>(shown)) text = message->text();
    shown->close();
  });
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_EQ(text, "Не удалось отключить запуск при входе в систему.");
  EXPECT_TRUE(loginStart.enabled);
  EXPECT_TRUE(box.isChecked());

  // The program's own showing unchecks the box and leaves the entry untouched.
  window.ShowStartAtLogin(false);  // the program's showing is no change of the user's
  EXPECT_FALSE(box.isChecked());
  EXPECT_TRUE(loginStart.enabled);
}

// The first `StartedAgain` shows a window that was never opened; the second brings it back from
// minimised.
TEST_F(QtFaceTest, AStartAgainBringsTheWindowBackFromMinimised) {
  Start();
  app->StartedAgain();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.showMinimized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window.isMinimized(); }));
  app->StartedAgain();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !window.isMinimized(); }));
  EXPECT_TRUE(window.isVisible());
}

// The file does not exist yet, so accepting it shows that the dialog takes a new name.
TEST_F(QtFaceTest, TheFileDialogStartsFromTheLastChoiceAndAcceptsANewName) {
  QTemporaryDir folder;
  const QString chosen = folder.path() + "/новый.doc";  // does not exist yet
  Start();
  Open();
  auto& browse = Find<QToolButton>("browseButton");
  QString startedWith;
  const auto choose = [&](bool accept) {
    WhenModalOpens([&](QWidget* box) {
      auto* dialog = qobject_cast<QFileDialog*>(box);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->parentWidget(), &window);
      // `value(0)` gives an empty text when nothing is selected, so a dialog that started with no
      // file gives an empty `startedWith`.
      startedWith = dialog->selectedFiles().value(0);
      if (accept) {
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();  // checks the name as the Open button does
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(&browse, Qt::LeftButton);
  };
  choose(true);
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), chosen);
  choose(false);  // cancelled: the file stays
  // The second dialog started with the file accepted the first time.
  EXPECT_EQ(startedWith, chosen);
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), chosen);
}

TEST_F(QtFaceTest, AUnitIsChosenByAClickOrByTabAndShownAsTheProgramHasIt) {
  Start();
  Open();
  auto& hours = Find<QRadioButton>("hoursRadio");
  auto& minutes = Find<QRadioButton>("minutesRadio");
  store.writes.clear();
  // Minutes are chosen at the start; clicking them again leaves them chosen and writes nothing.
  QTest::mouseClick(&minutes, Qt::LeftButton);  // already chosen: Qt's toggle is undone
  EXPECT_TRUE(minutes.isChecked());
  EXPECT_FALSE(hours.isChecked());
  EXPECT_TRUE(store.writes.empty());

  QTest::mouseClick(&hours, Qt::LeftButton);
  EXPECT_TRUE(hours.isChecked());
  EXPECT_FALSE(minutes.isChecked());

  // Focus that arrives by Tab chooses the unit; the writes then hold 3600 for the hours click and
  // 60 for this.
  minutes.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(minutes.isChecked());
  EXPECT_FALSE(hours.isChecked());
  hours.setFocus(Qt::MouseFocusReason);  // focus alone, not by the keyboard, chooses nothing
  EXPECT_TRUE(minutes.isChecked());
  EXPECT_THAT(store.writes, ElementsAre("TipTime=3600", "TipTime=60"));
}

// A real timer drives the program every 20 ms, each time advancing the fake's steady clock by
// 1000, while an error box and a file dialog each run a modal loop of their own.
TEST_F(QtFaceTest, TicksGoOnWhileADialogOrAnErrorBoxIsOpen) {
  Start();
  Open();
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [this, &ticks] {
    clock.steady += 1000;  // a second of the program's for each tick
    app->Tick();
    ++ticks;
  });
  ticker.start(20);
  const auto& progress = Find<QProgressBar>("progressBar");
  const std::pair<const char*, std::function<void()>> openers[] = {
      {"error box", [this] { dialogs.ShowError("Failed to set data for 'Shell'.", "Kestrovane"); }},
      {"file dialog", [this] { dialogs.ChooseFile(""); }},
  };
  for (const auto& [name, open] : openers) {
    // The box closes once five ticks came while it was open, however slowly it opened on a busy
    // machine; ticks that stopped close it after five seconds, with too few counted.
    int ticksAtOpen = -1;
    QElapsedTimer waited;
    waited.start();
    // Declared inside the loop, so it stops and is destroyed at the end of each round, before the
    // next window opens.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      if (ticksAtOpen < 0) ticksAtOpen = ticks;
      // If the box is first seen at tick 7, it closes when `ticks` reaches 12, or after five
      // seconds if fewer ticks came.
      if (ticks - ticksAtOpen >= 5 || waited.elapsed() > 5000) box->close();
    });
    closer.start(10);
    const int before = progress.value();
    open();
    // The progress bar must have moved at least five steps while the modal window was open, so
    // ticks reached the window through the modal loop.
    EXPECT_GE(progress.value() - before, 5) << name;
  }
}

TEST_F(QtFaceTest, ASettingsErrorShowsAnErrorBoxOverTheWindow) {
  Start();
  // Only writes of "Interval" fail; the slider's first key press below is such a write.
  store.failSet.insert("Interval");
  Open();
  app->Tick();  // the title as the program shows it from the first second on
  QString caption, text;
  QWidget* parent = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  WhenModalOpens([&](QWidget* box) {
    caption = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
    parent = box->parentWidget();
    modality = box->windowModality();
    box->close();
  });
  QTest::keyClick(&Find<QSlider>("intervalSlider"), Qt::Key_Right);
  // The presenter's message is shown as it comes, under the window's own title, parented on the
  // window and modal for the whole application.
  EXPECT_EQ(text, "Failed to set data for 'Interval'");
  EXPECT_EQ(caption, "Свойства: Kestrovane");
  EXPECT_EQ(parent, &window);
  EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(QtFaceTest, TheTrayMenusCommandsRunOnceTheMenuHasClosed) {
  QTemporaryDir folder;
  // The file lies in a real temporary folder, so "Открыть папку" has a folder to open.
  store.PutText("Shell", (folder.path() + "/report.doc").toStdString());
  // Catches URLs that would be opened, so the test can read them instead.
  testing::OpenedUrls& opened = testing::OpenedUrls::Catch();  // no file manager on the tests' bus
  opened.urls.clear();
  Start();
  QStringList texts;
  for (QAction* action : tray.Menu().actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Резервирование", "Свойства...", "Открыть папку", "Копии...", "",
                                "Закрыть"}));
  // The empty text at index 4 belongs to the separator.
  EXPECT_TRUE(tray.Menu().actions()[4]->isSeparator());

  const std::pair<const char*, std::function<bool()>> commands[] = {
      {"Резервирование", [this] { return copier.copies.size() == 1; }},
      {"Свойства...", [this] { return window.isVisible(); }},
      {"Открыть папку",
       [&] { return opened.urls == QVector<QUrl>{QUrl::fromLocalFile(folder.path())}; }},
      {"Копии...", [this] { return versions.isVisible(); }},
      {"Закрыть", [this] { return loop.quit; }},
  };
  // Each command is found by its text and triggered; it must not have run right after the trigger,
  // only once events are processed. "Закрыть" comes last, so it is checked after every other
  // command has run.
  for (const auto& [text, done] : commands) {
    for (QAction* action : tray.Menu().actions()) {
      if (action->text() == text) action->trigger();
    }
    EXPECT_FALSE(done()) << text;
    EXPECT_TRUE(QTest::qWaitFor(done)) << text;
  }
}

TEST_F(QtFaceTest, ADoubleClickOnTheIconOpensTheWindowAndASingleClickDoesNothing) {
  Start();
  // Offscreen there is no tray to click, so the icon's signal is emitted directly, and events are
  // processed so that any queued work runs before the check.
  emit tray.Icon().activated(QSystemTrayIcon::Trigger);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  emit tray.Icon().activated(QSystemTrayIcon::DoubleClick);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
}

TEST_F(QtFaceTest, TheIconAndItsTipAreSetOnlyWhenTheyChange) {
  // Three identical calls set the icon once, and two identical Blank calls add one more change,
  // for 2.
  for (int i = 0; i < 3; ++i) tray.ShowIcon(TrayIcon::Normal, "Kestrovane");
  EXPECT_EQ(tray.IconChanges(), 1);
  EXPECT_EQ(tray.Icon().toolTip(), "Kestrovane");
  EXPECT_TRUE(tray.Icon().isVisible());
  tray.ShowIcon(TrayIcon::Blank, "Kestrovane");
  tray.ShowIcon(TrayIcon::Blank, "Kestrovane");
  EXPECT_EQ(tray.IconChanges(), 2);
  // Each of the three icons has an image behind it.
  for (const TrayIcon icon : {TrayIcon::Normal, TrayIcon::Blank, TrayIcon::Warning}) {
    tray.ShowIcon(icon, "Kestrovane");
    EXPECT_FALSE(tray.Icon().icon().isNull());
  }
  // Removing hides the icon, and the next `ShowIcon` shows it again.
  tray.RemoveIcon();
  EXPECT_FALSE(tray.Icon().isVisible());
  tray.ShowIcon(TrayIcon::Warning, "Kestrovane");  // the tray came back
  EXPECT_TRUE(tray.Icon().isVisible());
}

TEST_F(QtFaceTest, TheCopyOnSaveBoxComesLastInTheCopiesGroupAndItsClicksReachTheProgram) {
  store.PutText("Shell", "/home/user/report.doc");
  Start();
  Open();
  // The box belongs to the copies group and lies below the folder hint.
  auto& box = Find<QCheckBox>("copyOnSaveCheck");
  EXPECT_EQ(box.text(), "Копировать при каждом сохранении");
  EXPECT_EQ(box.parentWidget(), &Find<QGroupBox>("copiesBox"));
  EXPECT_GT(box.y(), Find<QLabel>("copyFolderHint").geometry().bottom());
  EXPECT_FALSE(box.isChecked());  // off unless chosen

  store.writes.clear();
  // Checking it makes the presenter follow the file's saves; unchecking it stops that, and each
  // click writes "CopyOnSave".
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_THAT(saves.followed, ElementsAre("/home/user/report.doc"));
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_THAT(store.writes, ElementsAre("CopyOnSave=1", "CopyOnSave=0"));
  EXPECT_THAT(saves.followed, ::testing::IsEmpty());

  store.writes.clear();
  // The program's own showing checks the box without any write.
  window.ShowCopyOnSave(true);  // the program's own showing is not the user's click
  EXPECT_TRUE(box.isChecked());
  EXPECT_THAT(store.writes, ::testing::IsEmpty());
}

// Two guarded files, each in a folder of its own: the window's list and the tray's submenus.
class TwoFilesTest : public QtFaceTest {
 protected:
  // The second file keeps its settings under "Files\2": interval 15 in hours. All of it is stored
  // before `Start` and `Open`.
  void SetUp() override {
    first = firstFolder.path() + "/отчёт.doc";
    second = secondFolder.path() + "/план.doc";
    store.PutText("Shell", first.toStdString());
    store.PutText("Files\\2\\Shell", second.toStdString());
    store.PutText("Files\\2\\Interval", "15");
    store.PutText("Files\\2\\TipTime", "3600");
    Start();
    Open();
  }
  QTreeWidget& List() { return Find<QTreeWidget>("fileList"); }
  QStringList Names() {
    QStringList names;
    for (int i = 0; i < List().topLevelItemCount(); ++i) names << List().topLevelItem(i)->text(0);
    return names;
  }
  // Item rectangles are relative to the viewport, so the click goes to the viewport at the row's
  // centre.
  void ClickRow(int row) {
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      List().visualItemRect(List().topLevelItem(row)).center());
  }

  QTemporaryDir firstFolder, secondFolder;
  QString first, second;
};

TEST_F(TwoFilesTest, TheListShowsBothAndTheRowChosenShowsItsSettings) {
  EXPECT_EQ(List().headerItem()->text(0), "Файл");
  EXPECT_EQ(List().headerItem()->text(1), "Состояние");
  EXPECT_EQ(Find<QPushButton>("addFileButton").text(), "Добавить...");
  EXPECT_EQ(Find<QPushButton>("removeFileButton").text(), "Удалить");
  EXPECT_TRUE(Find<QPushButton>("removeFileButton").isEnabled());
  // The list shows file names without their folders, and the first row is chosen at the start.
  EXPECT_EQ(Names(), (QStringList{"отчёт.doc", "план.doc"}));
  EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), first);
  // Above the file's groups.
  EXPECT_LT(Find<QPushButton>("addFileButton").geometry().bottom(),
            Find<QGroupBox>("intervalBox").y());

  // Choosing the second row fills the controls with that file's settings: 15 and hours.
  ClickRow(1);
  EXPECT_EQ(List().currentItem(), List().topLevelItem(1));
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), second);
  EXPECT_EQ(Find<QSlider>("intervalSlider").value(), 15);
  EXPECT_TRUE(Find<QRadioButton>("hoursRadio").isChecked());
  // The settings changed are the chosen file's.
  store.writes.clear();
  // The chosen file's write carries its group, from 15 to 16.
  QTest::keyClick(&Find<QSlider>("intervalSlider"), Qt::Key_Right);
  EXPECT_THAT(store.writes, ElementsAre("Files\\2\\Interval=16"));
  QTest::keyClick(&List(), Qt::Key_Up);  // the keyboard chooses as the mouse does
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), first);
  // Back on the first row the slider shows 45, the first file's value, which it was never given in
  // the store.
  EXPECT_EQ(Find<QSlider>("intervalSlider").value(), 45);

  // A failing file's row is marked; the others are not.
  window.ShowFiles({{"отчёт.doc", "", false}, {"план.doc", "Копия не сделана", true}}, 0);
  EXPECT_TRUE(List().topLevelItem(0)->icon(1).isNull());
  EXPECT_FALSE(List().topLevelItem(1)->icon(1).isNull());
  EXPECT_EQ(List().topLevelItem(1)->foreground(1).color(), QColor(Qt::red));
  EXPECT_EQ(List().topLevelItem(1)->text(1), "Копия не сделана");
}

class SecondCopiedOnSaveTest : public TwoFilesTest {
 protected:
  void SetUp() override {
    // Stored before the base `SetUp`, which starts the program and would otherwise read the store
    // too early.
    store.PutText("Files\\2\\CopyOnSave", "1");
    TwoFilesTest::SetUp();
  }
};

TEST_F(SecondCopiedOnSaveTest, TheBoxShowsTheChosenFilesOwnAndAClickChangesItsAlone) {
  auto& box = Find<QCheckBox>("copyOnSaveCheck");
  // The box shows the first file's value, off; the second file's saves were followed from the
  // start.
  EXPECT_FALSE(box.isChecked());
  ClickRow(1);
  EXPECT_TRUE(box.isChecked());
  EXPECT_THAT(saves.followed, ElementsAre(second.toStdString()));

  ClickRow(0);
  EXPECT_FALSE(box.isChecked());
  store.writes.clear();
  // The first file's own keys carry no group, so its write is plain "CopyOnSave=1", and both files
  // are followed after it.
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_THAT(store.writes, ElementsAre("CopyOnSave=1"));
  EXPECT_THAT(saves.followed, ElementsAre(first.toStdString(), second.toStdString()));
  ClickRow(1);
  // Unchecking on the second row writes under its group, and only the first file is still
  // followed.
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_THAT(store.writes, Contains("Files\\2\\CopyOnSave=0"));
  EXPECT_THAT(saves.followed, ElementsAre(first.toStdString()));
}

TEST_F(TwoFilesTest, AddAsksForTheFileAndItsRowComes) {
  QTemporaryDir folder;
  const QString added = folder.path() + "/новый.doc";
  const QSize before = window.size();
  const auto add = [&](bool accept) {
    WhenModalOpens([&](QWidget* box) {
      auto* dialog = qobject_cast<QFileDialog*>(box);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->parentWidget(), &window);
      if (accept) {
        dialog->selectFile(added);
        static_cast<QDialog*>(dialog)->accept();
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(&Find<QPushButton>("addFileButton"), Qt::LeftButton);
  };
  // A cancelled dialog leaves the list and the store unchanged.
  add(false);  // cancelled: nothing added
  EXPECT_EQ(Names(), (QStringList{"отчёт.doc", "план.doc"}));
  add(true);
  EXPECT_EQ(Names(), (QStringList{"отчёт.doc", "план.doc", "новый.doc"}));
  // The new file takes the next group, "Files\3".
  EXPECT_EQ(store.Text("Files\\3\\Shell"), added.toStdString());
  // The window grows with its list rather than hiding a row.
  QTest::qWait(0);
  EXPECT_GT(window.height(), before.height());
  EXPECT_EQ(window.width(), before.width());
}

// "Добавить папку..." asks for a folder; its row is marked, its copies' folder is made beside it,
// and its own controls show: what it leaves out, and the unchanged files never copied.
TEST_F(TwoFilesTest, AddFolderAsksForTheFolderAndItsOwnControlsShow) {
  QTemporaryDir parent;
  const QString added = parent.path() + "/Тезис";
  // A real folder for the dialog to accept, also made known to the fake as a folder.
  ASSERT_TRUE(QDir().mkdir(added));
  files.folders.insert(added.toStdString() + "/");
  // The folder button sits on the same row as the file button; the exclusions row is hidden while
  // a file is chosen.
  auto& addFolder = Find<QPushButton>("addFolderButton");
  EXPECT_EQ(addFolder.text(), "Добавить папку...");
  EXPECT_EQ(addFolder.y(), Find<QPushButton>("addFileButton").y());  // beside it
  auto& exclusions = Find<QLineEdit>("exclusionsEdit");
  auto& label = Find<QLabel>("exclusionsLabel");
  auto& skip = Find<QCheckBox>("skipUnchangedCheck");
  EXPECT_FALSE(exclusions.isVisible());
  EXPECT_FALSE(label.isVisible());

  WhenModalOpens([&](QWidget* box) {
    auto* dialog = qobject_cast<QFileDialog*>(box);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(added);
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(&addFolder, Qt::LeftButton);
  // The folder's row ends in "/", is chosen at once, and its group is marked with "Folder".
  EXPECT_EQ(Names(), (QStringList{"отчёт.doc", "план.doc", "Тезис/"}));
  EXPECT_EQ(List().currentItem(), List().topLevelItem(2));
  EXPECT_EQ(store.Text("Files\\3\\Folder"), "1");
  // The copies' folder is proposed beside the folder with " (копии)" after its name, made once,
  // and shown in the copies folder box.
  const std::string proposed = parent.path().toStdString() + "/Тезис (копии)";
  EXPECT_THAT(files.made, ElementsAre(proposed + "/"));
  EXPECT_EQ(Find<QLineEdit>("copyFolderEdit").text().toStdString(), proposed);

  EXPECT_TRUE(exclusions.isVisible());
  EXPECT_EQ(label.text(), "Не копировать:");
  EXPECT_EQ(exclusions.text().toStdString(), kDefaultExclusions);
  // For a folder, unchanged files are always skipped: the box is checked and cannot be changed.
  EXPECT_TRUE(skip.isChecked());
  EXPECT_FALSE(skip.isEnabled());
  exclusions.selectAll();
  QTest::keyClicks(&exclusions, "*.bak");
  // The typed exclusions reach the store under the folder's group.
  EXPECT_EQ(store.Text("Files\\3\\Exclude"), "*.bak");

  // Back on the first file, the exclusions go and the skip box shows that file's own unchecked
  // value, enabled.
  ClickRow(0);  // a file again: the folder's box goes, the option is the user's
  EXPECT_FALSE(exclusions.isVisible());
  EXPECT_TRUE(skip.isEnabled());
  EXPECT_FALSE(skip.isChecked());
}

TEST_F(TwoFilesTest, RemoveAsksThenTheRowGoesAndWithOneFileRemoveIsNotOffered) {
  ClickRow(1);
  // Each call arms the answer, clicks "Удалить" and returns the question's text, read before the
  // box is answered.
  const auto remove = [&](QMessageBox::StandardButton answer) {
    QString question;
    WhenModalOpens([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_TRUE(message);
      question = message->text();
      message->button(answer)->click();
    });
    QTest::mouseClick(&Find<QPushButton>("removeFileButton"), Qt::LeftButton);
    return question;
  };
  // No keeps both rows; the question names the file to be removed.
  EXPECT_THAT(remove(QMessageBox::No).toStdString(), HasSubstr("план.doc"));
  EXPECT_EQ(Names(), (QStringList{"отчёт.doc", "план.doc"}));
  // Yes removes the second file: the remaining row is chosen, "Удалить" is disabled with one file,
  // and the group "Files\2" leaves the store.
  remove(QMessageBox::Yes);
  EXPECT_EQ(Names(), QStringList{"отчёт.doc"});
  EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
  EXPECT_EQ(Find<QLineEdit>("sourceEdit").text(), first);
  EXPECT_FALSE(Find<QPushButton>("removeFileButton").isEnabled());
  EXPECT_FALSE(store.HasGroup("Files\\2"));
}

TEST_F(TwoFilesTest, TheTraysFolderAndCopiesAreSubmenusOfTheFilesNames) {
  testing::OpenedUrls& opened = testing::OpenedUrls::Catch();
  opened.urls.clear();
  // The real tray is fed the names the presenter gave the fake tray, the only one it was told of.
  tray.ShowFiles(shownTray.files);  // what the presenter showed its tray
  const QList<QAction*> actions = tray.Menu().actions();
  QStringList texts;
  for (QAction* action : actions) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Резервирование", "Свойства...", "Открыть папку", "Копии...", "",
                                "Закрыть"}));
  // The name chosen in a submenu: its command, once the menu has closed.
  const auto choose = [&](QAction* submenu, const QString& name) {
    EXPECT_TRUE(submenu->menu()) << submenu->text().toStdString();
    if (!submenu->menu()) return;
    QStringList names;
    for (QAction* file : submenu->menu()->actions()) {
      names << file->text();
      if (file->text() == name) file->trigger();
    }
    EXPECT_EQ(names, (QStringList{"отчёт.doc", "план.doc"}));
  };
  // "Копии..." for the second file opens its copies window only after events are processed, with
  // that file's name in the title.
  choose(actions[3], "план.doc");
  EXPECT_FALSE(versions.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return versions.isVisible(); }));
  EXPECT_EQ(versions.windowTitle(), "Копии — план.doc");
  // "Открыть папку" for the second file opens the folder that holds it.
  choose(actions[2], "план.doc");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return opened.urls == QVector<QUrl>{QUrl::fromLocalFile(secondFolder.path())}; }));

  // One file again: plain commands, acting on it.
  tray.ShowFiles({"отчёт.doc"});
  EXPECT_FALSE(tray.Menu().actions()[2]->menu());
  EXPECT_FALSE(tray.Menu().actions()[3]->menu());
  opened.urls.clear();
  tray.Menu().actions()[2]->trigger();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return opened.urls == QVector<QUrl>{QUrl::fromLocalFile(firstFolder.path())}; }));
}

// The window of copies over the presenter: a file with three copies of its own and another
// file's, listed newest first with the mark on the copy that holds the file as it is now.
class VersionsWindowTest : public QtFaceTest {
 protected:
  void SetUp() override {
    // The program's clock reads 13.12.2026 10:00 for every test of the copies window.
    clock.now = {2026, 12, 13, 10, 0, 0};
    store.PutText("Shell", "/home/я/отчёт.doc");
    // Each fake file has a pair of numbers; the copy at 09:30 has the same pair as the file itself
    // and is marked as matching it now. The copy of "другой.doc" belongs to another file and is
    // not listed.
    files.files = {
        {"/home/я/отчёт.doc", {300, 50}},
        {"/home/я/12.12.26(09-00)отчёт.doc", {100, 10}},
        {"/home/я/13.12.26(09-30)отчёт.doc", {300, 50}},
        {"/home/я/01.12.26(10-00)отчёт.doc", {2000000, 4}},
        {"/home/я/13.12.26(09-00)другой.doc", {7, 7}},
    };
    Start();
    app->ShowVersions(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&versions));
  }
  // The copies window's widgets are found in `versions`, not in the properties window.
  QTreeWidget& List() { return *versions.findChild<QTreeWidget*>("versionList"); }
  QPushButton& Button(const char* name) { return *versions.findChild<QPushButton*>(name); }
  // The copies' names from top to bottom.
  QStringList Shown() {
    QStringList names;
    for (int i = 0; i < List().topLevelItemCount(); ++i) {
      names << List().topLevelItem(i)->data(0, Qt::UserRole).toString();
    }
    return names;
  }
  QTreeWidgetItem* Row(const QString& name) {
    for (int i = 0; i < List().topLevelItemCount(); ++i) {
      if (List().topLevelItem(i)->data(0, Qt::UserRole) == name) return List().topLevelItem(i);
    }
    return nullptr;
  }
  // Clicks four pixels into the section, at mid-height of the header.
  void ClickHeader(int column) {
    QHeaderView& header = *List().header();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + 4, header.height() / 2));
  }
  // What the next modal window was, told before it is ended with its No (a question) or Cancel
  // (a dialog): the window itself is gone by then.
  struct Seen {
    QString kind, text;
    bool noByDefault = false;
    bool savesFiles = false;
  };
  // Arms the next modal window: its class name, text and whether No is the default button for a
  // message box, or whether it saves for a file dialog, are kept before it is closed.
  void Refuse(Seen& seen) {
    WhenModalOpens([&seen](QWidget* box) {
      seen.kind = QString::fromLatin1(box->metaObject()->className());
      if (auto* question = qobject_cast<QMessageBox*>(box)) {
        seen.text = question->text();
        seen.noByDefault = question->defaultButton() == question->button(QMessageBox::No);
      }
      if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
        seen.savesFiles = dialog->acceptMode() == QFileDialog::AcceptSave;
      }
      box->close();
    });
  }
};

TEST_F(VersionsWindowTest, ListsTheCopiesNewestFirstAndSortsByAClickOnAHeader) {
  EXPECT_EQ(versions.windowTitle(), "Копии — отчёт.doc");
  EXPECT_FALSE(versions.isModal());
  EXPECT_FALSE(versions.findChild<QLineEdit*>("treeFilter")->isVisible());  // a file's window
  EXPECT_THAT(versions.findChild<QLabel*>("fileLine")->text().toStdString(),
              HasSubstr("отчёт.doc"));
  QStringList headers;
  for (int c = 0; c < List().columnCount(); ++c) headers << List().headerItem()->text(c);
  EXPECT_EQ(headers, (QStringList{"Дата", "Размер", ""}));
  const QStringList newestFirst = {"13.12.26(09-30)отчёт.doc", "12.12.26(09-00)отчёт.doc",
                                   "01.12.26(10-00)отчёт.doc"};
  EXPECT_EQ(Shown(), newestFirst);
  // A name's date prefix "13.12.26(09-30)" is shown as "13.12.2026 09:30".
  EXPECT_EQ(Row(newestFirst[0])->text(0), "13.12.2026 09:30");
  EXPECT_EQ(Row(newestFirst[0])->text(2), "как сейчас");
  EXPECT_EQ(Row(newestFirst[1])->text(2), "");

  // Sizes by their bytes, not their texts ("2 МБ" would come before "300 байт").
  ClickHeader(1);
  EXPECT_EQ(Shown(), (QStringList{newestFirst[1], newestFirst[0], newestFirst[2]}));
  ClickHeader(1);
  EXPECT_EQ(Shown(), (QStringList{newestFirst[2], newestFirst[0], newestFirst[1]}));
  // By date, the first click sorts oldest first, 01.12, 12.12, 13.12, and the second brings back
  // newest first.
  ClickHeader(0);
  EXPECT_EQ(Shown(), (QStringList{newestFirst[2], newestFirst[1], newestFirst[0]}));
  ClickHeader(0);
  EXPECT_EQ(Shown(), newestFirst);
}

TEST_F(VersionsWindowTest, TheKeysTheButtonsAndADoubleClickReachThePresenterWithTheChosenCopy) {
  const char* buttons[] = {"openButton", "showInFolderButton", "saveAsButton", "restoreButton"};
  QStringList texts;
  for (const char* name : buttons) {
    texts << Button(name).text();
    // The four buttons stay disabled until a row is chosen.
    EXPECT_FALSE(Button(name).isEnabled()) << name;  // no row chosen yet
  }
  EXPECT_EQ(texts,
            (QStringList{"Открыть", "Показать в папке", "Сохранить как...", "Восстановить"}));
  QTreeWidgetItem* chosen = Row("12.12.26(09-00)отчёт.doc");
  QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(chosen).center());
  for (const char* name : buttons) EXPECT_TRUE(Button(name).isEnabled()) << name;

  const std::string viewed = "T:\\view\\12.12.26(09-00)отчёт.doc";
  // Return, a double click and "Открыть" each add one opening of the chosen copy; the window stays
  // open.
  QTest::keyClick(&List(), Qt::Key_Return);
  EXPECT_EQ(restoring.viewing, std::vector<std::string>{viewed});
  QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(chosen).center());
  EXPECT_EQ(restoring.viewing.size(), 2u);
  QTest::mouseClick(&Button("openButton"), Qt::LeftButton);
  EXPECT_EQ(restoring.viewing.size(), 3u);
  EXPECT_TRUE(versions.isVisible());  // Enter opened the copy, not a default button's action

  // The question has No as its default, and No restores nothing.
  Seen question;
  // The restore question names the copy's date and moment; refused, nothing is restored and the
  // file's stamp stays as it was.
  Refuse(question);
  QTest::mouseClick(&Button("restoreButton"), Qt::LeftButton);
  EXPECT_EQ(question.kind, "QMessageBox");
  EXPECT_THAT(question.text.toStdString(), HasSubstr("12.12.2026 09:00"));
  EXPECT_TRUE(question.noByDefault);
  EXPECT_TRUE(restoring.copies.empty());
  EXPECT_EQ(files.files["/home/я/отчёт.doc"], (FileStamp{300, 50}));

  Seen save;
  Refuse(save);
  // "Сохранить как..." asks through a save dialog, and refusing it copies nothing.
  QTest::mouseClick(&Button("saveAsButton"), Qt::LeftButton);
  EXPECT_EQ(save.kind, "QFileDialog");
  EXPECT_TRUE(save.savesFiles);
  EXPECT_TRUE(copier.copies.empty());

  // F5 reads the folder afresh; the chosen row stays chosen.
  files.files["/home/я/13.12.26(09-45)отчёт.doc"] = {300, 50};
  QTest::keyClick(&List(), Qt::Key_F5);
  EXPECT_EQ(List().topLevelItemCount(), 4);
  ASSERT_NE(List().currentItem(), nullptr);
  EXPECT_EQ(List().currentItem()->data(0, Qt::UserRole), "12.12.26(09-00)отчёт.doc");
  EXPECT_TRUE(Button("restoreButton").isEnabled());

  // Asked again, the window only comes to the front, with its choice.
  app->ShowVersions(0);
  EXPECT_EQ(List().currentItem()->data(0, Qt::UserRole), "12.12.26(09-00)отчёт.doc");
}

TEST_F(VersionsWindowTest, EscAndTheCloseBoxHideItAndTheOtherWindowsGoOnWorking) {
  // Both windows are open at once, since the copies window is not modal.
  app->ShowProperties();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(versions.isVisible());
  // Esc sent to the list hides only the copies window.
  QTest::keyClick(&List(), Qt::Key_Escape);
  EXPECT_FALSE(versions.isVisible());
  EXPECT_TRUE(window.isVisible());
  app->ShowVersions(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&versions));
  // The close box hides it too, and it can be shown again after.
  versions.close();
  EXPECT_FALSE(versions.isVisible());
  app->ShowVersions(0);
  EXPECT_TRUE(versions.isVisible());
}

// Qt's own dialogs speak the face's language: its buttons come from Qt's translations.
TEST_F(QtFaceTest, QtsOwnButtonsAndTheChoosersTitlesAreRussian) {
  Start();
  QString yes, no, chooser;
  WhenModalOpens([&](QWidget* box) {
    auto* question = qobject_cast<QMessageBox*>(box);
    // The "&" that marks the shortcut is removed before comparing.
    yes = question->button(QMessageBox::Yes)->text().remove('&');
    no = question->button(QMessageBox::No)->text().remove('&');
    box->close();
  });
  dialogs.Confirm("?", "Kestrovane");
  EXPECT_EQ(std::make_pair(yes, no), std::make_pair(QString("Да"), QString("Нет")));
  WhenModalOpens([&](QWidget* box) {
    chooser = box->windowTitle();
    box->close();
  });
  // The folder chooser's title reads "Папка для копий".
  dialogs.ChooseFolder("");
  EXPECT_EQ(chooser, "Папка для копий");
}

// A user whose language is not Russian: the face's texts are its own English ones, and the
// presenter's come in English too.
class EnglishFaceTest : public testing::InEnglish, public QtFaceTest {
 protected:
  EnglishFaceTest() : QtFaceTest(Language::English) {}
};

TEST_F(EnglishFaceTest, TheMenuTheWindowAndQtsButtonsReadInEnglish) {
  Start();
  QStringList texts;
  for (QAction* action : tray.Menu().actions()) texts << action->text();
  EXPECT_EQ(texts,
            (QStringList{"Back Up Now", "Properties...", "Open Folder", "Copies...", "", "Exit"}));
  Open();
  EXPECT_EQ(window.windowTitle(), "Kestrovane Properties");
  EXPECT_EQ(Find<QGroupBox>("intervalBox").title(), "Interval");
  EXPECT_EQ(Find<QRadioButton>("minutesRadio").text(), "Minutes");
  // The face's own texts, and the presenter's window title, read in English.
  EXPECT_EQ(Find<QLabel>("keepCopiesUnit").text(), "copies (0 — all)");
  EXPECT_EQ(Find<QLabel>("copyFolderHint").text(), "empty — beside the file");
  EXPECT_EQ(Find<QPushButton>("closeButton").text(), "Close");
  EXPECT_EQ(Find<QToolButton>("browseButton").toolTip(), "Browse for a file");
  EXPECT_EQ(Find<QPushButton>("addFileButton").text(), "Add...");
  EXPECT_EQ(Find<QPushButton>("removeFileButton").text(), "Remove");
  const QTreeWidgetItem& headers = *Find<QTreeWidget>("fileList").headerItem();
  EXPECT_EQ(std::make_pair(headers.text(0), headers.text(1)),
            std::make_pair(QString("File"), QString("State")));

  QString no;
  WhenModalOpens([&](QWidget* box) {
    // Qt's own No button reads in English too.
    no = qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->text().remove('&');
    box->close();
  });
  dialogs.Confirm("?", "Kestrovane");
  EXPECT_EQ(no, "No");
}

TEST_F(EnglishFaceTest, TheWindowOfCopiesReadsInEnglishWithTheSystemsDates) {
  // The same moment as the Russian copies tests, with one copy that matches the file.
  clock.now = {2026, 12, 13, 10, 0, 0};
  store.PutText("Shell", "/home/me/report.doc");
  files.files = {{"/home/me/report.doc", {300, 50}},
                 {"/home/me/13.12.26(09-30)report.doc", {300, 50}}};
  Start();
  app->ShowVersions(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&versions));
  auto& list = *versions.findChild<QTreeWidget*>("versionList");
  // Waits until the single copy is listed before reading its row.
  ASSERT_TRUE(QTest::qWaitFor([&list] { return list.topLevelItemCount() == 1; }));
  EXPECT_EQ(versions.windowTitle(), "Copies — report.doc");
  QStringList headers;
  for (int c = 0; c < list.columnCount(); ++c) headers << list.headerItem()->text(c);
  EXPECT_EQ(headers, (QStringList{"Date", "Size", ""}));
  const QTreeWidgetItem& row = *list.topLevelItem(0);
  // The moment as the system writes it, not the Russian form nor ISO's.
  EXPECT_EQ(row.text(0), QLocale::system().toString(QDateTime(QDate(2026, 12, 13), QTime(9, 30)),
                                                    QLocale::ShortFormat));
  EXPECT_EQ(row.text(1), "300 bytes");
  EXPECT_EQ(row.text(2), "same as now");
  QStringList buttons;
  for (const char* name : {"openButton", "showInFolderButton", "saveAsButton", "restoreButton"}) {
    buttons << versions.findChild<QPushButton*>(name)->text();
  }
  EXPECT_EQ(buttons, (QStringList{"Open", "Show in Folder", "Save As...", "Restore"}));
}

}  // namespace

// A guarded folder's window: its files above, the filter narrowing them, a row chosen showing
// that file's copies.
class FolderVersionsWindowTest : public QtFaceTest {
 protected:
  void SetUp() override {
    clock.now = {2026, 12, 13, 10, 0, 0};
    // A guarded folder: "Folder" is set, and the fake knows the path as a folder.
    store.PutText("Shell", "/home/я/Работа");
    store.PutText("Folder", "1");
    files.folders.insert("/home/я/Работа/");
    // A copy inside "глава" has no file of its name beside it, so its row is marked as removed.
    files.files = {
        {"/home/я/Работа/Plan.doc", {300, 50}},
        {"/home/я/Работа/12.12.26(09-00)Plan.doc", {100, 10}},
        {"/home/я/Работа/глава/текст.doc", {7, 7}},
        {"/home/я/Работа/глава/12.12.26(09-00)удалённый.doc", {5, 5}},
    };
    Start();
    app->ShowVersions(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&versions));
  }
  QListWidget& Files() { return *versions.findChild<QListWidget*>("treeFiles"); }
  QLineEdit& Filter() { return *versions.findChild<QLineEdit*>("treeFilter"); }
  QStringList Shown() {
    QStringList texts;
    for (int i = 0; i < Files().count(); ++i) texts << Files().item(i)->text();
    return texts;
  }
};

TEST_F(FolderVersionsWindowTest, TheFilesAreListedFilteredAndChosen) {
  // The window opens with the filter shown and focused, and with no copies until a file is chosen.
  EXPECT_EQ(versions.windowTitle(), "Копии — Работа");
  EXPECT_TRUE(Filter().isVisible());
  EXPECT_TRUE(Filter().hasFocus());
  EXPECT_EQ(Shown(), QStringList({"Plan.doc", "глава/текст.doc", "глава/удалённый.doc (удалён)"}));
  auto& list = *versions.findChild<QTreeWidget*>("versionList");
  EXPECT_EQ(list.topLevelItemCount(), 0);

  // The filter ignores case: "pLA" leaves "Plan.doc" alone.
  QTest::keyClicks(&Filter(), "pLA");
  EXPECT_EQ(Shown(), QStringList({"Plan.doc"}));
  // Choosing the file lists its one copy and names it in the file line.
  QTest::mouseClick(Files().viewport(), Qt::LeftButton, {},
                    Files().visualItemRect(Files().item(0)).center());
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toString(), "12.12.26(09-00)Plan.doc");
  EXPECT_THAT(versions.findChild<QLabel*>("fileLine")->text().toStdString(), HasSubstr("Plan.doc"));

  // Emptied: every file again, the chosen one still chosen.
  QTest::keyClick(&Filter(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&Filter(), Qt::Key_Backspace);
  EXPECT_EQ(Shown().size(), 3);
  ASSERT_NE(Files().currentItem(), nullptr);
  EXPECT_EQ(Files().currentItem()->text(), "Plan.doc");
}

}  // namespace kestrovane::qt
