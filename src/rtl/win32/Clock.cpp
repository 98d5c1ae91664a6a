#include <windows.h>

#include "rtl/DateTime.h"

namespace rtl {

double Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  double d = 0, t = 0;
  TryEncodeDate(st.wYear, st.wMonth, st.wDay, d);
  TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, t);
  return d + t;
}

}  // namespace rtl
