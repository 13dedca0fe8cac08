/*
 * Turns one start's command line into a Launch: a direct answer, a command handed to the program
 * already running, or this start becoming that program. ParseSwitch picks the command. Commands
 * that may start the program go through DeliverOrStart, which asks through AskOrBecome. Quit and
 * status only ask through Ask. Each answer crosses the channel as produced by Answer (an exit code
 * line, then text) and is read back by ParseAnswer; ParseRequest is the running program's reading
 * of the request line these functions send.
 */
#include "app/command_line.h"

#include <charconv>

#include "app/status.h"

namespace kestrovane {
namespace {

constexpr std::string_view kShow = "show";
constexpr std::string_view kBackup = "backup";
constexpr std::string_view kQuit = "quit";
constexpr std::string_view kStatus = "status";

constexpr char kNoAnswer[] = "kestrovane: the running program did not answer\n";

enum class Switch { None, Help, Version, BackupNow, Show, Quit, Status, Unknown };

// Only the first argument names the command. {"--backup-now", "a.txt"} gives BackupNow; {"--show",
// "x"} and any three arguments give Unknown, with no look at the words after the first.
Switch ParseSwitch(const std::vector<std::string>& arguments, bool slashHelp) {
  if (arguments.empty()) return Switch::None;
  const std::string& word = arguments.front();
  // One command a start: two would leave it unclear which one the exit code tells about. Only a
  // copy now may name its file.
  if (arguments.size() > 1) {
    return arguments.size() == 2 && word == "--backup-now" ? Switch::BackupNow : Switch::Unknown;
  }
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
  // The whole first line must be the number. "0\nsaved" gives exit 0 and text "saved"; "0x\n" or a
  // bare "\n" is no answer. Everything after the first newline, further newlines included, stays
  // the text.
  const auto [rest, error] = std::from_chars(answer.data(), answer.data() + end, parsed.exitCode);
  if (error != std::errc{} || rest != answer.data() + end) return std::nullopt;
  parsed.text = answer.substr(end + 1);
  return parsed;
}

// A command for the running program that either reaches it or, when none runs, starts one that
// carries it out itself. What the program answers (a file it does not guard) is told.
Launch DeliverOrStart(RunningProgram& running, const std::string& request, AtStart atStart,
                      bool quietWithoutAnswer) {
  Launch launch;
  // No answer at all means none ran and this start now is the program, so it carries out the
  // command itself through atStart.
  const std::optional<std::string> answer = running.AskOrBecome(request);
  if (!answer) {
    launch.run = true;
    launch.atStart = atStart;
  } else if (const std::optional<ParsedAnswer> parsed = ParseAnswer(*answer)) {
    // A zero exit code's text goes to standard output, any other to standard error.
    launch.exitCode = parsed->exitCode;
    (parsed->exitCode == kExitOk ? launch.output : launch.errors) = parsed->text;
  } else {
    launch.errors = kNoAnswer;
    // A plain second start ends either way: a program runs, and a second icon would only confuse.
    if (!quietWithoutAnswer) launch.exitCode = kExitFailed;
  }
  return launch;
}

}  // namespace

// Both help labels are padded to one width so the column of descriptions stays aligned.
std::string UsageText(bool slashHelp) {
  std::string help = slashHelp ? "  --help, /?    " : "  --help        ";
  return "Usage: kestrovane [OPTION]\n"
         "Copies the chosen files under dated names, each every chosen interval, from the\n"
         "notification area. Without an option it starts, or shows the window of the\n"
         "program already running.\n"
         "\n"
         "  --backup-now [FILE]  copy every file now, or only FILE (its full path or its\n"
         "                name), starting the program if it is not running\n"
         "  --show        show the running program's window (starting it if need be)\n"
         "  --status      print a line per file: how its last copy went and when the next\n"
         "                one is due\n"
         "  --quit        end the running program, saving its settings\n" +
         help +
         "print this help and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "Exit status: 0 done; 1 the command did not reach the program, FILE is not one\n"
         "of the program's, or (--status) a file's last copy failed; 2 (--status) the program is "
         "not running; 3 (--status) it did\n"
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
      // A plain start that reaches a running program ends with 0 even when that program does not
      // answer. If it becomes the program, it opens no window.
      return DeliverOrStart(running, std::string(kShow), AtStart::Nothing, true);
    case Switch::Show:
      return DeliverOrStart(running, std::string(kShow), AtStart::ShowWindow, false);
    case Switch::BackupNow: {
      std::string request(kBackup);
      if (arguments.size() == 2) {
        const std::string& file = arguments[1];
        // A name the request's line could not carry is no guarded file's.
        if (file.empty() || file.find_first_of("\n\r") != std::string::npos ||
            file.size() > kLongestFileArgument) {
          launch.errors = UnknownFileText(file);
          launch.exitCode = kExitFailed;
          return launch;
        }
        request += ' ' + file;
      }
      launch = DeliverOrStart(running, request, AtStart::Backup, false);
      // The file is kept only when this start makes the copy itself; otherwise the running program
      // already has it in the request.
      if (launch.run && arguments.size() == 2) launch.file = arguments[1];
      return launch;
    }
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
  // Ask rather than AskOrBecome: quitting or asking the status must never leave a new program
  // running. With none running, quit ends silently with 0.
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
    // The status distinguishes not answering (3) from not running (2); a quit that was not
    // understood just fails with 1.
    launch.exitCode = status ? kExitNoAnswer : kExitFailed;
    return launch;
  }
  launch.output = parsed->text;
  launch.exitCode = parsed->exitCode;
  return launch;
}

std::optional<ParsedRequest> ParseRequest(std::string_view request) {
  if (request == kShow) return ParsedRequest{Request::Show, {}};
  if (request == kBackup) return ParsedRequest{Request::Backup, {}};
  // A bare "backup " fails the length check and, like "backupX", falls through to nothing.
  if (request.starts_with(kBackup) && request.size() > kBackup.size() + 1 &&
      request[kBackup.size()] == ' ') {
    return ParsedRequest{Request::Backup, std::string(request.substr(kBackup.size() + 1))};
  }
  if (request == kQuit) return ParsedRequest{Request::Quit, {}};
  if (request == kStatus) return ParsedRequest{Request::Status, {}};
  return std::nullopt;
}

std::string UnknownFileText(const std::string& file) {
  return "kestrovane: '" + OneLine(file) + "' is not one of the files the program copies\n";
}

std::string SharedNameText(const Wording& words, const std::string& name,
                           const std::vector<std::string>& paths) {
  std::string listed;
  // Each path goes on a line of its own, indented by two spaces, after the sentence naming the
  // shared name.
  for (const std::string& path : paths) listed += "\n  " + OneLine(path);
  return "kestrovane: " + Fill(words.Say(Text::NameShared), OneLine(name), listed) + '\n';
}

// This is the form ParseAnswer reads back. Answer(1, "x\n") gives "1\nx\n", which parses as exit 1
// with text "x\n".
std::string Answer(int exitCode, const std::string& text) {
  return std::to_string(exitCode) + '\n' + text;
}

}  // namespace kestrovane
