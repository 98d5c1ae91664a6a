#include "ripper/exact/Bytes.h"
#include "ripper/exact/Sound.h"

// A Sun audio file: ".snd", the header size (24 and more, with its note), the data size, the
// encoding, the sample rate and the channels. The piece is the header and the data; a data size
// of all ones says the writer did not know it, and then the piece runs to the end of the entry.
// The start pattern is ".snd".

namespace ripper::exact {

namespace {

constexpr std::size_t HeaderLength = 24;
constexpr std::uint32_t UnknownSize = 0xFFFFFFFFu;

// The encodings that players take: mu-law, linear 8 to 32 bits, float, double, the ADPCMs, A-law.
bool KnownEncoding(std::uint32_t Encoding) {
  return (Encoding >= 1 && Encoding <= 7) || (Encoding >= 23 && Encoding <= 27);
}

}  // namespace

std::size_t FindAu(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  return FindMagic(Data, Size, From, ".snd", 4);
}

TRecognition RecogniseAu(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4) return NoCandidate();
  if (Size < HeaderLength) return Truncated(4);
  const std::uint32_t header = Be32(Data + 4), data = Be32(Data + 8), encoding = Be32(Data + 12),
                      rate = Be32(Data + 16), channels = Be32(Data + 20);
  if (header < HeaderLength || !KnownEncoding(encoding) || rate == 0 || rate > 1000000 || channels == 0 ||
      channels > 64)
    return Rejected(4);
  if (header > Size) return Truncated(4);
  const std::uint64_t end = data == UnknownSize ? Size : std::uint64_t{header} + data;
  if (end > Size) return Truncated(4);
  if (end == header) return Rejected(4);  // no sound at all
  return Accepted(static_cast<std::size_t>(end));
}

}  // namespace ripper::exact
