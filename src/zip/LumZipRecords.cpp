#include "zip/LumZipRecords.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

namespace zip {

void TLocalFile::Decode(const std::uint8_t* F) {
  LocalFileHeaderSignature = GetU32(F + 0);
  VersionNeededToExtract = GetU16(F + 4);
  GeneralPurposeBitFlag = GetU16(F + 6);
  CompressionMethod = GetU16(F + 8);
  LastModFileTimeDate = GetU32(F + 10);
  Crc32 = GetU32(F + 14);
  CompressedSize = GetU32(F + 18);
  UncompressedSize = GetU32(F + 22);
  FileNameLength = GetU16(F + 26);
  ExtraFieldLength = GetU16(F + 28);
}

void TLocalFile::Encode(std::uint8_t* F) const {
  PutU32(F + 0, LocalFileHeaderSignature);
  PutU16(F + 4, VersionNeededToExtract);
  PutU16(F + 6, GeneralPurposeBitFlag);
  PutU16(F + 8, CompressionMethod);
  PutU32(F + 10, LastModFileTimeDate);
  PutU32(F + 14, Crc32);
  PutU32(F + 18, CompressedSize);
  PutU32(F + 22, UncompressedSize);
  PutU16(F + 26, FileNameLength);
  PutU16(F + 28, ExtraFieldLength);
}

void TCentralDirectoryFile::Decode(const std::uint8_t* F) {
  CentralFileHeaderSignature = GetU32(F + 0);
  VersionMadeBy = GetU16(F + 4);
  VersionNeededToExtract = GetU16(F + 6);
  GeneralPurposeBitFlag = GetU16(F + 8);
  CompressionMethod = GetU16(F + 10);
  LastModFileTimeDate = GetU32(F + 12);
  Crc32 = GetU32(F + 16);
  CompressedSize = GetU32(F + 20);
  UncompressedSize = GetU32(F + 24);
  FileNameLength = GetU16(F + 28);
  ExtraFieldLength = GetU16(F + 30);
  FileCommentLength = GetU16(F + 32);
  DiskNumberStart = GetU16(F + 34);
  InternalFileAttributes = GetU16(F + 36);
  ExternalFileAttributes = GetU32(F + 38);
  RelativeOffsetOfLocalHeader = GetU32(F + 42);
}

void TCentralDirectoryFile::Encode(std::uint8_t* F) const {
  PutU32(F + 0, CentralFileHeaderSignature);
  PutU16(F + 4, VersionMadeBy);
  PutU16(F + 6, VersionNeededToExtract);
  PutU16(F + 8, GeneralPurposeBitFlag);
  PutU16(F + 10, CompressionMethod);
  PutU32(F + 12, LastModFileTimeDate);
  PutU32(F + 16, Crc32);
  PutU32(F + 20, CompressedSize);
  PutU32(F + 24, UncompressedSize);
  PutU16(F + 28, FileNameLength);
  PutU16(F + 30, ExtraFieldLength);
  PutU16(F + 32, FileCommentLength);
  PutU16(F + 34, DiskNumberStart);
  PutU16(F + 36, InternalFileAttributes);
  PutU32(F + 38, ExternalFileAttributes);
  PutU32(F + 42, RelativeOffsetOfLocalHeader);
}

void TDirectoryEnd::Decode(const std::uint8_t* F) {
  EndOfCentralDirSignature = GetU32(F + 0);
  NumberOfThisDisk = GetU16(F + 4);
  NumberOfTheDiskWithTheStart = GetU16(F + 6);
  TotalNumberOfEntriesOnThisDisk = GetU16(F + 8);
  TotalNumberOfEntries = GetU16(F + 10);
  SizeOfTheCentralDirectory = GetU32(F + 12);
  OffsetOfStartOfCentralDirectory = GetU32(F + 16);
  ZipfileCommentLength = GetU16(F + 20);
}

void TDirectoryEnd::Encode(std::uint8_t* F) const {
  PutU32(F + 0, EndOfCentralDirSignature);
  PutU16(F + 4, NumberOfThisDisk);
  PutU16(F + 6, NumberOfTheDiskWithTheStart);
  PutU16(F + 8, TotalNumberOfEntriesOnThisDisk);
  PutU16(F + 10, TotalNumberOfEntries);
  PutU32(F + 12, SizeOfTheCentralDirectory);
  PutU32(F + 16, OffsetOfStartOfCentralDirectory);
  PutU16(F + 20, ZipfileCommentLength);
}

namespace {

template <class TRecord>
void AppendFixed(const TRecord& Record, std::string& Out) {
  std::uint8_t fixed[TRecord::FixedSize];
  Record.Encode(fixed);
  Out.append(reinterpret_cast<const char*>(fixed), sizeof fixed);
}

}  // namespace

void TLocalFile::AppendHeaderTo(std::string& Out) const {
  AppendFixed(*this, Out);
  Out += FileName;
  Out += ExtraField;
}

void TCentralDirectoryFile::AppendTo(std::string& Out) const {
  AppendFixed(*this, Out);
  Out += FileName;
  Out += ExtraField;
  Out += FileComment;
}

void TDirectoryEnd::AppendTo(std::string& Out) const { AppendFixed(*this, Out); }

void TDirectoryEnd::SetDirectory(std::uint16_t Entries, std::uint32_t Size, std::uint32_t Offset) {
  EndOfCentralDirSignature = DirectoryEndSignature;
  TotalNumberOfEntriesOnThisDisk = Entries;
  TotalNumberOfEntries = Entries;
  SizeOfTheCentralDirectory = Size;
  OffsetOfStartOfCentralDirectory = Offset;
}

void WriteString(rtl::TStream& Target, const std::string& Bytes) {
  Target.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
}

void WriteRecord(rtl::TStream& Target, const TDirectoryEnd& End) {
  std::string bytes;
  End.AppendTo(bytes);
  WriteString(Target, bytes);
}

TCentralDirectoryFile CentralRecordOf(const TLocalFile& Local, std::uint32_t ExternalAttributes,
                                      std::uint32_t LocalOffset) {
  TCentralDirectoryFile c;
  c.CentralFileHeaderSignature = CentralFileSignature;
  c.VersionMadeBy = 20;
  c.VersionNeededToExtract = Local.VersionNeededToExtract;
  c.GeneralPurposeBitFlag = Local.GeneralPurposeBitFlag;
  c.CompressionMethod = Local.CompressionMethod;
  c.LastModFileTimeDate = Local.LastModFileTimeDate;
  c.Crc32 = Local.Crc32;
  c.CompressedSize = Local.CompressedSize;
  c.UncompressedSize = Local.UncompressedSize;
  c.FileNameLength = Local.FileNameLength;
  c.ExtraFieldLength = Local.ExtraFieldLength;
  c.ExternalFileAttributes = ExternalAttributes;
  c.RelativeOffsetOfLocalHeader = LocalOffset;
  c.FileName = Local.FileName;
  c.ExtraField = Local.ExtraField;
  return c;
}

TZipCompressionType CompressionTypeOf(std::uint16_t Method, std::uint16_t Flag) {
  if (Method != 8 && Method != 9) return TZipCompressionType::ctUnknown;
  switch (Flag & FlagLevelMask) {
    case 0x0002: return TZipCompressionType::ctMaximum;
    case 0x0004: return TZipCompressionType::ctFast;
    case 0x0006: return TZipCompressionType::ctSuperFast;
    default: return TZipCompressionType::ctNormal;
  }
}

namespace {

struct TDosParts {
  int Year, Month, Day, Hour, Min, Sec;
};

TDosParts Split(std::uint32_t DosDateTime) {
  const unsigned time = DosDateTime & 0xFFFF;
  const unsigned date = DosDateTime >> 16;
  return {static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 0x0F), static_cast<int>(date & 0x1F),
          static_cast<int>(time >> 11),         static_cast<int>((time >> 5) & 0x3F), static_cast<int>((time & 0x1F) * 2)};
}

}  // namespace

