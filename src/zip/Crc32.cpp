#include "zip/Crc32.h"

#include <array>

namespace zip {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

}  // namespace

std::uint32_t CalculateCrc32(const std::uint8_t* Data, std::size_t Count) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < Count; ++i) c = Table[(c ^ Data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace zip
