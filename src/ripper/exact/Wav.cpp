#include "ripper/exact/Recognise.h"

namespace ripper::exact {

// Not recognised yet: every place is no candidate.
std::size_t FindWav(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  return FindMagic(Data, Size, From, "RIFF", sizeof("RIFF") - 1);
}

TRecognition RecogniseWav(const std::uint8_t*, std::size_t) { return {}; }

}  // namespace ripper::exact
