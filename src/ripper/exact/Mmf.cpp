#include "ripper/exact/Recognise.h"

namespace ripper::exact {

// Not recognised yet: every place is no candidate.
std::size_t FindMmf(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  return FindMagic(Data, Size, From, "MMMD", sizeof("MMMD") - 1);
}

TRecognition RecogniseMmf(const std::uint8_t*, std::size_t) { return {}; }

}  // namespace ripper::exact
