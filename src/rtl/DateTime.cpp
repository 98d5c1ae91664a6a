#include "rtl/DateTime.h"

#include <cmath>

#include "rtl/Exceptions.h"
#include "rtl/Messages.h"

namespace rtl {

namespace {

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

}  // namespace

bool TryEncodeDate(int Year, int Month, int Day, double& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  long days = Day;
  for (int m = 1; m < Month; ++m) days += DaysInMonth(Year, m);
  const long y = Year - 1;
  days += y * 365 + y / 4 - y / 100 + y / 400;
  Date = static_cast<double>(days - 693594);  // day 0 is 30 December 1899
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Time) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 || MSec >= 1000)
    return false;
  Time = ((Hour * 3600000.0) + Min * 60000.0 + Sec * 1000.0 + MSec) / 86400000.0;
  return true;
}

TDateTimeParts DecodeDateTime(double Value) {
  TDateTimeParts p;
  // Whole milliseconds first, so that 23:59:59.9996 becomes the next day and not second 60.
  const auto total = static_cast<std::int64_t>(std::llround(Value * 86400000.0));
  std::int64_t days = total / 86400000;
  std::int64_t ms = total % 86400000;
  if (ms < 0) {
    ms += 86400000;
    --days;
  }
  p.Hour = static_cast<int>(ms / 3600000);
  p.Min = static_cast<int>(ms / 60000 % 60);
  p.Sec = static_cast<int>(ms / 1000 % 60);
  p.MSec = static_cast<int>(ms % 1000);

  // Days since 1 January of year 1 (counted from 0), then 400-, 100-, 4- and 1-year cycles.
  std::int64_t d = days + 693593;
  if (d < 0) return p;  // before the calendar: no date
  const std::int64_t n400 = d / 146097;
  d %= 146097;
  std::int64_t n100 = d / 36524;
  d %= 36524;
  if (n100 == 4) {
    n100 = 3;
    d += 36524;
  }
  const std::int64_t n4 = d / 1461;
  d %= 1461;
  std::int64_t n1 = d / 365;
  d %= 365;
  if (n1 == 4) {
    n1 = 3;
    d += 365;
  }
  p.Year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  p.Month = 1;
  while (d >= DaysInMonth(p.Year, p.Month)) d -= DaysInMonth(p.Year, p.Month++);
  p.Day = static_cast<int>(d + 1);
  return p;
}

std::uint32_t DateTimeToDosDateTime(double Value) {
  const TDateTimeParts p = DecodeDateTime(Value);
  if (p.Year < 1980 || p.Year > 2107) return 0;
  const auto date = static_cast<std::uint32_t>((p.Year - 1980) << 9 | p.Month << 5 | p.Day);
  const auto time = static_cast<std::uint32_t>(p.Hour << 11 | p.Min << 5 | p.Sec / 2);
  return date << 16 | time;
}

void ConvertDateError() { throw EConvertError(msg::SDateEncodeError); }
void ConvertTimeError() { throw EConvertError(msg::STimeEncodeError); }

}  // namespace rtl
