// Figures of the save watch; prints them and asserts nothing.
// Usage:
//   kestrovane_save_watch_bench files FOLDER COUNT: follows COUNT files, each in a folder of its
//     own made under FOLDER; prints the inotify instances and the threads they take.
//   kestrovane_save_watch_bench busy FILE SECONDS: follows FILE for SECONDS while another program
//     writes beside it; prints the CPU time the process took and the saves it was told.
//   kestrovane_save_watch_bench tree ROOT: follows the tree at ROOT; prints how long setting its
//     watches took, how many were set, the CPU time and the resident memory.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backup/exclusions.h"
#include "system/inotify_save_watch.h"

namespace {

namespace fs = std::filesystem;
using kestrovane::Followed;
using kestrovane::qt::InotifySaveWatch;

double CpuSeconds() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

std::size_t Count(const std::string& folder, const std::function<bool(const fs::path&)>& which) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += which(entry.path()) ? 1 : 0;
  return count;
}

std::size_t Threads() {
  return Count("/proc/self/task", [](const fs::path&) { return true; });
}

bool IsInotify(const fs::path& fd) {
  std::error_code error;
  return fs::read_symlink(fd, error).string() == "anon_inode:inotify";
}

std::size_t Instances() {
  return Count("/proc/self/fd", IsInotify);
}

// The watches of every inotify instance of the process, from the kernel's own account.
std::size_t Watches() {
  std::size_t watches = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    if (!IsInotify(entry.path())) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0;
  }
  return watches;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void Wait(std::chrono::milliseconds period) {
  QEventLoop loop;
  QTimer::singleShot(period, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done`, looking every few milliseconds.
void WaitFor(const std::function<bool()>& done) {
  while (!done()) Wait(std::chrono::milliseconds(5));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s files FOLDER COUNT | busy FILE SECONDS | tree ROOT -\n",
                 argv[0]);
    return 64;
  }
  const std::string mode = argv[1];
  const std::string where = argv[2];
  std::size_t saves = 0;
  std::vector<std::string> changed;
  if (mode == "files") {
    const int count = std::stoi(argv[3]);
    std::vector<Followed> items;
    for (int i = 0; i < count; ++i) {
      const std::string folder = where + "/" + std::to_string(i);
      fs::create_directories(folder);
      items.push_back({folder + "/file.txt"});
      std::ofstream(items.back().path) << "text";
    }
    const std::size_t threads = Threads();
    const std::size_t instances = Instances();
    InotifySaveWatch watch;
    watch.Follow(items);
    WaitFor([&] { return watch.WayOf(items.back().path) != InotifySaveWatch::Way::Starting; });
    std::printf(
        "%d files followed: inotify instances +%zu, threads +%zu (%zu in all), watches %zu\n",
        count, Instances() - instances, Threads() - threads, Threads(), Watches());
  } else if (mode == "busy") {
    const int seconds = std::stoi(argv[3]);
    InotifySaveWatch watch;
    watch.OnSaved([&](const std::string&) { ++saves; });
    watch.Follow({{where}});
    WaitFor([&] { return watch.WayOf(where) != InotifySaveWatch::Way::Starting; });
    const double before = CpuSeconds();
    Wait(std::chrono::seconds(seconds));
    std::printf("%d s beside a busy writer: CPU %.3f s, saves told %zu\n", seconds,
                CpuSeconds() - before, saves);
  } else if (mode == "tree") {
    InotifySaveWatch watch;
    watch.OnTreeChanged([&](const std::string& tree) { changed.push_back(tree); });
    const double before = CpuSeconds();
    const long residentBefore = ResidentKiB();
    QElapsedTimer took;
    took.start();
    watch.Follow({{where, true, std::string(kestrovane::kDefaultExclusions)}});
    WaitFor([&] { return watch.WayOf(where) != InotifySaveWatch::Way::Starting; });
    std::printf(
        "tree set up in %.3f s: %zu watches, CPU %.3f s, resident +%ld KiB, told changed %zu\n",
        static_cast<double>(took.nsecsElapsed()) / 1e9, Watches(), CpuSeconds() - before,
        ResidentKiB() - residentBefore, changed.size());
  } else {
    return 64;
  }
  return 0;
}
