#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"

namespace kestrovane {

// What a start of the program does with its command line: answer at once (--help, --version, a
// mistake), hand a command to the program already running for this user, or become that program.

// Exit codes a script can tell apart.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;      // the last copy failed; or a command was not delivered
inline constexpr int kExitNotRunning = 2;  // --status: no program runs
inline constexpr int kExitNoAnswer = 3;    // --status: a program runs but did not answer
inline constexpr int kExitUsage = 64;      // an unknown switch

// What the program does first when it starts with a command of its own.
enum class AtStart { Nothing, Backup, ShowWindow };

// The way to the program running for this user, as the face has it (a socket, a window message).
// It carries bytes only; the requests and answers are the core's (RequestAnswer).
class RunningProgram {
 public:
  virtual ~RunningProgram() = default;
  // Hands `request` to the running program: its answer, empty when it did not answer in time,
  // nothing when none runs.
  virtual std::optional<std::string> Ask(const std::string& request) = 0;
  // The same, but when none runs this start becomes the running program and hears later starts
  // from now on; nothing then. The check and the claim are one step, so that two starts at the
  // same moment do not both become it.
  virtual std::optional<std::string> AskOrBecome(const std::string& request) = 0;
};

// The longest FILE a command may name, in bytes: longer is no path the systems take.
inline constexpr std::size_t kLongestFileArgument = 4096;

struct Launch {
  bool run = false;  // this start becomes the program
  AtStart atStart = AtStart::Nothing;
  std::string file;        // with AtStart::Backup: the only file to copy; empty: every file
  int exitCode = kExitOk;  // when it does not
  std::string output;      // for the terminal's standard output
  std::string errors;      // for its standard error, or an error box where there is no terminal
  bool boxWithoutTerminal = false;  // the output too is for a box there (help, the version)
};

// `arguments` without the program's own name. `slashHelp`: "/?" asks for help too, as Windows
// programs are asked.
Launch LaunchFromCommandLine(const std::vector<std::string>& arguments, RunningProgram& running,
                             bool slashHelp);

std::string UsageText(bool slashHelp);
std::string VersionText();

// The running program's side: what a later start may ask of it, and the answer's form (the exit
// code the asking start ends with, on a line of its own, then what it prints).
enum class Request { Show, Backup, Quit, Status };
struct ParsedRequest {
  Request kind;
  std::string file;  // Backup's: the only file to copy, as the command named it; empty: all
};
std::optional<ParsedRequest> ParseRequest(std::string_view request);
// What a command naming a file the program does not copy is told.
std::string UnknownFileText(const std::string& file);
// What a command naming a file by a name that several guarded files share is told: their full
// paths, a line each.
std::string SharedNameText(const Wording& words, const std::string& name,
                           const std::vector<std::string>& paths);
std::string Answer(int exitCode, const std::string& text = {});

}  // namespace kestrovane
