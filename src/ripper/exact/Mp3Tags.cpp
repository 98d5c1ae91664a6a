#include "ripper/exact/Mp3Tags.h"

#include <algorithm>
#include <string_view>

#include "ripper/exact/Bytes.h"
#include "ripper/exact/Sound.h"

namespace ripper::exact {

namespace {

constexpr std::size_t ApeHeaderLength = 32;
constexpr std::uint32_t ApeHasHeader = 1u << 31, ApeHasNoFooter = 1u << 30, ApeIsHeader = 1u << 29;
// How far after the frames the footer of a tag without a header is looked for: a tag of text
// items is far shorter.
constexpr std::size_t ApeFooterSearch = 16384;

bool IsApeVersion(std::uint32_t Version) { return Version == 1000 || Version == 2000; }

// Whether the Length bytes at P are exactly Count items: a value length, flags, a key of
// printable characters closed by a zero byte, the value.
bool AreApeItems(const std::uint8_t* P, std::size_t Length, std::uint32_t Count) {
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < Count; ++i) {
    if (Length - at < 8 + 3) return false;
    const std::uint32_t value = Le32(P + at);
    std::size_t key = at + 8, end = key;
    while (end < Length && P[end] >= 0x20 && P[end] <= 0x7E) ++end;
    if (end == Length || P[end] != 0 || end - key < 2 || value > Length - end - 1) return false;
    at = end + 1 + value;
  }
  return at == Length;
}

}  // namespace

std::uint64_t Id3v2Length(const std::uint8_t* P) {
  if (!Equal(P, "ID3", 3) || P[3] < 2 || P[3] > 4 || P[4] == 0xFF || (P[5] & 0x0F)) return 0;
  if ((P[6] | P[7] | P[8] | P[9]) & 0x80) return 0;
  const std::uint64_t body = std::uint64_t{P[6]} << 21 | std::uint64_t{P[7]} << 14 | P[8] << 7 | P[9];
  const bool footer = P[3] == 4 && (P[5] & 0x10);
  return Id3v2HeaderLength + body + (footer ? 10 : 0);
}

TVbrTag ReadVbrTag(const std::uint8_t* F, std::size_t Avail, bool Mpeg1, bool Mono, bool Crc) {
  TVbrTag tag;
  const std::size_t side = Mpeg1 ? (Mono ? 17 : 32) : (Mono ? 9 : 17);
  const std::size_t at = 4 + (Crc ? 2 : 0) + side;
  if (at + 4 <= Avail && (Equal(F + at, "Xing", 4) || Equal(F + at, "Info", 4))) {
    tag.Found = true;
    if (at + 8 > Avail) return tag;
    // Flags, then the fields they announce in their order: frames, bytes.
    const std::uint32_t flags = Be32(F + at + 4);
    std::size_t field = at + 8;
    if (flags & 1) {
      if (field + 4 > Avail) return tag;
      tag.Frames = Be32(F + field);
      field += 4;
    }
    if ((flags & 2) && field + 4 <= Avail) tag.Bytes = Be32(F + field);
  } else if (40 <= Avail && Equal(F + 36, "VBRI", 4)) {
    // Version, delay and quality, then bytes and frames.
    tag.Found = true;
    if (36 + 18 <= Avail) {
      tag.Bytes = Be32(F + 36 + 10);
      tag.Frames = Be32(F + 36 + 14);
    }
  }
  return tag;
}

TApeTag FindApeTag(const std::uint8_t* P, std::size_t Avail) {
  if (Avail < ApeHeaderLength) return {};
  if (Equal(P, "APETAGEX", 8)) {
    // A header: the size it gives counts the items and the footer.
    const std::uint32_t size = Le32(P + 12), flags = Le32(P + 20);
    if (Le32(P + 8) != 2000 || !(flags & ApeIsHeader) || !(flags & ApeHasHeader)) return {};
    if (size > Avail - ApeHeaderLength) return {0, true};
    const std::size_t length = ApeHeaderLength + size;
    if (!(flags & ApeHasNoFooter) && (size < ApeHeaderLength || !Equal(P + length - ApeHeaderLength, "APETAGEX", 8)))
      return {};
    return {length};
  }
  // Items first: a footer whose size ends the tag there and whose count the items make.
  const std::string_view bytes(reinterpret_cast<const char*>(P), std::min(Avail, ApeFooterSearch));
  const std::size_t footer = bytes.find("APETAGEX");
  if (footer == std::string_view::npos || bytes.size() - footer < ApeHeaderLength) return {};
  const std::uint8_t* f = P + footer;
  if (!IsApeVersion(Le32(f + 8)) || (Le32(f + 20) & ApeIsHeader) || Le32(f + 12) != footer + ApeHeaderLength)
    return {};
  if (!AreApeItems(P, footer, Le32(f + 16))) return {};
  return {footer + ApeHeaderLength};
}

}  // namespace ripper::exact
