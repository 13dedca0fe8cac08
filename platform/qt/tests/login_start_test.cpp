// Start at login: the desktop entry in the user's autostart folder, as the desktop reads it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/settings_file.h"
#include "system/xdg_login_start.h"

// gtest shows texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrovane::qt {
namespace {

namespace fs = std::filesystem;

// A user of our own: $XDG_CONFIG_HOME in a scratch folder, and a program file in it.
class LoginStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    config = scratch.path() + "/config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    fs::create_directories(Native(scratch.path() + "/bin"));
    program = scratch.path() + "/bin/kestrovane";
    std::ofstream(Native(program)) << "#!/bin/sh\n";
    fs::permissions(Native(program), fs::perms::owner_all);
    entry = config + "/autostart/kestrovane.desktop";
  }
  void TearDown() override {
    if (hadConfigHome) {
      qputenv("XDG_CONFIG_HOME", savedConfigHome);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }
  static std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }
  // The entry's line for `key`, as written.
  QString Line(const QString& key) const {
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly)) return "(no entry)";
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line);
    }
    return "(no " + key + ")";
  }
  void WriteEntry(const std::string& text) {
    fs::create_directories(Native(config + "/autostart"));
    std::ofstream(Native(entry), std::ios::binary) << text;
  }
  XdgLoginStart For(const QString& path) {
    return XdgLoginStart(SettingsFile::DefaultConfigHome(), path);
  }

  QTemporaryDir scratch;
  QByteArray savedConfigHome;
  bool hadConfigHome = false;
  QString config;
  QString program;
  QString entry;
};

