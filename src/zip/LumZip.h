#pragma once
// The ZIP archive component: opens an archive from a file or a caller's stream, keeps its
// directory, extracts entries, and creates, adds to, removes from and rebuilds archives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "zip/LumZipRecords.h"

namespace rtl { class TStream; }

namespace zip {

class TLumZip;
class TLumZipEntries;

// The component's own errors (a missing file, an entry it cannot extract, no archive open, an
// archive that would go beyond what the format holds).
class ELumZipError : public rtl::Exception { using Exception::Exception; };

using TOnDecompressFile = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnCompressFile = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnZipChange = std::function<void(TLumZip* Sender, std::int32_t ChangeType)>;
using TOnZipOpen = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnAddItem = std::function<void(TLumZip* Sender, const std::string& ItemName)>;
using TOnRebuildZip = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnRemoveItems = std::function<void(TLumZip* Sender, std::int32_t Current, std::int32_t Total)>;
using TOnOverwriteFile = std::function<void(TLumZip* Sender, std::string& FileName, TOverwriteAction& Action)>;

// NewLocalOffsets of an entry that a rebuild leaves out (its local record cannot be read).
inline constexpr std::uint32_t DroppedEntry = 0xFFFFFFFFu;

// Change codes of OnZipChange.
enum : std::int32_t { zcClosed = 0, zcOpened = 1, zcAdded = 2, zcRemoved = 3 };

// What the entry collection and its entries ask of the archive that owns the directory's state
// (the end record, where it lies, the comment behind it, a directory left pending by an update).
// TLumZip implements it; they change that state only through these calls.
class TLumZipArchive {
public:
  // Raise ELumZipError unless an archive is open; RequireOpen first writes a pending directory.
  virtual void RequireOpen() = 0;
  virtual void RequireOpenForAppend() const = 0;

  // Loading: no end record is known to lie on disk; the end record found at Pos; the end
  // record made up by the scan of local headers; whether entries lack their local headers.
  virtual void DirectoryNotOnDisk() = 0;
  virtual void EndRecordFound(const TDirectoryEnd& End, std::int64_t Pos) = 0;
  virtual void EndRecordMadeUp(const TDirectoryEnd& End) = 0;
  virtual void SetBadEntriesFound(bool Value) = 0;

  // The size of the entry being compressed or extracted, for the progress events.
  virtual void SetCurrentEntrySize(std::int32_t Size) = 0;
  // Entries were added or removed: the names are listed anew, OnZipChange fires unless paused.
  virtual void EntriesChanged(std::int32_t ChangeType) = 0;

  // Write places a new local record where the directory starts, growing the archive by up to
  // Growth bytes; the directory is written behind it now, or when the update ends.
  virtual void AppendLocalRecord(const std::function<void(rtl::TStream& Archive)>& Write, std::int64_t Growth) = 0;
  // The comment bytes behind the end record.
  virtual std::string StoredComment() = 0;
  // The whole directory at Offset with Comment behind it; the archive ends there.
  virtual void RewriteDirectory(std::int64_t Offset, const std::string& Comment) = 0;
  virtual bool DirectoryOnDisk() const = 0;
  // A rebuild through a work image whose content then replaces the archive's. BeforeDirectory
  // runs between the local records and the central directory (an add puts its record there).
  virtual void RebuildThroughImage(const std::function<void(rtl::TStream& Image)>& BeforeDirectory) = 0;
  // The rebuild's offset for the record that BeforeDirectory added as entry Index.
  virtual void SetRebuiltLocalOffset(int Index, std::uint32_t Offset) = 0;
  // The rebuilt archive's end record and its place become the archive's.
  virtual void AdoptRebuiltDirectory() = 0;

protected:
  ~TLumZipArchive() = default;
};

// What a checked extraction found of an entry's bytes, measured against its central record.
enum class TExtractFault : std::uint8_t {
  xfNone,
  xfCrcMismatch,         // all the bytes came, but their CRC-32 is not the recorded one
  xfShortData,           // fewer bytes than the recorded size
  xfLocalHeaderMissing,  // nothing to extract: no local header where the record points
  xfUnsupportedMethod,   // a method (or an encryption) the component cannot extract
  xfBadData,             // the codec found the compressed data corrupt
};
struct TExtractCheck {
  TExtractFault Fault = TExtractFault::xfNone;
  std::int64_t Produced = 0;  // the bytes the entry gave
  std::uint32_t Crc32 = 0;    // of those bytes, once all of them came
  std::string Detail;         // the codec's account of corrupt data
};

// One entry of the directory. It holds no file data: data are read from the archive when needed.
class TLumZipEntriesEntry {
public:
  TLumZipEntriesEntry(TLumZipEntries& Owner, TLumZipArchive& Archive) : FOwner(Owner), FArchive(Archive) {}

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
  // The same, writing and raising exactly the same, and saying in Check whether the bytes came out
  // whole and right. Check is filled before anything is raised.
  void ExtractToStream(rtl::TStream& Stream, TExtractCheck& Check);
  // Writes the file data as kept in the archive (deflate data behind a zlib header); returns
  // the bytes written, 0 when the local header is missing.
  std::int32_t GetCompressedData(rtl::TStream& Stream);
  std::int64_t LocalEntrySize() const;
  std::int64_t CentralEntrySize() const;

