// What the program costs each second while resident: one tick that does not copy, and the
// building of a backup name.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/tray_app.h"
#include "backup/backup_name.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

void TickWithoutCopy(benchmark::State& state) {
  fake::FakePorts ports;
  ports.store.PutText("Interval", "60");
  ports.store.PutText("TipTime", "3600");
  // A fresh program every 3000 ticks keeps the count well short of the interval.
  auto app = std::make_unique<TrayApp>(ports.Get());
  app->Start();
  int ticks = 0;
  for (auto _ : state) {
    app->Tick();
    if (++ticks == 3000) {
      state.PauseTiming();
      ticks = 0;
      ports.tray.shown.clear();  // the fake's own record
      app = std::make_unique<TrayApp>(ports.Get());
      app->Start();
      state.ResumeTiming();
    }
  }
  if (!ports.copier.copies.empty()) state.SkipWithError("a tick copied");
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
