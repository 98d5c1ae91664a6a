#pragma once
// Date-time values as the program keeps them: days since 30 December 1899 as a double, the
// fraction being the time of day.
#include <cstdint>

namespace rtl {

bool TryEncodeDate(int Year, int Month, int Day, double& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Time);
// Raise EConvertError with the platform's texts.
[[noreturn]] void ConvertDateError();
[[noreturn]] void ConvertTimeError();

struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};
// The calendar parts of a value, the time rounded to the millisecond.
TDateTimeParts DecodeDateTime(double Value);

// The local date and time (defined by each back end).
double Now();

// MS-DOS form: time in the low half (seconds / 2, minutes, hours), date in the high half (day,
// month, year - 1980). Local time as it stands; years outside 1980..2107 give 0.
std::uint32_t DateTimeToDosDateTime(double Value);

}  // namespace rtl
