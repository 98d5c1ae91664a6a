#pragma once
#include <array>
#include <cstdint>

namespace ripper {

// The eight kinds of embedded media, in the order a rip scans them.
enum TMediaKind : std::uint8_t { mkWav, mkMidi, mkPng, mkBmp, mkJpg, mkMp3, mkAmr, mkGif };

inline constexpr int MediaKindCount = 8;
inline constexpr std::array<TMediaKind, MediaKindCount> AllMediaKinds = {mkWav, mkMidi, mkPng, mkBmp,
                                                                         mkJpg, mkMp3,  mkAmr, mkGif};

using TSignature = std::array<std::uint8_t, 4>;

// A set of kinds in one byte: bit N stands for kind N.
class TMediaKinds {
public:
  constexpr TMediaKinds() = default;
  constexpr explicit TMediaKinds(std::uint8_t Bits) : FBits(Bits) {}
  constexpr TMediaKinds(std::initializer_list<TMediaKind> Kinds) {
    for (TMediaKind k : Kinds) Include(k);
  }

  constexpr std::uint8_t Bits() const noexcept { return FBits; }
  constexpr bool Contains(TMediaKind Kind) const noexcept { return (FBits >> Kind) & 1u; }
  constexpr void Include(TMediaKind Kind) noexcept { FBits = static_cast<std::uint8_t>(FBits | (1u << Kind)); }
  constexpr void Exclude(TMediaKind Kind) noexcept { FBits = static_cast<std::uint8_t>(FBits & ~(1u << Kind)); }
  constexpr bool Empty() const noexcept { return FBits == 0; }
  friend constexpr bool operator==(TMediaKinds, TMediaKinds) = default;

private:
  std::uint8_t FBits = 0;
};

const TSignature& KindSignature(TMediaKind Kind);
const char* KindExtension(TMediaKind Kind);
const char* KindFolder(TMediaKind Kind);
// The quick-select groups of the main window.
TMediaKinds AudioKinds();
TMediaKinds ImageKinds();

}  // namespace ripper
