#include "ripper/exact/Crc.h"

#include <array>

namespace ripper::exact {

namespace {

// Four tables: [K][I] is the CRC of byte I followed by K zero bytes, so that a step takes four
// bytes at once (whole pages of sound are checked at every candidate).
using TOggTables = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr TOggTables OggTables = [] {
  TOggTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int b = 0; b < 8; ++b) c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 4; ++k)
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = t[k - 1][i] << 8 ^ t[0][t[k - 1][i] >> 24];
  return t;
}();

constexpr std::array<std::uint16_t, 256> SmafTable = [] {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 8;
    for (int b = 0; b < 8; ++b) c = (c & 0x8000u ? c << 1 ^ 0x1021u : c << 1) & 0xFFFFu;
    t[i] = static_cast<std::uint16_t>(c);
  }
  return t;
}();

}  // namespace

std::uint32_t OggCrc(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Length) {
  const auto& t = OggTables;
  std::size_t i = 0;
  for (; i + 4 <= Length; i += 4) {
    Crc ^= std::uint32_t{Data[i]} << 24 | std::uint32_t{Data[i + 1]} << 16 | std::uint32_t{Data[i + 2]} << 8 | Data[i + 3];
    Crc = t[3][Crc >> 24] ^ t[2][Crc >> 16 & 0xFF] ^ t[1][Crc >> 8 & 0xFF] ^ t[0][Crc & 0xFF];
  }
  for (; i < Length; ++i) Crc = Crc << 8 ^ t[0][(Crc >> 24 ^ Data[i]) & 0xFF];
  return Crc;
}

std::uint16_t SmafCrc(const std::uint8_t* Data, std::size_t Length) {
  unsigned crc = 0xFFFF;
  for (std::size_t i = 0; i < Length; ++i) crc = (crc << 8 ^ SmafTable[(crc >> 8 ^ Data[i]) & 0xFF]) & 0xFFFF;
  return static_cast<std::uint16_t>(~crc & 0xFFFF);
}

}  // namespace ripper::exact
