#pragma once
// What the POSIX back end's files share: the system's form of a path, and file times as the
// program's date-time values.
#include <algorithm>
#include <ctime>
#include <string>

#include "rtl/DateTime.h"

namespace rtl::posix {

// Windows paths use "\"; the system takes "/".
inline std::string NativePath(std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  return Path;
}

inline double LocalDateTime(std::time_t T) {
  std::tm tm{};
  localtime_r(&T, &tm);
  double d = 0, t = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d);
  TryEncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), 0, t);
  return d + t;
}

}  // namespace rtl::posix
