#pragma once
// The scan by structure: every piece of one kind in an entry, whole and checked, cut at its real end.
#include <cstdint>

#include "ripper/MediaKinds.h"
#include "ripper/Scanner.h"

namespace ripper {

struct TExactScan {
  TPieceList Pieces;   // in ascending order, never overlapping
  int Rejected = 0;    // candidates that failed a check
  int Truncated = 0;   // candidates that the entry ended inside
};

// Later starts of the kind inside an accepted piece belong to it (frames, thumbnails). The time
// taken is linear in Size, whatever the bytes.
TExactScan ScanExact(TMediaKind Kind, const std::uint8_t* Data, std::int32_t Size);

}  // namespace ripper
