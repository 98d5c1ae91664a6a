#include "ripper/PieceFacts.h"

#include <cstring>

#include "ripper/exact/Bytes.h"
#include "ripper/exact/Formats.h"

namespace ripper {

namespace {

using TBytes = const std::uint8_t*;
using exact::Be16;
using exact::Be32;
using exact::Le16;
using exact::Le32;

std::uint64_t Le64(TBytes P) { return Le32(P) | (std::uint64_t(Le32(P + 4)) << 32); }
bool At(TBytes D, std::int64_t Len, std::int64_t Pos, const char* Text) {
  const auto n = static_cast<std::int64_t>(std::strlen(Text));
  return Pos >= 0 && Pos + n <= Len && std::memcmp(D + Pos, Text, n) == 0;
}

// Milliseconds of Units at PerSecond, or -1 when the rate is unknown or the time absurd.
std::int32_t Ms(std::uint64_t Units, std::uint64_t PerSecond) {
  if (!PerSecond) return -1;
  const std::uint64_t ms = Units / PerSecond * 1000 + Units % PerSecond * 1000 / PerSecond;
  return ms > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(ms);
}

void Png(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 24 || !At(D, Len, 12, "IHDR")) return;
  F.Width = static_cast<std::int32_t>(Be32(D + 16) & 0x7FFFFFFF);
  F.Height = static_cast<std::int32_t>(Be32(D + 20) & 0x7FFFFFFF);
}

void Gif(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 10) return;
  F.Width = static_cast<std::int32_t>(Le16(D + 6));
  F.Height = static_cast<std::int32_t>(Le16(D + 8));
}

void Bmp(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 26) return;
  const std::uint32_t header = Le32(D + 14);
  if (header == 12) {  // the old core header: 16-bit sizes
    F.Width = static_cast<std::int32_t>(Le16(D + 18));
    F.Height = static_cast<std::int32_t>(Le16(D + 20));
  } else if (header >= 40) {
    const auto w = static_cast<std::int32_t>(Le32(D + 18)), h = static_cast<std::int32_t>(Le32(D + 22));
    if (w <= 0 || h == INT32_MIN) return;
    F.Width = w;
    F.Height = h < 0 ? -h : h;  // negative: stored top-down
  }
}

// The frame header (SOFn) gives the size; it comes before the first scan.
void Jpg(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 4 || D[0] != 0xFF || D[1] != 0xD8) return;
  for (std::int32_t p = 2; p + 4 <= Len;) {
    if (D[p] != 0xFF) return;
    const std::uint8_t m = D[p + 1];
    if (m == 0xFF) { ++p; continue; }  // fill byte
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { p += 2; continue; }
    if (m == 0xDA || m == 0xD9) return;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (p + 9 > Len) return;
      F.Height = static_cast<std::int32_t>(Be16(D + p + 5));
      F.Width = static_cast<std::int32_t>(Be16(D + p + 7));
      return;
    }
    p += 2 + static_cast<std::int32_t>(Be16(D + p + 2));
  }
}

// The byte rate of the fmt chunk over the bytes of the data chunk (those that are there).
void Wav(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (!At(D, Len, 8, "WAVE")) return;
  std::uint32_t byteRate = 0;
  for (std::int64_t p = 12; p + 8 <= Len;) {
    const std::uint32_t size = Le32(D + p + 4);
    if (At(D, Len, p, "fmt ") && p + 20 <= Len) {
      byteRate = Le32(D + p + 16);
    } else if (At(D, Len, p, "data")) {
      const std::uint64_t there = static_cast<std::uint64_t>(Len - (p + 8));
      F.DurationMs = Ms(size < there ? size : there, byteRate);
      return;
    }
    p += 8 + static_cast<std::int64_t>(size) + (size & 1);
  }
}

// Sun audio: bytes per second from the encoding, the rate and the channels.
void Au(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 24) return;
  const std::uint32_t offset = Be32(D + 4), size = Be32(D + 8), encoding = Be32(D + 12);
  const std::uint32_t rate = Be32(D + 16), channels = Be32(D + 20);
  static constexpr std::uint8_t Width[] = {0, 1, 1, 2, 3, 4, 4, 8};
  const std::uint32_t width = encoding == 27 ? 1 : encoding < sizeof Width ? Width[encoding] : 0;
  if (!width || offset > static_cast<std::uint32_t>(Len) || channels > 64) return;
  const std::uint64_t there = static_cast<std::uint32_t>(Len) - offset;
  F.DurationMs = Ms(size != 0xFFFFFFFF && size < there ? size : there, std::uint64_t(rate) * channels * width);
}

