// The build for Windows: its libsndfile has no MPEG decoder, and libmpg123 is not built for it,
// so an MP3 goes to libsndfile like any sound file and its gallery says why it is not decoded.
#include "render/Mp3.h"
#include "render/SoundFile.h"

namespace render {

TPcm DecodeMp3(const std::uint8_t* Data, std::size_t Size, std::string& Reason) {
  return DecodeSoundFile(Data, Size, Reason);
}

}  // namespace render
