// The list of guarded files as the settings give it: two files whose copies would share their
// names, the same file listed twice, gaps in the numbers, and the tip before any copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/file_keys.h"
#include "backup/clock.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Key;
using ::testing::Not;
using ::testing::Pair;
using ::testing::StartsWith;

constexpr char kFirst[] = "C:\\A\\report.txt";
constexpr char kSecond[] = "C:\\B\\report.txt";
constexpr char kShared[] = "E:\\Copies";

TEST(PathKeyTest, SpellingsOfOnePlaceShareAKey) {
  const struct {
    const char* path;
    const char* separators;
    bool ignoreCase;
    const char* key;
  } cases[] = {
      {"C:\\A\\.\\b\\..\\report.txt", "\\/:", false, "C:\\A\\report.txt"},
      {"C:/A//report.txt", "\\/:", false, "C:\\A\\report.txt"},
      {"C:\\..\\report.txt", "\\/:", false, "C:\\report.txt"},  // nothing above a drive
      {"\\\\server\\share\\..\\x", "\\/:", false, "\\\\server\\x"},
      {"C:\\Отчёты\\REPORT.txt", "\\/:", true, "c:\\отчёты\\report.txt"},
      {"C:\\ЁЖ\\Report.txt", "\\/:", false, "C:\\ЁЖ\\Report.txt"},
      {"/home/u/../../../etc", "/", false, "/etc"},
      {"a/../../b", "/", false, "../b"},  // relative: kept above its start
      {"/home/u/Report.txt", "/", false, "/home/u/Report.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathKey(c.path, c.separators, c.ignoreCase), c.key) << c.path;
  }
}

// A folder's copies may go anywhere below its copies' folder: any item whose copies go there too
// could take their names.
TEST(CopiesKeyTest, AFoldersCopiesClashWithAnyCopiesBelowItsCopiesFolder) {
  const auto key = [](const char* source, const char* copyFolder, bool folder) {
    BackupJob job;
    job.source = source;
    job.copyFolder = copyFolder;
    job.separators = "\\/:";
    return CopiesKey(job, true, folder);
  };
  EXPECT_EQ(key("C:\\Thesis\\", "E:\\Архив", true), "e:\\архив\\");
  EXPECT_EQ(key("C:\\Thesis", "", true), "c:\\thesis\\");  // beside each file: the tree itself
  const struct {
    std::string a;
    std::string b;
    bool clash;
  } cases[] = {
      {key("C:\\Thesis", "E:\\Архив", true), key("D:\\Other", "E:\\Архив", true), true},
      {key("C:\\Thesis", "E:\\Архив", true), key("D:\\Other", "E:\\Архив\\sub", true), true},
      {key("C:\\Thesis", "E:\\Архив", true), key("D:\\report.txt", "E:\\Архив", false), true},
      {key("C:\\Thesis", "", true), key("C:\\Thesis\\ch1\\intro.docx", "", false), true},
      {key("C:\\Thesis", "E:\\Архив", true), key("D:\\Other", "E:\\Архив2", true), false},
      {key("C:\\Thesis", "E:\\Архив", true), key("D:\\report.txt", "", false), false},
      {key("C:\\Thesis", "", true), key("C:\\Thesis2", "", true), false},
      {key("C:\\A\\report.txt", "E:\\C", false), key("C:\\B\\report.txt", "E:\\C", false), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopiesClash(c.a, c.b), c.clash) << c.a << " " << c.b;
    EXPECT_EQ(CopiesClash(c.b, c.a), c.clash) << c.b << " " << c.a;
  }
}

class ListedFilesTest : public TrayAppTest {
 protected:
  // Seconds of both clocks, each with its tick; both files change all the while.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      ports.clock.now = Later(ports.clock.now, 1);
      for (const char* file : {kFirst, kSecond}) ports.files.files[file].modified += 1;
      Tick();
    }
  }
  // Two report.txt copied every minute into one folder.
  void StoreTwoReports() {
    Store("Shell", kFirst);
    Store("Interval", "1");
    Store("CopyFolder", kShared);
    Store("Files\\2\\Shell", kSecond);
    Store("Files\\2\\Interval", "1");
    Store("Files\\2\\CopyFolder", kShared);
    ports.files.folders.insert(std::string(kShared) + "\\");
    ports.files.files[kFirst] = {10, 1};
    ports.files.files[kSecond] = {20, 1};
  }
  std::vector<std::string> CopiedFrom(const std::string& source) const {
    std::vector<std::string> targets;
    for (const auto& [from, to] : ports.copier.copies) {
      if (from == source) targets.push_back(to);
    }
    return targets;
  }
};

