#pragma once
// What every target does with libFuzzer's bytes first.
#include <cstddef>
#include <cstdint>

#include "rtl/Streams.h"

namespace fuzz {

// The input as a memory stream positioned at its start, as a caller would hand an archive in.
inline void LoadInput(rtl::TMemoryStream& Stream, const std::uint8_t* Data, std::size_t Size) {
  Stream.Clear();
  if (Size > 0) Stream.WriteBuffer(Data, static_cast<std::int64_t>(Size));
  Stream.SetPosition(0);
}

}  // namespace fuzz
