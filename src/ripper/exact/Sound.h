#pragma once
// What the sound recognisers share: their verdicts, and the four-character names of chunks.
#include <cstddef>
#include <cstdint>

#include "ripper/exact/Recognise.h"

namespace ripper::exact {

inline TRecognition Accepted(std::size_t Length) { return {TVerdict::vdAccepted, Length, Length}; }
inline TRecognition Rejected(std::size_t Resume) { return {TVerdict::vdRejected, 0, Resume}; }
inline TRecognition Truncated(std::size_t Resume) { return {TVerdict::vdTruncated, 0, Resume}; }
inline TRecognition NoCandidate(std::size_t Resume = 1) { return {TVerdict::vdNoCandidate, 0, Resume}; }

// Chunk names are printable ASCII; random bytes rarely are, four in a row.
inline bool IsChunkName(const std::uint8_t* P, std::size_t Length = 4) {
  for (std::size_t i = 0; i < Length; ++i)
    if (P[i] < 0x20 || P[i] > 0x7E) return false;
  return true;
}

// Whether the Length bytes at P equal Text.
inline bool Equal(const std::uint8_t* P, const char* Text, std::size_t Length) {
  for (std::size_t i = 0; i < Length; ++i)
    if (P[i] != static_cast<std::uint8_t>(Text[i])) return false;
  return true;
}

}  // namespace ripper::exact