// MPEG audio Layer III: the frame count of a leading Xing or Info frame, else the first frame's
// bit rate over the bytes (a constant rate, as most files have).
void Mp3(TBytes D, std::int32_t Len, TPieceFacts& F) {
  std::int64_t p = 0;
  if (At(D, Len, 0, "ID3") && Len >= 10)
    p = 10 + ((D[6] & 0x7F) << 21 | (D[7] & 0x7F) << 14 | (D[8] & 0x7F) << 7 | (D[9] & 0x7F)) + (D[5] & 0x10 ? 10 : 0);
  if (p + 4 > Len) return;
  const std::uint32_t h = Be32(D + p);
  const std::uint32_t version = (h >> 19) & 3, layer = (h >> 17) & 3, rateIndex = (h >> 12) & 15,
                      freqIndex = (h >> 10) & 3, mode = (h >> 6) & 3;
  if ((h >> 21) != 0x7FF || version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3) return;
  const bool mpeg1 = version == 3;
  const std::uint32_t freq = exact::MpegSampleRates[freqIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const std::int64_t side = mpeg1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17);
  const std::int64_t tag = p + 4 + side;
  if ((At(D, Len, tag, "Xing") || At(D, Len, tag, "Info")) && tag + 12 <= Len && (Be32(D + tag + 4) & 1)) {
    F.DurationMs = Ms(std::uint64_t(Be32(D + tag + 8)) * (mpeg1 ? 1152 : 576), freq);
    return;
  }
  std::int64_t bytes = Len - p;
  if (Len - 128 >= p && At(D, Len, Len - 128, "TAG")) bytes -= 128;
  F.DurationMs = Ms(static_cast<std::uint64_t>(bytes) * 8, (mpeg1 ? exact::Mpeg1Rates : exact::Mpeg2Rates)[rateIndex] * 1000u);
}

// AMR storage format: 20 ms a frame, each frame's size from its header byte.
void Amr(TBytes D, std::int32_t Len, TPieceFacts& F) {
  const bool wide = At(D, Len, 0, "#!AMR-WB\n");
  if (!wide && !At(D, Len, 0, "#!AMR\n")) return;
  const std::uint8_t* sizes = wide ? exact::AmrWideFrames : exact::AmrNarrowFrames;
  std::int64_t frames = 0;
  for (std::int64_t p = wide ? 9 : 6; p < Len; ++frames) {
    const std::uint8_t size = sizes[(D[p] >> 3) & 15];  // with the frame's header byte
    if (size == 0 || p + size > Len) break;
    p += size;
  }
  F.DurationMs = Ms(static_cast<std::uint64_t>(frames) * 20, 1000);
}

// Ogg: the granule position of the stream's last page at the rate of its first packet (Vorbis
// or Opus); the search for that page goes back no further than one page can be long.
void Ogg(TBytes D, std::int32_t Len, TPieceFacts& F) {
  if (Len < 28 || !At(D, Len, 0, "OggS")) return;
  const std::int64_t packet = 27 + D[26];
  std::uint64_t rate = 0, skip = 0;
  if (At(D, Len, packet, "\x01vorbis") && packet + 16 <= Len) {
    rate = Le32(D + packet + 12);
  } else if (At(D, Len, packet, "OpusHead") && packet + 12 <= Len) {
    rate = 48000;  // Opus counts its granules at 48 kHz, whatever the input rate
    skip = Le16(D + packet + 10);
  }
  if (!rate) return;
  const std::uint32_t serial = Le32(D + 14);
  const std::int64_t stop = Len - 27 - 65307 > 0 ? Len - 27 - 65307 : 0;
  for (std::int64_t p = Len - 27; p >= stop; --p) {
    if (D[p] != 'O' || !At(D, Len, p, "OggS") || Le32(D + p + 14) != serial) continue;
    const std::uint64_t granule = Le64(D + p + 6);
    if (granule == ~std::uint64_t(0)) continue;  // no packet ends on that page
    F.DurationMs = Ms(granule > skip ? granule - skip : 0, rate);
    return;
  }
}

}  // namespace

TPieceFacts ReadPieceFacts(TMediaKind Kind, const std::uint8_t* Data, std::int32_t Length) {
  TPieceFacts facts;
  if (!Data || Length <= 0) return facts;
  switch (Kind) {
    case mkPng: Png(Data, Length, facts); break;
    case mkGif: Gif(Data, Length, facts); break;
    case mkBmp: Bmp(Data, Length, facts); break;
    case mkJpg: Jpg(Data, Length, facts); break;
    case mkWav: Wav(Data, Length, facts); break;
    case mkAu: Au(Data, Length, facts); break;
    case mkMp3: Mp3(Data, Length, facts); break;
    case mkAmr: Amr(Data, Length, facts); break;
    case mkOgg: Ogg(Data, Length, facts); break;
    case mkMidi:
    case mkMmf: break;  // their playing time needs every event walked
  }
  return facts;
}

}  // namespace ripper
