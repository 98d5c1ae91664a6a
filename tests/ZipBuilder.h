#pragma once
// Hand-built ZIP archives for tests: every field can be set, so that odd and broken archives
// are as easy to make as good ones.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct TFixtureEntry {
  std::string Name{};
  std::string Data{};                // uncompressed bytes
  std::uint16_t Method = 8;          // 0 stored, 8 deflate (raw), 12 bzip2; others stored as they are
  std::uint16_t Flag = 0;
  std::uint32_t DosTime = 0x5A2B6000;  // 2025-01-11 12:00:00
  std::uint32_t ExternalAttr = 0x20;
  std::string Extra{};
  std::string Comment{};
  bool DataDescriptor = false;       // sizes and CRC only in a descriptor behind the data (flag bit 3)
  bool OmitLocalHeader = false;      // the central record points at bytes that are no header
  std::int64_t UncompressedSizeOverride = -1;  // a lie in the central record
  std::int64_t CompressedOverride = -1;        // -1: the real compressed data; else truncate/extend to this
};

struct TFixtureArchive {
  std::vector<TFixtureEntry> Entries;
  std::string Prefix;      // bytes in front of the first record (offsets account for them)
  std::string Comment;     // archive comment
  bool CentralDirectory = true;  // false: local records only
};

std::string Compress(const std::string& Data, std::uint16_t Method, int Level = 6);
std::string BuildZip(const TFixtureArchive& Archive);
std::uint32_t Crc32Of(const std::string& Data);

// A simple jar with a manifest of the given text and a few media-bearing entries.
std::string BuildJar(const std::string& Manifest);

}  // namespace testing_support
