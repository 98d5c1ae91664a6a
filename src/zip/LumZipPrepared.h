#pragma once
// A new entry made ready before its records are placed: shared by both add variants.
#include <cstdint>
#include <string>

#include "zip/Compress.h"
#include "zip/LumZip.h"

namespace zip {

struct TLumZipEntries::TPrepared {
  std::string ArchiveName;
  std::uint16_t Attributes = 0;
  std::uint32_t DosTime = 0;
  std::uint32_t Crc = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t Method = 0;
  TDeflated Data;  // empty for an entry without data
};

}  // namespace zip
