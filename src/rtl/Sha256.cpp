#include "rtl/Sha256.h"

#include <cstring>
#include <vector>

#include "rtl/FileHandle.h"
#include "rtl/FileSystem.h"
#include "rtl/Sha256Blocks.h"
#include "rtl/Streams.h"

namespace rtl {

namespace {

constexpr std::uint32_t Rotr(std::uint32_t X, int N) { return (X >> N) | (X << (32 - N)); }

}  // namespace

TSha256::TSha256(TSha256Engine Engine)
    : FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      FInstructions(Engine == TSha256Engine::seFastest && sha256::HasShaInstructions()) {}

void TSha256::Blocks(const std::uint8_t* Data, std::size_t Count) {
  if (FInstructions) {
    sha256::ShaInstructionBlocks(FState.data(), Data, Count);
    return;
  }
  for (; Count > 0; --Count, Data += 64) Block(Data);
}

void TSha256::Block(const std::uint8_t* Data) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t(Data[4 * i]) << 24 | std::uint32_t(Data[4 * i + 1]) << 16 | std::uint32_t(Data[4 * i + 2]) << 8 |
           Data[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4], f = FState[5],
                g = FState[6], h = FState[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + sha256::K[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::uint32_t v[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) FState[i] += v[i];
}

void TSha256::Update(const void* Data, std::size_t Size) {
  if (Size == 0) return;  // Data may then be null, which memcpy does not take
  auto p = static_cast<const std::uint8_t*>(Data);
  FLength += Size;
  if (FFill > 0) {
    const std::size_t n = std::min(Size, FBuffer.size() - FFill);
    std::memcpy(FBuffer.data() + FFill, p, n);
    FFill += n;
    p += n;
    Size -= n;
    if (FFill < FBuffer.size()) return;
    Blocks(FBuffer.data(), 1);
    FFill = 0;
  }
  // Whole blocks straight from the caller's bytes.
  const std::size_t whole = Size / 64;
  if (whole > 0) Blocks(p, whole);
  FFill = Size % 64;
  std::memcpy(FBuffer.data(), p + 64 * whole, FFill);
}

std::string TSha256::HexDigest() {
  const std::uint64_t bits = FLength * 8;
  const std::uint8_t one = 0x80, zero = 0;
  Update(&one, 1);
  while (FFill != 56) Update(&zero, 1);
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Update(length, 8);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint32_t word : FState)
    for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(word >> shift) & 15];
  return hex;
}

std::string Sha256Hex(const void* Data, std::size_t Size) {
  TSha256 h;
  h.Update(Data, Size);
  return h.HexDigest();
}

std::string Sha256OfFile(const std::string& Path) {
  TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
  TSha256 h;
  std::vector<char> buffer(1 << 16);
  for (std::int32_t n; (n = file.Read(buffer.data(), static_cast<std::int32_t>(buffer.size()))) > 0;)
    h.Update(buffer.data(), static_cast<std::size_t>(n));
  return h.HexDigest();
}

std::optional<std::string> Sha256OfRegularFile(const std::string& Path, std::int64_t Size) {
  // Looked at first, so that a device is never opened; the open itself refuses what took its place.
  if (NodeKind(Path) != TNodeKind::nkFile) return std::nullopt;
  const sys::THandle file = sys::FileOpenRegular(Path);
  if (file == sys::InvalidHandle) return std::nullopt;
  TSha256 h;
  std::vector<char> buffer(1 << 16);
  std::int64_t read = 0;
  std::int32_t n = 0;
  while (read <= Size && (n = sys::FileRead(file, buffer.data(), static_cast<std::int32_t>(buffer.size()))) > 0) {
    h.Update(buffer.data(), static_cast<std::size_t>(n));
    read += n;
  }
  sys::FileClose(file);
  if (n < 0 || read != Size) return std::nullopt;
  return h.HexDigest();
}

}  // namespace rtl
