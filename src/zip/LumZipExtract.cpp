// Getting an entry's bytes out of the archive.
#include <memory>

#include "rtl/Buffer.h"
#include "rtl/Streams.h"
#include "zip/Decompress.h"
#include "zip/LumZip.h"

namespace zip {

namespace {

// The second zlib header byte for the level recorded in flag bits 1-2, so that the raw
// deflate data read as a zlib stream: 00 -> 9C, 01 -> DA, 10 -> 5E, 11 -> 01.
std::uint8_t ZlibFlagByte(std::uint16_t Flag) {
  static constexpr int levels[4] = {2, 3, 1, 0};
  const int level = levels[(Flag & FlagLevelMask) >> 1];
  const int base = 0x78 * 256 + level * 64;
  return static_cast<std::uint8_t>(level * 64 + (31 - base % 31));
}

}  // namespace

std::int32_t TLumZipEntriesEntry::GetCompressedData(rtl::TStream& Stream) {
  std::int32_t count = 0;
  if (CentralRecord.CompressionMethod == 8) {
    const std::uint8_t header[2] = {0x78, ZlibFlagByte(CentralRecord.GeneralPurposeBitFlag)};
    Stream.WriteBuffer(header, 2);
    count = 2;
  }
  TLumZip& zip = Owner().Owner();
  if (!zip.FArchiveStream) return 0;
  const TLocalFile local = Owner().ReadLocalRecord(*zip.FArchiveStream, *this, false);
  if (local.LocalFileHeaderSignature != LocalFileSignature) return 0;
  if (CentralRecord.CompressedSize > 0) {
    const auto n = static_cast<std::int64_t>(
        std::min<std::uint64_t>(CentralRecord.CompressedSize, local.CompressedData.size()));
    Stream.WriteBuffer(local.CompressedData.data(), n);
    count += static_cast<std::int32_t>(n);
  }
  return count;
}

void TLumZipEntriesEntry::ExtractToStream(rtl::TStream& Stream) {
  const std::uint16_t method = CentralRecord.CompressionMethod;
  if ((method != 0 && method != 8 && method != 12) || Encrypted)
    throw ELumZipError("Cannot process this file: " + CentralRecord.FileName + " ");

  rtl::TMemoryStream data;
  if (GetCompressedData(data) == 0) return;
  data.SetPosition(0);
  const std::uint32_t size = CentralRecord.UncompressedSize;
  TLumZip& zip = Owner().Owner();
  zip.FCurrentEntrySize = static_cast<std::int32_t>(size);

  if (method == 0) {
    // A size of 0 copies all there is: the platform's copy counts 0 as "everything".
    Stream.CopyFrom(data, size);
    return;
  }
  std::unique_ptr<TDecompressionStream> codec;
  if (method == 8)
    codec = std::make_unique<TZDecompressionStream>(data);
  else
    codec = std::make_unique<TBZDecompressionStream>(data);
  codec->OnProgress = [&zip](TDecompressionStream& Sender) { zip.DecompressProgress(Sender.Position()); };
  // One read of exactly the recorded size: the codec stops as soon as that many bytes exist.
  rtl::TBuffer out(size);
  std::int64_t got = 0;
  while (got < size) {
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(size - got, 0x40000000));
    const std::int32_t n = codec->Read(out.Data() + got, want);
    if (n <= 0) break;
    got += n;
  }
  if (got == size && size > 0) Stream.WriteBuffer(out.Data(), size);
}

}  // namespace zip
