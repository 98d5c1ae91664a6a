#include <algorithm>
#include <cstring>

#include "ripper/exact/Facts.h"
#include "ripper/exact/Formats.h"
#include "ripper/exact/KindDescriptor.h"
#include "ripper/exact/Mp3Tags.h"
#include "ripper/exact/Sound.h"

// An MP3 file: an optional ID3v2 tag, a run of MPEG audio frames of layer III (MPEG 1, 2 or 2.5)
// that keep their version and sample rate, each as long as its header says, then an optional APE
// tag and an optional ID3v1 tag ("TAG", 128 bytes). Free-format frames (no bit rate in the
// header) are not taken.
//
// Frame headers are common in compressed data: about one place in 20,000 holds a valid one, and
// one in 200,000 of those is followed by a second where its length says. So a bare frame run is a
// start only from MinRun frames on (one chance run of that length in about 10^15 places), and a
// shorter one is no candidate. An ID3v2 tag is a start of its own, and so is a first frame that
// carries a VBR tag ("Xing", "Info" or "VBRI"): after either, one frame makes a piece. A frame
// with a VBR tag is always a file's first, so one ends the run before it.
//
// Files are packed back to back, and the frames of the next one may go on where ours end. The VBR
// tag's byte count (or, without one, its frame count) ends the run where the walk meets it on a
// frame boundary; a count that the walk passes, or that the other count disagrees with, is
// dropped, and one past the entry never met.

