#pragma once
// The ZIP archive component: opens an archive from a file or a caller's stream, keeps its
// directory, and extracts entries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "zip/LumZipRecords.h"

namespace rtl { class TStream; }

namespace zip {

class TLumZip;
class TLumZipEntries;

// The component's own errors (a missing file, an entry it cannot extract).
class ELumZipError : public rtl::Exception { using Exception::Exception; };

using TOnDecompressFile = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnCompressFile = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnZipChange = std::function<void(TLumZip* Sender, std::int32_t ChangeType)>;
using TOnZipOpen = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnAddItem = std::function<void(TLumZip* Sender, const std::string& ItemName)>;
using TOnRebuildZip = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnRemoveItems = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnOverwriteFile = std::function<void(TLumZip* Sender, std::string& FileName, TOverwriteAction& Action)>;

// Change codes of OnZipChange.
enum : std::int32_t { zcClosed = 0, zcOpened = 1, zcAdded = 2, zcRemoved = 3 };

// One entry of the directory. It holds no file data: data are read from the archive when needed.
class TLumZipEntriesEntry {
public:
  explicit TLumZipEntriesEntry(TLumZipEntries& Owner) : FOwner(Owner) {}

  TLumZipEntries& Owner() const noexcept { return FOwner; }

  TCentralDirectoryFile CentralRecord;
  TLocalFile LocalRecord;  // header only, as read at opening; all zero until then
  bool Encrypted = false;
  bool IsDirectory = false;
  double ModifiedTime = 0;
  TZipCompressionType CompressionType = TZipCompressionType::ctUnknown;
  bool Marked = false;

  // Writes the uncompressed bytes at the stream's position, or nothing.
  void ExtractToStream(rtl::TStream& Stream);
  // Writes the file data as kept in the archive (deflate data behind a zlib header); returns
  // the bytes written, 0 when the local header is missing.
  std::int32_t GetCompressedData(rtl::TStream& Stream);
  std::int64_t LocalEntrySize() const;
  std::int64_t CentralEntrySize() const;

  // Sets Encrypted, IsDirectory, ModifiedTime and the compression type from CentralRecord.
  void DeriveFromCentralRecord();

private:
  TLumZipEntries& FOwner;
};

// The directory in memory, in directory order. Owns its entries.
class TLumZipEntries {
public:
  explicit TLumZipEntries(TLumZip& Owner) : FOwner(Owner) {}

  TLumZip& Owner() const noexcept { return FOwner; }
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises the platform's list index error for an index out of range.
  TLumZipEntriesEntry& Items(int Index) const;
  TLumZipEntriesEntry& operator[](int Index) const { return Items(Index); }
  TLumZipEntriesEntry& Add();
  void Delete(int Index);
  void Clear() noexcept { FItems.clear(); }
  // The first entry whose name matches Name in archive form, ignoring case; or -1.
  int IndexOf(const std::string& Name) const;

  bool IsZipFile() const noexcept { return FIsZipFile; }
  int LocalHeaderCount() const noexcept { return FLocalHeaderCount; }

  // Reads the directory of the archive in Stream; sets IsZipFile.
  void LoadDirectory(rtl::TStream& Stream);
  // The entry's local record; a signature of 0 means the local header is missing.
  TLocalFile ReadLocalRecord(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry, bool HeaderOnly) const;
  // Where the entry's file data lie in Stream and how many of them the stream holds, as far as
  // the local header says; the header is returned in Local (signature 0 when missing).
  void LocateFileData(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry, TLocalFile& Local,
                      std::int64_t& Start, std::int64_t& Length) const;

private:
  bool FindDirectoryEnd(rtl::TStream& Stream);
  bool ReadCentralDirectory(rtl::TStream& Stream);
  void ReadLocalHeaders(rtl::TStream& Stream);
  bool ScanLocalHeaders(rtl::TStream& Stream);

  TLumZip& FOwner;
  std::vector<std::unique_ptr<TLumZipEntriesEntry>> FItems;
  bool FIsZipFile = false;
  int FLocalHeaderCount = 0;
};

class TLumZip {
public:
  TLumZip();
  virtual ~TLumZip();
  TLumZip(const TLumZip&) = delete;
  TLumZip& operator=(const TLumZip&) = delete;

