// The rules of each sound format at their edges, on small fixtures built here: where a piece ends
// when its length is odd, how many MPEG frames make a start, what ends a frame run, and that bytes
// which merely start like a sound are never taken for one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ripper/exact/SoundFiles.h"

using namespace ripper;
using namespace testing_support;

namespace {

Bytes Repeat(const Bytes& B, int Times) {
  Bytes out;
  for (int i = 0; i < Times; ++i) out = out + B;
  return out;
}

struct TCase {
  const char* What;
  Bytes Entry;
  const char* Verdict;
  std::size_t Length = 0;  // for "accepted"
};

void Check(const TSoundKind& Kind, const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.What);
    const exact::TRecognition r = Recognise(Kind, c.Entry);
    EXPECT_STREQ(VerdictName(r.Verdict), c.Verdict);
    if (r.Verdict == exact::TVerdict::vdAccepted) {
      EXPECT_EQ(r.Length, c.Length);
    }
    EXPECT_LE(r.Verdict == exact::TVerdict::vdAccepted ? r.Length : 0, c.Entry.size());
  }
}

// An MPEG audio layer III frame: its header and zeros. Version 3 is MPEG 1, 2 is MPEG 2, 0 is 2.5.
Bytes Frame(unsigned Version, unsigned BitRate, unsigned SampleRate, std::size_t Length, bool Padding = false) {
  Bytes f(Length, 0);
  f[0] = 0xFF;
  f[1] = static_cast<std::uint8_t>(0xE0 | Version << 3 | 1 << 1 | 1);
  f[2] = static_cast<std::uint8_t>(BitRate << 4 | SampleRate << 2 | (Padding ? 2 : 0));
  f[3] = 0xC0;  // mono
  return f;
}

// MPEG 1, 128 kbit/s, 44100 Hz: 417 bytes, 418 with padding.
Bytes M1() { return Frame(3, 9, 0, 417); }
// MPEG 2, 8 kbit/s, 22050 Hz: 26 bytes.
Bytes M2() { return Frame(2, 1, 0, 26); }

Bytes WithInfoTag(Bytes F) {
  const Bytes tag = Text("Info");
  std::copy(tag.begin(), tag.end(), F.begin() + 4 + 17);  // after the mono side information of MPEG 1
  return F;
}

Bytes Id3v2(std::size_t Body, bool Footer = false) {
  Bytes t = Text("ID3") + Bytes{4, 0, static_cast<std::uint8_t>(Footer ? 0x10 : 0), 0, 0,
                                static_cast<std::uint8_t>(Body >> 7), static_cast<std::uint8_t>(Body & 0x7F)};
  t = t + Bytes(Body, 'x');
  if (Footer) t = t + Text("3DI") + Bytes(7, 0);
  return t;
}

Bytes Id3v1() { return Text("TAG") + Bytes(125, ' '); }

Bytes Be32(std::uint32_t V) {
  return {static_cast<std::uint8_t>(V >> 24), static_cast<std::uint8_t>(V >> 16), static_cast<std::uint8_t>(V >> 8),
          static_cast<std::uint8_t>(V)};
}
Bytes Le32(std::uint32_t V) {
  return {static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8), static_cast<std::uint8_t>(V >> 16),
          static_cast<std::uint8_t>(V >> 24)};
}

// The frame with Tag written into it at At.
Bytes Written(Bytes F, std::size_t At, const Bytes& Tag) {
  std::copy(Tag.begin(), Tag.end(), F.begin() + static_cast<std::ptrdiff_t>(At));
  return F;
}

// An Info tag with the counts given (0: left out), where the mono side information of MPEG 1 ends.
Bytes WithInfoCounts(const Bytes& F, std::uint32_t Frames, std::uint32_t Length) {
  const std::uint32_t flags = (Frames ? 1 : 0) | (Length ? 2 : 0);
  Bytes tag = Text("Info") + Be32(flags);
  if (Frames) tag = tag + Be32(Frames);
  if (Length) tag = tag + Be32(Length);
  return Written(F, 4 + 17, tag);
}

