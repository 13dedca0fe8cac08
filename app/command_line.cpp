#include "app/command_line.h"

#include <charconv>

namespace kestrovane {
namespace {

constexpr std::string_view kShow = "show";
constexpr std::string_view kBackup = "backup";
constexpr std::string_view kQuit = "quit";
constexpr std::string_view kStatus = "status";

constexpr char kNoAnswer[] = "kestrovane: the running program did not answer\n";

enum class Switch { None, Help, Version, BackupNow, Show, Quit, Status, Unknown };

Switch ParseSwitch(const std::vector<std::string>& arguments, bool slashHelp) {
  if (arguments.empty()) return Switch::None;
  // One command a start: two would leave it unclear which one the exit code tells about.
  if (arguments.size() > 1) return Switch::Unknown;
  const std::string& word = arguments.front();
  if (word == "--help" || (slashHelp && word == "/?")) return Switch::Help;
  if (word == "--version") return Switch::Version;
  if (word == "--backup-now") return Switch::BackupNow;
  if (word == "--show") return Switch::Show;
  if (word == "--quit") return Switch::Quit;
  if (word == "--status") return Switch::Status;
  return Switch::Unknown;
}

struct ParsedAnswer {
  int exitCode = kExitOk;
  std::string text;
};

// Nothing for an answer that is not one (empty: the program did not answer in time).
std::optional<ParsedAnswer> ParseAnswer(const std::string& answer) {
  const std::size_t end = answer.find('\n');
  if (end == std::string::npos) return std::nullopt;
  ParsedAnswer parsed;
  const auto [rest, error] = std::from_chars(answer.data(), answer.data() + end, parsed.exitCode);
  if (error != std::errc{} || rest != answer.data() + end) return std::nullopt;
  parsed.text = answer.substr(end + 1);
  return parsed;
}

// A command for the running program that either reaches it or, when none runs, starts one that
// carries it out itself.
Launch DeliverOrStart(RunningProgram& running, std::string_view request, AtStart atStart,
                      bool quietWithoutAnswer) {
  Launch launch;
  const std::optional<std::string> answer = running.AskOrBecome(std::string(request));
  if (!answer) {
    launch.run = true;
    launch.atStart = atStart;
  } else if (!ParseAnswer(*answer)) {
    launch.errors = kNoAnswer;
    // A plain second start ends either way: a program runs, and a second icon would only confuse.
    if (!quietWithoutAnswer) launch.exitCode = kExitFailed;
  }
  return launch;
}

}  // namespace

std::string UsageText(bool slashHelp) {
  std::string help = slashHelp ? "  --help, /?    " : "  --help        ";
  return "Usage: kestrovane [OPTION]\n"
         "Copies one chosen file beside itself under a dated name every chosen interval,\n"
         "from the notification area. Without an option it starts, or shows the window of\n"
         "the program already running.\n"
         "\n"
         "  --backup-now  make a copy now (starting the program if it is not running)\n"
         "  --show        show the running program's window (starting it if need be)\n"
         "  --status      print how the last copy went and when the next one is due\n"
         "  --quit        end the running program, saving its settings\n" +
         help +
         "print this help and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "Exit status: 0 done; 1 the command did not reach the program, or (--status) the\n"
         "last copy failed; 2 (--status) the program is not running; 3 (--status) it did\n"
         "not answer; 64 an unknown option.\n";
}

std::string VersionText() {
  return std::string("kestrovane ") + KESTROVANE_VERSION + "\n";
}

Launch LaunchFromCommandLine(const std::vector<std::string>& arguments, RunningProgram& running,
                             bool slashHelp) {
  Launch launch;
  const Switch command = ParseSwitch(arguments, slashHelp);
  switch (command) {
    case Switch::None:
      return DeliverOrStart(running, kShow, AtStart::Nothing, true);
    case Switch::Show:
      return DeliverOrStart(running, kShow, AtStart::ShowWindow, false);
    case Switch::BackupNow:
      return DeliverOrStart(running, kBackup, AtStart::Backup, false);
    case Switch::Help:
      launch.output = UsageText(slashHelp);
      launch.boxWithoutTerminal = true;
      return launch;
    case Switch::Version:
      launch.output = VersionText();
      launch.boxWithoutTerminal = true;
      return launch;
    case Switch::Unknown:
      launch.errors = "kestrovane: unknown option '" + arguments.front() +
                      (arguments.size() > 1 ? "' (one option at a time)\n" : "'\n") +
                      UsageText(slashHelp);
      launch.exitCode = kExitUsage;
      return launch;
    case Switch::Quit:
    case Switch::Status:
      break;
  }
  const bool status = command == Switch::Status;
  const std::optional<std::string> answer = running.Ask(std::string(status ? kStatus : kQuit));
  if (!answer) {
    // Nothing to end; but a script asking how copies go is told that none are made.
    if (status) {
      launch.output = "Kestrovane is not running\n";
      launch.exitCode = kExitNotRunning;
    }
    return launch;
  }
  const std::optional<ParsedAnswer> parsed = ParseAnswer(*answer);
  if (!parsed) {
    launch.errors = kNoAnswer;
    launch.exitCode = status ? kExitNoAnswer : kExitFailed;
    return launch;
  }
  launch.output = parsed->text;
  launch.exitCode = parsed->exitCode;
  return launch;
}

std::optional<Request> ParseRequest(std::string_view request) {
  if (request == kShow) return Request::Show;
  if (request == kBackup) return Request::Backup;
  if (request == kQuit) return Request::Quit;
  if (request == kStatus) return Request::Status;
  return std::nullopt;
}

std::string Answer(int exitCode, const std::string& text) {
  return std::to_string(exitCode) + '\n' + text;
}

}  // namespace kestrovane
