#include "rtl/FileSystem.h"

#include "rtl/posix/Native.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "rtl/DateTime.h"

namespace rtl {

using posix::LocalDateTime;
using posix::NativePath;

bool FindFile(const std::string& Path, TFileInfo& Info) {
  const std::string native = NativePath(Path);
  struct stat st {};
  if (native.empty() || stat(native.c_str(), &st) != 0) return false;
  const size_t slash = native.find_last_of('/');
  Info.Name = slash == std::string::npos ? native : native.substr(slash + 1);
  Info.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  // No write permission for anyone stands for the read-only attribute.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) Info.Attr |= faReadOnly;
  if (!Info.Name.empty() && Info.Name[0] == '.') Info.Attr |= faHidden;
  Info.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
  Info.Time = LocalDateTime(st.st_mtime);
  return true;
}

TFileKind FileKind(const std::string& Path) {
  const std::string native = NativePath(Path);
  struct stat st {};
  if (native.empty() || stat(native.c_str(), &st) != 0) return TFileKind::fkNone;
  if (S_ISREG(st.st_mode)) return TFileKind::fkRegular;
  if (S_ISDIR(st.st_mode)) return TFileKind::fkDirectory;
  if (S_ISFIFO(st.st_mode)) return TFileKind::fkFifo;
  if (S_ISCHR(st.st_mode)) return TFileKind::fkCharDevice;
  if (S_ISBLK(st.st_mode)) return TFileKind::fkBlockDevice;
  if (S_ISSOCK(st.st_mode)) return TFileKind::fkSocket;
  return TFileKind::fkOther;
}

}  // namespace rtl

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>

namespace rtl {

bool FileExists(const std::string& Path) {
  struct stat st {};
  const std::string native = NativePath(Path);
  return !native.empty() && stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Path) {
  struct stat st {};
  const std::string native = NativePath(Path);
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& Path) {
  std::string native = NativePath(Path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  if (DirectoryExists(native)) return true;
  const size_t slash = native.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(native.substr(0, slash))) return false;
  if (mkdir(native.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  if (DirectoryExists(native)) return true;
  errno = ENOTDIR;  // a file stands where a folder should: the system's reason for a path through it
  return false;
}

// The system refuses "/" and NUL; a backslash would become "/" at the system call, so it
// cannot stand in a name either.
std::optional<TNameRefusal> RefusedInName(const std::string& Part) {
  const std::size_t at = Part.find_first_of(std::string("/\\\0", 3));
  if (at != std::string::npos) return TNameRefusal{at, false};
  return std::nullopt;
}

bool DeleteFile(const std::string& Path) { return unlink(NativePath(Path).c_str()) == 0; }

bool MoveReplacing(const std::string& From, const std::string& To) {
  return rename(NativePath(From).c_str(), NativePath(To).c_str()) == 0;
}

bool MakeHardLink(const std::string& Existing, const std::string& Link) {
  return link(NativePath(Existing).c_str(), NativePath(Link).c_str()) == 0;
}

bool MoveNew(const std::string& From, const std::string& To) {
  const std::string from = NativePath(From), to = NativePath(To);
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name made only where none stands, then the first removed.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

namespace {

bool SyncEach(const std::vector<std::string>& Paths, std::size_t From, std::size_t& Failed) {
  for (std::size_t i = From; i < Paths.size(); ++i) {
    const int fd = open(NativePath(Paths[i]).c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!ok) {
      Failed = i;
      errno = error;
      return false;
    }
  }
  return true;
}

}  // namespace

bool PutOnDisk(const std::vector<std::string>& Paths, std::size_t& Failed) {
  // One sync of each file system the files are on rather than one per file; a file system that
  // cannot has each file flushed.
  std::vector<dev_t> synced;
  std::string last;
  for (std::size_t i = 0; i < Paths.size(); ++i) {
    const std::string native = NativePath(Paths[i]);
    std::string folder = native.substr(0, native.find_last_of('/') + 1);
    if (i > 0 && folder == last) continue;
    last = folder;
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SyncEach(Paths, i, Failed);
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    const bool known = ok && std::find(synced.begin(), synced.end(), st.st_dev) != synced.end();
    if (ok && !known) ok = syncfs(fd) == 0;
    const int error = errno;
    close(fd);
    if (!ok) {
      if (error == ENOSYS) return SyncEach(Paths, i, Failed);
      Failed = i;
      errno = error;
      return false;
    }
    if (!known) synced.push_back(st.st_dev);
  }
  return true;
}

TNodeKind NodeKind(const std::string& Path) {
  struct stat st {};
  if (lstat(NativePath(Path).c_str(), &st) != 0) return TNodeKind::nkNone;
  return S_ISREG(st.st_mode) ? TNodeKind::nkFile : S_ISDIR(st.st_mode) ? TNodeKind::nkFolder : TNodeKind::nkOther;
}

std::string StoredSpelling(const std::string& Path) { return Path; }

void AllowManyOpenFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // Enough for the batches of pieces that a run holds at once; more would only cost the system.
  constexpr rlim_t Enough = 16384;
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? Enough : std::min(limit.rlim_max, Enough);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_NOFILE, &limit);  // the limit as it was still serves, more slowly
}

std::string GetCurrentDir() {
  std::string buffer(4096, '\0');
  if (!getcwd(buffer.data(), buffer.size())) return "\\";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  for (char& c : buffer)
    if (c == '/') c = '\\';
  return buffer;
}

}  // namespace rtl

#include <cstdlib>

namespace rtl {

std::string GetTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? env : "/tmp";
  if (!DirectoryExists(folder)) return {};
  for (char& c : folder)
    if (c == '/') c = '\\';
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string CreateTempFile(const std::string& Folder, const std::string& Prefix) {
  std::string native = NativePath(Folder);
  if (native.empty()) return {};
  if (native.back() != '/') native += '/';
  std::string path = native + Prefix + "XXXXXX.tmp";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return {};
  close(fd);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace rtl
