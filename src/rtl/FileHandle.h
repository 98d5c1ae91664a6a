#pragma once
// The seam between the file streams and the operating system. One back end per system
// (posix/, win32/) defines these; the build compiles exactly one of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rtl::sys {

using THandle = std::intptr_t;
inline constexpr THandle InvalidHandle = -1;

enum class TAccess { Read, Write, ReadWrite };
enum class TShare { Compat, Exclusive, DenyWrite, DenyRead, DenyNone };
enum class TSeekFrom { Beginning, Current, End };

// Paths are Windows paths (backslashes); a back end maps them to its own form. On failure each
// leaves the system's reason for LastSystemError (a folder's name gives the is-a-folder code).
THandle FileOpen(const std::string& Path, TAccess Access, TShare Share);
// Opens a regular file for reading, refusing anything else that stands at Path: a link there is
// not followed, and a FIFO or device is not waited on.
THandle FileOpenRegular(const std::string& Path);
// Creates or truncates a file for reading and writing.
THandle FileCreate(const std::string& Path);
// Creates a new file for reading and writing, with no other access; fails if the name exists.
THandle FileCreateNew(const std::string& Path);
// Both return the number of bytes moved, or -1 on failure.
std::int32_t FileRead(THandle Handle, void* Buffer, std::int32_t Count);
std::int32_t FileWrite(THandle Handle, const void* Buffer, std::int32_t Count);
// Returns the new position, or -1 on failure.
std::int64_t FileSeek(THandle Handle, std::int64_t Offset, TSeekFrom Origin);
// Cuts or extends the file at the current position.
bool FileTruncate(THandle Handle);
// Puts what was written on the disk itself (not only in the system's cache).
bool FileFlush(THandle Handle);
void FileClose(THandle Handle);

// A new file in Folder (a path with its trailing separator, or empty for the current folder) that
// has no name: it goes with its last handle unless FileLinkNew names it, so that nothing is left
// to clean up after a crash. InvalidHandle where the system or the file system makes none.
THandle FileCreateUnnamed(const std::string& Folder);
// Gives an unnamed file the name Path only where nothing (no file, folder or link) stands: false
// otherwise, with the name-exists code for LastSystemError when Path was taken.
bool FileLinkNew(THandle Handle, const std::string& Path);
// How many unnamed files the process may hold open at once and keep room for its other files; 0
// where the system makes none.
std::size_t UnnamedFilesLimit();
// Puts the open files on the disk together, as FileFlush of each would: false when that failed,
// with Failed the index of a file it concerns and LastSystemError the reason. Alike[I] says that
// file I is on the file system of the one before it (as the files of one folder are), which spares
// asking the system.
bool FilesOnDisk(const std::vector<THandle>& Handles, const std::vector<bool>& Alike, std::size_t& Failed);

}  // namespace rtl::sys
