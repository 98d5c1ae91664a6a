#pragma once
// Deflate for new entries: zlib's deflate in the zlib format, the header and Adler-32 trailer
// then cut off, which leaves the raw deflate data that ZIP stores.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "rtl/Buffer.h"
#include "rtl/Exceptions.h"

namespace zip {

class EZCompressionError : public rtl::Exception { using Exception::Exception; };

// The compressor passes its output on in blocks of 64 KiB.
inline constexpr std::size_t CompressBlock = 65536;

struct TDeflated {
  rtl::TBuffer Buffer;
  std::size_t Start = 0;   // the raw data begin behind the zlib header
  std::size_t Length = 0;
  const std::uint8_t* Data() const noexcept { return Buffer.Data() + Start; }
};

// Level as zlib takes it (-1 default, 0 stored blocks, 1..9). Progress gets the input bytes
// consumed so far each time a full output block is passed on while the input is fed in.
TDeflated Deflate(const std::uint8_t* Data, std::size_t Count, int Level,
                  const std::function<void(std::int64_t Consumed)>& Progress);

// The largest size Deflate's result can have for Count input bytes.
std::uint64_t DeflateBound(std::uint64_t Count);

}  // namespace zip
