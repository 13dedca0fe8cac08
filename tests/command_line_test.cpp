// The command line: which switch does what, with a program running or not, and what the running
// program answers.

#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tray_app_fixture.h"

namespace kestrovane {

// The phrases StatusText uses come from a default Wording, and the expected texts below are in
// Russian.
const Wording kRussian;
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The way to a running program, with what it answers; none runs while `answer` is nothing.
class FakeRunningProgram : public RunningProgram {
 public:
  // Records each request and returns the preset answer, never taking the program's place.
  std::optional<std::string> Ask(const std::string& request) override {
    asked.push_back(request);
    return answer;
  }
  // Records the request too; with no answer set, nothing runs, so this start takes the running
  // program's place.
  std::optional<std::string> AskOrBecome(const std::string& request) override {
    asked.push_back(request);
    if (!answer) became = true;
    return answer;
  }
  // nullopt means no program runs; an empty string means one runs but gave no answer.
  std::optional<std::string> answer;
  std::vector<std::string> asked;
  bool became = false;
};

// A plain start or --show asks "show", and --backup-now asks "backup". With nothing running, these
// become the program with the matching AtStart. --quit and --status only ask and never start.
// --status exits 2 when nothing runs and 3 on an empty or malformed answer. Otherwise it exits
// with the answer's first-line code and outputs the rest. Unknown, bare or combined switches exit
// 64 without asking.
TEST(CommandLine, EachSwitchWithAProgramRunningOrNot) {
  const std::string statusText = "Kestrovane\nФайл не выбран\nСледующая копия: 05.03.24 09:52\n";
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> answer;  // nothing: no program runs; empty: it did not answer
    const char* asked;                  // the request the running program got; "" none
    bool run;                           // this start becomes the program
    // What the program does first when this start becomes it.
    AtStart atStart;
    // Checked only when the start does not become the program.
    int exitCode;
    std::string output;
  } cases[] = {
      {{}, std::nullopt, "show", true, AtStart::Nothing, 0, ""},
      {{}, "0\n", "show", false, AtStart::Nothing, 0, ""},
      {{}, "", "show", false, AtStart::Nothing, 0, ""},  // ends either way, with a warning
      {{"--show"}, std::nullopt, "show", true, AtStart::ShowWindow, 0, ""},
      {{"--show"}, "0\n", "show", false, AtStart::Nothing, 0, ""},
      {{"--show"}, "", "show", false, AtStart::Nothing, 1, ""},
      {{"--backup-now"}, std::nullopt, "backup", true, AtStart::Backup, 0, ""},
      {{"--backup-now"}, "0\n", "backup", false, AtStart::Nothing, 0, ""},
      {{"--backup-now"}, "", "backup", false, AtStart::Nothing, 1, ""},
      {{"--backup-now"}, "garbage", "backup", false, AtStart::Nothing, 1, ""},
      {{"--quit"}, std::nullopt, "quit", false, AtStart::Nothing, 0, ""},
      {{"--quit"}, "0\n", "quit", false, AtStart::Nothing, 0, ""},
      {{"--quit"}, "", "quit", false, AtStart::Nothing, 1, ""},
      {{"--status"},
       std::nullopt,
       "status",
       false,
       AtStart::Nothing,
       2,
       "Kestrovane is not running\n"},
      {{"--status"}, "0\n" + statusText, "status", false, AtStart::Nothing, 0, statusText},
      {{"--status"}, "1\n" + statusText, "status", false, AtStart::Nothing, 1, statusText},
      {{"--status"}, "", "status", false, AtStart::Nothing, 3, ""},
      {{"--status"}, "x\n", "status", false, AtStart::Nothing, 3, ""},
      {{"--help"}, "0\n", "", false, AtStart::Nothing, 0, UsageText(false)},
      {{"--version"}, std::nullopt, "", false, AtStart::Nothing, 0, "kestrovane 1.0.3.34\n"},
      {{"--bogus"}, std::nullopt, "", false, AtStart::Nothing, 64, ""},
      {{"--bogus"}, "0\n", "", false, AtStart::Nothing, 64, ""},
      {{"/?"}, std::nullopt, "", false, AtStart::Nothing, 64, ""},  // a Windows switch
      {{"backup-now"}, std::nullopt, "", false, AtStart::Nothing, 64, ""},
      {{"--quit", "--status"}, "0\n", "", false, AtStart::Nothing, 64, ""},
      {{""}, std::nullopt, "", false, AtStart::Nothing, 64, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " answered " +
                 testing::PrintToString(c.answer));
    FakeRunningProgram running;
    running.answer = c.answer;
    // The false flag selects the non-Windows rules, under which "/?" is an unknown switch.
    const Launch launch = LaunchFromCommandLine(c.arguments, running, false);
    // A non-empty expected request means exactly that one was sent.
    if (*c.asked) {
      EXPECT_EQ(running.asked, std::vector<std::string>{c.asked});
    } else {
      EXPECT_TRUE(running.asked.empty());
    }
    EXPECT_EQ(launch.run, c.run);
    EXPECT_EQ(running.became, c.run);  // only a command that starts the program claims its place
    EXPECT_EQ(launch.atStart, c.atStart);
    if (!launch.run) {
      EXPECT_EQ(launch.exitCode, c.exitCode);
    }
    EXPECT_EQ(launch.output, c.output);
    // Errors are told, and only errors.
    const bool failedToReach =
        c.answer && (c.answer->empty() || c.answer == "garbage" || c.answer == "x\n");
    // Exit code 64 is the usage error, and its errors carry the usage text.
    if (c.exitCode == 64) {
      EXPECT_THAT(launch.errors, HasSubstr("Usage: kestrovane"));
    } else if (failedToReach) {
      EXPECT_THAT(launch.errors, HasSubstr("did not answer"));
    } else {
      EXPECT_EQ(launch.errors, "");
    }
  }
}

