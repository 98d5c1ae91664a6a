#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rtl {

// An owned block of bytes of a fixed size, left uninitialised. A block that cannot be had
// raises EOutOfMemory instead of crashing.
class TBuffer {
public:
  TBuffer() = default;
  explicit TBuffer(size_t Size);

  uint8_t* Data() noexcept { return FData.get(); }
  const uint8_t* Data() const noexcept { return FData.get(); }
  size_t Size() const noexcept { return FSize; }

private:
  std::unique_ptr<uint8_t[]> FData;
  size_t FSize = 0;
};

}  // namespace rtl
