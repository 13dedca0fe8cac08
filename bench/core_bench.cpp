// What the program costs each second while resident: one tick that does not copy (with one
// guarded file and with ten), and the building of a backup name.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/tray_app.h"
#include "backup/backup_name.h"
#include "backup/thinning.h"
#include "backup/versions.h"
#include "fake/fakes.h"

namespace kestrovane {
namespace {

// With the given number of guarded files, each hourly.
void TickWithoutCopy(benchmark::State& state) {
  fake::FakePorts ports;
  ports.store.PutText("Interval", "60");
  ports.store.PutText("TipTime", "3600");
  for (std::int64_t n = 2; n <= state.range(0); ++n) {
    const std::string group = "Files\\" + std::to_string(n) + "\\";
    ports.store.PutText(group + "Shell", "C:\\Data\\file " + std::to_string(n) + ".doc");
    ports.store.PutText(group + "Interval", "60");
    ports.store.PutText(group + "TipTime", "3600");
  }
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
BENCHMARK(TickWithoutCopy)->Arg(1)->Arg(10);

void BuildBackupName(benchmark::State& state) {
  const LocalDateTime now{2024, 3, 5, 9, 7, 0};
  const std::string source = "C:\\Documents and Settings\\Пользователь\\Мои документы\\отчёт.doc";
  for (auto _ : state) benchmark::DoNotOptimize(BackupName(source, "\\:", now, false));
}
BENCHMARK(BuildBackupName);

// A time `minutes` before 28.12.2026 23:59, counted back day by day; months of 28 days keep the
// dates real and simple.
LocalDateTime MinutesBeforeTheEndOf2026(std::int64_t minutes) {
  const std::int64_t day = minutes / (24 * 60);
  const int minuteOfDay = int(24 * 60 - 1 - minutes % (24 * 60));
  return {2026 - int(day / (28 * 12)),
          12 - int(day / 28) % 12,
          28 - int(day % 28),
          minuteOfDay / 60,
          minuteOfDay % 60,
          0};
}

// Thinning a folder of 10,000 own copies, one every 45 minutes round the clock (about ten months),
// with as many other files beside them. It runs in the background after each copy.
void ThinTenThousandCopies(benchmark::State& state) {
  const LocalDateTime now{2026, 12, 28, 23, 59, 0};
  std::vector<std::string> names;
  std::int64_t minutes = 0;
  for (int i = 0; i < 10000; ++i, minutes += 45) {
    const LocalDateTime t = MinutesBeforeTheEndOf2026(minutes);
    names.push_back(BackupName("report.doc", "/", t, false));
    names.push_back(BackupName("other.doc", "/", t, false));
  }
  std::size_t thinned = 0;
  for (auto _ : state) thinned = CopiesThinned(names, "report.doc", now).size();
  state.counters["thinned"] = double(thinned);
}
BENCHMARK(ThinTenThousandCopies)->Unit(benchmark::kMillisecond);

// The list of versions of a file with 10,000 copies, one every 45 minutes, beside as many of
// another file's: the folder read once, one look at each copy's stamp. The window asks for it
// each time it opens. A tenth of the copies beside shows the cost grows with their number alone.
void ListTenThousandVersions(benchmark::State& state) {
  const LocalDateTime now{2026, 12, 28, 23, 59, 0};
  fake::FakeFiles files;
  files.files["C:\\Data\\report.doc"] = {1000, 1};
  std::int64_t minutes = 0;
  const int copies = int(state.range(0));
  for (int i = 0; i < copies; ++i, minutes += 45) {
    const LocalDateTime t = MinutesBeforeTheEndOf2026(minutes);
    files.files[BackupName("C:\\Data\\report.doc", "\\", t, false)] = {1000 + i, i};
    files.files[BackupName("C:\\Data\\other.doc", "\\", t, false)] = {1000 + i, i};
  }
  const BackupJob job{"C:\\Data\\report.doc", false, false, 0, "\\"};
  std::size_t listed = 0;
  files.stampLooks = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    listed = VersionsOf(job, files, now).versions.size();
    ++runs;
  }
  state.counters["versions"] = double(listed);
  state.counters["stamps_per_list"] = double(files.stampLooks) / double(runs);
  if (listed != std::size_t(copies)) state.SkipWithError("not every copy listed");
}
BENCHMARK(ListTenThousandVersions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrovane
