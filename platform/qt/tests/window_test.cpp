// The window as Qt draws it and the user's actions as they reach the program: the real Qt peers
// of the window, its controls, its timer, the error box and the tray, over the core's fakes for
// the store and the copier.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/program.h"
#include "fake/fake_platform.h"
#include "qt_icons.h"
#include "qt_modal.h"
#include "qt_shell.h"
#include "qt_toolkit.h"
#include "qt_tray.h"

namespace kestrovane::qt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class QtWindowTest : public ::testing::Test {
 protected:
  void Start() {
    program = std::make_unique<Program>(Platform{shell, toolkit, modal, fakes.tray, icons,
                                                 fakes.clock, fakes.copier, fakes.store, "/"});
  }
  TForm1& form() { return *program->Form1; }
  QWidget* Widget(const TControl& control) { return toolkit.WidgetOf(control); }
  QWidget* Window() { return Widget(form()); }
  void ShowWindow() {
    form().N3Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
  }

  fake::FakePlatform fakes;
  QtShell shell;
  QtIcons icons;
  QtToolkit toolkit{icons};
  QtModal modal;
  std::unique_ptr<Program> program;
};

TEST_F(QtWindowTest, TheWindowIsBuiltAsDesignedAndStartsHidden) {
  Start();
  QWidget* window = Window();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(Widget(form().Edit1));  // a window never shown costs no widgets
  ShowWindow();
  EXPECT_EQ(window->windowTitle(), "Свойства: Kestrovane");
  EXPECT_EQ(window->size(), QSize(369, 256));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->pos(), QPoint(200, 100));  // the stored place (the defaults here)
  EXPECT_EQ(window->font().pixelSize(), 11);
  EXPECT_EQ(Widget(form().Button2)->toolTip(), "Сохранение настроек");
  EXPECT_EQ(Widget(form().Button3)->toolTip(), "Обзор файлов");
  EXPECT_EQ(Widget(form().Edit1)->geometry(), QRect(104, 17, 212, 20));
  EXPECT_EQ(Widget(form().Edit1)->parentWidget(), Widget(form().GroupBox2));
  EXPECT_FALSE(static_cast<QLabel*>(Widget(form().Image1))->pixmap().isNull());
  EXPECT_FALSE(static_cast<QAbstractButton*>(Widget(form().Button3))->icon().isNull());
}

TEST_F(QtWindowTest, EveryTextFitsItsPlace) {
  Start();
  ShowWindow();
  for (QLabel* label : Window()->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const QFontMetricsF metrics(label->font());
    if (label->wordWrap()) {
      const QRectF room(0, 0, label->width(), 1e6);
      EXPECT_LE(metrics.boundingRect(room, Qt::TextWordWrap, label->text()).height(),
                label->height())
          << label->text().toStdString();
    } else {
      EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
    }
  }
  // Label3 must end before the edit field begins.
  EXPECT_LE(Widget(form().Label3)->geometry().right(), Widget(form().Edit1)->x());
  for (QAbstractButton* button : Window()->findChildren<QAbstractButton*>()) {
    EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(button->text()), button->width())
        << button->text().toStdString();
  }
}

TEST_F(QtWindowTest, TabFollowsTheDesignedOrder) {
  Start();
  ShowWindow();
  // The next widget that Tab reaches, as Qt's own focus chain walk does.
  const auto nextTabStop = [](QWidget* widget) {
    do {
      widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled());
    return widget;
  };
  const std::vector<QWidget*> expected = {Widget(form().Button2),      Widget(form().RadioButton1),
                                          Widget(form().RadioButton2), Widget(form().TrackBar1),
                                          Widget(form().Edit1),        Widget(form().CheckBox1)};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(nextTabStop(expected[i]), expected[(i + 1) % expected.size()]) << i;
  }
  EXPECT_EQ(Widget(form().Button3)->focusPolicy(), Qt::NoFocus);
}

TEST_F(QtWindowTest, TheCloseBoxAndEscHideAndSaveAndTheProgramRunsOn) {
  Start();
  for (const bool byEscape : {false, true}) {
    ShowWindow();
    fakes.store.writes.clear();
    if (byEscape) {
      QTest::keyClick(Widget(form().Edit1), Qt::Key_Escape);
    } else {
      Window()->close();
    }
    EXPECT_FALSE(Window()->isVisible()) << byEscape;
    EXPECT_FALSE(form().Visible());
    // The window's frame position as the platform reports it.
    const std::string left = "Left=" + std::to_string(Window()->x());
    const std::string top = "Top=" + std::to_string(Window()->y());
    EXPECT_THAT(fakes.store.writes, ElementsAre("denCopy=1", left, top, "Shell="));
    EXPECT_FALSE(program->Application.Terminated());
  }
}