namespace ripper::exact {

namespace {

constexpr std::size_t MinRun = 3;
constexpr std::size_t SearchWindow = 4096;

constexpr unsigned Mpeg1 = 3, Mpeg25 = 0;

struct TFrameHeader {
  std::size_t Length = 0;
  unsigned Stream = 0;  // version, layer and sample rate: the same all through a run
  unsigned Version = 0;
  std::uint32_t SampleRate = 0, KBits = 0;
  bool Crc = false, Mono = false;
};

bool ReadFrameHeader(const std::uint8_t* P, TFrameHeader& H) {
  if (P[0] != 0xFF || (P[1] & 0xE0) != 0xE0) return false;
  const unsigned version = P[1] >> 3 & 3, layer = P[1] >> 1 & 3;
  const unsigned bitRate = P[2] >> 4, sampleRate = P[2] >> 2 & 3;
  if (version == 1 || layer != 1 || bitRate == 0 || bitRate == 15 || sampleRate == 3 || (P[3] & 3) == 2)
    return false;
  const std::uint32_t rate = MpegSampleRates[sampleRate] >> (version == Mpeg1 ? 0 : version == Mpeg25 ? 2 : 1);
  const std::uint32_t kbits = version == Mpeg1 ? Mpeg1Rates[bitRate] : Mpeg2Rates[bitRate];
  H.Length = (version == Mpeg1 ? 144000u : 72000u) * kbits / rate + (P[2] >> 1 & 1);
  H.Stream = (P[1] & 0x1E) << 8 | (P[2] & 0x0C);
  H.Version = version;
  H.SampleRate = rate;
  H.KBits = kbits;
  H.Crc = !(P[1] & 1);
  H.Mono = (P[3] >> 6) == 3;
  return true;
}

// Whether the first Avail bytes at P can begin a header of the stream; for a header the entry cuts.
bool StartsFrameHeader(const std::uint8_t* P, std::size_t Avail, unsigned Stream) {
  if (Avail >= 1 && P[0] != 0xFF) return false;
  if (Avail >= 2 && (P[1] & 0xFE) != (0xE0 | Stream >> 8)) return false;
  return Avail < 3 || (P[2] & 0x0C) == (Stream & 0x0C);
}

// The VBR tag of the frame at F, of which Avail bytes are there.
TVbrTag VbrTagOf(const std::uint8_t* F, std::size_t Avail, const TFrameHeader& H) {
  return ReadVbrTag(F, std::min(H.Length, Avail), H.Version == Mpeg1, H.Mono, H.Crc);
}

// Whether the stream ends after Frames frames, Bytes bytes from its first, by the counts of its
// VBR tag; drops the counts once the walk has passed them without meeting them.
bool EndsByCount(TVbrTag& Tag, std::size_t Bytes, std::size_t Frames) {
  if (Tag.Bytes) {
    if (Bytes < *Tag.Bytes) return false;
    if (Bytes == *Tag.Bytes && (!Tag.Frames || std::uint64_t{*Tag.Frames} + 1 == Frames)) return true;
    Tag = {};
    return false;
  }
  return Tag.Frames && std::uint64_t{*Tag.Frames} + 1 == Frames;
}

// The first Byte in [At, End), or End.
std::size_t NextByte(const std::uint8_t* Data, std::size_t At, std::size_t End, std::uint8_t Byte) {
  const void* p = std::memchr(Data + At, Byte, End - At);
  return p ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - Data) : End;
}

std::size_t FindMp3(const std::uint8_t* Data, std::size_t Size, std::size_t From) {
  if (Size < 4) return Size;
  const std::size_t stop = Size - 3;  // one past the last place a frame header can start
  TFrameHeader h;
  // A frame header starts at an FF byte, a tag at an 'I': each found by memchr, in windows, so
  // that the search for the rarer one does not run far ahead at every call.
  for (std::size_t at = From; at < stop; at += std::min(stop - at, SearchWindow)) {
    const std::size_t end = at + std::min(stop - at, SearchWindow);
    std::size_t ff = NextByte(Data, at, end, 0xFF), tag = NextByte(Data, at, end, 'I');
    while (ff < end || tag < end) {
      if (ff < tag) {
        if (ReadFrameHeader(Data + ff, h)) return ff;
        ff = NextByte(Data, ff + 1, end, 0xFF);
      } else {
        if (Size - tag >= Id3v2HeaderLength && Id3v2Length(Data + tag) != 0) return tag;
        tag = NextByte(Data, tag + 1, end, 'I');
      }
    }
  }
  return Size;
}

TRecognition RecogniseMp3(const std::uint8_t* Data, std::size_t Size) {
  std::size_t at = 0;
  bool tagged = false;
  if (Size >= Id3v2HeaderLength && Data[0] == 'I') {
    const std::uint64_t tag = Id3v2Length(Data);
    if (tag == 0) return NoCandidate();
    if (tag > Size) return Truncated(3);
    at = static_cast<std::size_t>(tag);
    tagged = true;
  }
  const std::size_t stream = at;
  bool strong = tagged;
  std::size_t frames = 0;
  TFrameHeader first, h;
  TVbrTag counts;
  // Each frame costs one header; a start that is no candidate is given up after MinRun of them, so
  // the search may go on from the next byte.
  while (at < Size) {
    const std::size_t avail = Size - at;
    bool cut;
    if (avail < 4) {
      cut = frames > 0 ? StartsFrameHeader(Data + at, avail, first.Stream) : tagged && Data[at] == 0xFF;
    } else {
      if (!ReadFrameHeader(Data + at, h) || (frames > 0 && h.Stream != first.Stream)) break;
      const TVbrTag vbrTag = VbrTagOf(Data + at, avail, h);
      if (frames == 0) {
        first = h;
        counts = vbrTag;
        strong = strong || vbrTag.Found;
      } else if (vbrTag.Found) {
        break;
      }
      cut = h.Length > avail;
    }
    if (!cut && avail < 4) break;
    if (cut) {
      if (strong || frames >= MinRun) return Truncated(at > 0 ? at : 1);
      return NoCandidate();
    }
    at += h.Length;
    ++frames;
    if (EndsByCount(counts, at - stream, frames)) break;
  }
  if (tagged && frames == 0 && at == Size) return Truncated(3);
  if (frames == 0 || (!strong && frames < MinRun)) return tagged ? Rejected(3) : NoCandidate();
  const TApeTag ape = FindApeTag(Data + at, Size - at);
  if (ape.Cut) return Truncated(at);
  at += ape.Length;
  if (Size - at >= 3 && Equal(Data + at, "TAG", 3)) {
    if (Size - at < Id3v1Length) return Truncated(at);
    at += Id3v1Length;
  }
  return Accepted(at);
}

// MPEG audio Layer III: the frame count of a leading VBR tag, else the first frame's bit rate
// over the bytes (a constant rate, as most files have).
void Mp3Facts(const std::uint8_t* D, std::int32_t Len, TPieceFacts& F) {
  const auto size = static_cast<std::size_t>(Len);
  const std::uint64_t p = size >= Id3v2HeaderLength ? Id3v2Length(D) : 0;
  TFrameHeader h;
  if (p + 4 > size || !ReadFrameHeader(D + p, h)) return;
  const auto first = static_cast<std::size_t>(p);
  if (const TVbrTag tag = VbrTagOf(D + first, size - first, h); tag.Frames) {
    F.DurationMs = Ms(std::uint64_t{*tag.Frames} * (h.Version == Mpeg1 ? 1152 : 576), h.SampleRate);
    return;
  }
  std::uint64_t bytes = size - first;
  if (bytes >= Id3v1Length && Equal(D + size - Id3v1Length, "TAG", 3)) bytes -= Id3v1Length;
  F.DurationMs = Ms(bytes * 8, h.KBits * 1000u);
}

}  // namespace

extern constinit const TKindDescriptor Mp3Kind = {
    mkMp3, "mp3", "MP3", ".mp3", "Mp3's", {0xFF, 0xFB, 0xB0, 0x64},  // one exact MPEG-1 Layer III frame header
    TKindClass::kcSound, TBrowserUse::buPlays, FindMp3, RecogniseMp3, Mp3Facts};

}  // namespace ripper::exact