  // Sets Encrypted, IsDirectory, ModifiedTime and the compression type from CentralRecord.
  void DeriveFromCentralRecord();

private:
  void Extract(rtl::TStream& Stream, TExtractCheck* Check);

  TLumZipEntries& FOwner;
  TLumZipArchive& FArchive;
};

// How the structure of the archive last loaded departs from the format.
enum class TStructureFault : std::uint8_t {
  sfNone,
  sfNoEndRecord,         // no end record: the entries come from the scan of local headers
  sfDirectoryBroken,     // the end record's directory cannot be read: the entries come from the scan
  sfDirectoryMisplaced,  // the directory does not end where the end record starts
};

// The directory in memory, in directory order. Owns its entries.
class TLumZipEntries {
public:
  TLumZipEntries(TLumZip& Owner, TLumZipArchive& Archive) : FOwner(Owner), FArchive(Archive) {}

  TLumZip& Owner() const noexcept { return FOwner; }
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises the platform's list index error for an index out of range.
  TLumZipEntriesEntry& Items(int Index) const;
  TLumZipEntriesEntry& operator[](int Index) const { return Items(Index); }
  TLumZipEntriesEntry& Add();
  void Delete(int Index);
  void Clear() noexcept {
    FItems.clear();
    ForgetNameIndex();
  }
  // The first entry whose name matches Name in archive form, ignoring case; or -1. Names are
  // looked up through an index, so entries are renamed only by loading and adding.
  int IndexOf(const std::string& Name) const;

  bool IsZipFile() const noexcept { return FIsZipFile; }
  int LocalHeaderCount() const noexcept { return FLocalHeaderCount; }
  // A checking reader's open: a directory that cannot be read, or whose records lack their
  // signature, gives way to the scan of local headers as a missing end record does. Off by
  // default: such an archive is then no ZIP at all.
  void SetScanBrokenDirectory(bool Value) noexcept { FScanBrokenDirectory = Value; }
  TStructureFault StructureFault() const noexcept { return FStructureFault; }

  // Reads the directory of the archive in Stream; sets IsZipFile.
  void LoadDirectory(rtl::TStream& Stream);
  // The entry's local record; a signature of 0 means the local header is missing.
  TLocalFile ReadLocalRecord(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry, bool HeaderOnly) const;
  // Adding (LumZipWrite.cpp, LumZipFolders.cpp). Each needs an open archive and returns the new
  // entry; a same-named entry is replaced. Attributes are the DOS attribute word.
  TLumZipEntriesEntry& AddStream(const std::string& ItemName, rtl::TStream& Source);
  TLumZipEntriesEntry& AddEntry(const std::string& ItemName, std::uint16_t Attributes, double FileTime,
                                rtl::TStream& Source);
  TLumZipEntriesEntry& AddEntryFast(const std::string& ItemName, std::uint16_t Attributes, double FileTime,
                                    rtl::TStream& Source);
  TLumZipEntriesEntry& AddEntryRebuild(const std::string& ItemName, std::uint16_t Attributes, double FileTime,
                                       rtl::TStream& Source);
  // The folder entries for every directory level of Path that has none yet, outermost first.
  bool AddFolderEntries(const std::string& Path, std::uint16_t Attributes, double FileTime);
  // A disk file under ItemName; nullptr when the file is not found.
  TLumZipEntriesEntry* AddFile(const std::string& DiskFileName, const std::string& ItemName);
  bool AddFolder(const std::string& FolderName, const std::string& RootFolder, const std::string& WildCard,
                 bool WithSubFolders);
  bool ScanFolder(const std::string& FolderName, const std::string& RootFolder, const std::string& WildCard,
                  bool WithSubFolders);
  // Removes the entry and its records from the archive (LumZipRebuild.cpp).
  void RemoveEntry(int Index);
  // Folder prefixes ("a/", "a/b/") of Path that have no entry yet.
  std::vector<std::string> MissingFolders(const std::string& Path) const;

