#pragma once
// The CRC-32 of ZIP and zlib (reflected polynomial 0xEDB88320).
#include <cstddef>
#include <cstdint>
#include <string>

namespace zip {

std::uint32_t CalculateCrc32(const std::uint8_t* Data, std::size_t Count);
inline std::uint32_t CalculateCrc32(const std::string& Bytes) {
  return CalculateCrc32(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
}

}  // namespace zip
