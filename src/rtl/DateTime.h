#pragma once
// Date-time values as the program keeps them: days since 30 December 1899 as a double, the
// fraction being the time of day.

namespace rtl {

bool TryEncodeDate(int Year, int Month, int Day, double& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, double& Time);
// Raise EConvertError with the platform's texts.
[[noreturn]] void ConvertDateError();
[[noreturn]] void ConvertTimeError();

}  // namespace rtl
