#pragma once
// The on-disk records of a ZIP archive, the entry's derived facts, and the name forms.
#include <cstdint>
#include <string>

namespace rtl { class TStream; }

namespace zip {

inline constexpr std::uint32_t LocalFileSignature = 0x04034B50;
inline constexpr std::uint32_t CentralFileSignature = 0x02014B50;
inline constexpr std::uint32_t DirectoryEndSignature = 0x06054B50;

inline constexpr std::uint16_t FlagEncrypted = 0x0001;
inline constexpr std::uint16_t FlagLevelMask = 0x0006;
inline constexpr std::uint16_t FlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t FlagUtf8Name = 0x0800;

inline constexpr std::uint32_t AttrDirectory = 0x10;
inline constexpr std::uint32_t AttrArchive = 0x20;

enum class TZipCompressionType { ctNormal, ctMaximum, ctFast, ctSuperFast, ctNone, ctUnknown };
enum class TZipSaveMethod { FastSave, RebuildAll };
enum class TOverwriteAction { oaSkip, oaSkipAll, oaOverwrite, oaOverwriteAll };

// Local file header: 30 fixed bytes, then name, extra field and file data.
struct TLocalFile {
  static constexpr int FixedSize = 30;
  std::uint32_t LocalFileHeaderSignature = 0;
  std::uint16_t VersionNeededToExtract = 0;
  std::uint16_t GeneralPurposeBitFlag = 0;
  std::uint16_t CompressionMethod = 0;
  std::uint32_t LastModFileTimeDate = 0;
  std::uint32_t Crc32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t FileNameLength = 0;
  std::uint16_t ExtraFieldLength = 0;
  std::string FileName;
  std::string ExtraField;
  std::string CompressedData;  // empty when only the header was read

  void Decode(const std::uint8_t* Fixed);
  void Encode(std::uint8_t* Fixed) const;
  // The header as the archive holds it: the fixed bytes, name and extra field (no data).
  void AppendHeaderTo(std::string& Out) const;
};

// Central directory file header: 46 fixed bytes, then name, extra field and comment.
struct TCentralDirectoryFile {
  static constexpr int FixedSize = 46;
  std::uint32_t CentralFileHeaderSignature = 0;
  std::uint16_t VersionMadeBy = 0;
  std::uint16_t VersionNeededToExtract = 0;
  std::uint16_t GeneralPurposeBitFlag = 0;
  std::uint16_t CompressionMethod = 0;
  std::uint32_t LastModFileTimeDate = 0;
  std::uint32_t Crc32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t FileNameLength = 0;
  std::uint16_t ExtraFieldLength = 0;
  std::uint16_t FileCommentLength = 0;
  std::uint16_t DiskNumberStart = 0;
  std::uint16_t InternalFileAttributes = 0;
  std::uint32_t ExternalFileAttributes = 0;
  std::uint32_t RelativeOffsetOfLocalHeader = 0;
  std::string FileName;
  std::string ExtraField;
  std::string FileComment;

  void Decode(const std::uint8_t* Fixed);
  void Encode(std::uint8_t* Fixed) const;
  // The record as the archive holds it: the fixed bytes, name, extra field and comment.
  void AppendTo(std::string& Out) const;
};

// The central record of an entry whose local record is Local, at LocalOffset.
TCentralDirectoryFile CentralRecordOf(const TLocalFile& Local, std::uint32_t ExternalAttributes,
                                      std::uint32_t LocalOffset);

// End of central directory record: the 22 fixed bytes; the comment that follows is not part of it.
struct TDirectoryEnd {
  static constexpr int FixedSize = 22;
  std::uint32_t EndOfCentralDirSignature = 0;
  std::uint16_t NumberOfThisDisk = 0;
  std::uint16_t NumberOfTheDiskWithTheStart = 0;
  std::uint16_t TotalNumberOfEntriesOnThisDisk = 0;
  std::uint16_t TotalNumberOfEntries = 0;
  std::uint32_t SizeOfTheCentralDirectory = 0;
  std::uint32_t OffsetOfStartOfCentralDirectory = 0;
  std::uint16_t ZipfileCommentLength = 0;

  void Decode(const std::uint8_t* Fixed);
  void Encode(std::uint8_t* Fixed) const;
  void AppendTo(std::string& Out) const;
  // The signature, and a directory of Entries records in Size bytes at Offset, on this one disk.
  void SetDirectory(std::uint16_t Entries, std::uint32_t Size, std::uint32_t Offset);
};

// Writes the bytes at the stream's position; the end record's bytes.
void WriteString(rtl::TStream& Target, const std::string& Bytes);
void WriteRecord(rtl::TStream& Target, const TDirectoryEnd& End);

// Compression type of an entry from its method and flag bits.
TZipCompressionType CompressionTypeOf(std::uint16_t Method, std::uint16_t Flag);

// DOS date (high half) and time (low half) to a date-time value (days since 30 December 1899).
// Raises EConvertError for fields that name no real moment (an all-zero field, month 13 ...).
double DosDateTimeToDateTime(std::uint32_t DosDateTime);
bool TryDosDateTimeToDateTime(std::uint32_t DosDateTime, double& Value);

// Any path to archive form: "/" separators, drive and server parts cut off.
std::string ToArchiveName(const std::string& Path);
// Archive form with "\" separators.
std::string ToDiskName(const std::string& Path);
// The form in which entry names are listed.
std::string ListName(const std::string& Name);

// Little-endian access to record bytes.
inline std::uint16_t GetU16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
inline std::uint32_t GetU32(const std::uint8_t* P) {
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}
inline void PutU16(std::uint8_t* P, std::uint16_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}
inline void PutU32(std::uint8_t* P, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<std::uint8_t>(V >> (8 * i));
}

}  // namespace zip
