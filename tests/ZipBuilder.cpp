#include "ZipBuilder.h"

#include <bzlib.h>
#include <zlib.h>

#include <stdexcept>

namespace testing_support {

namespace {

void U16(std::string& S, std::uint32_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}

void U32(std::string& S, std::uint32_t V) {
  U16(S, V & 0xFFFF);
  U16(S, V >> 16);
}

}  // namespace

std::uint32_t Crc32Of(const std::string& Data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
}

std::string Compress(const std::string& Data, std::uint16_t Method, int Level) {
  if (Method == 8) {
    z_stream z{};
    if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(Data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    z.avail_in = static_cast<uInt>(Data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }
  if (Method == 12) {
    std::string out(Data.size() + Data.size() / 100 + 1024, '\0');
    auto n = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(Data.data()), static_cast<unsigned>(Data.size()), 9,
                                 0, 0) != BZ_OK)
      throw std::runtime_error("bzip2");
    out.resize(n);
    return out;
  }
  return Data;
}

std::string BuildZip(const TFixtureArchive& Archive) {
  std::string zip = Archive.Prefix;
  std::string central;
  for (const auto& e : Archive.Entries) {
    std::string data = Compress(e.Data, e.Method);
    if (e.CompressedOverride >= 0) data.resize(static_cast<size_t>(e.CompressedOverride), 'Z');
    const std::uint32_t crc = Crc32Of(e.Data);
    const auto usize = static_cast<std::uint32_t>(e.UncompressedSizeOverride >= 0 ? e.UncompressedSizeOverride : e.Data.size());
    const std::uint16_t flag = static_cast<std::uint16_t>(e.Flag | (e.DataDescriptor ? 0x0008 : 0));
    const auto offset = static_cast<std::uint32_t>(zip.size());

    if (e.OmitLocalHeader) {
      zip += "not a local header here";
    } else {
      U32(zip, 0x04034B50);
      U16(zip, 20);
      U16(zip, flag);
      U16(zip, e.Method);
      U32(zip, e.DosTime);
      U32(zip, e.DataDescriptor ? 0 : crc);
      U32(zip, e.DataDescriptor ? 0 : static_cast<std::uint32_t>(data.size()));
      U32(zip, e.DataDescriptor ? 0 : usize);
      U16(zip, static_cast<std::uint32_t>(e.Name.size()));
      U16(zip, static_cast<std::uint32_t>(e.Extra.size()));
      zip += e.Name + e.Extra + data;
      if (e.DataDescriptor) {
        U32(zip, 0x08074B50);
        U32(zip, crc);
        U32(zip, static_cast<std::uint32_t>(data.size()));
        U32(zip, usize);
      }
    }

    U32(central, 0x02014B50);
    U16(central, 20);
    U16(central, 20);
    U16(central, flag);
    U16(central, e.Method);
    U32(central, e.DosTime);
    U32(central, crc);
    U32(central, static_cast<std::uint32_t>(data.size()));
    U32(central, usize);
    U16(central, static_cast<std::uint32_t>(e.Name.size()));
    U16(central, static_cast<std::uint32_t>(e.Extra.size()));
    U16(central, static_cast<std::uint32_t>(e.Comment.size()));
    U16(central, 0);
    U16(central, 0);
    U32(central, e.ExternalAttr);
    U32(central, offset);
    central += e.Name + e.Extra + e.Comment;
  }
  if (!Archive.CentralDirectory) return zip;
  const auto cdOffset = static_cast<std::uint32_t>(zip.size());
  zip += central;
  U32(zip, 0x06054B50);
  U16(zip, 0);
  U16(zip, 0);
  U16(zip, static_cast<std::uint32_t>(Archive.Entries.size()));
  U16(zip, static_cast<std::uint32_t>(Archive.Entries.size()));
  U32(zip, static_cast<std::uint32_t>(central.size()));
  U32(zip, cdOffset);
  U16(zip, static_cast<std::uint32_t>(Archive.Comment.size()));
  zip += Archive.Comment;
  return zip;
}

std::string BuildJar(const std::string& Manifest) {
  TFixtureArchive a;
  a.Entries.push_back({.Name = "META-INF/", .Data = "", .Method = 0, .ExternalAttr = 0x10});
  a.Entries.push_back({.Name = "META-INF/MANIFEST.MF", .Data = Manifest});
  a.Entries.push_back({.Name = "Game.class", .Data = std::string("\xCA\xFE\xBA\xBE", 4) + std::string(200, 'c')});
  return BuildZip(a);
}

}  // namespace testing_support
