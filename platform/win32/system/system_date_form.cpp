/*
 * Writes a LocalDateTime in the user's regional short date and time formats: the fields go into a
 * SYSTEMTIME, Windows' wide formatters write it in UTF-16, and Narrow turns the text into the
 * core's UTF-8.
 */
#include "system/system_date_form.h"

#include <windows.h>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

// Fields with no counterpart, the weekday and milliseconds, stay zero.
SYSTEMTIME SystemTimeOf(const LocalDateTime& when) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(when.year);
  time.wMonth = static_cast<WORD>(when.month);
  time.wDay = static_cast<WORD>(when.day);
  time.wHour = static_cast<WORD>(when.hour);
  time.wMinute = static_cast<WORD>(when.minute);
  time.wSecond = static_cast<WORD>(when.second);
  return time;
}

// A formatter's text, asked for its length first; empty when it fails.
template <class Format>
std::string Formatted(Format format) {
  // Null buffer and size zero ask for the length needed, terminator included: "12/12/2026" gives
  // 11, cut to 10 below.
  const int length = format(nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (format(text.data(), length) <= 0) return {};
  text.resize(static_cast<std::size_t>(length - 1));  // the count takes in the terminating zero
  return Narrow(text);
}

}  // namespace

std::string SystemDateForm::ShortDate(const LocalDateTime& when) const {
  const SYSTEMTIME time = SystemTimeOf(when);
  return Formatted([&time](wchar_t* text, int size) {
    return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, size);
  });
}

std::string SystemDateForm::ShortDateTime(const LocalDateTime& when) const {
  const SYSTEMTIME time = SystemTimeOf(when);
  const std::string timeOfDay = Formatted([&time](wchar_t* text, int size) {
    return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, size);
  });
  // A failed time of day leaves the date followed by a lone space.
  return ShortDate(when) + " " + timeOfDay;
}

}  // namespace kestrovane::win32
