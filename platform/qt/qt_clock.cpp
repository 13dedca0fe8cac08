#include "qt_clock.h"

#include <QDateTime>

namespace kestrovane::qt {

LocalDateTime QtClock::Now() {
  // One reading for date and time alike, in the user's local time zone.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

}  // namespace kestrovane::qt
