#pragma once
// libsndfile on bytes in memory: the sound files it reads, and Ogg Vorbis written.
#include <cstdint>
#include <string>
#include <vector>

#include "render/Pcm.h"

namespace render {

// WAV of any encoding libsndfile knows (PCM, IMA and MS ADPCM, A-law, mu-law, GSM), Sun audio,
// MP3 (where it is built with MPEG) and Ogg. Reason says why nothing came out.
TPcm DecodeSoundFile(const std::uint8_t* Data, std::size_t Size, std::string& Reason);

// Ogg Vorbis at Quality (0 lowest to 1 highest); empty when the encoder refuses the sound.
std::vector<std::uint8_t> EncodeVorbis(const TPcm& Pcm, double Quality);

}  // namespace render
