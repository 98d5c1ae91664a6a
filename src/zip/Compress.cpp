#include "zip/Compress.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace zip {

namespace {

[[noreturn]] void Fail(const z_stream& Z, int Code) {
  if (Code == Z_MEM_ERROR) rtl::OutOfMemoryError();
  throw EZCompressionError(std::string("Erreur de compression zlib : ") + (Z.msg ? Z.msg : zError(Code)));
}

// Owns the compressor state, so that it is released on every way out.
struct TDeflater {
  z_stream Z{};
  explicit TDeflater(int Level) {
    const int r = deflateInit2(&Z, Level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) Fail(Z, r);
  }
  ~TDeflater() { deflateEnd(&Z); }
};

}  // namespace

std::uint64_t DeflateBound(std::uint64_t Count) {
  // zlib's own bound for 15 window bits and memory level 8, plus its 6 bytes of wrapping.
  return Count + (Count >> 12) + (Count >> 14) + (Count >> 25) + 13 - 6 + 6;
}

TDeflated Deflate(const std::uint8_t* Data, std::size_t Count, int Level,
                  const std::function<void(std::int64_t)>& Progress) {
  TDeflater d(Level);
  z_stream& z = d.Z;
  // One buffer big enough for any outcome; it is handed out block by block, as if each full
  // block were passed on to a stream.
  const auto bound = static_cast<std::size_t>(std::max<std::uint64_t>(DeflateBound(Count), 64));
  TDeflated out{rtl::TBuffer(bound)};
  std::size_t used = 0;
  auto nextBlock = [&] {
    z.next_out = out.Buffer.Data() + used;
    z.avail_out = static_cast<uInt>(std::min(CompressBlock, bound - used));
  };
  nextBlock();
  z.next_in = const_cast<Bytef*>(Data);
  std::size_t left = Count;
  while (left > 0 || z.avail_in > 0) {
    if (z.avail_in == 0) {
      const auto n = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
      z.avail_in = n;
      left -= n;
    }
    const int r = deflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_BUF_ERROR) Fail(z, r);
    if (z.avail_out == 0) {
      used = static_cast<std::size_t>(z.next_out - out.Buffer.Data());
      if (Progress) Progress(static_cast<std::int64_t>(z.total_in));
      nextBlock();
      if (z.avail_out == 0) Fail(z, Z_BUF_ERROR);
    }
  }
  for (;;) {
    const int r = deflate(&z, Z_FINISH);
    if (r == Z_STREAM_END) break;
    if (r != Z_OK && r != Z_BUF_ERROR) Fail(z, r);
    if (z.avail_out == 0) {
      used = static_cast<std::size_t>(z.next_out - out.Buffer.Data());
      if (used >= bound) Fail(z, Z_BUF_ERROR);
      nextBlock();
    }
  }
  const auto total = static_cast<std::size_t>(z.next_out - out.Buffer.Data());
  out.Start = 2;               // zlib header
  out.Length = total - 2 - 4;  // and the Adler-32 behind the data
  return out;
}

}  // namespace zip
