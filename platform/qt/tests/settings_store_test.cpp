// The settings file: where it lives, values kept exactly as text, every write on disk at once,
// and a file that cannot be read or written reported, never silently ignored.

#include "qt_settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "scratch.h"
#include "settings/ini_store.h"

namespace kestrovane::qt {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  QString FilePath() const { return home.path() + "/Tavrel/Kestrovane.conf"; }
  QByteArray FileText() const {
    QFile file(FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray& text) const {
    QDir().mkpath(home.path() + "/Tavrel");
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QTemporaryDir home;
  QtSettingsStore store{home.path()};
};

TEST_F(SettingsStoreTest, EveryValueLivesInTheProgramsFileAndIsOnDiskAtOnce) {
  {
    IniStore ini(store, "Software\\Tavrel");
    ini.WriteInt("Kestrovane", "Interval", 45);
    EXPECT_TRUE(FileText().contains("[Kestrovane]\nInterval=45\n"));  // synced by the write
    ini.WriteInt("Kestrovane", "TipTime", 3600);
    ini.WriteText("Kestrovane", "Shell", "/home/я/Отчёт за март.doc");
    ini.WriteInt("Kestrovane", "Left", -8);
    ini.WriteInt("Kestrovane", "Top", 100);
    ini.WriteBool("Kestrovane", "denCopy", false);
    EXPECT_EQ(store.OpenKeys(), 1u);  // only the vendor key stays open
  }
  EXPECT_EQ(store.OpenKeys(), 0u);

  QtSettingsStore later(home.path());  // a later run of the program
  IniStore ini(later, "Software\\Tavrel");
  EXPECT_EQ(ini.ReadInt("Kestrovane", "Interval", 0), 45);
  EXPECT_EQ(ini.ReadInt("Kestrovane", "TipTime", 0), 3600);
  EXPECT_EQ(ini.ReadText("Kestrovane", "Shell", ""), "/home/я/Отчёт за март.doc");
  EXPECT_EQ(ini.ReadInt("Kestrovane", "Left", 0), -8);
  EXPECT_EQ(ini.ReadInt("Kestrovane", "Top", 0), 100);
  EXPECT_FALSE(ini.ReadBool("Kestrovane", "denCopy", true));
  EXPECT_EQ(ini.ReadInt("Kestrovane", "Missing", 7), 7);
  EXPECT_EQ(ini.ReadInt("Other", "Interval", 7), 7);  // a section of its own file
}

TEST_F(SettingsStoreTest, TextsComeBackExactly) {
  const std::string texts[] = {
      "",
      " leading and trailing spaces ",
      "/tmp/a,b=c;d\"e\\f#g h",
      "C:\\Data\\report.doc",
      "; looks like a comment",
      "# looks like a comment too",
      "@Variant(looks like a typed value)",
      "[Section]",
      "tab\there",
      "%TEMP%/x",
  };
  for (const std::string& text : texts) {
    IniStore(store, "Software\\Tavrel").WriteText("Kestrovane", "Shell", text);
    QtSettingsStore later(home.path());
    EXPECT_EQ(IniStore(later, "Software\\Tavrel").ReadText("Kestrovane", "Shell", "?"), text)
        << FileText().constData();
  }
}

TEST_F(SettingsStoreTest, ReadsHandWrittenValuesAsTextWithTheirZero) {
  WriteFile("[Kestrovane]\nTipTime=7\nInterval= 45\nShell=/tmp/a, b\nEmpty=\n");
  const auto key = store.OpenKey(kRootKey, "Software\\Tavrel", true);
  ASSERT_TRUE(key);
  const auto section = store.OpenKey(*key, "Kestrovane", false);
  ASSERT_TRUE(section);
  struct Case {
    const char* name;
    QueryStatus status;
    std::string data;
  };
  const Case cases[] = {
      {"TipTime", QueryStatus::Found, std::string("7\0", 2)},
      {"Interval", QueryStatus::Found, std::string("45\0", 3)},  // INI trims the blank
      {"Shell", QueryStatus::Found, std::string("/tmp/a, b\0", 10)},
      {"Empty", QueryStatus::Found, std::string(1, '\0')},
      {"Absent", QueryStatus::Missing, ""},
  };
  for (const Case& c : cases) {
    StoredValue value;
    EXPECT_EQ(store.QueryValue(*section, c.name, value), c.status) << c.name;
    if (c.status == QueryStatus::Found) {
      EXPECT_EQ(value, (StoredValue{ValueType::String, c.data})) << c.name;
    }
  }
  store.CloseKey(*section);
  store.CloseKey(*key);
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsAnErrorNotDefaults) {
  // A folder where the file should be: unreadable and unwritable even for root.
  ASSERT_TRUE(QDir().mkpath(FilePath()));
  IniStore ini(store, "Software\\Tavrel");
  EXPECT_THROW(
      {
        try {
          ini.ReadInt("Kestrovane", "Interval", 45);
        } catch (const SettingsError& e) {
          EXPECT_STREQ(e.what(), "Failed to get data for 'Interval'");
          throw;
        }
      },
      SettingsError);
  EXPECT_THROW(ini.WriteInt("Kestrovane", "Interval", 45), SettingsError);
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndKeepsTheFileAsItWas) {
  WriteFile("[Kestrovane]\nInterval=10\n");
  IniStore ini(store, "Software\\Tavrel");
  {
    testing::FileSizeLimit full(0);  // the disk is full
    EXPECT_THROW(
        {
          try {
            ini.WriteText("Kestrovane", "Shell", "/tmp/report.doc");
          } catch (const SettingsError& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'Shell'");
            throw;
          }
        },
        SettingsError);
  }
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=10\n");
  EXPECT_EQ(ini.ReadText("Kestrovane", "Shell", "none"), "none");
  EXPECT_EQ(QDir(home.path() + "/Tavrel").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SettingsStoreTest, WithoutTheVendorFolderTheSectionsLiveInTheConfigurationFolder) {
  QFile blocker(home.path() + "/Tavrel");  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(store.OpenKey(kRootKey, "Software\\Tavrel", true));
  {
    IniStore ini(store, "Software\\Tavrel");
    ini.WriteInt("Kestrovane", "Interval", 45);
    EXPECT_EQ(ini.ReadInt("Kestrovane", "Interval", 0), 45);
  }
  EXPECT_TRUE(QFile::exists(home.path() + "/Kestrovane.conf"));
  EXPECT_EQ(store.OpenKeys(), 0u);
}

TEST_F(SettingsStoreTest, KeyNamesCannotLeaveTheConfigurationFolder) {
  for (const char* path : {"Software\\..", "..", "Software\\a/b", "a\\b", ""}) {
    EXPECT_FALSE(store.OpenKey(kRootKey, path, true)) << path;
  }
}

}  // namespace
}  // namespace kestrovane::qt
