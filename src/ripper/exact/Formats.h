#pragma once
// Tables of the formats that both the recognisers and the readers of media facts look up.
#include <cstdint>

namespace ripper::exact {

// MPEG audio layer III: kbit/s by bit-rate index, for MPEG 1 and for MPEG 2 and 2.5.
inline constexpr std::uint16_t Mpeg1Rates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
inline constexpr std::uint16_t Mpeg2Rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Hz by sample-rate index for MPEG 1; halved for 2, quartered for 2.5.
inline constexpr std::uint32_t MpegSampleRates[3] = {44100, 48000, 32000};

// AMR storage format: frame lengths with their table-of-contents byte, by frame type; 0 for the
// reserved types. Narrow band: the eight speech modes, the comfort noise frame, no data.
inline constexpr std::uint8_t AmrNarrowFrames[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
// Wide band: the nine speech modes, comfort noise, speech lost, no data.
inline constexpr std::uint8_t AmrWideFrames[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 0, 0, 0, 0, 1, 1};

}  // namespace ripper::exact
