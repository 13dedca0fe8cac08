// The event loop while the copies' folder is looked for on a share that stopped answering: the
// real presenter, background and files over a folder that is away, whose file system then stops
// answering (tests/tools/stalling_fs.py, see folder_look.sh). Prints the longest gap between the
// loop's turns and how many looks began and ended; asserts nothing.
// Usage: kestrovane_folder_look_bench FILE FOLDER CONTROL [SECONDS]: FILE exists, FOLDER is a
// missing folder on the stalling mount, CONTROL its control file.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/tray_app.h"
#include "fake/fakes.h"
#include "system/local_clock.h"
#include "system/posix_copier.h"
#include "system/posix_files.h"
#include "system/thread_background.h"

namespace {

using namespace kestrovane;

// The system's files, counting the looks for the folder that begin and that end.
class CountingFiles : public qt::PosixFiles {
 public:
  bool IsFolder(const std::string& folder) override {
    ++begun;
    const bool there = qt::PosixFiles::IsFolder(folder);
    ++ended;
    return there;
  }
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FILE FOLDER CONTROL [SECONDS]\n", argv[0]);
    return 64;
  }
  QCoreApplication application(argc, argv);
  const std::string control = argv[3];
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 65;

  fake::FakeTray tray;
  fake::FakeProperties properties;
  fake::FakeVersions versions;
  fake::FakeRestoring restoring;  // the window of copies stays shut here
  fake::FakeDialogs dialogs;
  fake::FakeLoop loop;
  fake::MemoryStore store;
  fake::FakeLoginStart loginStart;
  fake::FakeSaveWatch saves;
  qt::ThreadBackground background;
  qt::LocalClock clock;
  qt::PosixCopier copier;
  CountingFiles files;
  store.PutText("Interval", "45");
  store.PutText("Shell", argv[1]);
  store.PutText("CopyFolder", argv[2]);
  TrayApp app({tray, properties, versions, dialogs, loop, background, clock, copier, files,
               restoring, store, loginStart, saves, "/"});
  app.Start();

  // As main.cpp ticks; a zero timer notes each turn of the loop.
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&app] { app.Tick(); });
  tick.start(1000);
  QElapsedTimer elapsed;
  elapsed.start();
  qint64 lastTurn = 0;
  qint64 stalledAt = -1;
  double longestGapMs = 0;
  long long turns = 0;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const qint64 now = elapsed.nsecsElapsed();
    if (stalledAt >= 0) {
      longestGapMs = std::max(longestGapMs, static_cast<double>(now - lastTurn) / 1e6);
      ++turns;
    } else if (!tray.shown.empty() &&
               tray.shown.back().tip.find("Папка для копий недоступна") != std::string::npos) {
      // Away, as the first copy found: from now on the share does not answer.
      std::ofstream(control) << "all\n";
      stalledAt = now;
    }
    lastTurn = now;
  });
  turn.start();
  app.BackupNow();
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();

  if (stalledAt < 0) {
    std::fprintf(stderr, "the folder was never found away\n");
    return 1;
  }
  std::printf("copies' folder away on a share that stopped answering, %d s of ticks\n", seconds);
  std::printf(
      "  looks at the folder (the copy's, then the presenter's every 30 s): %d begun, %d ended\n",
      files.begun.load(), files.ended.load());
  std::printf("  event loop: longest gap between turns %.2f ms (%lld turns)\n", longestGapMs,
              turns);
  std::fflush(stdout);
  // A look still inside the stuck file system: what its thread uses must stay, as main.cpp ends.
  std::ofstream(control) << "";
  std::_Exit(0);
}
