#pragma once
// What a piece's own header says of it: the pixel size of a picture, the playing time of a sound.
// Read from the bytes while they are in memory, so that nothing is read twice.
#include <cstdint>

#include "ripper/MediaKinds.h"

namespace ripper {

struct TPieceFacts {
  std::int32_t Width = 0, Height = 0;  // pictures; 0 when the header does not say
  std::int32_t DurationMs = -1;        // sounds; -1 when it cannot be told cheaply
};

// Looks at the header only (a few segments or chunks at most; Ogg also at its last page); never
// reads past Length.
TPieceFacts ReadPieceFacts(TMediaKind Kind, const std::uint8_t* Data, std::int32_t Length);

}  // namespace ripper
