#pragma once
// The tags that bound an MP3 stream: an ID3v2 tag before it, a VBR tag in its first frame, an
// APE tag and an ID3v1 tag after it.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ripper::exact {

constexpr std::size_t Id3v2HeaderLength = 10, Id3v1Length = 128;

// The length of the ID3v2 tag at P, or 0 when there is none; at least Id3v2HeaderLength bytes.
std::uint64_t Id3v2Length(const std::uint8_t* P);

// What a first frame's VBR tag ("Xing", "Info" or "VBRI") says of its stream, as encoders write
// it: the bytes from the start of that frame, and the frames after it.
struct TVbrTag {
  bool Found = false;
  std::optional<std::uint32_t> Bytes, Frames;
};

// The VBR tag of the frame at F, of which Avail bytes are there; Mpeg1, Mono and Crc from its
// header place the tag after the side information.
TVbrTag ReadVbrTag(const std::uint8_t* F, std::size_t Avail, bool Mpeg1, bool Mono, bool Crc);

// An APE tag at P, as its header or its footer gives it.
struct TApeTag {
  std::size_t Length = 0;  // 0: none
  bool Cut = false;        // its header says it runs past the Avail bytes
};
TApeTag FindApeTag(const std::uint8_t* P, std::size_t Avail);

}  // namespace ripper::exact
