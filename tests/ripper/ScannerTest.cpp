#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestStreams.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"
#include "ripper/Scanner.h"

using namespace ripper;
using rtl::TMemoryStream;
using rtl::TSeekOrigin;
using rtl::TStream;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads hand out at most Step bytes at a time, so chunked reading is exercised; reads past
// FailAfter bytes throw, as a failing disk would.
struct TTrickleStream : testing_support::TScriptedStream {
  TTrickleStream(const Bytes& Data, std::int32_t Step, std::int64_t FailAfter = -1)
      : TScriptedStream(std::string(Data.begin(), Data.end()), Step, -1, FailAfter) {}
};

Bytes Filler(size_t Size, std::uint8_t Byte = 0x00) { return Bytes(Size, Byte); }

void Plant(Bytes& Data, size_t At, const TSignature& Sig) {
  for (size_t i = 0; i < 4 && At + i < Data.size(); ++i) Data[At + i] = Sig[i];
}

std::unique_ptr<TStream> AsMemory(const Bytes& Data) {
  auto s = std::make_unique<TMemoryStream>();
  if (!Data.empty()) s->WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  return s;
}

TOffsetList Naive(const Bytes& Data, std::int32_t Size, const TSignature& Sig) {
  TOffsetList out;
  for (std::int32_t i = 0; i + 4 <= Size; ++i)
    if (std::equal(Sig.begin(), Sig.end(), Data.begin() + i)) out.push_back(i);
  return out;
}

enum class Source { Memory, SmallReads, OddReads };

std::unique_ptr<TStream> Make(Source S, const Bytes& Data) {
  switch (S) {
    case Source::Memory: return AsMemory(Data);
    case Source::SmallReads: return std::make_unique<TTrickleStream>(Data, 512);
    case Source::OddReads: return std::make_unique<TTrickleStream>(Data, 4093);
  }
  return nullptr;
}

class FindSignaturesTest : public ::testing::TestWithParam<Source> {};

const TSignature& Png = KindSignature(mkPng);

}  // namespace