// A VBRI tag: version 1, delay, quality, then bytes and frames.
Bytes WithVbri(const Bytes& F, std::uint32_t Length, std::uint32_t Frames) {
  return Written(F, 36, Text("VBRI") + Bytes{0, 1, 0x09, 0x31, 0, 75} + Be32(Length) + Be32(Frames));
}

// APE tag items, and a tag of them with its header and footer, or its footer alone.
Bytes ApeItems() {
  const Bytes gain = Text("-1.50 dB"), peak = Text("0.674446");
  return Le32(static_cast<std::uint32_t>(gain.size())) + Le32(0) + Text("REPLAYGAIN_TRACK_GAIN") + Bytes{0} + gain +
         Le32(static_cast<std::uint32_t>(peak.size())) + Le32(0) + Text("REPLAYGAIN_TRACK_PEAK") + Bytes{0} + peak;
}
Bytes ApeHeader(std::uint32_t Version, std::uint32_t Size, std::uint32_t Flags, std::uint32_t Items = 2) {
  return Text("APETAGEX") + Le32(Version) + Le32(Size) + Le32(Items) + Le32(Flags) + Bytes(8, 0);
}
Bytes ApeTag(bool Header) {
  const std::uint32_t size = static_cast<std::uint32_t>(ApeItems().size() + 32);
  const Bytes footer = ApeHeader(Header ? 2000 : 1000, size, Header ? 0x80000000 : 0);
  return (Header ? ApeHeader(2000, size, 0xA0000000) : Bytes{}) + ApeItems() + footer;
}

Bytes Head(Bytes B, std::size_t Length) {
  B.resize(Length);
  return B;
}

}  // namespace

// Three bare frames make a start; fewer are no candidate, whole or cut, so that chance frame
// headers in compressed data are counted nowhere. A tag before the frames, or a VBR tag in the
// first, makes one frame enough.
TEST(SoundEdges, Mp3FrameRuns) {
  const Bytes f = M1(), other = Text("PK\x03\x04 next");
  const Bytes cut = Head(f, 100);
  Check(SoundKind("mp3"), {
      {"one frame", f, "no candidate"},
      {"two frames", Repeat(f, 2), "no candidate"},
      {"three frames", Repeat(f, 3), "accepted", 3 * 417},
      {"three frames then other bytes", Repeat(f, 3) + other, "accepted", 3 * 417},
      {"padded and unpadded frames", f + Frame(3, 9, 0, 418, true) + f, "accepted", 3 * 417 + 1},
      {"two frames and a cut one", Repeat(f, 2) + cut, "no candidate"},
      {"three frames and a cut one", Repeat(f, 3) + cut, "truncated"},
      {"three frames and the start of a header", Repeat(f, 3) + Bytes{0xFF, 0xFB}, "truncated"},
      {"a change of sample rate ends the run", Repeat(f, 3) + Frame(3, 9, 1, 384) + Frame(3, 9, 1, 384),
       "accepted", 3 * 417},
      {"a change of version ends the run", Repeat(f, 3) + Repeat(M2(), 3), "accepted", 3 * 417},
      {"a change of bit rate does not", f + Frame(3, 1, 0, 104) + f, "accepted", 2 * 417 + 104},
      {"MPEG 2 frames", Repeat(M2(), 3), "accepted", 3 * 26},
      {"MPEG 2.5 frames, 8 kbit/s at 8000 Hz", Repeat(Frame(0, 1, 2, 72), 3), "accepted", 3 * 72},
      {"an Info frame alone", WithInfoTag(f), "accepted", 417},
      {"an Info frame, cut", Head(WithInfoTag(f), 60), "truncated"},
      {"an Info frame starts the next file", Repeat(f, 3) + WithInfoTag(f) + f, "accepted", 3 * 417},
      {"ID3v2 and one frame", Id3v2(30) + f, "accepted", 40 + 417},
      {"ID3v2 with a footer and one frame", Id3v2(30, true) + f, "accepted", 50 + 417},
      {"ID3v2 and a cut frame", Id3v2(30) + cut, "truncated"},
      {"ID3v2 alone", Id3v2(30), "truncated"},
      {"ID3v2 cut", Head(Id3v2(300), 100), "truncated"},
      {"ID3v2 then no frame", Id3v2(30) + other, "rejected"},
      {"frames and ID3v1", Repeat(f, 3) + Id3v1(), "accepted", 3 * 417 + 128},
      {"frames and a cut ID3v1", Repeat(f, 3) + Head(Id3v1(), 50), "truncated"},
      {"layer II frames", [] {
         Bytes b = Repeat(Frame(3, 9, 0, 417), 3);
         for (std::size_t i = 0; i < b.size(); i += 417) b[i + 1] = 0xFD;
         return b;
       }(), "no candidate"},
      {"free format", Repeat(Frame(3, 0, 0, 417), 3), "no candidate"},
  });
}

