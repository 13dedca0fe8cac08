// The program's copier against cp(1) on one 256 MiB file, in the same run and folder. Usage:
// kestrovane_copy_bench [folder] (default: the current folder). Prints seconds per copy.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "system/posix_copier.h"
#include "system/posix_files.h"

namespace {

// Times one copy by the steady clock; a failed copy ends the whole run with status 1, so no median
// rests on a failure.
double Seconds(const std::function<bool()>& copy) {
  const auto start = std::chrono::steady_clock::now();
  if (!copy()) {
    std::fprintf(stderr, "copy failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a command through fork and execvp and waits for it; true only when it exited by itself with
// status 0.
bool Run(const std::vector<std::string>& command) {
  std::vector<char*> args;
  for (const std::string& arg : command) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  // In the child, a command that cannot start exits with 127, which Run reports as false.
  if (pid == 0) {
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the vector by value so the sort leaves the caller's list alone; with 5 runs it picks index
// 2, the third smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // Works in a subfolder of the given or current folder, made if missing and removed at the end.
  const fs::path folder = fs::absolute(argc > 1 ? argv[1] : ".") / "kestrovane-copy-bench";
  fs::create_directories(folder);
  const std::string source = folder / "source.bin";
  {
    std::vector<char> block(1 << 20);
    // A 1 MiB pattern; 256 writes of it make the 256 MiB source.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 % 251);
    std::ofstream out(source, std::ios::binary);
    for (int i = 0; i < 256; ++i) {
      block[0] = static_cast<char>(i);  // no two blocks alike
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  kestrovane::qt::PosixCopier copier;
  std::vector<double> ours, cp, cpSync;
  for (int round = 0; round < 5; ++round) {  // alternated, so both meet the same cache state
    const std::string a = folder / "copy-ours.bin";
    const std::string b = folder / "copy-cp.bin";
    const std::string c = folder / "copy-cp-sync.bin";
    ours.push_back(Seconds([&] {
      return copier.Copy(source, a, kestrovane::qt::PosixFiles().Stamp(source), {}) ==
             kestrovane::CopyResult::Copied;
    }));
    cp.push_back(Seconds([&] { return Run({"cp", source, b}); }));
    cpSync.push_back(Seconds([&] { return Run({"cp", source, c}) && Run({"sync", c}); }));
    for (const auto& copy : {a, b, c}) fs::remove(copy);
  }
  // The program syncs each copy to disk; plain cp leaves that to the kernel.
  std::printf("256 MiB copy, median of 5 runs (s): kestrovane %.3f | cp %.3f | cp + sync %.3f\n",
              Median(ours), Median(cp), Median(cpSync));
  // A ratio above 1 means the program's copy took longer than cp's.
  std::printf("ratio kestrovane / cp: %.2f, kestrovane / (cp + sync): %.2f\n",
              Median(ours) / Median(cp), Median(ours) / Median(cpSync));
  // Removes the source and any copy still there.
  fs::remove_all(folder);
  return 0;
}
