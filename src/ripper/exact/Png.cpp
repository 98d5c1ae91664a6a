#include "ripper/exact/Recognise.h"

namespace ripper::exact {

// Not recognised yet: every place is no candidate.
std::size_t FindPng(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  return FindMagic(Data, Size, From, "\x89PNG", sizeof("\x89PNG") - 1);
}

TRecognition RecognisePng(const std::uint8_t*, std::size_t) { return {}; }

}  // namespace ripper::exact
