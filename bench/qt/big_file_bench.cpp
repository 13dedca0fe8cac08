// What a 1 GiB file costs the program, as the Linux face runs it: how long the event loop (the
// tray's and the window's) waits while the file is copied in the background, against a copy on
// the loop's own thread; and what deciding that an unchanged file needs no copy costs, in time
// and in bytes read. Usage: kestrovane_big_file_bench [folder] (default: the current folder).
// Prints figures and asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/backup_name.h"
#include "system/local_clock.h"
#include "system/posix_copier.h"
#include "system/posix_files.h"
#include "system/thread_background.h"

namespace {

namespace fs = std::filesystem;
using kestrovane::CopyResult;

constexpr std::size_t kMiB = std::size_t{1} << 20;

void MakeFile(const std::string& path, std::size_t mebibytes) {
  std::vector<char> block(kMiB);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 % 251);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < mebibytes; ++i) {
    block[0] = static_cast<char>(i);  // no two blocks alike
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

// This process's reads so far, from /proc/self/io: bytes through read-like calls (the kernel's
// copy paths included), and bytes fetched from the disk.
struct ReadCount {
  long long bytes = 0;
  long long fromDisk = 0;
};
ReadCount ReadSoFar() {
  ReadCount count;
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") count.bytes = value;
    if (name == "read_bytes:") count.fromDisk = value;
  }
  return count;
}

struct LoopFigures {
  double longestGapMs = 0;
  long long turns = 0;
  double copySeconds = 0;
  bool copied = false;
};

// Runs the event loop, noting each of its turns (a zero timer fires once a turn), while `start`
// begins a copy that calls back `finished` on the loop's thread.
template <class Start>
LoopFigures WatchLoopDuring(Start start) {
  LoopFigures figures;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTurn = clock.nsecsElapsed();
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    figures.longestGapMs =
        std::max(figures.longestGapMs, static_cast<double>(now - lastTurn) / 1e6);
    lastTurn = now;
    ++figures.turns;
  });
  turn.start();
  QTimer::singleShot(0, [&] {
    start([&](bool copied) {
      figures.copied = copied;
      figures.copySeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      QCoreApplication::quit();
    });
  });
  QCoreApplication::exec();
  return figures;
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrovane;
  QCoreApplication application(argc, argv);
  const fs::path folder = fs::absolute(argc > 1 ? argv[1] : ".") / "kestrovane-big-file-bench";
  fs::create_directories(folder);
  const std::string source = folder / "source.bin";
  MakeFile(source, 1024);

  qt::LocalClock clock;
  qt::PosixFiles files;
  qt::PosixCopier copier;
  qt::ThreadBackground background;

  // As the program makes a copy: the newest one, by its name, for the skip check below.
  const std::string newestCopy = BackupName(source, "/", clock.Now(), false);
  const ReadCount beforeCopy = ReadSoFar();
  const LoopFigures inBackground = WatchLoopDuring([&](auto finished) {
    auto result = std::make_shared<CopyResult>();
    background.Run(
        [&, result](const StopToken& stop) {
          *result = copier.Copy(source, newestCopy, files.Stamp(source), stop);
        },
        [result, finished] { finished(*result == CopyResult::Copied); });
  });
  const ReadCount afterCopy = ReadSoFar();
  const LoopFigures onLoopThread = WatchLoopDuring([&](auto finished) {
    finished(copier.Copy(source, folder / "01.01.24(00-00)source.bin", files.Stamp(source), {}) ==
             CopyResult::Copied);
  });
  if (!inBackground.copied || !onLoopThread.copied) Fail("copy failed");
  fs::remove(folder / "01.01.24(00-00)source.bin");

  std::printf("1 GiB copy, event loop turns meanwhile (a zero timer each turn)\n");
  std::printf(
      "  copy in the background:      %6.2f s, longest gap between turns %8.2f ms (%lld turns)\n",
      inBackground.copySeconds, inBackground.longestGapMs, inBackground.turns);
  std::printf(
      "  copy on the loop's thread:   %6.2f s, longest gap between turns %8.2f ms (%lld turns)\n",
      onLoopThread.copySeconds, onLoopThread.longestGapMs, onLoopThread.turns);

  // The skip check: the newest copy has the file's size and time, so no copy is made.
  BackupJob job;
  job.source = source;
  job.skipUnchanged = true;
  job.separators = "/";
  constexpr int kChecks = 1000;
  std::vector<double> micros;
  const ReadCount beforeChecks = ReadSoFar();
  for (int i = 0; i < kChecks; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const BackupOutcome outcome = job.Run(clock, copier, files, {});
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (outcome.kind != BackupOutcome::Kind::Unchanged) Fail("the unchanged file was copied");
  }
  const ReadCount afterChecks = ReadSoFar();
  std::sort(micros.begin(), micros.end());
  std::printf("skip check of an unchanged 1 GiB file, %d checks\n", kChecks);
  std::printf("  median %.1f us, slowest %.1f us\n", micros[micros.size() / 2], micros.back());
  std::printf(
      "  bytes read per check: %.1f (from disk %.1f); one copy reads %lld (from disk %lld)\n",
      static_cast<double>(afterChecks.bytes - beforeChecks.bytes) / kChecks,
      static_cast<double>(afterChecks.fromDisk - beforeChecks.fromDisk) / kChecks,
      afterCopy.bytes - beforeCopy.bytes, afterCopy.fromDisk - beforeCopy.fromDisk);
  fs::remove_all(folder);
  return 0;
}
