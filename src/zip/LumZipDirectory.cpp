// Loading an archive's directory: the end record, the central directory, the local headers, and
// the scan of local headers for archives whose directory cannot be found.
#include <algorithm>
#include <vector>

#include "rtl/Streams.h"
#include "zip/LumZip.h"

namespace zip {

namespace {

// Reads up to Length bytes; an archive that ends early leaves the rest out.
std::string ReadUpTo(rtl::TStream& Stream, std::uint32_t Length) {
  std::string s(Length, '\0');
  if (Length == 0) return s;
  s.resize(static_cast<size_t>(std::max<std::int32_t>(0, Stream.Read(s.data(), static_cast<std::int32_t>(Length)))));
  return s;
}

// Reads exactly Length bytes or raises the stream read error.
std::string ReadExactly(rtl::TStream& Stream, std::uint32_t Length) {
  std::string s(Length, '\0');
  if (Length > 0) Stream.ReadBuffer(s.data(), Length);
  return s;
}

bool ReadSignature(rtl::TStream& Stream, std::int64_t At, std::uint32_t& Signature) {
  std::uint8_t b[4];
  Stream.SetPosition(At);
  if (Stream.Read(b, 4) != 4) return false;
  Signature = GetU32(b);
  return true;
}

}  // namespace

void TLumZipEntries::LoadDirectory(rtl::TStream& Stream) {
  FIsZipFile = false;
  Clear();
  FOwner.FDirectoryOnDisk = false;
  if (FindDirectoryEnd(Stream)) {
    FOwner.FDirectoryOnDisk = true;  // the writers may rewrite the end record where it lies
    if (ReadCentralDirectory(Stream)) {
      FIsZipFile = true;
      ReadLocalHeaders(Stream);
    }
  } else if (ScanLocalHeaders(Stream)) {
    FIsZipFile = Count() > 0;
    if (FIsZipFile) FOwner.FBadEntriesFound = true;
  }
  if (!FIsZipFile) Clear();
}

// Searches backwards for the end record in up to three windows, as far down as a comment of
// the largest size can push it.
bool TLumZipEntries::FindDirectoryEnd(rtl::TStream& Stream) {
  const std::int64_t size = Stream.Size();
  if (size < TDirectoryEnd::FixedSize) return false;

  struct TWindow {
    std::int64_t Start, Budget;
  };
  std::vector<TWindow> windows{{size - 22, std::min<std::int64_t>(size, 256)}};
  if (size >= 1024) {  // window 1 then ran with its full 256
    windows.push_back({size - 278, 1024});
    if (size >= 65536) windows.push_back({size - 1046, 65536});
  }

  for (const TWindow& w : windows) {
    // The window's bytes are read once; the walk then runs in memory.
    const std::int64_t low = std::max<std::int64_t>(0, w.Start - w.Budget);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(w.Start - low + 4));
    Stream.SetPosition(low);
    const std::int32_t got = Stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (got < static_cast<std::int32_t>(bytes.size())) bytes.resize(static_cast<size_t>(std::max(got, 0)));

    std::int64_t p = w.Start;
    for (std::int64_t budget = w.Budget; budget >= 0 && p >= 0;) {
      const auto at = static_cast<size_t>(p - low);
      if (at + 4 <= bytes.size() && GetU32(&bytes[at]) == DirectoryEndSignature) {
        std::uint8_t fixed[TDirectoryEnd::FixedSize] = {};
        Stream.SetPosition(p);
        Stream.Read(fixed, TDirectoryEnd::FixedSize);
        FOwner.FDirectoryEnd.Decode(fixed);
        FOwner.FDirectoryEndPos = p;
        FOwner.FCommentPos = p + TDirectoryEnd::FixedSize;
        FOwner.FCommentList.Clear();
        return true;
      }
      // No signature can start within the three bytes below a "P".
      const int step = at < bytes.size() && bytes[at] == 'P' ? 4 : 1;
      p -= step;
      budget -= step;
    }
  }
  return false;
}

bool TLumZipEntries::ReadCentralDirectory(rtl::TStream& Stream) {
  const int total = FOwner.FDirectoryEnd.TotalNumberOfEntriesOnThisDisk;
  try {
    Stream.SetPosition(FOwner.FDirectoryEnd.OffsetOfStartOfCentralDirectory);
    for (int i = 0; i < total; ++i) {
      std::uint8_t fixed[TCentralDirectoryFile::FixedSize] = {};
      // A directory cut off inside a record is no directory.
      if (Stream.Read(fixed, TCentralDirectoryFile::FixedSize) != TCentralDirectoryFile::FixedSize) return false;
      TCentralDirectoryFile record;
      record.Decode(fixed);
      TLumZipEntriesEntry& entry = Add();
      record.FileName = ReadExactly(Stream, record.FileNameLength);
      record.ExtraField = ReadExactly(Stream, record.ExtraFieldLength);
      record.FileComment = ReadExactly(Stream, record.FileCommentLength);
      entry.CentralRecord = std::move(record);
      entry.DeriveFromCentralRecord();
      if (FOwner.OnZipOpen) FOwner.OnZipOpen(&FOwner, i, total);
    }
  } catch (...) {
    return false;
  }
  return Count() == total;
}

