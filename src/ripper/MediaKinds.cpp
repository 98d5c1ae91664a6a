#include "ripper/MediaKinds.h"

namespace ripper {

namespace {

struct TKindRow {
  TSignature Signature;
  const char* Extension;
  const char* Folder;
  bool Audio;
};

// The one table of what each kind is. Rows in kind order.
constexpr std::array<TKindRow, MediaKindCount> Kinds = {{
    {{0x52, 0x49, 0x46, 0x46}, ".wav", "Wav's", true},   // RIFF
    {{0x4D, 0x54, 0x68, 0x64}, ".mid", "Midi's", true},  // MThd
    {{0x89, 0x50, 0x4E, 0x47}, ".png", "Png's", false},  // \x89PNG
    {{0x42, 0x4D, 0xB6, 0x02}, ".bmp", "Bmp's", false},  // BM and a file size of 694 (mod 65536)
    {{0xFF, 0xD8, 0xFF, 0xE1}, ".jpg", "Jpg's", false},  // SOI followed by APP1
    {{0xFF, 0xFB, 0xB0, 0x64}, ".mp3", "Mp3's", true},   // one exact MPEG-1 Layer III frame header
    {{0x23, 0x21, 0x41, 0x4D}, ".amr", "Amr's", true},   // #!AM
    {{0x47, 0x49, 0x46, 0x38}, ".gif", "Gif's", false},  // GIF8
    {{0x4D, 0x4D, 0x4D, 0x44}, ".mmf", "Mmf's", true},   // MMMD
    {{0x4F, 0x67, 0x67, 0x53}, ".ogg", "Ogg's", true},   // OggS
    {{0x2E, 0x73, 0x6E, 0x64}, ".au", "Au's", true},     // .snd
}};

constexpr TMediaKinds Group(bool Audio) {
  TMediaKinds set;
  for (TMediaKind k : AllMediaKinds)
    if (Kinds[k].Audio == Audio) set.Include(k);
  return set;
}

}  // namespace

const TSignature& KindSignature(TMediaKind Kind) { return Kinds[Kind].Signature; }
const char* KindExtension(TMediaKind Kind) { return Kinds[Kind].Extension; }
const char* KindFolder(TMediaKind Kind) { return Kinds[Kind].Folder; }
TMediaKinds AudioKinds() { return Group(true); }
TMediaKinds ImageKinds() { return Group(false); }
TKindSet ExactOnlyKinds() { return {mkMmf, mkOgg, mkAu}; }

}  // namespace ripper
