// What the program costs each second while resident: one tick that does not copy, and the
// building of a backup name.

#include <benchmark/benchmark.h>

#include "app/program.h"
#include "backup/backup_name.h"
#include "fake/fake_platform.h"

namespace kestrovane {
namespace {

void TickWithoutCopy(benchmark::State& state) {
  fake::FakePlatform platform;
  platform.store.PutText(fake::kSettingsKey, "Interval", "60");
  platform.store.PutText(fake::kSettingsKey, "TipTime", "3600");
  Program program(platform.Get());
  for (auto _ : state) {
    program.Form1->Timer1.Tick();
    if (platform.tray.calls.size() > 4096) {
      platform.tray.calls.clear();  // the fake's own record
      program.Unit1.Elapsed = 0;    // keep well short of the interval
    }
  }
  if (!platform.copier.copies.empty()) state.SkipWithError("a tick copied");
}
BENCHMARK(TickWithoutCopy);

void BuildBackupName(benchmark::State& state) {
  const LocalDateTime now{2024, 3, 5, 9, 7, 0};
  const std::string source = "C:\\Documents and Settings\\Пользователь\\Мои документы\\отчёт.doc";
  for (auto _ : state) benchmark::DoNotOptimize(BackupName(source, "\\:", now, false));
}
BENCHMARK(BuildBackupName);

}  // namespace
}  // namespace kestrovane