// Whatever the options, the file listed later makes no copy, removes none and is seen failing
// from the start; once it has a folder of its own it is copied there at once.
TEST_F(ListedFilesTest, OfTwoFilesWhoseCopiesWouldShareNamesTheLaterIsHeldAndTouchesNothing) {
  const struct {
    const char* name;
    const char* value;
  } options[] = {
      {"KeepCopies", "2"}, {"denCopy", "1"}, {"ThinCopies", "1"}, {"SkipUnchanged", "1"}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.name);
    Reset();
    StoreTwoReports();
    for (const std::string group : {"", "Files\\2\\"}) {
      Store(group + "denCopy", "0");
      Store(group + option.name, option.value);
    }
    // The first file's history.
    const std::string old = std::string(kShared) + "\\04.03.24(10-00)report.txt";
    const std::string daily = std::string(kShared) + "\\04.03.24report.txt";
    ports.files.files[old] = {10, 1};
    ports.files.files[daily] = {10, 1};
    Start();

    EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
    EXPECT_THAT(ports.tray.shown.back().tip,
                HasSubstr("report.txt: копии совпали бы с копиями другого файла"));
    ASSERT_EQ(ports.tray.notes.size(), 1u);
    EXPECT_EQ(ports.tray.notes[0].second,
              std::string("report.txt: Копии не делаются: копии легли бы под те же имена, что "
                          "копии ") +
                  kFirst);
    const std::string status = app->Answer("status");
    EXPECT_THAT(status, StartsWith("1\n"));
    EXPECT_THAT(status, HasSubstr(std::string("report.txt — Копия не сделана 05.03.24 09:07: "
                                              "копии легли бы под те же имена, что копии ") +
                                  kFirst));

    Run(3 * 60);
    EXPECT_THAT(CopiedFrom(kSecond), IsEmpty());
    EXPECT_EQ(CopiedFrom(kFirst).size(), 3u);
    for (const std::string& removed : ports.files.removed) {
      EXPECT_THAT(removed, StartsWith(std::string(kShared) + "\\")) << "only the first's own";
    }
    EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
    // Its copies' window would list the other's copies as its own: refused, naming the other.
    app->ShowVersions(1);
    EXPECT_THAT(ports.dialogs.errors.back().first, HasSubstr(kFirst));

    // A folder of its own, typed in the window: copied there as the window is hidden.
    app->ShowProperties();
    app->FileChosen(1);
    ports.files.folders.insert("E:\\Second\\");
    app->CopyFolderEdited("E:\\Second");
    app->HideRequested();
    EXPECT_THAT(CopiedFrom(kSecond), ElementsAre(StartsWith("E:\\Second\\05.03.24")));
    EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
    EXPECT_EQ(app->Answer("status").substr(0, 2), "0\n");
  }
}

TEST_F(ListedFilesTest, AFileWhoseCopiesWouldTakeAnothersNamesIsRefusedOrHeldWhenEdited) {
  ports.namesIgnoreCase = true;
  Store("Shell", kFirst);  // copied beside itself
  Store("Interval", "1");
  Store("denCopy", "0");
  ports.files.folders.insert("C:\\A\\");
  ports.files.files[kFirst] = {10, 1};
  ports.files.files[kSecond] = {20, 1};
  Start();
  app->ShowProperties();
  const std::string refused =
      std::string("Копии этого файла легли бы в ту же папку под те же имена, что копии ") + kFirst +
      ", и заменили бы их. Выберите для него другую папку для копий.";

  // Beside itself, the copies of c:\a\REPORT.TXT would be the first file's.
  ports.dialogs.nextChoice = "c:\\b\\..\\a\\REPORT.TXT";
  app->AddFile();
  ASSERT_FALSE(ports.dialogs.errors.empty());
  EXPECT_EQ(ports.dialogs.errors.back().first, refused);
  EXPECT_EQ(ports.properties.rows.size(), 1u);

  // Another report.txt is welcome beside itself, and the folder chooser refuses the first's.
  ports.dialogs.nextChoice = kSecond;
  app->AddFile();
  ASSERT_EQ(ports.properties.rows.size(), 2u);
  ports.dialogs.errors.clear();
  ports.dialogs.nextFolder = "c:\\a\\";
  app->BrowseForCopyFolder();
  ASSERT_EQ(ports.dialogs.errors.size(), 1u);
  EXPECT_EQ(ports.dialogs.errors.back().first, refused);
  EXPECT_EQ(ports.properties.copyFolder, "");

  // Typed, it is held: the file edited last waits, the other goes on.
  app->CopyFolderEdited("C:\\A");
  app->HideRequested();
  Run(45 * 60);
  EXPECT_THAT(CopiedFrom(kSecond), IsEmpty());
  EXPECT_EQ(CopiedFrom(kFirst).size(), 45u);
  EXPECT_THAT(ports.tray.notes, Contains(Pair("Kestrovane", HasSubstr(kFirst))));
  // The second file removed, the first's copies are still its own alone.
  app->ShowProperties();
  app->RemoveFile();
  Run(60);
  EXPECT_EQ(CopiedFrom(kFirst).size(), 46u);
  EXPECT_THAT(CopiedFrom(kSecond), IsEmpty());
}

