#include "rtl/FileHandle.h"

#include "rtl/posix/Native.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace rtl::sys {

using posix::NativePath;

namespace {

// Regular files and folders only: opening a folder for reading must fail as it does on Windows.
THandle Checked(int Fd) {
  if (Fd < 0) return InvalidHandle;
  struct stat st {};
  if (fstat(Fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(Fd);
    errno = error;
    return InvalidHandle;
  }
  return Fd;
}

}  // namespace

THandle FileOpen(const std::string& Path, TAccess Access, TShare) {
  int flags = Access == TAccess::Read ? O_RDONLY : Access == TAccess::Write ? O_WRONLY : O_RDWR;
  return Checked(open(NativePath(Path).c_str(), flags | O_CLOEXEC));
}

THandle FileOpenRegular(const std::string& Path) {
  const int fd = open(NativePath(Path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return InvalidHandle;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return InvalidHandle;
  }
  return fd;
}

THandle FileCreate(const std::string& Path) {
  return Checked(open(NativePath(Path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

THandle FileCreateNew(const std::string& Path) {
  return Checked(open(NativePath(Path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

std::int32_t FileRead(THandle Handle, void* Buffer, std::int32_t Count) {
  ssize_t n;
  do n = read(static_cast<int>(Handle), Buffer, static_cast<size_t>(Count));
  while (n < 0 && errno == EINTR);
  return static_cast<std::int32_t>(n);
}

std::int32_t FileWrite(THandle Handle, const void* Buffer, std::int32_t Count) {
  // write(2) may move fewer bytes than asked (a full disk shows up here); keep going until it
  // refuses, so that the caller sees a short count only for a real failure.
  const char* p = static_cast<const char*>(Buffer);
  std::int32_t done = 0;
  while (done < Count) {
    ssize_t n = write(static_cast<int>(Handle), p + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int64_t FileSeek(THandle Handle, std::int64_t Offset, TSeekFrom Origin) {
  int whence = Origin == TSeekFrom::Beginning ? SEEK_SET : Origin == TSeekFrom::Current ? SEEK_CUR : SEEK_END;
  return lseek(static_cast<int>(Handle), static_cast<off_t>(Offset), whence);
}

bool FileTruncate(THandle Handle) {
  off_t pos = lseek(static_cast<int>(Handle), 0, SEEK_CUR);
  return pos >= 0 && ftruncate(static_cast<int>(Handle), pos) == 0;
}

bool FileFlush(THandle Handle) { return fsync(static_cast<int>(Handle)) == 0; }

void FileClose(THandle Handle) { close(static_cast<int>(Handle)); }

THandle FileCreateUnnamed(const std::string& Folder) {
#ifdef O_TMPFILE
  const std::string folder = Folder.empty() ? "." : NativePath(Folder);
  const int fd = open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  return fd < 0 ? InvalidHandle : fd;
#else
  static_cast<void>(Folder);
  errno = EOPNOTSUPP;
  return InvalidHandle;
#endif
}

bool FileLinkNew(THandle Handle, const std::string& Path) {
  const int fd = static_cast<int>(Handle);
  const std::string path = NativePath(Path);
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  // Linking by the handle itself needs a privilege on older systems; its name under /proc does not.
  if (errno != ENOENT && errno != EPERM) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::size_t UnnamedFilesLimit() {
#ifdef O_TMPFILE
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<int>::max();
  return static_cast<std::size_t>(limit.rlim_cur / 2);  // half for everything else
#else
  return 0;
#endif
}

bool FilesOnDisk(const std::vector<THandle>& Handles, const std::vector<bool>& Alike, std::size_t& Failed) {
  // One sync of each file system the files are on rather than one per file; a system that cannot
  // has each file flushed.
  std::vector<dev_t> synced;
  bool each = false;
  for (std::size_t i = 0; i < Handles.size(); ++i) {
    const int fd = static_cast<int>(Handles[i]);
    Failed = i;
    if (!each) {
      if (i > 0 && Alike[i]) continue;  // the one before it was synced with its file system
      struct stat st {};
      if (fstat(fd, &st) != 0) return false;
      if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
      if (syncfs(fd) == 0) {
        synced.push_back(st.st_dev);
        continue;
      }
      if (errno != ENOSYS) return false;
      each = true;
    }
    if (fsync(fd) != 0) return false;
  }
  return true;
}

}  // namespace rtl::sys
