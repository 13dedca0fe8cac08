// A guarded folder of many files on the local disk: the first cycle (every file copied), a cycle
// in which nothing changed (the look at a tree whose copies all exist), and one in which ten
// files changed. Usage: kestrovane_tree_bench [folder [files [per folder]]] (default: the current
// folder, 100,000 files, 10 a folder). Prints seconds; asserts nothing. Removes what it made.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backup/folder_job.h"
#include "system/local_clock.h"
#include "system/posix_copier.h"
#include "system/posix_files.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using kestrovane::FolderOutcome;
  const fs::path base = fs::absolute(argc > 1 ? argv[1] : ".") / "kestrovane-tree-bench";
  const long files = argc > 2 ? std::atol(argv[2]) : 100'000;
  const long perFolder = argc > 3 ? std::atol(argv[3]) : 10;
  const fs::path tree = base / "work";
  fs::remove_all(base);
  fs::create_directories(base / "copies");
  for (long i = 0; i < files; ++i) {
    const fs::path folder =
        tree / ("d" + std::to_string(i / perFolder / 100)) / ("s" + std::to_string(i / perFolder));
    if (i % perFolder == 0) fs::create_directories(folder);
    std::ofstream(folder / ("file " + std::to_string(i) + ".txt")) << "text " << i << '\n';
  }

  kestrovane::qt::LocalClock clock;
  kestrovane::qt::PosixCopier copier;
  kestrovane::qt::PosixFiles disk;
  kestrovane::FolderJob job;
  job.folder = tree.string();
  job.each.separators = "/";
  job.each.copyFolder = (base / "copies").string();
  const auto cycle = [&](const char* what) {
    const auto start = std::chrono::steady_clock::now();
    const FolderOutcome outcome = job.Run(clock, copier, disk, {});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.2f s (%zu files, %zu changed, %zu copied, %zu failed)\n", what, seconds,
                outcome.files.value_or(0), outcome.changed, outcome.copied, outcome.failed.size());
  };
  std::printf("a tree of %ld files, %ld a folder, in %s\n", files, perFolder, tree.c_str());
  cycle("first cycle, every file copied");
  cycle("a cycle with nothing changed");
  for (long i = 0; i < 10; ++i) {
    const long n = i * (files / 10);
    std::ofstream(tree / ("d" + std::to_string(n / perFolder / 100)) /
                      ("s" + std::to_string(n / perFolder)) /
                      ("file " + std::to_string(n) + ".txt"),
                  std::ios::app)
        << "changed\n";
  }
  cycle("a cycle with ten files changed (one quiet second of it)");
  fs::remove_all(base);
}