  // Where the entry's file data lie in Stream and how many of them the stream holds, as far as
  // the local header says; the header is returned in Local (signature 0 when missing).
  void LocateFileData(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry, TLocalFile& Local,
                      std::int64_t& Start, std::int64_t& Length) const;

private:
  struct TPrepared;
  // The shared steps of both add variants: the name, the replacement, the data.
  std::string StoredName(const std::string& ItemName) const;
  void ReplaceExisting(const std::string& ArchiveName);
  TPrepared Prepare(const std::string& ArchiveName, std::uint16_t Attributes, double FileTime, rtl::TStream& Source);
  TLumZipEntriesEntry& Append(const TPrepared& P, std::uint32_t LocalOffset);
  static void WriteLocal(rtl::TStream& Target, const TLumZipEntriesEntry& Entry, const TPrepared& P);
  void Finish(TLumZipEntriesEntry& Entry, double ModifiedTime);
  // Raises ELumZipError when adding these names and this many data bytes would go beyond what
  // the format can hold; nothing has been written then.
  void CheckRoom(const std::vector<std::string>& ArchiveNames, std::int64_t DataBytes) const;
  // The true size of an entry's local record as the archive holds it; -1 when it cannot be read.
  std::int64_t StoredLocalSize(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry) const;
  void RemoveByRebuild();
  void RemoveInPlace(std::int64_t GapStart, std::int64_t GapLength);

  bool FindDirectoryEnd(rtl::TStream& Stream, TDirectoryEnd& End, std::int64_t& Pos) const;
  bool ReadCentralDirectory(rtl::TStream& Stream, const TDirectoryEnd& End);
  // The scan of local headers in place of a directory; whether it found any entry.
  bool DirectoryFromScan(rtl::TStream& Stream);
  // True when every entry has its local header.
  bool ReadLocalHeaders(rtl::TStream& Stream, const TDirectoryEnd& End);
  bool ScanLocalHeaders(rtl::TStream& Stream, TDirectoryEnd& End);

  void ForgetNameIndex() const noexcept {
    FNameIndex.clear();
    FIndexedCount = 0;
  }

  TLumZip& FOwner;
  TLumZipArchive& FArchive;
  std::vector<std::unique_ptr<TLumZipEntriesEntry>> FItems;
  // Case key of each entry's archive name -> its first index; extended as entries are added,
  // forgotten when any goes or the directory is loaded again.
  mutable std::unordered_map<std::string, int> FNameIndex;
  mutable int FIndexedCount = 0;
  bool FIsZipFile = false;
  int FLocalHeaderCount = 0;
  bool FScanBrokenDirectory = false;
  TStructureFault FStructureFault = TStructureFault::sfNone;
};

class TLumZip : private TLumZipArchive {
public:
  TLumZip();
  virtual ~TLumZip();
  TLumZip(const TLumZip&) = delete;
  TLumZip& operator=(const TLumZip&) = delete;

  // Opening and closing. A file the process may not write to (its rights, a read-only medium)
  // is opened for reading, as one with the read-only attribute is.
  void Open(const std::string& FileName);
  void Open(rtl::TStream& Stream);  // the caller keeps the stream; the component never frees it
  void Close();
  // Between these, adds in FastSave append their local records and leave the directory to
  // EndUpdate (or to the next operation that needs it), so that a long run of adds writes it
  // once rather than after every add. Until then the stream holds no complete archive.
  void BeginUpdate() noexcept { ++FUpdateDepth; }
  void EndUpdate();
  // Writes a directory left pending now; an open update stays open.
  void FlushDirectory();
  bool Active() const noexcept { return FIsZipFile; }
  void SetActive(bool Value);

  // An empty archive (an end record of zeros) at the stream's position; nothing else changes.
  static void CreateZip(rtl::TStream& Stream);
  TLumZipEntriesEntry& AddStream(const std::string& ItemName, rtl::TStream& Source) {
    return FEntries.AddStream(ItemName, Source);
  }
  bool AddFolder(const std::string& FolderName, const std::string& RootFolder, const std::string& WildCard,
                 bool WithSubFolders) {
    return FEntries.AddFolder(FolderName, RootFolder, WildCard, WithSubFolders);
  }

