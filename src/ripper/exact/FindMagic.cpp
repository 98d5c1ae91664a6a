#include <cstring>

#include "ripper/exact/Recognise.h"

namespace ripper::exact {

std::size_t FindMagic(const std::uint8_t* Data, std::size_t Size, std::size_t From, const char* Magic,
                      std::size_t Length) {
  if (Length == 0 || Size < Length) return Size;
  const std::size_t last = Size - Length;  // last position the magic can start
  const auto first = static_cast<unsigned char>(Magic[0]);
  for (std::size_t at = From; at <= last;) {
    const void* hit = std::memchr(Data + at, first, last - at + 1);
    if (!hit) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - Data);
    if (std::memcmp(Data + at, Magic, Length) == 0) return at;
    ++at;
  }
  return Size;
}

}  // namespace ripper::exact
