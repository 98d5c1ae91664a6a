// The rebuild of an archive into a compacted copy, the replacement of the archive's content by
// such a copy, and the removal of entries.
#include <algorithm>

#include "rtl/Buffer.h"
#include "rtl/FileSystem.h"
#include "rtl/Streams.h"
#include "zip/LumZip.h"
#include "zip/WorkImage.h"

namespace zip {

namespace {

constexpr std::uint32_t DataDescriptorSignature = 0x08074B50;

}  // namespace

void TLumZip::RebuildArchive(rtl::TStream& Target) {
  RebuildLocalRecords(Target);
  RebuildCentralDirectory(Target);
  RebuildEndRecord(Target);
}

void TLumZip::RebuildLocalRecords(rtl::TStream& Target) {
  RequireOpen();
  const int n = FEntries.Count();
  FNewLocalOffsets.assign(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) {
    const TLumZipEntriesEntry& entry = FEntries.Items(i);
    const TLocalFile local = FEntries.ReadLocalRecord(*FArchiveStream, entry, false);
    // Without its local header, or with its data cut off, an entry cannot be copied: it is left
    // out rather than written as a record that points at nothing.
    if (local.LocalFileHeaderSignature != LocalFileSignature || local.CompressedData.size() < local.CompressedSize) {
      FNewLocalOffsets[static_cast<size_t>(i)] = DroppedEntry;
    } else {
      FNewLocalOffsets[static_cast<size_t>(i)] = static_cast<std::uint32_t>(Target.Position());
      std::string head;
      local.AppendHeaderTo(head);
      WriteString(Target, head);
      WriteString(Target, local.CompressedData);
      if (local.GeneralPurposeBitFlag & FlagDataDescriptor) {
        // The flag stays, so the descriptor that it announces follows the data in the copy too.
        std::uint8_t descriptor[16];
        PutU32(descriptor, DataDescriptorSignature);
        PutU32(descriptor + 4, local.Crc32);
        PutU32(descriptor + 8, local.CompressedSize);
        PutU32(descriptor + 12, local.UncompressedSize);
        Target.WriteBuffer(descriptor, sizeof descriptor);
      }
    }
    if (OnRebuildZip) OnRebuildZip(this, i, n - 1);
  }
}

void TLumZip::RebuildCentralDirectory(rtl::TStream& Target) {
  RequireOpen();
  const int n = FEntries.Count();
  FNewLocalOffsets.resize(std::max<size_t>(FNewLocalOffsets.size(), static_cast<size_t>(n)), DroppedEntry);
  FNewDirectoryEnd = FDirectoryEnd;
  const std::int64_t start = Target.Position();
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t offset = FNewLocalOffsets[static_cast<size_t>(i)];
    if (offset != DroppedEntry) {
      TCentralDirectoryFile c = FEntries.Items(i).CentralRecord;
      c.RelativeOffsetOfLocalHeader = offset;
      std::string record;
      c.AppendTo(record);
      WriteString(Target, record);
      ++kept;
    }
    if (OnRebuildZip) OnRebuildZip(this, i, n - 1);
  }
  FNewDirectoryEnd.SetDirectory(static_cast<std::uint16_t>(kept), static_cast<std::uint32_t>(Target.Position() - start),
                                static_cast<std::uint32_t>(start));
}

void TLumZip::RebuildEndRecord(rtl::TStream& Target) {
  RequireOpen();
  const std::string comment = StoredComment();
  FNewDirectoryEnd.ZipfileCommentLength = static_cast<std::uint16_t>(comment.size());
  FRebuiltDirectoryEndPos = Target.Position();
  WriteRecord(Target, FNewDirectoryEnd);
  FRebuiltCommentPos = Target.Position();
  WriteString(Target, comment);
  if (OnRebuildZip) OnRebuildZip(this, 100, 100);
}

void TLumZip::ReplaceArchiveContents(rtl::TStream& Image) {
  RequireOpen();
  rtl::TStream& archive = *FArchiveStream;
  Image.SetPosition(0);
  const std::int64_t size = Image.Size();
  const std::int64_t oldSize = archive.Size();
  try {
    archive.SetSize(size);
  } catch (...) {
    try {
      archive.SetSize(oldSize);
    } catch (...) {
    }
    throw;
  }
  archive.SetPosition(0);
  if (size > 0) archive.CopyFrom(Image, size);
}

