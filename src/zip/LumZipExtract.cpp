// Getting an entry's bytes out of the archive.
#include <algorithm>
#include <cstring>
#include <memory>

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

// What GetCompressedData would write, read in place: the header bytes, then the file data where
// they lie in the archive. The codecs read from this instead of from a copy in memory.
class TEntryData : public rtl::TStream {
public:
  TEntryData(const std::uint8_t* Header, std::int32_t HeaderLength, rtl::TStream& Archive, std::int64_t Start,
             std::int64_t Length)
      : FHeaderLength(HeaderLength), FArchive(Archive), FStart(Start), FLength(Length) {
    std::memcpy(FHeader, Header, static_cast<size_t>(HeaderLength));
  }

  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    auto* out = static_cast<std::uint8_t*>(Buffer);
    std::int32_t done = 0;
    while (done < Count && FPosition < FHeaderLength) out[done++] = FHeader[FPosition++];
    const std::int64_t dataPos = FPosition - FHeaderLength;
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(Count - done, FLength - dataPos));
    if (want > 0) {
      FArchive.SetPosition(FStart + dataPos);
      const std::int32_t n = FArchive.Read(out + done, want);
      if (n > 0) {
        done += n;
        FPosition += n;
      }
    }
    return done;
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, rtl::TSeekOrigin Origin) override {
    const std::int64_t size = FHeaderLength + FLength;
    FPosition = Origin == rtl::TSeekOrigin::soBeginning ? Offset
                : Origin == rtl::TSeekOrigin::soCurrent ? FPosition + Offset
                                                        : size + Offset;
    FPosition = std::clamp<std::int64_t>(FPosition, 0, size);
    return FPosition;
  }

private:
  std::uint8_t FHeader[2] = {};
  std::int32_t FHeaderLength;
  rtl::TStream& FArchive;
  std::int64_t FStart, FLength;
  std::int64_t FPosition = 0;
};

// Decompresses Size bytes behind the end of Target, where they become part of the stream only
// when all of them came. The room grows with what the codec really delivers, so a size field
// that lies costs no more memory than the data themselves.
bool InflateBehind(TDecompressionStream& Codec, rtl::TMemoryStream& Target, std::uint32_t Size,
                   std::int64_t CompressedSize) {
  std::int64_t got = 0;
  std::int64_t room = std::min<std::int64_t>(Size, std::max<std::int64_t>(std::int64_t{1} << 20, 4 * CompressedSize));
  while (got < Size) {
    // Earlier output sits in the reserved room and moves along when it grows.
    std::uint8_t* area = Target.Reserve(room);
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(room - got, 0x40000000));
    const std::int32_t n = Codec.Read(area + got, want);
    if (n <= 0) return false;
    got += n;
    if (got == room) room = std::min<std::int64_t>(Size, room * 2);
  }
  Target.Commit(Size);
  return true;
}

}  // namespace

std::int32_t TLumZipEntriesEntry::GetCompressedData(rtl::TStream& Stream) {
  std::int32_t count = 0;
  if (CentralRecord.CompressionMethod == 8) {
    const std::uint8_t header[2] = {0x78, ZlibFlagByte(CentralRecord.GeneralPurposeBitFlag)};
    Stream.WriteBuffer(header, 2);
    count = 2;
  }
  rtl::TStream* archive = Owner().Owner().ArchiveStream();
  if (!archive) return 0;
  TLocalFile local;
  std::int64_t start, length;
  Owner().LocateFileData(*archive, *this, local, start, length);
  if (local.LocalFileHeaderSignature != LocalFileSignature) return 0;
  const std::int64_t n = std::min<std::int64_t>(CentralRecord.CompressedSize, length);
  if (n > 0) {
    archive->SetPosition(start);
    Stream.CopyFrom(*archive, n);
    count += static_cast<std::int32_t>(n);
  }
  return count;
}

void TLumZipEntriesEntry::ExtractToStream(rtl::TStream& Stream) {
  const std::uint16_t method = CentralRecord.CompressionMethod;
  if ((method != 0 && method != 8 && method != 12) || Encrypted)
    throw ELumZipError("Cannot process this file: " + CentralRecord.FileName + " ");

  TLumZip& zip = Owner().Owner();
  rtl::TStream* archive = zip.ArchiveStream();
  if (!archive) return;
  // The same bytes as GetCompressedData gives, without copying them out of the archive.
  TLocalFile local;
  std::int64_t start, length;
  Owner().LocateFileData(*archive, *this, local, start, length);
  if (local.LocalFileHeaderSignature != LocalFileSignature) return;
  const std::uint8_t header[2] = {0x78, ZlibFlagByte(CentralRecord.GeneralPurposeBitFlag)};
  const std::int32_t headerLength = method == 8 ? 2 : 0;
  TEntryData data(header, headerLength, *archive, start,
                  std::min<std::int64_t>(CentralRecord.CompressedSize, length));
  if (data.Size() == 0) return;  // a stored or bzip2 entry without data

  const std::uint32_t size = CentralRecord.UncompressedSize;
  FArchive.SetCurrentEntrySize(static_cast<std::int32_t>(size));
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
  // Exactly the recorded size is asked for: the codec stops as soon as that many bytes exist,
  // and nothing is written unless all of them do. A memory stream being appended to takes them
  // in place; anything else through a staging stream.
  const std::int64_t compressed = data.Size();
  auto* memory = dynamic_cast<rtl::TMemoryStream*>(&Stream);
  if (memory && memory->Position() == memory->Size()) {
    InflateBehind(*codec, *memory, size, compressed);
    return;
  }
  rtl::TMemoryStream staging;
  if (InflateBehind(*codec, staging, size, compressed)) Stream.WriteBuffer(staging.Memory(), size);
}

}  // namespace zip