// Every occurrence is found wherever it lies, including those at the end of a 512-byte block
// and across block boundaries; nothing at or past the entry's end.
TEST_P(FindSignaturesTest, FindsEveryOccurrenceAndNothingBeyondTheEnd) {
  struct Case {
    const char* What;
    size_t Size;
    TOffsetList At;
  } cases[] = {
      {"block starts and ends", 2048, {0, 507, 512, 1019}},
      {"last in-block positions", 2048, {508, 1020, 1535}},
      {"straddling blocks", 2048, {510, 1022, 1533}},
      {"last position of a 1024-byte entry", 1024, {511, 1020}},
      {"one at 600 of 1024", 1024, {600}},
      {"straddling 64 KiB chunks", 200000, {65533, 65534 + 4, 131069, 199996}},
      {"entry of exactly four bytes", 4, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes data = Filler(c.Size);
    for (auto at : c.At) Plant(data, static_cast<size_t>(at), Png);
    auto s = Make(GetParam(), data);
    EXPECT_EQ(FindSignatures(*s, static_cast<std::int32_t>(c.Size), Png), c.At);
  }
}

TEST_P(FindSignaturesTest, NoOffsetsForTinyOrCutOffSignatures) {
  for (size_t size = 0; size < 4; ++size) {
    Bytes data = Filler(size, 0x89);
    auto s = Make(GetParam(), data);
    EXPECT_TRUE(FindSignatures(*s, static_cast<std::int32_t>(size), Png).empty()) << size;
  }
  // Only the first three bytes fit in the entry (the stream itself holds more).
  Bytes data = Filler(1100);
  Plant(data, 1021, Png);
  auto s = Make(GetParam(), data);
  EXPECT_TRUE(FindSignatures(*s, 1024, Png).empty());
  EXPECT_EQ(FindSignatures(*s, 1025, Png), TOffsetList{1021});
}

TEST_P(FindSignaturesTest, AgreesWithANaiveSearchOnRandomData) {
  std::mt19937 rng(1234);
  for (TMediaKind kind : AllMediaKinds) {
    const TSignature& sig = KindSignature(kind);
    for (int round = 0; round < 4; ++round) {
      Bytes data(static_cast<size_t>(1 + rng() % 150000));
      // Bytes drawn from the signature itself make near-misses and runs common.
      for (auto& b : data) b = (rng() % 4 == 0) ? static_cast<std::uint8_t>(rng()) : sig[rng() % 4];
      for (int k = 0; k < 20; ++k) Plant(data, rng() % data.size(), sig);
      const auto size = static_cast<std::int32_t>(data.size() - rng() % 3);
      auto s = Make(GetParam(), data);
      EXPECT_EQ(FindSignatures(*s, size, sig), Naive(data, size, sig)) << KindExtension(kind) << " round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, FindSignaturesTest,
                         ::testing::Values(Source::Memory, Source::SmallReads, Source::OddReads),
                         [](const auto& info) {
                           switch (info.param) {
                             case Source::Memory: return "Memory";
                             case Source::SmallReads: return "SmallReads";
                             case Source::OddReads: return "OddReads";
                           }
                           return "";
                         });

// Near relatives of a signature are not the signature.
TEST(FindSignatures, MatchesTheFourBytesExactly) {
  struct Case {
    TMediaKind Kind;
    Bytes Near;
  } cases[] = {
      {mkBmp, {'B', 'M', 0xE8, 0x03}},   // a 1,000-byte bitmap
      {mkJpg, {0xFF, 0xD8, 0xFF, 0xE0}}, // JFIF
      {mkMp3, {0xFF, 0xFB, 0xB2, 0x64}}, // padding bit set
      {mkMidi, {'M', 'T', 'r', 'k'}},    // a track chunk
  };
  for (const auto& c : cases) {
    Bytes data = Filler(64);
    std::copy(c.Near.begin(), c.Near.end(), data.begin() + 10);
    auto s = AsMemory(data);
    EXPECT_TRUE(FindSignatures(*s, 64, KindSignature(c.Kind)).empty()) << KindExtension(c.Kind);
  }
}

TEST(FindSignatures, EveryMp3FrameWithTheHeaderIsOneSignature) {
  Bytes data;
  for (int frame = 0; frame < 5; ++frame) {
    Bytes f = Filler(627, 0x55);
    Plant(f, 0, KindSignature(mkMp3));
    data.insert(data.end(), f.begin(), f.end());
  }
  auto s = AsMemory(data);
  EXPECT_EQ(FindSignatures(*s, static_cast<std::int32_t>(data.size()), KindSignature(mkMp3)),
            (TOffsetList{0, 627, 1254, 1881, 2508}));
}

TEST(CutPieces, EachPieceRunsToTheNextOffsetOrTheEnd) {
  struct Case {
    TOffsetList Offsets;
    std::int32_t Size;
    TPieceList Pieces;
  } cases[] = {
      {{}, 100, {}},
      {{600}, 1024, {{600, 424}}},
      {{100, 650}, 700, {{100, 550}, {650, 50}}},
      {{0, 1000}, 1500, {{0, 1000}, {1000, 500}}},
      {{96}, 100, {{96, 4}}},
  };
  for (const auto& c : cases) EXPECT_EQ(CutPieces(c.Offsets, c.Size), c.Pieces);
}

// Each kind cuts only at its own signature.
TEST(CutPieces, KindsAreCutIndependently) {
  Bytes data = Filler(3000);
  Plant(data, 0, KindSignature(mkWav));
  Plant(data, 1000, KindSignature(mkWav));
  Plant(data, 100, KindSignature(mkPng));
  auto s = AsMemory(data);
  EXPECT_EQ(CutPieces(FindSignatures(*s, 3000, KindSignature(mkWav)), 3000), (TPieceList{{0, 1000}, {1000, 2000}}));
  EXPECT_EQ(CutPieces(FindSignatures(*s, 3000, KindSignature(mkPng)), 3000), (TPieceList{{100, 2900}}));
}

TEST(ReadPiece, ReadsExactlyThePiece) {
  Bytes data(700);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  auto s = AsMemory(data);
  auto piece = ReadPiece(*s, {650, 50});
  ASSERT_TRUE(piece.Ok);
  ASSERT_EQ(piece.Length, 50);
  EXPECT_TRUE(std::equal(data.begin() + 650, data.end(), piece.Data));
  // The same through a stream that must be read.
  TTrickleStream trickle(data, 64);
  auto read = ReadPiece(trickle, {650, 50});
  ASSERT_TRUE(read.Ok);
  EXPECT_TRUE(std::equal(data.begin() + 650, data.end(), read.Data));
  EXPECT_TRUE(ReadPiece(*s, {700, 0}).Ok);
}

TEST(ReadPiece, AFailingOrShortStreamReportsFailureWithoutThrowing) {
  Bytes data = Filler(1000);
  TTrickleStream failing(data, 100, 500);
  TPieceBytes result;
  EXPECT_NO_THROW(result = ReadPiece(failing, {400, 200}));
  EXPECT_FALSE(result.Ok);
  TTrickleStream shortStream(Filler(300), 100);
  EXPECT_FALSE(ReadPiece(shortStream, {200, 200}).Ok);
}