bool TryDosDateTimeToDateTime(std::uint32_t DosDateTime, double& Value) {
  const TDosParts p = Split(DosDateTime);
  double d, t;
  if (!rtl::TryEncodeDate(p.Year, p.Month, p.Day, d) || !rtl::TryEncodeTime(p.Hour, p.Min, p.Sec, 0, t)) return false;
  Value = d + t;
  return true;
}

double DosDateTimeToDateTime(std::uint32_t DosDateTime) {
  const TDosParts p = Split(DosDateTime);
  double d, t;
  if (!rtl::TryEncodeDate(p.Year, p.Month, p.Day, d)) rtl::ConvertDateError();
  if (!rtl::TryEncodeTime(p.Hour, p.Min, p.Sec, 0, t)) rtl::ConvertTimeError();
  return d + t;
}

namespace {

void ReplaceAll(std::string& S, const std::string& From, const std::string& To) {
  size_t at = 0;
  while ((at = S.find(From, at)) != std::string::npos) {
    S.replace(at, From.size(), To);
    at += To.size();
  }
}

// Deletes everything up to and including the first Mark, when there is one.
bool CutThrough(std::string& S, const std::string& Mark) {
  const size_t at = S.find(Mark);
  if (at == std::string::npos) return false;
  S.erase(0, at + Mark.size());
  return true;
}

}  // namespace

std::string ToArchiveName(const std::string& Path) {
  std::string s = Path;
  ReplaceAll(s, "\\", "/");
  CutThrough(s, ":/");
  // //server/share/rest: the server and share levels go with the doubled separator.
  if (CutThrough(s, "//")) {
    CutThrough(s, "/");
    CutThrough(s, "/");
  }
  return s;
}

std::string ToDiskName(const std::string& Path) {
  std::string s = ToArchiveName(Path);
  ReplaceAll(s, "/", "\\");
  return s;
}

std::string ListName(const std::string& Name) {
  std::string s = Name;
  ReplaceAll(s, "//", "\\");
  ReplaceAll(s, "/", "\\");
  CutThrough(s, ":\\");
  return s;
}

}  // namespace zip
