#include "rtl/FileSystem.h"

#include "rtl/win32/Native.h"

#include <windows.h>
#undef DeleteFile  // ours, not the Win32 macro

#include <algorithm>
#include <cstring>

#include "rtl/DateTime.h"

namespace rtl {

using win32::LocalDateTime;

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

// The special files of a Windows path are device names, which no archive or folder is given as.
TFileKind FileKind(const std::string& Path) {
  const DWORD a = GetFileAttributesA(Path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return TFileKind::fkNone;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::fkDirectory : TFileKind::fkRegular;
}

}  // namespace rtl

namespace rtl {

bool FileExists(const std::string& Path) {
  const DWORD a = GetFileAttributesA(Path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Path) {
  const DWORD a = GetFileAttributesA(Path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& Path) {
  std::string p = Path;
  while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  const size_t slash = p.find_last_of("\\/");
  if (slash != std::string::npos && slash > 0 && !(slash == 2 && p[1] == ':') && !ForceDirectories(p.substr(0, slash)))
    return false;
  return CreateDirectoryA(p.c_str(), nullptr) || DirectoryExists(p);
}

// The characters of the filename options dialog, control characters, and a last character that
// Windows strips from a name when it makes it.
std::optional<TNameRefusal> RefusedInName(const std::string& Part) {
  for (std::size_t i = 0; i < Part.size(); ++i) {
    const auto c = static_cast<unsigned char>(Part[i]);
    if (c < 0x20 || std::strchr("\"*/:<>?\\|", c)) return TNameRefusal{i, false};
  }
  if (!Part.empty() && (Part.back() == ' ' || Part.back() == '.')) return TNameRefusal{Part.size() - 1, true};
  return std::nullopt;
}

bool DeleteFile(const std::string& Path) { return DeleteFileA(Path.c_str()) != 0; }

bool MoveReplacing(const std::string& From, const std::string& To) {
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MakeHardLink(const std::string& Existing, const std::string& Link) {
  return CreateHardLinkA(Link.c_str(), Existing.c_str(), nullptr) != 0;
}

bool MoveNew(const std::string& From, const std::string& To) {
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool PutOnDisk(const std::vector<std::string>& Paths, std::size_t& Failed) {
  for (std::size_t i = 0; i < Paths.size(); ++i) {
    HANDLE h = CreateFileA(Paths[i].c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
    const DWORD error = GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
      Failed = i;
      SetLastError(error);
      return false;
    }
  }
  return true;
}

TNodeKind NodeKind(const std::string& Path) {
  const DWORD a = GetFileAttributesA(Path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return TNodeKind::nkNone;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return TNodeKind::nkOther;
  return a & FILE_ATTRIBUTE_DIRECTORY ? TNodeKind::nkFolder : TNodeKind::nkFile;
}

void AllowManyOpenFiles() {}  // handles have no such limit

std::string StoredSpelling(const std::string& Path) {
  // Each part as its folder lists it (a short name in its long form). A wildcard would find
  // another file, and no name holds one.
  if (Path.size() < 3 || Path[1] != ':' || Path[2] != '\\' || Path.find_first_of("*?") != std::string::npos)
    return Path;
  std::string stored = Path.substr(0, 3);
  if (stored[0] >= 'a' && stored[0] <= 'z') stored[0] = static_cast<char>(stored[0] - 'a' + 'A');
  for (std::size_t at = 3; at < Path.size();) {
    const std::size_t end = std::min(Path.find('\\', at), Path.size());
    if (end > at) {
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA((stored + Path.substr(at, end - at)).c_str(), &fd);
      if (h == INVALID_HANDLE_VALUE) return Path;
      FindClose(h);
      stored += fd.cFileName;
    }
    if (end < Path.size()) stored += '\\';
    at = end + 1;
  }
  return stored;
}

std::string GetCurrentDir() {
  char buffer[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return n == 0 || n > MAX_PATH ? std::string() : std::string(buffer, n);
}

}  // namespace rtl

namespace rtl {

std::string GetTempFolder() {
  char buffer[1001];
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  return n == 0 || n >= sizeof buffer ? std::string() : std::string(buffer, n);
}

std::string CreateTempFile(const std::string& Folder, const std::string& Prefix) {
  char buffer[MAX_PATH + 1];
  if (Folder.empty() || GetTempFileNameA(Folder.c_str(), Prefix.c_str(), 0, buffer) == 0) return {};
  return buffer;
}

}  // namespace rtl
