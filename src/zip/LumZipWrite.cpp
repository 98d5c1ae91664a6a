// Adding entries from streams: the name, the replacement of a same-named entry, checksum and
// deflate, the records, and in FastSave mode their place at the end of the archive.
#include <algorithm>

#include "rtl/DateTime.h"
#include "rtl/Paths.h"
#include "rtl/Streams.h"
#include "rtl/Unicode.h"
#include "zip/Compress.h"
#include "zip/Crc32.h"
#include "zip/LumZip.h"
#include "zip/LumZipPrepared.h"

namespace zip {

namespace {

constexpr std::uint64_t FormatLimit = 0xFFFFFFFFu;  // sizes and offsets are 32-bit

int ZlibLevel(TZipCompressionType Type) {
  switch (Type) {
    case TZipCompressionType::ctMaximum: return 9;
    case TZipCompressionType::ctFast:
    case TZipCompressionType::ctSuperFast: return 1;
    case TZipCompressionType::ctNone: return 0;
    case TZipCompressionType::ctNormal:
    case TZipCompressionType::ctUnknown: break;
  }
  return -1;
}

std::int64_t BytesLeft(rtl::TStream& Source) { return std::max<std::int64_t>(0, Source.Size() - Source.Position()); }

}  // namespace

// --- the component's side ----------------------------------------------------------------------

void TLumZip::CreateZip(rtl::TStream& Stream) {
  TDirectoryEnd end;
  end.EndOfCentralDirSignature = DirectoryEndSignature;
  WriteRecord(Stream, end);
}

void TLumZip::RequireOpenForAppend() const {
  if (!FArchiveStream || !FIsZipFile) throw ELumZipError("No ZIP archive is open");
}

void TLumZip::RequireOpen() {
  RequireOpenForAppend();
  FlushDirectory();
}

void TLumZip::FlushDirectory() {
  if (!FDirectoryPending || !FArchiveStream) return;
  FDirectoryPending = false;
  RewriteDirectory(FDirectoryEnd.OffsetOfStartOfCentralDirectory, FPendingComment);
}

void TLumZip::EndUpdate() {
  if (FUpdateDepth > 0 && --FUpdateDepth == 0) FlushDirectory();
}

void TLumZip::CompressProgress(std::int64_t Consumed) {
  if (OnCompressFile) OnCompressFile(this, static_cast<std::int32_t>(Consumed), FCurrentEntrySize);
}

std::string TLumZip::StoredComment() {
  const std::uint16_t length = FDirectoryEnd.ZipfileCommentLength;
  if (length == 0) return {};
  std::string comment(length, '\0');
  FArchiveStream->SetPosition(FCommentPos);
  // A comment cut short by the end of the archive keeps what there is.
  comment.resize(static_cast<size_t>(std::max(0, FArchiveStream->Read(comment.data(), length))));
  return comment;
}

std::string TLumZip::EncodeCentralDirectory() const {
  std::string out;
  size_t total = 0;
  for (int i = 0; i < FEntries.Count(); ++i) total += static_cast<size_t>(FEntries.Items(i).CentralEntrySize());
  out.reserve(total);
  for (int i = 0; i < FEntries.Count(); ++i) FEntries.Items(i).CentralRecord.AppendTo(out);
  return out;
}

std::int64_t TLumZip::WriteDirectory(std::int64_t Offset, const std::string& Comment) {
  rtl::TStream& a = *FArchiveStream;
  const std::string central = EncodeCentralDirectory();
  a.SetPosition(Offset);
  WriteString(a, central);
  FDirectoryEnd.SetDirectory(static_cast<std::uint16_t>(FEntries.Count()), static_cast<std::uint32_t>(central.size()),
                             static_cast<std::uint32_t>(Offset));
  FDirectoryEnd.ZipfileCommentLength = static_cast<std::uint16_t>(Comment.size());
  FDirectoryEndPos = Offset + static_cast<std::int64_t>(central.size());
  WriteRecord(a, FDirectoryEnd);
  FCommentPos = FDirectoryEndPos + TDirectoryEnd::FixedSize;
  WriteString(a, Comment);
  FDirectoryOnDisk = true;
  return FCommentPos + static_cast<std::int64_t>(Comment.size());
}

void TLumZip::RewriteDirectory(std::int64_t Offset, const std::string& Comment) {
  FArchiveStream->SetSize(WriteDirectory(Offset, Comment));
}

void TLumZip::AppendLocalRecord(const std::function<void(rtl::TStream& Archive)>& Write, std::int64_t Growth) {
  // The comment goes behind the new directory, and the new record overwrites where it was.
  const std::string comment = FDirectoryPending ? FPendingComment : StoredComment();
  const std::uint32_t offset = FDirectoryEnd.OffsetOfStartOfCentralDirectory;
  rtl::TStream& archive = *FArchiveStream;
  if (FUpdateDepth > 0) {
    // Within an update only the local record is written; the directory moves behind it.
    archive.SetPosition(offset);
    Write(archive);
    FDirectoryEnd.OffsetOfStartOfCentralDirectory = static_cast<std::uint32_t>(archive.Position());
    FPendingComment = comment;
    FDirectoryPending = true;
  } else {
    archive.SetSize(archive.Size() + Growth);
    archive.SetPosition(offset);
    Write(archive);
    WriteDirectory(archive.Position(), comment);
  }
}

// --- the shared steps of an add ----------------------------------------------------------------

std::string TLumZipEntries::StoredName(const std::string& ItemName) const {
  std::string name = ItemName;
  if (!FOwner.StoreRelativePath()) name = rtl::ExtractFileName(name);  // after the last "\" or ":"
  return ToArchiveName(name);
}

void TLumZipEntries::ReplaceExisting(const std::string& ArchiveName) {
  const int existing = IndexOf(ArchiveName);
  if (existing < 0) return;
  // The replaced entry goes without a notification of its own.
  const bool paused = FOwner.NotifyPaused;
  FOwner.NotifyPaused = true;
  try {
    RemoveEntry(existing);
  } catch (...) {
    FOwner.NotifyPaused = paused;
    throw;
  }
  FOwner.NotifyPaused = paused;
}

std::vector<std::string> TLumZipEntries::MissingFolders(const std::string& Path) const {
  const std::string folder = rtl::ExtractFilePath(ToDiskName(Path));
  std::vector<std::string> missing;
  std::string prefix;
  for (size_t at = 0; at < folder.size();) {
    size_t slash = folder.find('\\', at);
    if (slash == std::string::npos) slash = folder.size() - 1;
    prefix += folder.substr(at, slash + 1 - at);
    at = slash + 1;
    if (IndexOf(prefix) < 0) missing.push_back(prefix);
  }
  return missing;
}

void TLumZipEntries::CheckRoom(const std::vector<std::string>& ArchiveNames, std::int64_t DataBytes) const {
  std::uint64_t records = 0;
  int added = 0;
  for (const std::string& name : ArchiveNames) {
    if (name.empty()) throw ELumZipError("An entry needs a name");
    if (name.size() > 0xFFFF) throw ELumZipError("Name too long for a ZIP archive: " + name.substr(0, 64) + "...");
    if (IndexOf(name) < 0) ++added;
    records += TLocalFile::FixedSize + TCentralDirectoryFile::FixedSize + 2 * name.size();
  }
  if (Count() + added > 0xFFFF) throw ELumZipError("A ZIP archive holds at most 65535 entries");
  const std::uint64_t bound = DataBytes > 0 ? DeflateBound(static_cast<std::uint64_t>(DataBytes)) : 0;
  const std::string last = ArchiveNames.empty() ? std::string() : ArchiveNames.back();
  if (static_cast<std::uint64_t>(DataBytes) > FormatLimit || bound > FormatLimit)
    throw ELumZipError("Entry too large for a ZIP archive: " + last);
  // Judged on the compressor's worst case: the check comes before anything is read or written.
  const TDirectoryEnd& end = FOwner.DirectoryEnd();
  const std::uint64_t size = std::max<std::uint64_t>(
      static_cast<std::uint64_t>(std::max<std::int64_t>(0, FOwner.ArchiveStream()->Size())),
      std::uint64_t{end.OffsetOfStartOfCentralDirectory} + end.SizeOfTheCentralDirectory + TDirectoryEnd::FixedSize +
          end.ZipfileCommentLength);
  if (size + records + bound > FormatLimit) throw ELumZipError("The ZIP archive would reach 4 GiB with " + last);
}

TLumZipEntries::TPrepared TLumZipEntries::Prepare(const std::string& ArchiveName, std::uint16_t Attributes,
                                                  double FileTime, rtl::TStream& Source) {
  TPrepared p;
  p.ArchiveName = ArchiveName;
  p.Attributes = Attributes;
  p.DosTime = rtl::DateTimeToDosDateTime(FileTime);
  const std::int64_t count = BytesLeft(Source);
  // All of it in memory at once; a memory stream lends its bytes instead of a copy.
  rtl::TBuffer copy;
  const std::uint8_t* bytes = nullptr;
  if (auto* memory = dynamic_cast<rtl::TMemoryStream*>(&Source); memory && count > 0) {
    bytes = memory->Memory() + memory->Position();
    memory->Seek(count, rtl::TSeekOrigin::soCurrent);
  } else if (count > 0) {
    copy = rtl::TBuffer(static_cast<size_t>(count));
    Source.ReadBuffer(copy.Data(), count);
    bytes = copy.Data();
  }
  p.Crc = CalculateCrc32(bytes, static_cast<size_t>(count));
  p.UncompressedSize = static_cast<std::uint32_t>(count);
  FArchive.SetCurrentEntrySize(static_cast<std::int32_t>(count));
  if (count > 0) {
    p.Method = 8;
    p.Data = Deflate(bytes, static_cast<size_t>(count), ZlibLevel(FOwner.CompressionType()),
                     [this](std::int64_t Consumed) { FOwner.CompressProgress(Consumed); });
  }
  return p;
}

TLumZipEntriesEntry& TLumZipEntries::Append(const TPrepared& P, std::uint32_t LocalOffset) {
  TLumZipEntriesEntry& e = Add();
  TLocalFile& l = e.LocalRecord;
  l.LocalFileHeaderSignature = LocalFileSignature;
  l.VersionNeededToExtract = 20;
  const std::string& name = P.ArchiveName;
  const bool ascii = std::all_of(name.begin(), name.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
  l.GeneralPurposeBitFlag = FOwner.Utf8Names() && !ascii && rtl::IsUtf8(name) ? FlagUtf8Name : 0;
  l.CompressionMethod = P.Method;
  l.LastModFileTimeDate = P.DosTime;
  l.Crc32 = P.Crc;
  l.CompressedSize = static_cast<std::uint32_t>(P.Data.Length);
  l.UncompressedSize = P.UncompressedSize;
  l.FileNameLength = static_cast<std::uint16_t>(P.ArchiveName.size());
  l.ExtraFieldLength = 0;
  l.FileName = P.ArchiveName;
  e.CentralRecord = CentralRecordOf(l, P.Attributes, LocalOffset);
  return e;
}

void TLumZipEntries::WriteLocal(rtl::TStream& Target, const TLumZipEntriesEntry& Entry, const TPrepared& P) {
  std::string head;
  Entry.LocalRecord.AppendHeaderTo(head);
  WriteString(Target, head);
  Target.WriteBuffer(P.Data.Data(), static_cast<std::int64_t>(P.Data.Length));
}

void TLumZipEntries::Finish(TLumZipEntriesEntry& Entry, double ModifiedTime) {
  Entry.ModifiedTime = ModifiedTime;
  Entry.Encrypted = false;
  Entry.IsDirectory = (Entry.CentralRecord.ExternalFileAttributes & AttrDirectory) != 0;
  Entry.CompressionType = CompressionTypeOf(Entry.CentralRecord.CompressionMethod, Entry.CentralRecord.GeneralPurposeBitFlag);
  FArchive.EntriesChanged(zcAdded);
}

// --- the add operations ------------------------------------------------------------------------

TLumZipEntriesEntry& TLumZipEntries::AddStream(const std::string& ItemName, rtl::TStream& Source) {
  return AddEntry(ItemName, static_cast<std::uint16_t>(AttrArchive), rtl::Now(), Source);
}

TLumZipEntriesEntry& TLumZipEntries::AddEntry(const std::string& ItemName, std::uint16_t Attributes, double FileTime,
                                              rtl::TStream& Source) {
  FArchive.RequireOpenForAppend();
  const bool folders = FOwner.StoreFolders() && FOwner.StoreRelativePath();
  // Everything this call adds is judged against the format's limits before any of it is written.
  std::vector<std::string> names;
  if (folders)
    for (const std::string& prefix : MissingFolders(ItemName))
      if (!StoredName(prefix).empty()) names.push_back(StoredName(prefix));
  names.push_back(StoredName(ItemName));
  CheckRoom(names, BytesLeft(Source));

  if (folders) AddFolderEntries(ItemName, static_cast<std::uint16_t>(AttrDirectory), rtl::Now());
  TLumZipEntriesEntry& entry = FOwner.SaveMethod() == TZipSaveMethod::FastSave
                                   ? AddEntryFast(ItemName, Attributes, FileTime, Source)
                                   : AddEntryRebuild(ItemName, Attributes, FileTime, Source);
  if (FOwner.OnAddItem) FOwner.OnAddItem(&FOwner, ItemName);
  return entry;
}

TLumZipEntriesEntry& TLumZipEntries::AddEntryFast(const std::string& ItemName, std::uint16_t Attributes,
                                                  double FileTime, rtl::TStream& Source) {
  FArchive.RequireOpenForAppend();
  const std::string name = StoredName(ItemName);
  CheckRoom({name}, BytesLeft(Source));
  ReplaceExisting(name);
  const TPrepared p = Prepare(name, Attributes, FileTime, Source);
  // The new local record goes where the directory starts.
  TLumZipEntriesEntry& entry = Append(p, FOwner.DirectoryEnd().OffsetOfStartOfCentralDirectory);
  FArchive.AppendLocalRecord([&](rtl::TStream& Archive) { WriteLocal(Archive, entry, p); },
                             entry.LocalEntrySize() + entry.CentralEntrySize());
  Finish(entry, FileTime);
  return entry;
}

bool TLumZipEntries::AddFolderEntries(const std::string& Path, std::uint16_t Attributes, double FileTime) {
  FArchive.RequireOpenForAppend();
  for (const std::string& prefix : MissingFolders(Path)) {
    // A level whose stored name would be empty (no relative paths kept) makes no entry.
    if (StoredName(prefix).empty()) continue;
    rtl::TMemoryStream none;
    if (FOwner.SaveMethod() == TZipSaveMethod::FastSave)
      AddEntryFast(prefix, Attributes, FileTime, none);
    else
      AddEntryRebuild(prefix, Attributes, FileTime, none);
  }
  return true;
}

}  // namespace zip