TEST_F(QtWindowTest, TheUsersEditsReachTheControls) {
  Start();
  ShowWindow();
  QWidget* edit = Widget(form().Edit1);
  QTest::keyClicks(edit, "/tmp/");
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "отчёт");
  QApplication::sendEvent(edit, &typed);
  EXPECT_EQ(form().Edit1.Text(), "/tmp/отчёт");

  QTest::mouseClick(Widget(form().CheckBox1), Qt::LeftButton);
  EXPECT_FALSE(form().CheckBox1.Checked());

  fakes.store.writes.clear();
  auto* slider = static_cast<QSlider*>(Widget(form().TrackBar1));
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_PageUp);
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_Right);  // at the end: the slider reports the step anyway
  EXPECT_THAT(fakes.store.writes,
              ElementsAre("Interval=46", "Interval=48", "Interval=60", "Interval=60"));
  EXPECT_EQ(static_cast<QLabel*>(Widget(form().Label1))->text(), "60");
}

TEST_F(QtWindowTest, RadioButtonsFollowTheControlsRules) {
  Start();
  ShowWindow();
  auto* hours = static_cast<QAbstractButton*>(Widget(form().RadioButton1));
  auto* minutes = static_cast<QAbstractButton*>(Widget(form().RadioButton2));
  fakes.store.writes.clear();
  QTest::mouseClick(minutes, Qt::LeftButton);  // already checked: nothing happens
  EXPECT_TRUE(minutes->isChecked());
  EXPECT_TRUE(fakes.store.writes.empty());

  QTest::mouseClick(hours, Qt::LeftButton);
  EXPECT_TRUE(hours->isChecked());
  EXPECT_FALSE(minutes->isChecked());
  EXPECT_EQ(program->Unit1.TipTime, 3600);

  minutes->setFocus(Qt::TabFocusReason);  // the keyboard's focus checks it
  EXPECT_TRUE(minutes->isChecked());
  EXPECT_FALSE(hours->isChecked());
  EXPECT_THAT(fakes.store.writes, ElementsAre("TipTime=3600", "TipTime=60"));
}

TEST_F(QtWindowTest, TheTimerTicksOnWhileAMenuADialogOrAnErrorBoxIsOpen) {
  Start();
  ShowWindow();
  form().Timer1.Interval = 20;
  form().Timer1.Peer()->Refresh();
  const std::pair<const char*, std::function<void()>> openers[] = {
      {"error box", [this] { shell.ShowError("Failed to set data for 'Shell'.", "Kestrovane"); }},
      {"tray menu",
       [this] {
         modal.Popup(form().PopupMenu1, {10, 10});
       }},
      {"file dialog", [this] { modal.ExecuteOpenDialog(form().OpenDialog); }},
  };
  for (const auto& [name, open] : openers) {
    QTimer::singleShot(400, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    const int before = program->Unit1.Elapsed;
    open();
    EXPECT_GE(program->Unit1.Elapsed - before, 5) << name;
  }
}

TEST_F(QtWindowTest, TheErrorBoxCarriesTheTitleAsItsCaption) {
  Start();
  QString caption, text;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    text = box->text();
    box->close();
  });
  shell.ShowError("Сообщение.", "Свойства: Kestrovane");
  EXPECT_EQ(caption, "Свойства: Kestrovane");
  EXPECT_EQ(text, "Сообщение.");
}

TEST_F(QtWindowTest, FileFiltersAreQtsForm) {
  EXPECT_EQ(NameFilters("Все файлы|*.*"), QStringList{"Все файлы (*)"});
  EXPECT_EQ(NameFilters("Text|*.txt;*.doc|All|*.*"),
            (QStringList{"Text (*.txt *.doc)", "All (*)"}));
}

class QtTrayTest : public QtWindowTest {
 protected:
  void Activate(QSystemTrayIcon::ActivationReason reason) {
    emit const_cast<QSystemTrayIcon*>(tray.Icon())->activated(reason);
    QCoreApplication::processEvents();  // the message is posted, as the shell posts it
  }
  QtTray tray{icons, toolkit};
};

TEST_F(QtTrayTest, ADoubleClickShowsTheWindowAndASingleClickDoesNothing) {
  Start();
  // The tray record names the window; the fake tray took the program's own add.
  TTrayData data = fakes.tray.calls.at(0).second;
  tray.Notify(TrayOp::Add, data);
  ASSERT_TRUE(tray.Icon());
  EXPECT_EQ(tray.Icon()->toolTip(), "Kestrovane");

  Activate(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(form().Visible());
  Activate(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(form().Visible());
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(QtTrayTest, TheIconIsSetOnlyWhenItChanges) {
  TTrayData data{};
  data.hIcon = icons.Load("MAIN");
  tray.Notify(TrayOp::Add, data);
  for (int i = 0; i < 3; ++i) tray.Notify(TrayOp::Modify, data);
  EXPECT_EQ(tray.IconChanges(), 1);
  data.hIcon = icons.Load("NONE");
  tray.Notify(TrayOp::Modify, data);
  tray.Notify(TrayOp::Modify, data);
  EXPECT_EQ(tray.IconChanges(), 2);
  EXPECT_EQ(icons.Load("NONE"), data.hIcon);  // the same name, the same handle
  EXPECT_FALSE(icons.Icon(data.hIcon).isNull());
}

}  // namespace
}  // namespace kestrovane::qt