// Files packed back to back: the counts of the first frame's VBR tag end the run where the walk
// meets them, whatever frames follow; a count that the walk passes, or that the other count
// disagrees with, is dropped. APE and ID3v1 tags after the frames close the file.
TEST(SoundEdges, Mp3StreamEnds) {
  const Bytes f = M1(), next = Repeat(f, 3), other = Text("PK\x03\x04 next");
  const std::size_t three = 3 * 417, six = 6 * 417;
  const Bytes ape = ApeTag(true), apeFooter = ApeTag(false);
  Check(SoundKind("mp3"), {
      {"an Info frame's frame and byte counts", WithInfoCounts(f, 2, three) + Repeat(f, 2) + next, "accepted", three},
      {"a byte count alone", WithInfoCounts(f, 0, three) + Repeat(f, 2) + next, "accepted", three},
      {"a frame count alone", WithInfoCounts(f, 2, 0) + Repeat(f, 2) + next, "accepted", three},
      {"a VBRI frame's counts", WithVbri(f, three, 2) + Repeat(f, 2) + next, "accepted", three},
      {"the counts, then an ID3v1 tag", WithInfoCounts(f, 2, three) + Repeat(f, 2) + Id3v1() + next, "accepted",
       three + 128},
      {"a byte count between two frame ends", WithInfoCounts(f, 0, three + 5) + Repeat(f, 2) + next, "accepted", six},
      {"a byte count past the entry", WithInfoCounts(f, 0, 100 * 417) + Repeat(f, 2) + next, "accepted", six},
      {"a frame count past the entry", WithInfoCounts(f, 99, 0) + Repeat(f, 2) + next, "accepted", six},
      {"counts that disagree", WithInfoCounts(f, 3, three) + Repeat(f, 2) + next, "accepted", six},
      {"the counts reached, the entry cut after them", WithInfoCounts(f, 2, three) + Repeat(f, 2) + Head(f, 100),
       "accepted", three},
      {"frames, an APE tag and an ID3v1 tag", next + ape + Id3v1() + other, "accepted", three + ape.size() + 128},
      {"an APE tag of a footer alone", next + apeFooter + other, "accepted", three + apeFooter.size()},
      {"an APE tag cut", next + Head(ape, 60), "truncated"},
      {"an APE header without its footer", next + Head(ape, ape.size() - 32) + Bytes(32, 'x'), "accepted", three},
      {"an APE footer whose size does not reach the frames", next + Text("xx") + apeFooter, "accepted", three},
      {"an APE footer whose item count is wrong",
       next + ApeItems() + ApeHeader(1000, static_cast<std::uint32_t>(ApeItems().size() + 32), 0, 3), "accepted",
       three},
  });
}

