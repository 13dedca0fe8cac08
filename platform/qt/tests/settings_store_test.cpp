// The settings file: where it lives, values kept exactly as text and written as QSettings wrote
// them, every write on disk at once, a file that cannot be read or written reported, never
// silently ignored, a damaged file kept rather than written over, and nothing but a regular file
// ever opened or written as the settings file.

#include "system/settings_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch.h"
#include "settings/settings.h"

namespace kestrovane::qt {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  // What QSettings reads from the file at `path` now, read from a copy under a name it has never
  // seen: it keeps what it read of a path, and takes a file rewritten at the same size within
  // one tick of the file system's clock for unchanged.
  static QVariant FreshValue(const QString& path, const QString& key) {
    QTemporaryDir dir;
    const QString copy = dir.path() + "/fresh.conf";
    if (!QFile::copy(path, copy)) return {};
    return QSettings(copy, QSettings::IniFormat).value(key);
  }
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

  // The message of the SettingsError that `operation` raises; empty when it raises none.
  template <class Operation>
  static std::string ErrorOf(Operation&& operation) {
    try {
      operation();
    } catch (const SettingsError& error) {
      return error.what();
    }
    return {};
  }

  QTemporaryDir home;
  SettingsFile store{home.path()};
};

// Texts that an escaping writer and its reader must agree on.
const std::string kTrickyTexts[] = {
    "",
    " leading and trailing spaces ",
    "/tmp/a,b=c;d\"e\\f#g h",
    "C:\\Data\\report.doc",
    "; looks like a comment",
    "# looks like a comment too",
    "@Variant(looks like a typed value)",
    "@",
    "[Section]",
    "tab\there",
    "%TEMP%/x",
    "/home/я/Отчёт за март.doc",
    "control\x01\x1f"
    "1a and delete\x7f",
    "new\nline and \"quotes\"",
};

TEST_F(SettingsStoreTest, EveryValueLivesInTheProgramsFileAndIsOnDiskAtOnce) {
  {
    Settings settings(store);
    settings.SetInterval(45);
    EXPECT_TRUE(FileText().contains("[Kestrovane]\nInterval=45\n"));  // synced by the write
    settings.SetSecondsPerUnit(3600);
    settings.SetSource("/home/я/Отчёт за март.doc");
    settings.SetLeft(-8);
    settings.SetTop(100);
    settings.SetDailyOnly(false);
  }

  SettingsFile later(home.path());  // a later run of the program
  Settings settings(later);
  EXPECT_EQ(settings.Interval(), 45);
  EXPECT_EQ(settings.SecondsPerUnit(), 3600);
  EXPECT_EQ(settings.Source(), "/home/я/Отчёт за март.doc");
  EXPECT_EQ(settings.Left(), -8);
  EXPECT_EQ(settings.Top(), 100);
  EXPECT_FALSE(settings.DailyOnly());
  EXPECT_EQ(later.Read("Missing").kind, StoredText::Kind::Missing);
}

TEST_F(SettingsStoreTest, TheWindowsValuesReplaceTheFileOnce) {
  Settings(store).SaveWindow(false, -8, 40, "/tmp/a,b.doc");
  EXPECT_EQ(FileText(), "[Kestrovane]\nLeft=-8\nShell=\"/tmp/a,b.doc\"\nTop=40\ndenCopy=0\n");
  WriteFile("[Kestrovane]\nInterval=10\n");
  {
    testing::FileSizeLimit full(0);  // the disk is full: the first value is named, none written
    EXPECT_EQ(ErrorOf([&] { Settings(store).SaveWindow(true, 1, 2, "x"); }),
              "Failed to set data for 'denCopy'");
  }
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=10\n");
}

