#include "rtl/DateTime.h"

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

void ConvertDateError() { throw EConvertError(msg::SDateEncodeError); }
void ConvertTimeError() { throw EConvertError(msg::STimeEncodeError); }

}  // namespace rtl
