/*
 * Feeds hand-built media headers to ReadPieceFacts and checks the width, height and duration in
 * milliseconds it reports. Small helpers assemble the bytes of the formats, and a table pairs them
 * with the expected facts, including pieces that are cut short or lack what is needed. Two further
 * tests look at bounds: every prefix of several headers is read from a buffer of matching size,
 * and a JPEG at the 32-bit length limit is walked to its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "ripper/PieceFacts.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

using namespace ripper;

namespace {

std::string Be16(unsigned V) { return {char(V >> 8), char(V)}; }
std::string Be32(unsigned V) { return Be16(V >> 16) + Be16(V & 0xFFFF); }
std::string Le16(unsigned V) { return {char(V), char(V >> 8)}; }
std::string Le32(unsigned V) { return Le16(V & 0xFFFF) + Le16(V >> 16); }
std::string Zeros(size_t N) { return std::string(N, '\0'); }

// Stops before the chunk's CRC, at 29 bytes. Width lies at offset 16 and height at 20, so the
// 22-byte cut in the table keeps the width but only half of the height.
std::string Png(unsigned W, unsigned H) {
  return "\x89PNG\r\n\x1a\n" + Be32(13) + "IHDR" + Be32(W) + Be32(H) + std::string("\x08\x06\0\0\0", 5);
}
std::string Bmp(unsigned Header, std::string Size) { return "BM" + Zeros(12) + Le32(Header) + Size + Zeros(40); }
// The three-byte LIST chunk needs its pad byte skipped too, or the reader would miss "fmt ".
// DataSize is what the header claims and DataThere what really follows: 80000 claimed with 2000
// present, at 8000 bytes a second, gives 250 ms.
std::string Wav(unsigned ByteRate, unsigned DataSize, size_t DataThere) {
  return "RIFF" + Le32(0) + "WAVE" + "LIST" + Le32(3) + "abc" + '\0' +  // an odd chunk and its pad byte
         "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(ByteRate) + Le32(ByteRate) + Le16(1) + Le16(8) + "data" +
         Le32(DataSize) + Zeros(DataThere);
}
std::string Au(unsigned Size, unsigned Encoding, unsigned Rate, unsigned Channels, size_t There) {
  return ".snd" + Be32(24) + Be32(Size) + Be32(Encoding) + Be32(Rate) + Be32(Channels) + Zeros(There);
}
// An MPEG-1 Layer III frame header: 128 kbit/s, 44.1 kHz, joint stereo.
const std::string Mp3Header = "\xFF\xFB\x90\x44";
std::string Xing(unsigned Frames) { return Mp3Header + Zeros(32) + "Xing" + Be32(1) + Be32(Frames) + Zeros(100); }
// A VBRI tag, at 36 whatever the channels: version, delay, quality, bytes, frames.
std::string Vbri(unsigned Frames) {
  // The trailing zeros bring the piece to 2054 bytes, about 128 ms at 128 kbit/s, so the expected
  // 2612 ms can only come from the frame count.
  return Mp3Header + Zeros(32) + "VBRI" + Zeros(6) + Be32(0) + Be32(Frames) + Zeros(2000);
}
// A single lacing byte holds the packet's size, so a packet must stay below 255 bytes. The
// checksum is left zero.
std::string OggPage(unsigned Serial, std::uint64_t Granule, const std::string& Packet) {
  return "OggS" + std::string(1, '\0') + std::string(1, '\x02') + Le32(Granule & 0xFFFFFFFF) + Le32(Granule >> 32) +
         Le32(Serial) + Le32(0) + Le32(0) + std::string(1, '\x01') + std::string(1, char(Packet.size())) + Packet;
}
// AMR-NB frames of 12.2 kbit/s: a header byte and 31 bytes.
std::string AmrFrames(int N) {
  // Each frame lasts 20 ms, so 50 of them make 1000 ms; a last frame cut short adds nothing.
  std::string s;
  for (int i = 0; i < N; ++i) s += '\x3C' + Zeros(31);
  return s;
}
// The sample rate of 22050 turns the final granule of 11025 into 500 ms. The table's page with
// serial 9 belongs to another stream, so its larger granule must not count.
const std::string Vorbis = "\x01vorbis" + Le32(0) + std::string(1, '\x02') + Le32(22050) + Zeros(14);

struct TCase {
  const char* What;
  TMediaKind Kind;
  std::string Bytes;
  TPieceFacts Facts;
};

}  // namespace

TEST(PieceFactsTest, PicturesAndSoundsAsTheirHeadersGiveThem) {
  // A JPEG frame stores height before width, so 48 then 64 here is expected as 64 by 48. The
  // segment length of 11 counts its own two bytes.
  const std::string jpgFrame = "\xFF\xC2" + Be16(11) + "\x08" + Be16(48) + Be16(64) + std::string("\x01\x01\x11\x00", 4);
  const std::string app0 = "\xFF\xE0" + Be16(16) + "JFIF" + Zeros(10);
  const TCase cases[] = {
      {"png", mkPng, Png(320, 240), {320, 240, -1}},
      {"png cut in its header", mkPng, Png(320, 240).substr(0, 22), {}},
      {"gif", mkGif, "GIF89a" + Le16(20) + Le16(10) + Zeros(3), {20, 10, -1}},
      {"bmp", mkBmp, Bmp(40, Le32(10) + Le32(20)), {10, 20, -1}},
      {"bmp stored top-down", mkBmp, Bmp(40, Le32(10) + Le32(unsigned(-20))), {10, 20, -1}},
      {"bmp with the old core header", mkBmp, Bmp(12, Le16(7) + Le16(9)), {7, 9, -1}},
      // The frame header after other segments and fill bytes; a progressive one counts as well.
      {"jpeg", mkJpg, "\xFF\xD8" + app0 + "\xFF\xFF" + jpgFrame + "\xFF\xDA", {64, 48, -1}},
      {"jpeg whose scan comes first", mkJpg, "\xFF\xD8" + app0 + "\xFF\xDA" + Be16(2) + jpgFrame, {}},
      {"jpeg with a segment running past the end", mkJpg, "\xFF\xD8\xFF\xE1" + Be16(900) + jpgFrame, {}},
      {"wav", mkWav, Wav(8000, 4000, 4000), {0, 0, 500}},
      {"wav whose data the piece does not hold", mkWav, Wav(8000, 80000, 2000), {0, 0, 250}},
      {"wav without its format", mkWav, "RIFF" + Le32(0) + "WAVEdata" + Le32(10) + Zeros(10), {}},
      {"au", mkAu, Au(16000, 3, 8000, 1, 16000), {0, 0, 1000}},
      {"au of unknown size", mkAu, Au(0xFFFFFFFF, 1, 8000, 2, 4000), {0, 0, 250}},
      {"au of an encoding without a sample size", mkAu, Au(100, 23, 8000, 1, 100), {}},
      {"mp3 with a frame count", mkMp3, Xing(100), {0, 0, 2612}},  // 100 x 1152 samples at 44.1 kHz
      {"mp3 with a VBRI frame count", mkMp3, Vbri(100), {0, 0, 2612}},
      {"mp3 at a constant rate", mkMp3, Mp3Header + Zeros(15996), {0, 0, 1000}},
      {"mp3 behind its tag", mkMp3, "ID3\x03" + Zeros(2) + std::string("\0\0\0\x0A", 4) + Zeros(10) + Mp3Header + Zeros(15996),
       {0, 0, 1000}},
      {"mp3 with a reserved rate", mkMp3, "\xFF\xFB\xF0\x44" + Zeros(1000), {}},
      {"amr", mkAmr, "#!AMR\n" + AmrFrames(50), {0, 0, 1000}},
      {"amr with a frame cut short", mkAmr, "#!AMR\n" + AmrFrames(1) + '\x3C' + Zeros(5), {0, 0, 20}},
      {"ogg", mkOgg, OggPage(7, 0, Vorbis) + OggPage(7, 11025, "x") + OggPage(9, 99999, "y"), {0, 0, 500}},
      {"ogg of another codec", mkOgg, OggPage(7, 0, "\x80theora" + Zeros(20)) + OggPage(7, 11025, "x"), {}},
      {"midi", mkMidi, "MThd" + Be32(6) + Zeros(6), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TPieceFacts f = ReadPieceFacts(c.Kind, reinterpret_cast<const std::uint8_t*>(c.Bytes.data()),
                                         static_cast<std::int32_t>(c.Bytes.size()));
    EXPECT_EQ(f.Width, c.Facts.Width);
    EXPECT_EQ(f.Height, c.Facts.Height);
    EXPECT_EQ(f.DurationMs, c.Facts.DurationMs);
  }
}

TEST(PieceFactsTest, EveryShortStartOfAHeaderIsReadWithinItsBytes) {
  // Under the sanitizers a read past the piece fails the run; the facts themselves may be anything.
  const std::string whole[] = {Png(1, 1), Bmp(40, Le32(1) + Le32(1)), Wav(8000, 8, 8), Au(8, 1, 8000, 1, 8),
                               Xing(10), OggPage(1, 0, Vorbis) + OggPage(1, 5, "x")};
  // Must keep the order of the array above, since both are indexed by k.
  const TMediaKind kinds[] = {mkPng, mkBmp, mkWav, mkAu, mkMp3, mkOgg};
  for (size_t k = 0; k < std::size(whole); ++k)
    for (size_t n = 0; n <= whole[k].size(); ++n) {
      const std::string part = whole[k].substr(0, n);
      // A heap block of n bytes lets the sanitizer catch a read one past the end, which a
      // std::string's terminator would hide.
      std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n ? n : 1]);  // no slack behind the bytes
      std::copy(part.begin(), part.end(), exact.get());
      ReadPieceFacts(kinds[k], exact.get(), static_cast<std::int32_t>(n));
    }
}

#if !defined(_WIN32)
// A JPEG piece of almost 2 GiB whose segments run up to its end: the walk's positions must not
// wrap. The bytes are zero pages of the system's; only the markers' pages are ever touched.
TEST(PieceFactsTest, AJpegNearTwoGigabytesIsWalkedToItsEnd) {
  const std::int32_t length = 0x7FFFFFFF;
  void* map = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* d = static_cast<std::uint8_t*>(map);
  d[0] = 0xFF;
  d[1] = 0xD8;
  // The last segment starts at 2147450881 and claims to end at 2147516418, past the signed 32-bit
  // maximum of 2147483647. A 32-bit position would overflow on that step, here as in the reader.
  std::int64_t p = 2;
  for (; p + 4 <= length; p += 2 + 0xFFFF) {  // application segments of the largest length
    d[p] = 0xFF;
    d[p + 1] = 0xE1;
    d[p + 2] = d[p + 3] = 0xFF;
  }
  const TPieceFacts facts = ReadPieceFacts(mkJpg, d, length);
  EXPECT_EQ(facts.Width, 0);
  EXPECT_EQ(facts.Height, 0);
  munmap(map, static_cast<size_t>(length));
}
#endif