// The RIFF size says where the piece ends; when it is odd, the pad byte of the last chunk belongs
// to the piece if the writer wrote it.
TEST(SoundEdges, WavOddSizes) {
  const Bytes fmt = Text("fmt ") + Bytes{16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  const Bytes data = Text("data") + Bytes{3, 0, 0, 0, 0x80, 0x81, 0x82};
  const auto riff = [&](std::uint8_t Size) { return Text("RIFF") + Bytes{Size, 0, 0, 0} + Text("WAVE") + fmt + data; };
  const std::uint8_t even = 4 + 24 + 12, odd = even - 1;  // with and without the pad byte
  const std::size_t whole = 8 + even;
  Check(SoundKind("wav"), {
      {"even size, padded", riff(even) + Bytes{0}, "accepted", whole},
      {"even size, pad byte missing at the end", riff(even), "truncated"},
      {"odd size, entry ends", riff(odd), "accepted", whole - 1},
      {"odd size, zero pad byte", riff(odd) + Bytes{0}, "accepted", whole},
      {"odd size, other bytes follow", riff(odd) + Text("PK"), "accepted", whole - 1},
      {"a chunk past the RIFF size", riff(odd - 4) + Bytes{0}, "rejected"},
      {"no data chunk", Text("RIFF") + Bytes{28, 0, 0, 0} + Text("WAVE") + fmt, "rejected"},
      {"RIFF of another form", Text("RIFF") + Bytes{even, 0, 0, 0} + Text("AVI ") + fmt + data, "no candidate"},
      {"only the start pattern", Text("RIFF") + Bytes{even, 0, 0, 0} + Text("WAVE"), "truncated"},
      {"less than the start pattern", Text("RIFF") + Bytes{even, 0, 0, 0} + Text("WA"), "no candidate"},
      {"block size that disagrees", [&] {
         Bytes b = riff(even) + Bytes{0};
         b[12 + 8 + 12] = 2;
         return b;
       }(), "rejected"},
  });
}

// The end of frames: the last whole frame, before a byte that starts no frame, before padding.
TEST(SoundEdges, AmrFrameEnds) {
  const Bytes nb = Text("#!AMR\n"), wb = Text("#!AMR-WB\n");
  const Bytes f122 = Bytes{0x3C} + Bytes(31, 0x55), sid = Bytes{0x44} + Bytes(5, 0x11), none = Bytes{0x7C};
  const Bytes w2385 = Bytes{0x44} + Bytes(60, 0x55), lost = Bytes{0x74};
  Check(SoundKind("amr"), {
      {"narrow band frames", nb + f122 + sid + none + f122, "accepted", 6 + 32 + 6 + 1 + 32},
      {"then zero padding", nb + f122 + Bytes(40, 0), "accepted", 6 + 32},
      {"then a reserved frame type", nb + f122 + Bytes{9 << 3 | 4} + Bytes(40, 0x55), "accepted", 6 + 32},
      {"a frame cut", nb + f122 + Head(f122, 10), "truncated"},
      {"the header alone", nb, "rejected"},
      {"a first frame marked damaged", nb + Bytes{0x38} + Bytes(31, 0x55), "rejected"},
      {"wide band frames", wb + w2385 + lost + w2385, "accepted", 9 + 61 + 1 + 61},
      {"wide band reserved type", wb + Bytes{10 << 3 | 4} + Bytes(40, 0x55), "rejected"},
      {"the header cut", Text("#!AMR-W"), "no candidate"},
      {"multichannel header", Text("#!AMR_MC1.0\n") + f122, "no candidate"},
  });
}

// Starts that are not whole: a recogniser says truncated once its start pattern is there.
TEST(SoundEdges, EntriesEndingInAHeader) {
  Check(SoundKind("midi"), {
      {"MThd alone", Text("MThd"), "truncated"},
      {"header cut", Text("MThd") + Bytes{0, 0, 0, 6, 0, 1}, "truncated"},
      {"header without tracks", Text("MThd") + Bytes{0, 0, 0, 6, 0, 1, 0, 2, 0, 96}, "truncated"},
      {"too short a header", Text("MThd") + Bytes{0, 0, 0, 4, 0, 1, 0, 2}, "rejected"},
      {"format 0 with two tracks", Text("MThd") + Bytes{0, 0, 0, 6, 0, 0, 0, 2, 0, 96}, "rejected"},
      {"a track without its end", Text("MThd") + Bytes{0, 0, 0, 6, 0, 0, 0, 1, 0, 96} + Text("MTrk") +
                                      Bytes{0, 0, 0, 4, 0, 0x90, 0x3C, 0x60}, "rejected"},
  });
  const Bytes au = Text(".snd") + Bytes{0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0x1F, 0x40, 0, 0, 0, 1};
  Check(SoundKind("au"), {
      {".snd alone", Text(".snd"), "truncated"},
      {"note cut", au + Bytes(6, 'n'), "truncated"},
      {"data cut", au + Bytes(8, 'n') + Bytes{1, 2}, "truncated"},
      {"whole", au + Bytes(8, 'n') + Bytes{1, 2, 3, 4}, "accepted", 36},
      {"unknown size, header alone", [&] {
         Bytes b = au + Bytes(8, 'n');
         b[8] = b[9] = b[10] = b[11] = 0xFF;
         return b;
       }(), "rejected"},
      {"a rate of zero", [&] {
         Bytes b = au + Bytes(12, 'n');
         b[18] = b[19] = 0;
         return b;
       }(), "rejected"},
  });
}

// A page that does not begin a stream starts nothing; a stream that is sound to the end of the
// entry without its last page is cut.
TEST(SoundEdges, OggPagesOfAFile) {
  const TSoundFile* ogg = nullptr;
  for (const TSoundFile& f : SoundFiles())
    if (f.Kind->Kind == mkOgg && !ogg) ogg = &f;
  if (!ogg) GTEST_SKIP() << "no sound files were made";
  const Bytes& d = ogg->Data;
  const std::size_t first = 27 + d[26] + d[27];
  std::size_t second = first + 27 + d[first + 26];
  for (std::size_t i = 0; i < d[first + 26]; ++i) second += d[first + 27 + i];
  Check(SoundKind("ogg"), {
      {"the second page", Bytes(d.begin() + static_cast<std::ptrdiff_t>(first), d.end()), "no candidate"},
      {"two pages and no more", Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(second)), "truncated"},
      {"two pages and other bytes", Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(second)) +
                                        Text("PK\x03\x04 more"), "rejected"},
      {"a page left out", Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(first)) +
                              Bytes(d.begin() + static_cast<std::ptrdiff_t>(second), d.end()), "rejected"},
      {"the first page twice", Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(first)) + d, "rejected"},
      {"version 1", [&] {
         Bytes b = d;
         b[4] = 1;
         return b;
       }(), "no candidate"},
  });
}

