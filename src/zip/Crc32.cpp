#include "zip/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace zip {

// zlib's, which takes a 32-bit count at a time and is much faster than a byte-wise table.
std::uint32_t CalculateCrc32(const std::uint8_t* Data, std::size_t Count) {
  uLong c = crc32(0L, Z_NULL, 0);
  while (Count > 0) {
    const auto n = static_cast<uInt>(std::min<std::size_t>(Count, std::numeric_limits<uInt>::max()));
    c = crc32(c, Data, n);
    Data += n;
    Count -= n;
  }
  return static_cast<std::uint32_t>(c);
}

}  // namespace zip
