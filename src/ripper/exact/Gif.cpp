#include <algorithm>
#include <cstring>

#include "ripper/exact/Bytes.h"
#include "ripper/exact/Recognise.h"

namespace ripper::exact {

namespace {

// The start pattern is the whole version, "GIF87a" or "GIF89a": six bytes that random data
// does not hold.
bool IsStart(const std::uint8_t* P) {
  return std::memcmp(P, "GIF8", 4) == 0 && (P[4] == '7' || P[4] == '9') && P[5] == 'a';
}

constexpr std::size_t HeaderSize = 6 + 7;  // version, logical screen descriptor
constexpr std::size_t DescriptorSize = 10;  // separator, position, size, flags
// Data sub-blocks have no check of their own, so the length of the last chain is not proven by
// what follows it. After a failure the search goes back into that chain (a cut image followed by
// another) but not further than this, which bounds what a candidate reads twice.
constexpr std::size_t LookBack = 4096;

std::size_t ColourTableSize(std::uint8_t Flags) {
  return Flags & 0x80 ? 3u << ((Flags & 7) + 1) : 0;
}

}  // namespace

std::size_t FindGif(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  for (std::size_t at = From; (at = FindMagic(Data, Size, at, "GIF8", 4)) < Size; ++at)
    if (Size - at >= 6 && IsStart(Data + at)) return at;
  return Size;
}

// The header and its global colour table, then block by block: extensions and images with
// their data sub-blocks, up to the trailer. An animation is one piece, all its frames.
TRecognition RecogniseGif(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 6 || !IsStart(Data)) return {};
  if (Size < HeaderSize) return {TVerdict::vdTruncated, 0, 6};
  std::size_t at = HeaderSize + ColourTableSize(Data[10]);
  std::size_t chain = 6;  // where the data of the last chain starts
  const auto resume = [&](std::size_t Failed) { return std::max(chain, Failed > LookBack ? Failed - LookBack : 0); };
  const auto rejected = [&](std::size_t Failed) { return TRecognition{TVerdict::vdRejected, 0, resume(Failed)}; };
  const auto truncated = [&] { return TRecognition{TVerdict::vdTruncated, 0, resume(Size)}; };
  bool image = false;
  for (;;) {
    if (at >= Size) return truncated();
    const std::uint8_t block = Data[at];
    if (block == 0x3B) {
      if (!image) return rejected(at);
      return {TVerdict::vdAccepted, at + 1, at + 1};
    }
    std::size_t first = 0;  // what the first sub-block's size must be, when it is fixed
    if (block == 0x21) {
      if (Size - at < 3) return truncated();
      const std::uint8_t label = Data[at + 1];
      first = label == 0xF9 ? 4 : label == 0x01 ? 12 : label == 0xFF ? 11 : 0;
      if (first && Data[at + 2] != first) return rejected(at);
      at += 2;
    } else if (block == 0x2C) {
      if (Size - at < DescriptorSize) return truncated();
      const std::uint8_t* d = Data + at;
      if (Le16(d + 5) == 0 || Le16(d + 7) == 0) return rejected(at);
      at += DescriptorSize + ColourTableSize(d[9]);
      if (at >= Size) return truncated();
      if (Data[at] < 1 || Data[at] > 11) return rejected(at);  // LZW minimum code size
      ++at;
      if (at >= Size) return truncated();
      if (Data[at] == 0) return rejected(at);  // an image without data
      image = true;
    } else {
      return rejected(at);
    }
    chain = at;
    // Sub-blocks, each its size and then its bytes, up to an empty one.
    for (;;) {
      if (at >= Size) return truncated();
      const std::size_t size = Data[at];
      if (size == 0) break;
      if (Size - at - 1 < size) return truncated();
      at += 1 + size;
    }
    ++at;
  }
}

}  // namespace ripper::exact