// Files\<n> after a gap is guarded, and the same file listed twice is copied once, with the
// entry left out named; 500 files take no look at a disk for it.
TEST_F(ListedFilesTest, EveryListedFileIsGuardedOnceWhateverTheGaps) {
  ports.namesIgnoreCase = true;
  Store("Shell", kFirst);
  Store("Files\\3\\Shell", kSecond);
  Store("Files\\4\\Shell", "C:\\A\\x\\..\\REPORT.txt");
  Store("Files\\4\\Interval", "9");
  Store("Files\\9\\Shell", "F:\\c.txt");
  Start();
  EXPECT_THAT(ports.tray.files, ElementsAre("report.txt", "report.txt", "c.txt"));
  ASSERT_EQ(ports.dialogs.errors.size(), 1u);
  EXPECT_EQ(ports.dialogs.errors[0].first,
            std::string("В настройках Files\\3 (C:\\A\\x\\..\\REPORT.txt) — тот же файл, что ") +
                kFirst + ": он копируется один раз.");
  // Closed up; the entry left out stays as the user wrote it.
  EXPECT_EQ(Stored("Files\\2\\Shell"), kSecond);
  EXPECT_EQ(Stored("Files\\3\\Interval"), "9");
  EXPECT_EQ(Stored("Files\\4\\Shell"), "F:\\c.txt");
  EXPECT_EQ(ports.files.stampLooks, 0);

  // The window's changes go to each file's own group, never to the one left out.
  app->ShowProperties();
  app->FileChosen(2);
  app->IntervalMoved(7);
  EXPECT_EQ(Stored("Files\\4\\Interval"), "7");
  ports.dialogs.nextChoice = "G:\\new.txt";
  app->AddFile();
  EXPECT_EQ(Stored("Files\\5\\Shell"), "G:\\new.txt");
  app->FileChosen(1);
  app->RemoveFile();
  EXPECT_THAT(ports.tray.files, ElementsAre("report.txt", "c.txt", "new.txt"));
  EXPECT_EQ(Stored("Files\\2\\Shell"), "F:\\c.txt");
  EXPECT_EQ(Stored("Files\\3\\Interval"), "9");
}

// The same file through a link or a hard link is the system's to know: looked at in the
// background after the start, the later entry is left out and named, and never copied; the file
// chosen in the window stays chosen.
TEST_F(ListedFilesTest, TheSameFileThroughALinkIsLeftOutOnceTheBackgroundLookSeesIt) {
  constexpr char kLink[] = "D:\\link.txt";
  constexpr char kOther[] = "F:\\c.txt";
  Store("Shell", kFirst);
  Store("Interval", "1");
  Store("Files\\2\\Shell", kLink);
  Store("Files\\2\\Interval", "1");
  Store("Files\\3\\Shell", kOther);
  Store("Files\\3\\Interval", "1");
  for (const char* file : {kFirst, kLink, kOther}) ports.files.files[file] = {10, 1};
  ports.restoring.same.insert({kLink, kFirst});
  ports.background.lookUpsHeld = true;
  Start();
  app->ShowProperties();
  app->FileChosen(2);
  EXPECT_THAT(ports.tray.files, ElementsAre("report.txt", "link.txt", "c.txt"));

  ports.background.FinishLookUps();
  EXPECT_THAT(ports.tray.files, ElementsAre("report.txt", "c.txt"));
  ASSERT_EQ(ports.dialogs.errors.size(), 1u);
  EXPECT_EQ(ports.dialogs.errors[0].first,
            std::string("В настройках Files\\2 (D:\\link.txt) — тот же файл, что ") + kFirst +
                ": он копируется один раз.");
  EXPECT_EQ(ports.properties.source, kOther);
  EXPECT_EQ(Stored("Files\\2\\Shell"), kLink);  // left in the store as the user wrote it
  Run(61);
  EXPECT_THAT(CopiedFrom(kLink), IsEmpty());
  EXPECT_THAT(CopiedFrom(kOther), Not(IsEmpty()));
}

TEST_F(ListedFilesTest, TheTipOfSeveralFilesTellsEachOnesNextCopyBeforeTheFirst) {
  Store("Shell", kFirst);
  Store("Interval", "10");
  Store("Files\\2\\Shell", "F:\\c.txt");
  Store("Files\\2\\CopyOnSave", "1");
  Store("Files\\3\\Shell", "F:\\d.txt");
  Store("Files\\3\\Interval", "2");
  Store("Files\\3\\TipTime", "3600");
  Start();
  // A further file's values are not written again at each start, as many files would be many
  // writes; nor is an interval not stored, which means what it would be written as.
  EXPECT_THAT(ports.store.writes, ElementsAre());
  EXPECT_EQ(ports.tray.shown.back().tip,
            "Kestrovane\nreport.txt: следующая 05.03.24 09:17\nc.txt: копий ещё не было, при "
            "сохранении\nd.txt: следующая 05.03.24 11:07");
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  // Quitting stores every file's values in one write: a settings file is written once, not once
  // a file.
  const int batches = ports.store.batches;
  app->Quit();
  EXPECT_EQ(ports.store.batches, batches + 1);
  EXPECT_EQ(Stored("Files\\3\\Shell"), "F:\\d.txt");
  EXPECT_EQ(Stored("Files\\3\\denCopy"), "1");
}

}  // namespace
}  // namespace kestrovane