  // A compacted copy of the open archive into Target, in three stages (LumZipRebuild.cpp).
  void RebuildArchive(rtl::TStream& Target);
  void RebuildLocalRecords(rtl::TStream& Target);
  void RebuildCentralDirectory(rtl::TStream& Target);
  void RebuildEndRecord(rtl::TStream& Target);
  // Makes the archive stream's content that of Image.
  void ReplaceArchiveContents(rtl::TStream& Image);
  // A new empty file in the temporary folder; the current directory when none can be had.
  std::string MakeTempFileName();
  const std::vector<std::uint32_t>& NewLocalOffsets() const noexcept { return FNewLocalOffsets; }
  const TDirectoryEnd& NewDirectoryEnd() const noexcept { return FNewDirectoryEnd; }
  std::int64_t RebuiltDirectoryEndPos() const noexcept { return FRebuiltDirectoryEndPos; }
  std::int64_t RebuiltCommentPos() const noexcept { return FRebuiltCommentPos; }

  // The archive comment as lines (the component's own list), and setting it.
  const rtl::TStringList& Comment();
  void SetComment(const rtl::TStringList& Value);

  // While set, adds and removals raise no OnZipChange.
  bool NotifyPaused = false;

  TLumZipEntries& Entries() noexcept { return FEntries; }
  const TLumZipEntries& Entries() const noexcept { return FEntries; }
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
  // For a user that never writes the archives it opens: Open then opens every file for reading.
  bool OpenForReading() const noexcept { return FOpenForReading; }
  void SetOpenForReading(bool Value) noexcept { FOpenForReading = Value; }
  // For a user whose names are UTF-8: an entry added with a name past ASCII is marked so, that
  // readers do not take it for CP437.
  bool Utf8Names() const noexcept { return FUtf8Names; }
  void SetUtf8Names(bool Value) noexcept { FUtf8Names = Value; }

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
  // The compressor's progress: fires OnCompressFile (Current input bytes of CurrentEntrySize).
  void CompressProgress(std::int64_t Consumed);

private:
  void AttachStream(rtl::TStream* Stream);
  // Writes every entry's central record at Offset, then the end record (counts, size and offset
  // brought up to date) and Comment behind it. Returns the position after the comment.
  std::int64_t WriteDirectory(std::int64_t Offset, const std::string& Comment);
  // Every central record in collection order, as written to the archive.
  std::string EncodeCentralDirectory() const;

  // What the entry collection asks of the archive (see TLumZipArchive). RequireOpen writes a
  // pending directory so that whatever comes next finds a complete archive in the stream; the
  // adds of an update check with RequireOpenForAppend, which leaves it pending.
  void RequireOpen() override;
  void RequireOpenForAppend() const override;
  void DirectoryNotOnDisk() override { FDirectoryOnDisk = false; }
  void EndRecordFound(const TDirectoryEnd& End, std::int64_t Pos) override;
  void EndRecordMadeUp(const TDirectoryEnd& End) override { FDirectoryEnd = End; }
  void SetBadEntriesFound(bool Value) override { FBadEntriesFound = Value; }
  void SetCurrentEntrySize(std::int32_t Size) override { FCurrentEntrySize = Size; }
  void EntriesChanged(std::int32_t ChangeType) override;
  void AppendLocalRecord(const std::function<void(rtl::TStream& Archive)>& Write, std::int64_t Growth) override;
  std::string StoredComment() override;
  void RewriteDirectory(std::int64_t Offset, const std::string& Comment) override;
  bool DirectoryOnDisk() const override { return FDirectoryOnDisk; }
  void RebuildThroughImage(const std::function<void(rtl::TStream& Image)>& BeforeDirectory) override;
  void SetRebuiltLocalOffset(int Index, std::uint32_t Offset) override;
  void AdoptRebuiltDirectory() override;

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
  std::vector<std::uint32_t> FNewLocalOffsets;
  TDirectoryEnd FNewDirectoryEnd;
  std::int64_t FRebuiltDirectoryEndPos = 0;
  std::int64_t FRebuiltCommentPos = 0;
  int FUpdateDepth = 0;
  bool FDirectoryPending = false;  // adds of an update have moved the directory's place
  std::string FPendingComment;     // the comment to write behind it then
  bool FDirectoryOnDisk = false;  // false after the scan: no end record lies at DirectoryEndPos

  std::string FFileName;
  TZipSaveMethod FSaveMethod = TZipSaveMethod::FastSave;
  bool FStoreRelativePath = true;
  bool FStoreFolders = true;
  TZipCompressionType FCompressionType = TZipCompressionType::ctMaximum;
  bool FUseTempFiles = false;
  TOverwriteAction FOverwriteAction = TOverwriteAction::oaSkip;
  bool FReadOnly = false;
  bool FApplyAtributes = true;
  bool FOpenForReading = false;
  bool FUtf8Names = false;
};

// The path without RootFolder in front (and one backslash after it), ignoring case; unchanged
// when it does not begin with it. An empty root never matches.
std::string StripRootFolder(const std::string& Path, const std::string& RootFolder);

}  // namespace zip
