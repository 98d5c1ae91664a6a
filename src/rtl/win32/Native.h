#pragma once
// What the Win32 back end's files share: file times as the program's date-time values.
#include <windows.h>

#include "rtl/DateTime.h"

namespace rtl::win32 {

inline double LocalDateTime(const FILETIME& Utc) {
  FILETIME local;
  SYSTEMTIME st;
  double d = 0, t = 0;
  if (FileTimeToLocalFileTime(&Utc, &local) && FileTimeToSystemTime(&local, &st)) {
    TryEncodeDate(st.wYear, st.wMonth, st.wDay, d);
    TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, t);
  }
  return d + t;
}

}  // namespace rtl::win32