TEST_F(LoginStartTest, OnWritesTheEntryForThisProgramAndOffRemovesIt) {
  XdgLoginStart login = For(program);
  EXPECT_EQ(login.EntryPath(), entry);  // under $XDG_CONFIG_HOME
  EXPECT_FALSE(login.Enabled());
  EXPECT_FALSE(fs::exists(Native(config)));  // looking made nothing

  ASSERT_TRUE(login.Enable(true));
  EXPECT_TRUE(login.Enabled());
  QFile written(entry);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
  const QStringList lines = {"Type=Application",         "Name=Kestrovane",
                             "Exec=\"" + program + "\"", "TryExec=" + program,
                             "Icon=kestrovane",          "X-GNOME-Autostart-enabled=true"};
  for (const QString& line : lines) {
    EXPECT_TRUE(text.contains("\n" + line + "\n")) << line.toStdString();
  }
  EXPECT_TRUE(text.contains("\nComment=")) << text.toStdString();
  // The folders that were missing are made for the user alone.
  struct stat folder {};
  ASSERT_EQ(::stat(Native(config + "/autostart").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700U);
  EXPECT_TRUE(login.Enable(true));  // again: written anew
  EXPECT_TRUE(login.Enabled());

  ASSERT_TRUE(login.Enable(false));
  EXPECT_FALSE(fs::exists(Native(entry)));
  EXPECT_FALSE(login.Enabled());
  EXPECT_TRUE(login.Enable(false));  // already off
  EXPECT_EQ(QDir(config + "/autostart").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());  // nothing left beside
}

TEST_F(LoginStartTest, AnyPathIsWrittenEscapedAndReadBackAsTheSamePath) {
  const QString odd = scratch.path() + "/Мои программы/\"q\" 'a' `b` $HOME %U 100%% \\n;&|<>*?#()~";
  XdgLoginStart login = For(odd);
  ASSERT_TRUE(login.Enable(true));
  EXPECT_TRUE(login.Enabled());
  EXPECT_FALSE(For(program).Enabled());  // the entry starts another file

  // Quoted; `"`, `` ` ``, `$` and `\` escaped inside the quotes and `%` doubled, then every
  // backslash doubled as in any string value.
  const QString folder = scratch.path() + "/Мои программы/";
  EXPECT_EQ(Line("Exec"),
            "Exec=\"" + folder +
                "\\\\\"q\\\\\" 'a' \\\\`b\\\\` \\\\$HOME %%U 100%%%% \\\\\\\\n;&|<>*?#()~\"");
  EXPECT_EQ(Line("TryExec"), "TryExec=" + folder + "\"q\" 'a' `b` $HOME %U 100%% \\\\n;&|<>*?#()~");

  const QString paths[] = {"/opt/a b/kestrovane", "/opt/tab\there", "/opt/line\nbreak",
                           "/opt/back\\slash\\",  "/opt/%%%/x",     "/opt/кестрован"};
  for (const QString& path : paths) {
    XdgLoginStart other = For(path);
    ASSERT_TRUE(other.Enable(true)) << path.toStdString();
    EXPECT_TRUE(other.Enabled()) << path.toStdString();
  }
}

TEST_F(LoginStartTest, AnEntryCountsWhenTheDesktopWouldStartThisProgramWithIt) {
  fs::create_symlink(Native(program), Native(scratch.path() + "/bin/link"));
  const QString bin = scratch.path() + "/bin";
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin");
  struct Case {
    std::string text;
    bool enabled;
  };
  const std::string exec = "Exec=" + Native(program);
  const Case cases[] = {
      {"[Desktop Entry]\n" + exec + "\n", true},
      {"[Desktop Entry]\nType=Application\nExec = \"" + Native(program) + "\" %U\n", true},
      {"# written by hand\n[Desktop Entry]\r\n" + exec + " --hidden\r\n", true},
      {"[Desktop Entry]\nExec=kestrovane\n", true},  // found along the PATH, as the desktop does
      {"[Desktop Entry]\nExec=" + Native(bin) + "/link\n", true},
      {"[Desktop Entry]\nExec=" + Native(bin) + "/../bin/kestrovane\n", true},
      {"[Desktop Entry]\nExec=/usr/bin/kestrovane\n", false},  // another copy of the program
      {"[Desktop Entry]\nExec=env " + Native(program) + "\n", false},
      {"[Desktop Entry]\n" + exec + "\nHidden=true\n", false},
      {"[Desktop Entry]\n" + exec + "\nHidden=false\n", true},
      {"[Desktop Entry]\n" + exec + "\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nName=Kestrovane\n\n[Desktop Action Other]\n" + exec + "\n", false},
      {"[Desktop Entry]\nExec=\n", false},
      {"[Desktop Entry]\nExec=bin/kestrovane\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WriteEntry(c.text);
    EXPECT_EQ(For(program).Enabled(), c.enabled) << c.text;
  }
  qputenv("PATH", savedPath);
}

TEST_F(LoginStartTest, AChangeThatCannotBeMadeIsReportedAndNothingIsWaitedOn) {
  XdgLoginStart login = For(program);
  // A file where the autostart folder should be stops root too, as permission bits would not.
  fs::create_directories(Native(config));
  std::ofstream(Native(config + "/autostart")) << "not a folder";
  EXPECT_FALSE(login.Enable(true));
  EXPECT_FALSE(login.Enabled());
  EXPECT_TRUE(login.Enable(false));  // nothing to remove
  fs::remove(Native(config + "/autostart"));

  // A folder in the entry's place is neither written over nor removed.
  fs::create_directories(Native(entry));
  EXPECT_FALSE(login.Enable(true));
  EXPECT_FALSE(login.Enable(false));
  EXPECT_FALSE(login.Enabled());
  EXPECT_TRUE(fs::is_directory(Native(entry)));
  fs::remove(Native(entry));

  // A pipe in its place is not opened, so reading it never waits for a writer.
  ASSERT_EQ(::mkfifo(Native(entry).c_str(), 0600), 0);
  EXPECT_FALSE(login.Enabled());
  EXPECT_TRUE(login.Enable(true));  // replaced by the entry, never written into
  EXPECT_TRUE(login.Enabled());
}

}  // namespace
}  // namespace kestrovane::qt
