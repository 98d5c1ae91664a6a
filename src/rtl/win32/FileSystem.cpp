#include "rtl/FileSystem.h"

#include <windows.h>

#include "rtl/DateTime.h"

namespace rtl {

namespace {

double LocalDateTime(const FILETIME& Utc) {
  FILETIME local;
  SYSTEMTIME st;
  double d = 0, t = 0;
  if (FileTimeToLocalFileTime(&Utc, &local) && FileTimeToSystemTime(&local, &st)) {
    TryEncodeDate(st.wYear, st.wMonth, st.wDay, d);
    TryEncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, t);
  }
  return d + t;
}

}  // namespace

bool FindFile(const std::string& Path, TFileInfo& Info) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(Path.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  Info.Name = fd.cFileName;
  Info.Attr = fd.dwFileAttributes & faAnyFile;
  Info.Size = (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  Info.Time = LocalDateTime(fd.ftLastWriteTime);
  return true;
}

}  // namespace rtl
