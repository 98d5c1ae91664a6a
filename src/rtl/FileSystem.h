#pragma once
// What the program asks of the file system. Paths are Windows paths; each back end maps them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rtl {

// DOS file attributes, as directory search reports them.
enum : std::uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
};

struct TFileInfo {
  std::string Name;        // the last part of the path
  std::uint32_t Attr = 0;  // fa... bits
  std::int64_t Size = 0;
  double Time = 0;         // last modification, local time
};

// Why a name part (one folder or file name, no separators) cannot be made as it stands: the
// character at Position is one the system's names may not hold, or, with AtEnd, one they may
// not end in (the system would drop it).
struct TNameRefusal {
  std::size_t Position = 0;
  bool AtEnd = false;
};
// Nothing when the system takes Part as a name as it stands.
std::optional<TNameRefusal> RefusedInName(const std::string& Part);

// Looks one file or folder up by its exact path. False when there is none.
bool FindFile(const std::string& Path, TFileInfo& Info);

// What stands at a path, following symbolic links: a regular file, a folder, or a special file
// that is neither (read as a file, a FIFO may block for ever and a device never end).
enum class TFileKind { fkNone, fkRegular, fkDirectory, fkFifo, fkCharDevice, fkBlockDevice, fkSocket, fkOther };
TFileKind FileKind(const std::string& Path);

// A file (not a folder) of that name exists.
bool FileExists(const std::string& Path);
bool DirectoryExists(const std::string& Path);
// Creates the folder and every missing parent. True when the folder exists afterwards; when not,
// LastSystemError says why.
bool ForceDirectories(const std::string& Path);
bool DeleteFile(const std::string& Path);
// The current directory, without a trailing backslash (unless it is a root).
std::string GetCurrentDir();
// An absolute path as the file system spells the file or folder there: on Windows, which finds a
// name in any letter case, each part as the folder holds it and the drive letter in capitals, so
// that one file has one spelling. The path itself where nothing stands, and on POSIX.
std::string StoredSpelling(const std::string& Path);
// Moves From to To, replacing a file of that name in one step where the system can. False
// when it could not be done; From is then left as it was.
bool MoveReplacing(const std::string& From, const std::string& To);
// Makes Link a second name of the file Existing (a hard link). False when the file system
// cannot, or Link exists.
bool MakeHardLink(const std::string& Existing, const std::string& Link);

// Moves From to To only when nothing (no file, folder or link) stands at To: false otherwise, with
// the name-exists code for LastSystemError when To was taken. From is then left as it was.
bool MoveNew(const std::string& From, const std::string& To);

// Puts the files on the disk together, as a flush of each would: false when that failed, with
// Failed the index of a file it concerns and LastSystemError the reason.
bool PutOnDisk(const std::vector<std::string>& Paths, std::size_t& Failed);

// Lets the process hold as many files open at once as the system allows it, up to a few
// thousand more than the usual default: pieces are written unnamed and put on the disk together,
// and each of them is an open file until it is named. Nothing where the system sets no such limit.
void AllowManyOpenFiles();

// What stands at a path, the path's last part not followed when it is a symbolic link.
enum class TNodeKind { nkNone, nkFile, nkFolder, nkOther };  // other: a link, device, FIFO, socket
TNodeKind NodeKind(const std::string& Path);

// The system's folder for temporary files, with a trailing backslash; empty when there is none.
std::string GetTempFolder();
// Creates an empty file of a new unique name in Folder, its name beginning with Prefix, and
// returns its path; empty when none can be made.
std::string CreateTempFile(const std::string& Folder, const std::string& Prefix);

}  // namespace rtl
