#pragma once
// Ogg Opus written with libopus and libogg: the headers, pre-skip and granule positions as the
// Ogg Opus format has them, so that players read the sound's true length.
#include <cstdint>
#include <vector>

#include "render/Pcm.h"

namespace render {

// Whether the encoder takes this sound as it is: one or two channels at a rate Opus encodes
// (8, 12, 16, 24 or 48 kHz).
bool OpusTakes(const TPcm& Pcm) noexcept;

// Ogg Opus of a sound OpusTakes; empty when the encoder refuses it.
std::vector<std::uint8_t> EncodeOpus(const TPcm& Pcm);

}  // namespace render
