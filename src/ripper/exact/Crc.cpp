#include "ripper/exact/Crc.h"

#include <array>

namespace ripper::exact {

namespace {

constexpr std::array<std::uint32_t, 256> OggTable = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    for (int b = 0; b < 8; ++b) c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
    t[i] = c;
  }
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
  for (std::size_t i = 0; i < Length; ++i) Crc = Crc << 8 ^ OggTable[(Crc >> 24 ^ Data[i]) & 0xFF];
  return Crc;
}

std::uint16_t SmafCrc(const std::uint8_t* Data, std::size_t Length) {
  unsigned crc = 0xFFFF;
  for (std::size_t i = 0; i < Length; ++i) crc = (crc << 8 ^ SmafTable[(crc >> 8 ^ Data[i]) & 0xFF]) & 0xFFFF;
  return static_cast<std::uint16_t>(~crc & 0xFFFF);
}

}  // namespace ripper::exact