// The start patterns of every sound kind, with bytes after them that no encoder writes there:
// nothing, zeros, ones, text, noise, another kind's start. None of them is ever a piece.
TEST(SoundEdges, DecoysAreNeverAccepted) {
  const std::vector<Bytes> starts = {
      Text("RIFF"), Text("RIFF") + Bytes{0, 1, 0, 0} + Text("WAVE"), Text("RIFF") + Bytes{0, 1, 0, 0} + Text("WAVEfmt "),
      Text("MThd"), Text("MThd") + Bytes{0, 0, 0, 6, 0, 1, 0, 2, 0, 96}, Text("ID3") + Bytes{3, 0, 0, 0, 0, 0, 0},
      Bytes{0xFF, 0xFB, 0x90, 0x64}, Bytes{0xFF, 0xF3, 0x14, 0xC4}, Text("#!AMR\n"), Text("#!AMR-WB\n"),
      Text("MMMD"), Text("MMMD") + Bytes{0, 0, 1, 0} + Text("CNTI") + Bytes{0, 0, 0, 5, 0, 1, 1, 0, 0},
      Text("OggS"), Text("OggS") + Bytes{0, 2}, Text(".snd"), Text(".snd") + Bytes{0, 0, 0, 24},
  };
  std::mt19937 random(20261224);
  Bytes noise(600);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const std::vector<Bytes> fillers = {Bytes{}, Bytes(600, 0), Bytes(600, 0xFF), Repeat(Text("level 3 data "), 50),
                                      noise};
  for (const TSoundKind& kind : SoundKinds()) {
    for (const Bytes& start : starts) {
      for (const Bytes& filler : fillers) {
        for (const Bytes& then : starts) {
          const Bytes entry = start + filler + then;
          const exact::TRecognition r = Recognise(kind, entry);
          EXPECT_NE(r.Verdict, exact::TVerdict::vdAccepted)
              << kind.Word << " took " << std::string(start.begin(), start.end()) << " + " << filler.size()
              << " filler bytes for a piece of " << r.Length;
          EXPECT_GE(r.Resume, 1u);
        }
      }
    }
  }
}
