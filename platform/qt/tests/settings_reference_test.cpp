// The settings file's bytes for a reference set of values, written through the program's
// settings, against a file kept beside this test: what a later version writes is byte for byte
// what this one wrote. KESTROVANE_WRITE_REFERENCE=1 writes the file anew instead.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "settings/settings.h"
#include "system/settings_file.h"

namespace kestrovane::qt {
namespace {

const QString kReference = QStringLiteral(KESTROVANE_TEST_DATA "/settings_reference.conf.txt");

struct Round {
  int interval;
  std::int32_t secondsPerUnit;
  const char* source;
  int left;
  int top;
  bool dailyOnly;
  bool skipUnchanged;
  int keepCopies;
};

const Round kRounds[] = {
    {45, 60, "", 200, 100, true, false, 0},
    {1, 3600, "/home/me/a,b/report.doc", -8, -32000, false, true, 5},
    {60, 60, "/tmp/\"quoted\" name.doc", 0, 0, true, false, 1},
    {7, 0, "@leading at", 1920, 1080, false, false, -3},
    {12, -5, "/home/я/Отчёт за март.doc", 2147483647, -2147483647, true, true, 99},
    {30, 60, "/data/a;b # c=d\\e.doc", 10, 20, false, true, 0},
    {45, 3600, " spaces at both ends ", 5, 5, true, false, 2},
};

TEST(SettingsReferenceTest, TheFileIsWrittenAsBefore) {
  QTemporaryDir home;
  SettingsFile store(home.path());
  Settings settings(store);
  QByteArray transcript;
  int number = 0;
  for (const Round& round : kRounds) {
    settings.SetInterval(round.interval);
    settings.SetSecondsPerUnit(round.secondsPerUnit);
    settings.SetSkipUnchanged(round.skipUnchanged);
    settings.SetKeepCopies(round.keepCopies);
    settings.SetDailyOnly(round.dailyOnly);
    settings.SetLeft(round.left);
    settings.SetTop(round.top);
    settings.SetSource(round.source);
    QFile file(home.path() + "/Tavrel/Kestrovane.conf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    transcript += "=== round " + QByteArray::number(++number) + "\n" + file.readAll();
  }
  QFile reference(kReference);
  if (qEnvironmentVariableIsSet("KESTROVANE_WRITE_REFERENCE")) {
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    reference.write(transcript);
    return;
  }
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << kReference.toStdString();
  EXPECT_EQ(transcript.toStdString(), reference.readAll().toStdString());
}

}  // namespace
}  // namespace kestrovane::qt
