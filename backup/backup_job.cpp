#include "backup/backup_job.h"

#include "backup/backup_name.h"

namespace kestrovane {

CopyResult BackupJob::Run() {
  // One reading of the clock for both stamps: a copy at midnight never takes the old day's date
  // with the new day's time.
  const LocalDateTime now = clock_.Now();
  return copier_.Copy(source, BackupName(source, separators_, now, dailyOnly));
}

}  // namespace kestrovane
