// Files of real encoders, whole, in company, cut and corrupted: each recogniser finds the file's
// real end, says when the entry cut it, and refuses it when a checked field is wrong.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ripper/ExactScan.h"
#include "ripper/exact/Bytes.h"
#include "ripper/exact/SoundFiles.h"

using namespace ripper;
using namespace testing_support;
using exact::TVerdict;

namespace {

// What an archive holds around a piece: other resources.
const std::string Before = "PK\x03\x04 a class file or a level before the sound";
const std::string After = "PK\x01\x02 the next resource, which starts with nothing a sound continues in";

Bytes Join(std::initializer_list<const Bytes*> Parts) {
  Bytes out;
  for (const Bytes* p : Parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

TExactScan Scan(const TSoundFile& F, const Bytes& Entry) {
  return ScanExact(F.Kind->Kind, Entry.data(), static_cast<std::int32_t>(Entry.size()));
}

TPiece Piece(std::size_t Offset, std::size_t Length) {
  return {static_cast<std::int32_t>(Offset), static_cast<std::int32_t>(Length)};
}

// The next file of the same kind, round the list.
const TSoundFile& NextOfKind(const TSoundFile& F) {
  const auto& files = SoundFiles();
  std::size_t i = static_cast<std::size_t>(&F - files.data());
  for (std::size_t n = 1; n <= files.size(); ++n) {
    const TSoundFile& g = files[(i + n) % files.size()];
    if (g.Kind == F.Kind) return g;
  }
  return F;
}

class RealSounds : public ::testing::Test {
protected:
  void SetUp() override {
    if (SoundFiles().empty())
      FAIL() << "no sound files in '" << SoundsFolder << "': the make_sounds step of CTest makes them";
  }
};

}  // namespace

TEST_F(RealSounds, EveryKindHasFiles) {
  std::set<std::string> kinds;
  for (const TSoundFile& f : SoundFiles()) kinds.insert(f.Kind->Word);
  for (const TSoundKind& k : SoundKinds()) EXPECT_TRUE(kinds.count(k.Word)) << k.Word;
}

TEST_F(RealSounds, WholeFilesAreAcceptedAtTheirSize) {
  for (const TSoundFile& f : SoundFiles()) {
    SCOPED_TRACE(f.Name);
    const exact::TRecognition r = Recognise(*f.Kind, f.Data);
    EXPECT_STREQ(VerdictName(r.Verdict), "accepted");
    EXPECT_EQ(r.Length, f.Data.size());
    const TExactScan scan = Scan(f, f.Data);
    EXPECT_EQ(scan.Pieces, TPieceList{Piece(0, f.Data.size())});
    EXPECT_EQ(scan.Rejected + scan.Truncated, 0);
  }
}

// Other bytes around it, or the next file of its kind right behind it: each piece keeps its size.
// A Sun audio file of unknown size runs to the end of its entry, whatever follows.
TEST_F(RealSounds, InCompanyEachFileKeepsItsSize) {
  const Bytes before = Text(Before), after = Text(After);
  for (const TSoundFile& f : SoundFiles()) {
    SCOPED_TRACE(f.Name);
    const std::size_t n = f.Data.size();
    const Bytes surrounded = Join({&before, &f.Data, &after});
    const TPieceList expected = {Piece(before.size(), f.Has("open") ? n + after.size() : n)};
    EXPECT_EQ(Scan(f, surrounded).Pieces, expected);

    const TSoundFile& g = NextOfKind(f);
    ASSERT_NE(&g, &f);
    SCOPED_TRACE("followed by " + g.Name);
    const Bytes pair = Join({&f.Data, &g.Data});
    const TPieceList both = f.Has("open") ? TPieceList{Piece(0, pair.size())}
                                          : TPieceList{Piece(0, n), Piece(n, g.Data.size())};
    EXPECT_EQ(Scan(f, pair).Pieces, both);
  }
}

// Cut one byte short, and about two thirds in. Frame formats end wherever a frame does, so there
// the middle cut moves on until it falls inside a frame. A file of unknown size is whole wherever
// it stops.
TEST_F(RealSounds, CutFilesAreTruncated) {
  for (const TSoundFile& f : SoundFiles()) {
    const std::size_t n = f.Data.size();
    const bool frames = f.Kind->Kind == mkMp3 || f.Kind->Kind == mkAmr;
    for (std::size_t cut : {n - 1, n * 2 / 3}) {
      Bytes part(f.Data.begin(), f.Data.begin() + static_cast<std::ptrdiff_t>(cut));
      exact::TRecognition r = Recognise(*f.Kind, part);
      while (frames && r.Verdict == TVerdict::vdAccepted && r.Length == part.size() && part.size() < n - 1) {
        part.push_back(f.Data[part.size()]);
        r = Recognise(*f.Kind, part);
      }
      SCOPED_TRACE(f.Name + " cut at " + std::to_string(part.size()));
      if (f.Has("open")) {
        EXPECT_STREQ(VerdictName(r.Verdict), "accepted");
        EXPECT_EQ(r.Length, part.size());
        continue;
      }
      EXPECT_STREQ(VerdictName(r.Verdict), "truncated");
      const TExactScan scan = Scan(f, part);
      EXPECT_TRUE(scan.Pieces.empty());
      EXPECT_EQ(scan.Truncated, 1);
    }
  }
}

namespace {

// A copy of the file with one checked field spoiled, or nothing when the kind has no such field.
bool Corrupt(const TSoundFile& F, int Which, Bytes& Data) {
  Data = F.Data;
  const std::size_t n = Data.size();
  switch (F.Kind->Kind) {
    case mkWav:
      if (Which == 0) Data[22] = Data[23] = 0;  // no channels
      if (Which == 1) Data[12] = 'x';           // no "fmt " chunk
      return Which < 2;
    case mkMidi:
      if (Which == 0) Data[9] = 3;  // format 3
      if (Which == 1) Data[10] = Data[11] = 0;  // no tracks
      return Which < 2;
    case mkMp3: {
      if (!F.Has("id3v2") || Which > 0) return false;
      const std::size_t tag = 10 + (Data[6] << 21 | Data[7] << 14 | Data[8] << 7 | Data[9]);
      Data[tag] = 0;  // no frame after the tag
      return true;
    }
    case mkAmr: {
      const std::size_t first = Data[5] == '\n' ? 6 : 9;
      if (Which == 0) Data[first] |= 0x03;  // padding bits set
      if (Which == 1) Data[first] = static_cast<std::uint8_t>(12 << 3 | 4);  // a reserved frame type
      return Which < 2;
    }
    case mkMmf:
      if (Which == 0) Data[11] = 'X';  // not CNTI first
      if (Which == 1 && F.Has("crc")) Data[n - 1] ^= 0x40;
      if (Which == 2 && F.Has("crc")) Data[n / 2] ^= 0x01;
      return Which == 0 || (Which < 3 && F.Has("crc"));
    case mkOgg: {
      const std::size_t second = 27 + Data[26] + Data[27];
      if (Which == 0) Data[30] ^= 0x01;  // in the first packet
      if (Which == 1) Data[second + 40] ^= 0x80;  // in the second page
      if (Which == 2) Data[n - 3] ^= 0x10;  // in the last page
      if (Which == 3) Data[second + 18] ^= 0x01;  // the second page's sequence number (and so its CRC)
      return Which < 4;
    }
    case mkAu:
      if (Which == 0) Data[15] = 99;  // no such encoding
      if (Which == 1) Data[23] = 0;   // no channels
      if (Which == 2) Data[7] = 8;    // a header shorter than its fields
      return Which < 3;
    default: return false;
  }
}

}  // namespace

TEST_F(RealSounds, CorruptedFieldsAreRejected) {
  for (const TSoundFile& f : SoundFiles()) {
    Bytes data;
    for (int which = 0; Corrupt(f, which, data); ++which) {
      SCOPED_TRACE(f.Name + " corruption " + std::to_string(which));
      EXPECT_STREQ(VerdictName(Recognise(*f.Kind, data).Verdict), "rejected");
      // What follows the spoiled start may be a piece of its own (the frames after a tag, the
      // other stream of a multiplexed file), never one from the start.
      const TExactScan scan = Scan(f, data);
      for (const TPiece& p : scan.Pieces) EXPECT_NE(p.Offset, 0);
      EXPECT_GE(scan.Rejected, 1);
    }
  }
}
