#include "rtl/FileHandle.h"

#include <windows.h>

namespace rtl::sys {

namespace {

HANDLE H(THandle Handle) { return reinterpret_cast<HANDLE>(Handle); }

// A folder's name is refused as access denied; the caller is told what it is.
THandle Wrap(HANDLE Handle, const std::string& Path) {
  if (Handle != INVALID_HANDLE_VALUE) return reinterpret_cast<THandle>(Handle);
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesA(Path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  SetLastError(error == ERROR_ACCESS_DENIED && folder ? ERROR_DIRECTORY : error);
  return InvalidHandle;
}

DWORD ShareMode(TShare Share) {
  switch (Share) {
    case TShare::Exclusive: return 0;
    case TShare::DenyWrite: return FILE_SHARE_READ;
    case TShare::DenyRead: return FILE_SHARE_WRITE;
    case TShare::DenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case TShare::Compat: break;
  }
  return 0;
}

}  // namespace

THandle FileOpen(const std::string& Path, TAccess Access, TShare Share) {
  DWORD access = Access == TAccess::Read    ? GENERIC_READ
                 : Access == TAccess::Write ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  return Wrap(CreateFileA(Path.c_str(), access, ShareMode(Share), nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr), Path);
}

THandle FileOpenRegular(const std::string& Path) {
  HANDLE h = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return InvalidHandle;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return InvalidHandle;
  }
  return reinterpret_cast<THandle>(h);
}

THandle FileCreate(const std::string& Path) {
  return Wrap(CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr), Path);
}

THandle FileCreateNew(const std::string& Path) {
  return Wrap(CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr), Path);
}

std::int32_t FileRead(THandle Handle, void* Buffer, std::int32_t Count) {
  DWORD n = 0;
  if (!ReadFile(H(Handle), Buffer, static_cast<DWORD>(Count), &n, nullptr)) return -1;
  return static_cast<std::int32_t>(n);
}

std::int32_t FileWrite(THandle Handle, const void* Buffer, std::int32_t Count) {
  DWORD n = 0;
  if (!WriteFile(H(Handle), Buffer, static_cast<DWORD>(Count), &n, nullptr)) return -1;
  return static_cast<std::int32_t>(n);
}

std::int64_t FileSeek(THandle Handle, std::int64_t Offset, TSeekFrom Origin) {
  DWORD method = Origin == TSeekFrom::Beginning ? FILE_BEGIN : Origin == TSeekFrom::Current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER to, now;
  to.QuadPart = Offset;
  if (!SetFilePointerEx(H(Handle), to, &now, method)) return -1;
  return now.QuadPart;
}

bool FileTruncate(THandle Handle) { return SetEndOfFile(H(Handle)) != 0; }

bool FileFlush(THandle Handle) { return FlushFileBuffers(H(Handle)) != 0; }

void FileClose(THandle Handle) { CloseHandle(H(Handle)); }

// The system keeps no file without a name: whole files take a temporary one.
THandle FileCreateUnnamed(const std::string&) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return InvalidHandle;
}

bool FileLinkNew(THandle, const std::string&) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

std::size_t UnnamedFilesLimit() { return 0; }

bool FilesOnDisk(const std::vector<THandle>& Handles, const std::vector<bool>&, std::size_t& Failed) {
  for (std::size_t i = 0; i < Handles.size(); ++i) {
    if (FlushFileBuffers(H(Handles[i]))) continue;
    Failed = i;
    return false;
  }
  return true;
}

}  // namespace rtl::sys