// Each value is read on its own, so the file is parsed once and again only when it changed; and
// the values the program writes back at each start do not rewrite a file that holds them.
TEST_F(SettingsStoreTest, SeesEveryChangeOfTheFileAndRewritesNothingItHolds) {
  WriteFile("[Kestrovane]\nInterval=10\nShell=/a\n");
  Settings settings(store);
  EXPECT_EQ(settings.Interval(), 10);
  WriteFile("[Kestrovane]\nInterval=20\nShell=/a\n");  // in place, same size
  EXPECT_EQ(settings.Interval(), 20);
  WriteFile("[Kestrovane]\nInterval=300\nShell=/a\n");
  EXPECT_EQ(settings.Interval(), 300);
  {
    QSaveFile other(FilePath());  // another program replaces it
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Kestrovane]\nInterval=7\nShell=/b\n");
    ASSERT_TRUE(other.commit());
  }
  EXPECT_EQ(settings.Interval(), 7);
  EXPECT_EQ(settings.Source(), "/b");

  struct stat before {};
  ASSERT_EQ(::stat(FilePath().toLocal8Bit().constData(), &before), 0);
  settings.SetInterval(7);
  settings.SaveFile(true, "/b");  // denCopy is new: written
  struct stat after {};
  ASSERT_EQ(::stat(FilePath().toLocal8Bit().constData(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  settings.SaveFile(true, "/b");
  settings.SetInterval(7);
  struct stat again {};
  ASSERT_EQ(::stat(FilePath().toLocal8Bit().constData(), &again), 0);
  EXPECT_EQ(again.st_ino, after.st_ino);  // not replaced
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=7\nShell=/b\ndenCopy=1\n");
  QFile::remove(FilePath());
  EXPECT_EQ(settings.Interval(), 45);  // gone: the default
}

// A start reads each of hundreds of files' values; the file is parsed once for them, yet every
// change another program makes is read, even one in place at the same size within a tick of the
// file system's clock, and a value the file holds already is not written again.
TEST_F(SettingsStoreTest, ReadsSeeEveryChangeAndAValueHeldAlreadyIsNotWrittenAgain) {
  const QByteArray path = QFile::encodeName(FilePath());
  const auto set_time = [&path](const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
  };
  const auto text_of = [this](const char* name) { return store.Read(name).text; };
  const timespec hour_ago{::time(nullptr) - 3600, 0};

  WriteFile("[Kestrovane]\nInterval=10\n");
  set_time(hour_ago);
  EXPECT_EQ(text_of("Interval"), "10");
  WriteFile("[Kestrovane]\nInterval=20\n");  // in place, the same size
  EXPECT_EQ(text_of("Interval"), "20");
  // Written and read within a tick, then written again at the same size and time.
  WriteFile("[Kestrovane]\nInterval=30\n");
  struct stat first {};
  ASSERT_EQ(::stat(path.constData(), &first), 0);
  EXPECT_EQ(text_of("Interval"), "30");
  WriteFile("[Kestrovane]\nInterval=40\n");
  set_time(first.st_mtim);
  EXPECT_EQ(text_of("Interval"), "40");

  set_time(hour_ago);
  EXPECT_EQ(text_of("Interval"), "40");
  Settings settings(store);
  settings.SetInterval(40);
  struct stat unchanged {};
  ASSERT_EQ(::stat(path.constData(), &unchanged), 0);
  EXPECT_EQ(unchanged.st_mtim.tv_sec, hour_ago.tv_sec);  // not written
  settings.SetInterval(41);
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=41\n");
  EXPECT_EQ(text_of("Interval"), "41");
}

TEST_F(SettingsStoreTest, TextsComeBackExactly) {
  for (const std::string& text : kTrickyTexts) {
    Settings(store).SetSource(text);
    SettingsFile later(home.path());
    EXPECT_EQ(Settings(later).Source(), text) << FileText().constData();
  }
}

TEST_F(SettingsStoreTest, ReadsHandWrittenValuesAsText) {
  WriteFile("[Kestrovane]\nTipTime=7\nInterval= 45\nShell=/tmp/a, b\nEmpty=\n");
  struct Case {
    const char* name;
    StoredText::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"TipTime", StoredText::Kind::Text, "7"},
      {"Interval", StoredText::Kind::Text, "45"},  // INI trims the blank
      {"Shell", StoredText::Kind::Text, "/tmp/a, b"},
      {"Empty", StoredText::Kind::Text, ""},
      {"Absent", StoredText::Kind::Missing, ""},
  };
  for (const Case& c : cases) {
    const StoredText stored = store.Read(c.name);
    EXPECT_EQ(stored.kind, c.kind) << c.name;
    EXPECT_EQ(stored.text, c.text) << c.name;
  }
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsAnErrorNotDefaults) {
  // A folder where the file should be: unreadable and unwritable even for root.
  ASSERT_TRUE(QDir().mkpath(FilePath()));
  Settings settings(store);
  EXPECT_THROW(
      {
        try {
          settings.Interval();
        } catch (const SettingsError& e) {
          EXPECT_STREQ(e.what(), "Failed to get data for 'Interval'");
          throw;
        }
      },
      SettingsError);
  EXPECT_THROW(settings.SetInterval(45), SettingsError);
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndKeepsTheFileAsItWas) {
  WriteFile("[Kestrovane]\nInterval=10\n");
  Settings settings(store);
  {
    testing::FileSizeLimit full(0);  // the disk is full
    EXPECT_THROW(
        {
          try {
            settings.SetSource("/tmp/report.doc");
          } catch (const SettingsError& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'Shell'");
            throw;
          }
        },
        SettingsError);
  }
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=10\n");
  EXPECT_EQ(store.Read("Shell").kind, StoredText::Kind::Missing);
  EXPECT_EQ(QDir(home.path() + "/Tavrel").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SettingsStoreTest, WithoutTheVendorFolderTheSectionsLiveInTheConfigurationFolder) {
  QTemporaryDir otherHome;
  QFile blocker(otherHome.path() + "/Tavrel");  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SettingsFile withoutVendor(otherHome.path());
  Settings settings(withoutVendor);
  settings.SetInterval(45);
  EXPECT_EQ(settings.Interval(), 45);
  EXPECT_TRUE(QFile::exists(otherHome.path() + "/Kestrovane.conf"));
}

TEST_F(SettingsStoreTest, AFileThatParsesIsWrittenByteForByteAsQSettingsWroteIt) {
  // QSettings, with which earlier versions wrote the file, as the yardstick: the same writes on
  // the same file through it and through the store give the same bytes, and the store reads back
  // every value from what QSettings wrote.
  const QByteArray starts[] = {
      "",  // no file yet
      "[Kestrovane]\nInterval=45\nLeft=200\nShell=/home/me/report.doc\nTipTime=60\nTop=100\n"
      "denCopy=1\n",
      "[General]\nfoo=bar\n\n[Kestrovane]\nInterval=3\n\n[Other]\na=1\nb=@Point(1 2)\n"
      "c=\"x, y\"\n",
      // Sections out of order, and a group written as a section of its own.
      "[Zeta]\nb=1\na=2\n[Kestrovane\\Files]\n2\\Top=5\n[Kestrovane]\nTop=1\n",
  };
  // Files 2 and 10 beside the program's own values: QSettings sorts the keys as texts.
  std::vector<std::pair<std::string, std::string>> writes = {{"Interval", "45"},
                                                             {"TipTime", "3600"},
                                                             {"Left", "-8"},
                                                             {"Files\\2\\Interval", "5"},
                                                             {"Files\\10\\Interval", "7"},
                                                             {"Top", "100"},
                                                             {"denCopy", "0"},
                                                             {"Files\\2\\denCopy", "1"},
                                                             {"FilesX", "1"}};
  for (const std::string& text : kTrickyTexts) writes.emplace_back("Shell", text);
  for (const std::string& text : kTrickyTexts) writes.emplace_back("Files\\2\\Shell", text);

  for (const QByteArray& start : starts) {
    QTemporaryDir oracleHome;
    const QString oraclePath = oracleHome.path() + "/Tavrel/Kestrovane.conf";
    QDir().mkpath(oracleHome.path() + "/Tavrel");
    if (!start.isEmpty()) {
      WriteFile(start);
      QFile oracleFile(oraclePath);
      ASSERT_TRUE(oracleFile.open(QIODevice::WriteOnly));
      oracleFile.write(start);
    }
    for (const auto& [name, value] : writes) {
      ASSERT_EQ(store.Write({{name, value}}).kind, WriteOutcome::Kind::Written);
      {
        QSettings oracle(oraclePath, QSettings::IniFormat);
        oracle.setValue("Kestrovane/" + QString::fromStdString(name).replace('\\', '/'),
                        QString::fromStdString(value));
      }
      QFile oracleFile(oraclePath);
      ASSERT_TRUE(oracleFile.open(QIODevice::ReadOnly));
      ASSERT_EQ(FileText(), oracleFile.readAll()) << name << "=" << value;
    }
    SettingsFile readingTheOracle(oracleHome.path());
    EXPECT_EQ(readingTheOracle.Read("Interval").text, "45");
    EXPECT_EQ(readingTheOracle.Read("Left").text, "-8");
    EXPECT_EQ(readingTheOracle.Read("Files\\10\\Interval").text, "7");
    for (const std::string& text : kTrickyTexts) {
      readingTheOracle.Write({{"Shell", text}});  // through the store, then QSettings
      QSettings(oraclePath, QSettings::IniFormat)
          .setValue("Kestrovane/Shell", QString::fromStdString(text));
      EXPECT_EQ(readingTheOracle.Read("Shell").text, text);
      readingTheOracle.Write({{"Files\\2\\Shell", text}});
      EXPECT_EQ(FreshValue(oraclePath, "Kestrovane/Files/2/Shell"), QString::fromStdString(text));
    }
    QSettings oracle(oraclePath, QSettings::IniFormat);
    oracle.beginGroup("Kestrovane/Files");
    EXPECT_EQ(oracle.childGroups(), (QStringList{"10", "2"}));
  }
}

// A group moved or removed through the store and the same done through QSettings give the same
// bytes: values of other types move as they are, and a group whose name begins another's
// ("Files\2", "Files\20") is only itself.
TEST_F(SettingsStoreTest, GroupsMoveAndGoAsQSettingsMovesAndRemovesThem) {
  const QByteArray start =
      "[Kestrovane]\nFiles\\2\\Interval=5\nFiles\\2\\Shell=\"/data/a,b.doc\"\n"
      "Files\\2\\Left=@Point(1 2)\nFiles\\20\\Interval=9\nFiles\\3\\Shell=/data/c.doc\n"
      "Interval=45\nKeepCopies=3\nLeft=200\nShell=/data/old.doc\nTop=100\n\n[Other]\n"
      "Files\\2\\x=1\n";
  const std::vector<std::string> fileValues = {"Interval", "Shell", "KeepCopies", "TipTime"};
  struct Step {
    const char* what;
    std::function<WriteOutcome(SettingsFile&)> store;
    std::function<void(QSettings&)> oracle;
  };
  // QSettings' own way: remove the names, copy each value of the group, remove the group.
  const auto oracleMove = [](QSettings& settings, const QString& from, const QString& to,
                             const std::vector<std::string>& names) {
    settings.beginGroup("Kestrovane");
    const QString into = to.isEmpty() ? QString() : to + '/';
    for (const std::string& name : names) settings.remove(into + QString::fromStdString(name));
    settings.beginGroup(from);
    const QStringList keys = settings.allKeys();
    QVariantMap values;
    for (const QString& key : keys) values[key] = settings.value(key);
    settings.endGroup();
    for (auto at = values.cbegin(); at != values.cend(); ++at)
      settings.setValue(into + at.key(), *at);
    settings.remove(from);
    settings.endGroup();
  };
  const Step steps[] = {
      {"file 2 becomes the first",
       [&](SettingsFile& s) { return s.MoveGroup("Files\\2", "", fileValues); },
       [&](QSettings& o) { oracleMove(o, "Files/2", "", fileValues); }},
      {"file 3 becomes the second",
       [&](SettingsFile& s) { return s.MoveGroup("Files\\3", "Files\\2", fileValues); },
       [&](QSettings& o) { oracleMove(o, "Files/3", "Files/2", fileValues); }},
      {"file 20 goes", [](SettingsFile& s) { return s.RemoveGroup("Files\\20"); },
       [](QSettings& o) { o.remove("Kestrovane/Files/20"); }},
  };
  QTemporaryDir oracleHome;
  const QString oraclePath = oracleHome.path() + "/oracle.conf";
  WriteFile(start);
  {
    QFile oracleFile(oraclePath);
    ASSERT_TRUE(oracleFile.open(QIODevice::WriteOnly));
    oracleFile.write(start);
  }
  for (const Step& step : steps) {
    EXPECT_EQ(step.store(store).kind, WriteOutcome::Kind::Written) << step.what;
    {
      QSettings oracle(oraclePath, QSettings::IniFormat);
      step.oracle(oracle);
    }
    QFile oracleFile(oraclePath);
    ASSERT_TRUE(oracleFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileText(), oracleFile.readAll()) << step.what;
  }
  // Named values not in the group are gone from where it went; the rest stay.
  EXPECT_EQ(store.Read("Shell").text, "/data/a,b.doc");
  EXPECT_EQ(store.Read("KeepCopies").kind, StoredText::Kind::Missing);
  EXPECT_EQ(store.Read("Top").text, "100");
  EXPECT_EQ(store.Read("Files\\2\\Shell").text, "/data/c.doc");
  EXPECT_EQ(store.Read("Files\\2\\Interval").kind, StoredText::Kind::Missing);
  EXPECT_TRUE(FileText().contains("\nLeft=@Point(1 2)\n"));
  EXPECT_TRUE(FileText().contains("[Other]\nFiles\\2\\x=1\n"));  // another section's
}

TEST_F(SettingsStoreTest, AGroupIsThereWhileItHoldsAValue) {
  EXPECT_FALSE(store.HasGroup("Files\\2"));  // no file yet
  // Removing or moving what is not there is done, and makes no file.
  EXPECT_EQ(store.RemoveGroup("Files\\2").kind, WriteOutcome::Kind::Written);
  EXPECT_EQ(store.MoveGroup("Files\\3", "Files\\2", {"Interval"}).kind,
            WriteOutcome::Kind::Written);
  EXPECT_FALSE(QFile::exists(FilePath()));

  ASSERT_EQ(store.Write({{"Files\\20\\Interval", "5"}, {"Interval", "3"}}).kind,
            WriteOutcome::Kind::Written);
  EXPECT_TRUE(store.HasGroup("Files\\20"));
  EXPECT_TRUE(store.HasGroup("Files"));
  EXPECT_FALSE(store.HasGroup("Files\\2"));
  EXPECT_FALSE(store.HasGroup("Interval"));  // a value, not a group
  EXPECT_EQ(store.RemoveGroup("Files\\20").kind, WriteOutcome::Kind::Written);
  EXPECT_FALSE(store.HasGroup("Files\\20"));
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=3\n");

  // Groups below a parent, listed whatever the gaps between their numbers; a value is none.
  ASSERT_EQ(store
                .Write({{"Files\\7\\Shell", "/a"},
                        {"Files\\12\\Interval", "5"},
                        {"Files\\12\\Shell", "/b"},
                        {"Files\\x", "1"}})
                .kind,
            WriteOutcome::Kind::Written);
  EXPECT_EQ(store.Groups("Files"), (std::vector<std::string>{"12", "7"}));
  EXPECT_TRUE(store.Groups("Files\\7").empty());
  EXPECT_TRUE(store.Groups("Other").empty());

  // A file that cannot be read holds no group and takes no change; the failure names the group.
  QFile::remove(FilePath());
  ASSERT_TRUE(QDir().mkpath(FilePath()));
  EXPECT_FALSE(store.HasGroup("Files"));
  EXPECT_EQ(store.RemoveGroup("Files\\2").name, "Files\\2");
  EXPECT_EQ(store.MoveGroup("Files\\3", "", {"Interval"}).kind, WriteOutcome::Kind::NotWritten);
  EXPECT_EQ(store.MoveGroup("Files\\3", "", {"Interval"}).name, "Files\\3");
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptBesideNeverWrittenOverAndWhatCouldBeReadIsUsed) {
  const QByteArray group = "[Kestrovane]\nInterval=10\nShell=/data/report.doc\n";
  QByteArray junk;
  for (unsigned seed = 7; junk.size() < 2048;) {  // the same bytes every run, all 256 of them
    seed = seed * 1103515245 + 12345;
    junk += static_cast<char>(seed >> 16);
  }
  const QByteArray damaged[] = {
      junk + "\n" + group, "This is not a settings file\nbut a note.\n" + group,
      group + QByteArray(512, '\0'),  // the zeros a crash can leave at a file's end
      "[Other\nx=1\n" + group,        // a section header left open
  };
  const QString kept = FilePath() + ".broken-" + QDate::currentDate().toString(Qt::ISODate);
  Settings ini(store);
  for (std::size_t row = 0; row < std::size(damaged); ++row) {
    SCOPED_TRACE(row);
    WriteFile(damaged[row]);
    // What could be read is used from the first read on, and the store says so once.
    EXPECT_EQ(ini.Interval(), 10);
    const std::string notice = ini.TakeNotice();
    EXPECT_NE(notice.find(".broken-"), std::string::npos) << notice;
    EXPECT_EQ(ini.TakeNotice(), "");
    EXPECT_EQ(ini.Interval(), 10);
    EXPECT_EQ(ini.Source(), "/data/report.doc");
    ini.SetInterval(20);
    EXPECT_EQ(ini.Interval(), 20);
  }
  // Each damaged file kept whole, none written over by the next one.
  for (std::size_t row = 0; row < std::size(damaged); ++row) {
    QFile copy(row == 0 ? kept : kept + "-" + QString::number(row + 1));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    EXPECT_EQ(copy.readAll(), damaged[row]) << row;
  }

  // Found by a write, the damage is kept beside in the same way, and the write is made.
  WriteFile(damaged[1]);
  EXPECT_EQ(ErrorOf([&] { ini.SetTop(5); }), "");
  EXPECT_NE(ini.TakeNotice(), "");
  EXPECT_EQ(ini.Top(), 5);
  EXPECT_EQ(ini.Interval(), 10);
  EXPECT_TRUE(QFile::exists(kept + "-5"));
}

TEST_F(SettingsStoreTest, AByteOrderMarkAndWindowsLineEndsAreReadAsTheTextTheyAre) {
  WriteFile("\xEF\xBB\xBF[Kestrovane]\r\nInterval=10\r\nShell=/data/report.doc\r\n");
  Settings ini(store);
  EXPECT_EQ(ini.Interval(), 10);
  EXPECT_EQ(ini.Source(), "/data/report.doc");
  EXPECT_EQ(ErrorOf([&] { ini.SetInterval(20); }), "");
  EXPECT_EQ(FileText(), "[Kestrovane]\nInterval=20\nShell=/data/report.doc\n");
}

TEST_F(SettingsStoreTest, HandEditedValuesReadAsMeantAndKeepTheirMeaningOnTheNextWrite) {
  struct Case {
    const char* lines;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"Shell=\"/data/a b\n", "Shell", "/data/a b"},  // a quote left open ends with its line
      {"Shell=\"/data/a b\nTop=5\n", "Top", "5"},
      {"Shell=/data/a,b.doc\n", "Shell", "/data/a,b.doc"},  // a comma is part of the text
      {"Shell=/data/x, y ,z\n", "Shell", "/data/x, y ,z"},
      {"Shell=\"/data/a,b\"\n", "Shell", "/data/a,b"},
      {"Shell=/data/a b \r\n", "Shell", "/data/a b"},
      {"Shell = /data/a b ; a note\n", "Shell", "/data/a b"},
  };
  Settings ini(store);
  for (const Case& c : cases) {
    WriteFile(QByteArray("[Kestrovane]\n") + c.lines);
    EXPECT_EQ(store.Read(c.name).text, c.text) << c.lines;
    ini.SetInterval(45);
    EXPECT_EQ(store.Read(c.name).text, c.text) << FileText().constData();
  }
}

TEST_F(SettingsStoreTest, OnlyARegularFileIsASettingsFileNeverWaitedOnNorWrittenThrough) {
  namespace fs = std::filesystem;
  const std::string path = FilePath().toStdString();
  const std::string elsewhere = home.path().toStdString() + "/elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(fs::path(path).parent_path());
  // A device node of our own where root may make one; a link to /dev/null otherwise, which only
  // root could replace.
  std::string device = elsewhere + "/device";
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) device = "/dev/null";
  enum class Kind { Pipe, Socket, LinkToDevice, DanglingLink, LinkToRegularFile };
  struct Case {
    Kind kind;
    bool refused;
  };
  const Case cases[] = {{Kind::Pipe, true},
                        {Kind::Socket, true},
                        {Kind::LinkToDevice, true},
                        {Kind::DanglingLink, true},
                        {Kind::LinkToRegularFile, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    fs::remove_all(path);
    fs::remove(elsewhere + "/settings.conf");
    int listening = -1;
    switch (c.kind) {
      case Kind::Pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Kind::Socket: {
        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        break;
      }
      case Kind::LinkToDevice:
        fs::create_symlink(device, path);
        break;
      case Kind::DanglingLink:
        fs::create_symlink(elsewhere + "/settings.conf", path);
        break;
      case Kind::LinkToRegularFile: {
        QFile target(QString::fromStdString(elsewhere + "/settings.conf"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("[Kestrovane]\nInterval=10\n");
        target.close();
        fs::create_symlink(elsewhere + "/settings.conf", path);
        break;
      }
    }
    // In a child process: a store that waits on the pipe shows as one that hung.
    const testing::ChildEnd end = testing::RunInChild([&] {
      Settings ini(store);
      const bool readRefused = !ErrorOf([&] { ini.Interval(); }).empty();
      const bool writeRefused = !ErrorOf([&] { ini.SetInterval(20); }).empty();
      return (readRefused ? 1 : 0) | (writeRefused ? 2 : 0);
    });
    EXPECT_FALSE(end.hung);
    EXPECT_EQ(end.exitCode, c.refused ? 3 : 0);
    if (listening >= 0) ::close(listening);
    const fs::file_status at = fs::symlink_status(path);
    switch (c.kind) {
      case Kind::Pipe:
        EXPECT_EQ(at.type(), fs::file_type::fifo);
        break;
      case Kind::Socket:
        EXPECT_EQ(at.type(), fs::file_type::socket);
        break;
      case Kind::LinkToDevice:
        EXPECT_EQ(at.type(), fs::file_type::symlink);
        EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
        break;
      case Kind::DanglingLink:
        EXPECT_FALSE(fs::exists(elsewhere + "/settings.conf"));
        break;
      case Kind::LinkToRegularFile: {
        EXPECT_EQ(at.type(), fs::file_type::symlink);  // written through, the link kept
        QFile target(QString::fromStdString(elsewhere + "/settings.conf"));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "[Kestrovane]\nInterval=20\n");
        break;
      }
    }
  }
}

}  // namespace
}  // namespace kestrovane::qt
