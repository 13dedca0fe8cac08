// The peers' tests run inside one QApplication on Qt's offscreen platform, on a desktop of their
// own (private_desktop.h), in Russian unless a test takes the translations away.

#include <gtest/gtest.h>

#include <QApplication>

#include "private_desktop.h"

int main(int argc, char** argv) {
  using namespace kestrovane::qt::testing;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  StartPrivateSessionBus();
  int result = 0;
  {
    QApplication app(argc, argv);
    const InRussian russian;
    if (!russian.Installed()) return 1;
    OpenedUrls::Catch();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  StopPrivateSessionBus();
  return result;
}