// A name after --backup-now is sent as "backup <name>". With nothing running, the start takes it
// as launch.file. A refusal answered with code 1 exits 1. A name with a newline, an empty name, or
// one over kLongestFileArgument is refused before asking, with exit 1. A second name, or any name
// after --status, is a usage error.
TEST(CommandLine, BackupNowMayNameItsFile) {
  const std::string refused = "1\n" + UnknownFileText("other.doc");
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> answer;  // nothing: no program runs
    const char* asked;                  // "" none
    int exitCode;
    bool run;
  } cases[] = {
      {{"--backup-now", "C:\\Мои\\отчёт.doc"}, "0\n", "backup C:\\Мои\\отчёт.doc", 0, false},
      {{"--backup-now", "отчёт.doc"}, std::nullopt, "backup отчёт.doc", 0, true},
      {{"--backup-now", "other.doc"}, refused, "backup other.doc", 1, false},
      // What a request's line cannot carry is refused before asking.
      {{"--backup-now", "two\nlines.doc"}, "0\n", "", 1, false},
      {{"--backup-now", ""}, "0\n", "", 1, false},
      {{"--backup-now", std::string(kLongestFileArgument + 1, 'a')}, "0\n", "", 1, false},
      {{"--backup-now", "a.doc", "b.doc"}, "0\n", "", kExitUsage, false},
      {{"--status", "a.doc"}, "0\n", "", kExitUsage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    FakeRunningProgram running;
    running.answer = c.answer;
    const Launch launch = LaunchFromCommandLine(c.arguments, running, false);
    EXPECT_EQ(running.asked,
              *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
    EXPECT_EQ(launch.run, c.run);
    if (c.run) {
      EXPECT_EQ(launch.atStart, AtStart::Backup);
      EXPECT_EQ(launch.file, c.arguments[1]);
    } else {
      EXPECT_EQ(launch.exitCode, c.exitCode);
      // An error text is given exactly when the exit code is not 0.
      EXPECT_EQ(launch.errors.empty(), c.exitCode == 0);
    }
  }
}

// With the Windows flag set, "/?" prints the usage and exits 0 without contacting a running
// program.
TEST(CommandLine, WindowsAlsoTakesSlashQuestionForHelp) {
  FakeRunningProgram running;
  const Launch launch = LaunchFromCommandLine({"/?"}, running, true);
  EXPECT_EQ(launch.exitCode, 0);
  EXPECT_THAT(launch.output, HasSubstr("--help, /?"));
  EXPECT_THAT(launch.output, HasSubstr("--backup-now"));
  EXPECT_TRUE(running.asked.empty());
}

TEST(CommandLine, UnknownSwitchIsNamedBeforeTheUsage) {
  FakeRunningProgram running;
  EXPECT_THAT(LaunchFromCommandLine({"--bogus"}, running, false).errors,
              StartsWith("kestrovane: unknown option '--bogus'\nUsage:"));
}

// The running program's side.
class AnswerTest : public TrayAppTest {
 protected:
  // Each test starts from one stored file path and an interval of 10, which puts the first next
  // copy at 09:17. StartedByACommandCarriesItOut calls this again after each Reset.
  void SetUp() override {
    Store("Shell", "C:\\Data\\report.doc");
    Store("Interval", "10");
  }
};

// A "backup" request gives the same single copy as the menu, and the program keeps running.
TEST_F(AnswerTest, BackupMakesOneCopyAsTheMenuDoes) {
  Start();
  EXPECT_EQ(app->Answer("backup"), "0\n");
  EXPECT_EQ(Copies(), 1u);
  EXPECT_FALSE(app->Ended());
}

// Each "show" counts as an opening, even while the window is already visible.
TEST_F(AnswerTest, ShowBringsTheWindowToTheFront) {
  Start();
  EXPECT_EQ(app->Answer("show"), "0\n");
  EXPECT_TRUE(ports.properties.visible);
  EXPECT_EQ(app->Answer("show"), "0\n");
  EXPECT_EQ(ports.properties.opened, 2);  // once more in front, though open
}

TEST_F(AnswerTest, QuitEndsAfterSavingTheWindowsSettings) {
  Start();
  // Writes made during Start are cleared, so only those made by quitting are checked.
  ports.store.writes.clear();
  EXPECT_EQ(app->Answer("quit"), "0\n");
  EXPECT_TRUE(app->Ended());
  EXPECT_TRUE(ports.loop.quit);
  EXPECT_THAT(ports.store.writes, testing::Contains(HasSubstr("Shell=C:\\Data\\report.doc")));
  // Asked again while ending: nothing is saved twice.
  ports.store.writes.clear();
  EXPECT_EQ(app->Answer("quit"), "0\n");
  EXPECT_TRUE(ports.store.writes.empty());
}

// The answer's first line is 1 after a failed last copy and 0 otherwise, followed by the program
// name and one line for the file.
TEST_F(AnswerTest, StatusTellsTheTipAndTheNextCopyAndWhetherTheLastOneFailed) {
  Start();
  EXPECT_EQ(app->Answer("status"),
            "0\nKestrovane\nreport.doc — Следующая копия: 05.03.24 09:17\n");  // none due yet
  // The next copy made fails with "file not found".
  ports.copier.result = CopyResult::NotFound;
  app->BackupNow();
  Tick(60);
  EXPECT_EQ(app->Answer("status"),
            "1\nKestrovane\nreport.doc — Копия не сделана 05.03.24 09:07: файл не найден. "
            "Следующая копия: 05.03.24 09:16\n");
  // A successful copy brings the code back to 0 and reports the last copy's time.
  ports.copier.result = CopyResult::Copied;
  app->BackupNow();
  EXPECT_EQ(app->Answer("status"),
            "0\nKestrovane\nreport.doc — Последняя копия: 05.03.24 09:07. "
            "Следующая копия: 05.03.24 09:17\n");
}

// The next copy time is now plus the given seconds. On 28.02 at 23:30 plus an hour, 2024 reaches
// 29.02 while 2023 rolls to 01.03. 23:59:59 plus 1 second crosses the year, and 60 hours from 1
// June 10:00 is 3 June 22:00.
TEST(StatusText, NextCopyCrossesMidnightMonthAndLeapDay) {
  const struct {
    LocalDateTime now;
    std::int64_t seconds;
    const char* next;
  } cases[] = {
      {{2024, 2, 28, 23, 30, 0}, 3600, "29.02.24 00:30"},
      {{2023, 2, 28, 23, 30, 0}, 3600, "01.03.23 00:30"},
      {{2026, 12, 31, 23, 59, 59}, 1, "01.01.27 00:00"},
      {{2026, 6, 1, 10, 0, 0}, 60 * 3600, "03.06.26 22:00"},
  };
  for (const auto& c : cases) {
    // With an empty name, the line carries only the next-copy phrase, without a "name — " prefix.
    EXPECT_EQ(StatusText(kRussian, {{"", std::nullopt, c.seconds}}, c.now),
              std::string("Kestrovane\nСледующая копия: ") + c.next + "\n");
  }
}

// Line breaks, control bytes, DEL, U+0085, U+2028 and U+2029 in a name are written as backslash
// escapes, so each file keeps to one line. Other non-ASCII text is kept as is.
TEST(StatusText, EachLineIsOneFileWhateverItsNameHolds) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"a\nb.txt", "a\\nb.txt"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"del\x7F", "del\\x7F"},
      {"nel\u0085x", "nel\\u0085x"},
      {"ls\u2028ps\u2029", "ls\\u2028ps\\u2029"},
      {"отчёт №1 — итог.doc", "отчёт №1 — итог.doc"},  // left as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusText(kRussian, {{c.name, std::nullopt, 60}}, {2024, 3, 5, 9, 7, 0}),
              std::string("Kestrovane\n") + c.shown + " — Следующая копия: 05.03.24 09:08\n")
        << c.name;
  }
}