void TLumZip::RebuildThroughImage(const std::function<void(rtl::TStream& Image)>& BeforeDirectory) {
  TWorkImage image(*this);
  RebuildLocalRecords(image.Stream());
  if (BeforeDirectory) BeforeDirectory(image.Stream());
  RebuildCentralDirectory(image.Stream());
  RebuildEndRecord(image.Stream());
  ReplaceArchiveContents(image.Stream());
}

void TLumZip::SetRebuiltLocalOffset(int Index, std::uint32_t Offset) {
  FNewLocalOffsets[static_cast<size_t>(Index)] = Offset;
}

void TLumZip::AdoptRebuiltDirectory() {
  FDirectoryEnd = FNewDirectoryEnd;
  FDirectoryEndPos = FRebuiltDirectoryEndPos;
  FCommentPos = FRebuiltCommentPos;
  FDirectoryOnDisk = true;
}

std::string TLumZip::MakeTempFileName() {
  const std::string folder = rtl::GetTempFolder();
  const std::string name = folder.empty() ? std::string() : rtl::CreateTempFile(folder, "");
  // Creating a file under the current directory's own path then fails with the file error.
  return name.empty() ? rtl::GetCurrentDir() : name;
}

// --- removal -----------------------------------------------------------------------------------

std::int64_t TLumZipEntries::StoredLocalSize(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry) const {
  const TLocalFile local = ReadLocalRecord(Stream, Entry, true);
  if (local.LocalFileHeaderSignature != LocalFileSignature) return -1;
  std::int64_t end = Stream.Position() + local.CompressedSize;
  if (local.GeneralPurposeBitFlag & FlagDataDescriptor) {
    // The descriptor's own signature is optional.
    std::uint8_t b[4] = {};
    Stream.SetPosition(end);
    end += Stream.Read(b, 4) == 4 && GetU32(b) == DataDescriptorSignature ? 16 : 12;
  }
  if (end > Stream.Size()) return -1;
  return end - Entry.CentralRecord.RelativeOffsetOfLocalHeader;
}

void TLumZipEntries::RemoveEntry(int Index) {
  FArchive.RequireOpen();
  const TLumZipEntriesEntry& entry = Items(Index);
  rtl::TStream& archive = *FOwner.ArchiveStream();
  const std::int64_t gapStart = entry.CentralRecord.RelativeOffsetOfLocalHeader;
  const std::int64_t gapLength = StoredLocalSize(archive, entry);
  Delete(Index);
  // In place only when the record is known and lies wholly before the directory.
  const bool inPlace = FOwner.SaveMethod() == TZipSaveMethod::FastSave && Count() > 0 && gapLength > 0 &&
                       FArchive.DirectoryOnDisk() &&
                       gapStart + gapLength <= FOwner.DirectoryEnd().OffsetOfStartOfCentralDirectory;
  if (inPlace)
    RemoveInPlace(gapStart, gapLength);
  else
    RemoveByRebuild();
  FArchive.EntriesChanged(zcRemoved);
}

void TLumZipEntries::RemoveByRebuild() {
  FArchive.RebuildThroughImage(nullptr);
  LoadDirectory(*FOwner.ArchiveStream());  // every entry object is made anew
}

void TLumZipEntries::RemoveInPlace(std::int64_t GapStart, std::int64_t GapLength) {
  rtl::TStream& archive = *FOwner.ArchiveStream();
  const std::string comment = FArchive.StoredComment();
  // Everything behind the gap moves down by its length, in one piece.
  const std::int64_t tailStart = GapStart + GapLength;
  const std::int64_t tailLength = archive.Size() - tailStart;
  if (tailLength > 0) {
    rtl::TBuffer tail(static_cast<size_t>(tailLength));
    archive.SetPosition(tailStart);
    archive.ReadBuffer(tail.Data(), tailLength);
    archive.SetPosition(GapStart);
    archive.WriteBuffer(tail.Data(), tailLength);
  }
  for (int i = 0; i < Count(); ++i) {
    std::uint32_t& offset = Items(i).CentralRecord.RelativeOffsetOfLocalHeader;
    if (offset > GapStart) offset -= static_cast<std::uint32_t>(GapLength);
  }
  // The old directory moved with the tail; the new one goes where it now starts.
  FArchive.RewriteDirectory(FOwner.DirectoryEnd().OffsetOfStartOfCentralDirectory - GapLength, comment);
}

}  // namespace zip