  // Opening and closing.
  void Open(const std::string& FileName);
  void Open(rtl::TStream& Stream);  // the caller keeps the stream; the component never frees it
  void Close();
  bool Active() const noexcept { return FIsZipFile; }
  void SetActive(bool Value);

  TLumZipEntries& Entries() noexcept { return FEntries; }
  const rtl::TStringList& FileNames();
  static std::string ToListName(const std::string& Name) { return ListName(Name); }

  // The archive as it stands.
  rtl::TStream* ArchiveStream() const noexcept { return FArchiveStream; }
  const TDirectoryEnd& DirectoryEnd() const noexcept { return FDirectoryEnd; }
  std::int64_t DirectoryEndPos() const noexcept { return FDirectoryEndPos; }
  std::int64_t CommentPos() const noexcept { return FCommentPos; }
  bool BadEntriesFound() const noexcept { return FBadEntriesFound; }
  std::int32_t CurrentEntrySize() const noexcept { return FCurrentEntrySize; }

  // Published properties.
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  bool IsZipFile() const noexcept { return FIsZipFile; }
  TZipSaveMethod SaveMethod() const noexcept { return FSaveMethod; }
  void SetSaveMethod(TZipSaveMethod Value) noexcept { FSaveMethod = Value; }
  bool StoreRelativePath() const noexcept { return FStoreRelativePath; }
  void SetStoreRelativePath(bool Value) noexcept { FStoreRelativePath = Value; }
  bool StoreFolders() const noexcept { return FStoreFolders; }
  void SetStoreFolders(bool Value) noexcept { FStoreFolders = Value; }
  TZipCompressionType CompressionType() const noexcept { return FCompressionType; }
  void SetCompressionType(TZipCompressionType Value) noexcept;
  bool UseTempFiles() const noexcept { return FUseTempFiles; }
  void SetUseTempFiles(bool Value) noexcept { FUseTempFiles = Value; }
  TOverwriteAction OverwriteAction() const noexcept { return FOverwriteAction; }
  void SetOverwriteAction(TOverwriteAction Value) noexcept { FOverwriteAction = Value; }
  std::string ComponentVersion() const { return "2.0"; }
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value) noexcept { FReadOnly = Value; }
  bool ApplyAtributes() const noexcept { return FApplyAtributes; }
  void SetApplyAtributes(bool Value) noexcept { FApplyAtributes = Value; }

  TOnDecompressFile OnDecompressFile;
  TOnCompressFile OnCompressFile;
  TOnZipChange OnZipChange;
  TOnZipOpen OnZipOpen;
  TOnAddItem OnAddItem;
  TOnRebuildZip OnRebuildZip;
  TOnRemoveItems OnRemoveItems;
  TOnOverwriteFile OnOverwriteFile;

  // Fires OnZipChange; descendants may react to changes here instead.
  virtual void DoChange(TLumZip* Sender, std::int32_t ChangeType);
  // The decompressor's progress: fires OnDecompressFile (Current bytes of CurrentEntrySize).
  void DecompressProgress(std::int64_t Produced);

private:
  friend class TLumZipEntries;
  friend class TLumZipEntriesEntry;

  void AttachStream(rtl::TStream* Stream);

  rtl::TStream* FArchiveStream = nullptr;
  std::unique_ptr<rtl::TStream> FOwnedStream;  // set when the component opened the file itself
  bool FCallerOwnsStream = false;
  TLumZipEntries FEntries;
  rtl::TStringList FFileNames;
  bool FNamesStale = true;
  rtl::TStringList FCommentList;
  TDirectoryEnd FDirectoryEnd;
  std::int64_t FDirectoryEndPos = 0;
  std::int64_t FCommentPos = 0;
  bool FIsZipFile = false;
  bool FBadEntriesFound = false;
  std::int32_t FCurrentEntrySize = 0;

  std::string FFileName;
  TZipSaveMethod FSaveMethod = TZipSaveMethod::FastSave;
  bool FStoreRelativePath = true;
  bool FStoreFolders = true;
  TZipCompressionType FCompressionType = TZipCompressionType::ctMaximum;
  bool FUseTempFiles = false;
  TOverwriteAction FOverwriteAction = TOverwriteAction::oaSkip;
  bool FReadOnly = false;
  bool FApplyAtributes = true;
};

}  // namespace zip
