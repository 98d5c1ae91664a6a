#pragma once
// MPEG audio (layers 1 to 3) on bytes in memory.
#include <cstdint>
#include <string>

#include "render/Pcm.h"

namespace render {

// Reason says why nothing came out. The decoder says nothing of the damage it meets: a damaged
// frame is skipped or ends the sound, and the tool's stderr stays its own.
TPcm DecodeMp3(const std::uint8_t* Data, std::size_t Size, std::string& Reason);

}  // namespace render