void TLumZipEntries::ReadLocalHeaders(rtl::TStream& Stream) {
  FOwner.FBadEntriesFound = false;
  const int total = FOwner.FDirectoryEnd.TotalNumberOfEntriesOnThisDisk;
  for (int i = 0; i < Count(); ++i) {
    if (FOwner.OnZipOpen) FOwner.OnZipOpen(&FOwner, i, total);
    TLumZipEntriesEntry& entry = Items(i);
    entry.LocalRecord = ReadLocalRecord(Stream, entry, true);
    if (entry.LocalRecord.LocalFileHeaderSignature != LocalFileSignature) FOwner.FBadEntriesFound = true;
  }
}

TLocalFile TLumZipEntries::ReadLocalRecord(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry,
                                           bool HeaderOnly) const {
  TLocalFile local;
  const std::int64_t at = Entry.CentralRecord.RelativeOffsetOfLocalHeader;
  std::uint32_t signature = 0;
  if (!ReadSignature(Stream, at, signature) || signature != LocalFileSignature) return local;

  std::uint8_t fixed[TLocalFile::FixedSize];
  Stream.SetPosition(at);
  if (Stream.Read(fixed, TLocalFile::FixedSize) != TLocalFile::FixedSize) return local;  // cut off: no header
  local.Decode(fixed);
  local.FileName = ReadUpTo(Stream, local.FileNameLength);
  local.ExtraField = ReadUpTo(Stream, local.ExtraFieldLength);
  if (local.GeneralPurposeBitFlag & FlagDataDescriptor) {
    // The header's values are deferred to a descriptor; the central record has them.
    local.Crc32 = Entry.CentralRecord.Crc32;
    local.CompressedSize = Entry.CentralRecord.CompressedSize;
    local.UncompressedSize = Entry.CentralRecord.UncompressedSize;
  }
  if (!HeaderOnly) {
    const std::int64_t left = std::max<std::int64_t>(0, Stream.Size() - Stream.Position());
    local.CompressedData = ReadUpTo(Stream, static_cast<std::uint32_t>(std::min<std::int64_t>(local.CompressedSize, left)));
  }
  return local;
}

void TLumZipEntries::LocateFileData(rtl::TStream& Stream, const TLumZipEntriesEntry& Entry, TLocalFile& Local,
                                    std::int64_t& Start, std::int64_t& Length) const {
  Local = ReadLocalRecord(Stream, Entry, true);
  Start = Stream.Position();
  const std::int64_t left = std::max<std::int64_t>(0, Stream.Size() - Start);
  Length = Local.LocalFileHeaderSignature == LocalFileSignature ? std::min<std::int64_t>(Local.CompressedSize, left) : 0;
}

bool TLumZipEntries::ScanLocalHeaders(rtl::TStream& Stream) {
  FLocalHeaderCount = 0;
  Clear();
  std::int64_t p = 0;
  int count = 0;
  std::int64_t sizeSum = 0;
  const std::int64_t size = Stream.Size();
  bool found = false;
  for (;;) {
    std::uint32_t signature = 0;
    if (!ReadSignature(Stream, p, signature) || signature != LocalFileSignature) break;
    found = true;
    ++FLocalHeaderCount;
    try {
      std::uint8_t fixed[TLocalFile::FixedSize];
      Stream.SetPosition(p);
      Stream.ReadBuffer(fixed, TLocalFile::FixedSize);
      TLocalFile local;
      local.Decode(fixed);
      local.FileName = ReadExactly(Stream, local.FileNameLength);
      local.ExtraField = ReadExactly(Stream, local.ExtraFieldLength);
      const std::int64_t next = Stream.Position() + local.CompressedSize;

      TCentralDirectoryFile c;
      c.CentralFileHeaderSignature = CentralFileSignature;
      c.VersionMadeBy = 20;
      c.VersionNeededToExtract = local.VersionNeededToExtract;
      c.GeneralPurposeBitFlag = local.GeneralPurposeBitFlag;
      c.CompressionMethod = local.CompressionMethod;
      c.LastModFileTimeDate = local.LastModFileTimeDate;
      c.Crc32 = local.Crc32;
      c.CompressedSize = local.CompressedSize;
      c.UncompressedSize = local.UncompressedSize;
      c.FileNameLength = local.FileNameLength;
      c.ExtraFieldLength = local.ExtraFieldLength;
      c.ExternalFileAttributes = !local.FileName.empty() && local.FileName.back() == '/' ? AttrDirectory : AttrArchive;
      c.RelativeOffsetOfLocalHeader = static_cast<std::uint32_t>(p);
      c.FileName = local.FileName;
      c.ExtraField = local.ExtraField;

      TLumZipEntriesEntry& entry = Add();
      entry.CentralRecord = std::move(c);
      entry.DeriveFromCentralRecord();
      sizeSum += entry.CentralEntrySize();
      ++count;
      p = next;
    } catch (...) {
      break;  // a header cut off by the end of the stream: as though it were not there
    }
  }
  TDirectoryEnd& end = FOwner.FDirectoryEnd;
  end = TDirectoryEnd{};
  end.EndOfCentralDirSignature = DirectoryEndSignature;
  end.TotalNumberOfEntriesOnThisDisk = static_cast<std::uint16_t>(count);
  end.TotalNumberOfEntries = static_cast<std::uint16_t>(count);
  end.SizeOfTheCentralDirectory = static_cast<std::uint32_t>(sizeSum);
  end.OffsetOfStartOfCentralDirectory = static_cast<std::uint32_t>(std::min<std::int64_t>(p, size));
  return found;
}

}  // namespace zip