// Requests must match exactly: a different case, a trailing newline or a trailing space makes them
// unknown, answered with "" and with no effect.
TEST_F(AnswerTest, UnknownRequestIsNotAnswered) {
  Start();
  for (const char* request : {"", "Show", "show\n", "backup ", "status "}) {
    EXPECT_EQ(app->Answer(request), "") << request;
  }
  EXPECT_EQ(Copies(), 0u);
  EXPECT_FALSE(ports.properties.visible);
}

// A face may hand a command over while the program starts (Windows does in any wait on a message
// the program sent): until every file is read, none is carried out, and the asker tries again.
TEST_F(AnswerTest, NoCommandIsTakenBeforeEveryFileIsRead) {
  // A second file is stored, so status after Start lists two file lines.
  Store("Files\\2\\Shell", "C:\\Data\\other.doc");
  app = std::make_unique<TrayApp>(ports.Get());
  // Until Start has read every file, Answer returns "" for any request and does nothing.
  EXPECT_FALSE(app->TakesCommands());
  for (const char* request : {"status", "backup", "quit"}) {
    EXPECT_EQ(app->Answer(request), "") << request;
  }
  app->Start();
  EXPECT_TRUE(app->TakesCommands());
  EXPECT_EQ(Copies(), 0u);
  EXPECT_FALSE(app->Ended());
  const std::string status = app->Answer("status");
  EXPECT_EQ(std::count(status.begin(), status.end(), '\n'), 4) << status;  // code, name, 2 files
}

// A plain Start neither copies nor shows. Start(AtStart::Backup) copies once without showing, and
// Start(AtStart::ShowWindow) shows without copying. SetUp stores the settings again after each
// Reset.
TEST_F(AnswerTest, StartedByACommandCarriesItOut) {
  Start();
  EXPECT_EQ(Copies(), 0u);
  Reset();
  SetUp();
  app = std::make_unique<TrayApp>(ports.Get());
  app->Start(AtStart::Backup);
  EXPECT_EQ(Copies(), 1u);
  EXPECT_FALSE(ports.properties.visible);
  Reset();
  SetUp();
  app = std::make_unique<TrayApp>(ports.Get());
  app->Start(AtStart::ShowWindow);
  EXPECT_EQ(Copies(), 0u);
  EXPECT_TRUE(ports.properties.visible);
}

}  // namespace
}  // namespace kestrovane
