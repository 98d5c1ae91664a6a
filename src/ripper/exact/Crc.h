#pragma once
// The check sums that some formats close their parts with.
#include <cstddef>
#include <cstdint>

namespace ripper::exact {

// Ogg pages: CRC-32 with polynomial 0x04C11DB7, most significant bit first, from 0, no final
// complement (not the ZIP one). Continues from Crc over Length bytes.
std::uint32_t OggCrc(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Length);

// SMAF files: CRC-16 with polynomial 0x1021, most significant bit first, from 0xFFFF, complemented
// at the end.
std::uint16_t SmafCrc(const std::uint8_t* Data, std::size_t Length);

}  // namespace ripper::exact
