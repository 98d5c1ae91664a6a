#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/OggOpus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint64_t Le(const std::uint8_t* P, int Size) {
  std::uint64_t v = 0;
  for (int i = Size - 1; i >= 0; --i) v = v << 8 | P[i];
  return v;
}

struct TPage {
  std::uint8_t Flags;
  std::int64_t Granule;
  std::vector<Bytes> Packets;  // the packets that end on this page
};

// The pages of an Ogg stream of one logical stream whose packets each fit on one page.
std::vector<TPage> Pages(const Bytes& Ogg) {
  std::vector<TPage> pages;
  for (std::size_t at = 0; at + 27 <= Ogg.size();) {
    EXPECT_EQ(std::memcmp(&Ogg[at], "OggS", 4), 0) << "at " << at;
    const std::uint8_t segments = Ogg[at + 26];
    TPage page{Ogg[at + 5], static_cast<std::int64_t>(Le(&Ogg[at + 6], 8)), {}};
    std::size_t body = at + 27 + segments;
    Bytes packet;
    for (int s = 0; s < segments; ++s) {
      const std::uint8_t lace = Ogg[at + 27 + s];
      packet.insert(packet.end(), Ogg.begin() + static_cast<std::ptrdiff_t>(body),
                    Ogg.begin() + static_cast<std::ptrdiff_t>(body + lace));
      body += lace;
      if (lace < 255) {
        page.Packets.push_back(packet);
        packet.clear();
      }
    }
    EXPECT_TRUE(packet.empty()) << "a packet goes on past its page";
    pages.push_back(std::move(page));
    at = body;
  }
  return pages;
}

struct TCase {
  int Rate;
  int Channels;
  std::size_t Frames;
};

// A tone with some noise in it, so that the packets differ in size.
render::TPcm Sound(const TCase& C) {
  render::TPcm pcm{C.Rate, C.Channels, std::vector<std::int16_t>(C.Frames * static_cast<std::size_t>(C.Channels))};
  for (std::size_t i = 0; i < pcm.Samples.size(); ++i)
    pcm.Samples[i] = static_cast<std::int16_t>((i * 37 % 200) * 40 + (i * 7919 % 13) * 300 - 6000);
  return pcm;
}

// Players take a copy's length from its last granule position less its pre-skip: to the sample.
TEST(OggOpus, HeadersAndGranulesGiveTheSoundsLength) {
  const std::vector<TCase> cases = {
      {24000, 1, 1},              // shorter than the encoder's delay
      {24000, 1, 480 * 3},        // whole frames
      {24000, 1, 24000 * 3 + 7},  // pages of many packets
      {16000, 2, 12345},
      {48000, 1, 48000 + 1},
      {8000, 1, 801},
  };
  for (const TCase& c : cases) {
    const std::string name = std::to_string(c.Rate) + " Hz, " + std::to_string(c.Channels) + " channel(s), " +
                             std::to_string(c.Frames) + " frames";
    const render::TPcm pcm = Sound(c);
    ASSERT_TRUE(render::OpusTakes(pcm)) << name;
    const std::vector<TPage> pages = Pages(render::EncodeOpus(pcm));
    ASSERT_GE(pages.size(), 3u) << name;

    // The identification header alone on the first page, the comment header alone on the next.
    EXPECT_EQ(pages[0].Flags, 0x02) << name;  // the beginning of the stream
    EXPECT_EQ(pages[0].Granule, 0) << name;
    ASSERT_EQ(pages[0].Packets.size(), 1u) << name;
    const Bytes& head = pages[0].Packets[0];
    ASSERT_EQ(head.size(), 19u) << name;
    EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "OpusHead") << name;
    EXPECT_EQ(head[8], 1) << name;  // version
    EXPECT_EQ(head[9], c.Channels) << name;
    const auto preSkip = static_cast<std::int64_t>(Le(&head[10], 2));
    EXPECT_GT(preSkip, 0) << name;
    EXPECT_EQ(Le(&head[12], 4), static_cast<std::uint64_t>(c.Rate)) << name;
    EXPECT_EQ(Le(&head[16], 2), 0u) << name;  // output gain
    EXPECT_EQ(head[18], 0) << name;           // mapping family
    EXPECT_EQ(pages[1].Flags, 0) << name;
    EXPECT_EQ(pages[1].Granule, 0) << name;
    ASSERT_EQ(pages[1].Packets.size(), 1u) << name;
    EXPECT_EQ(std::string(pages[1].Packets[0].begin(), pages[1].Packets[0].begin() + 8), "OpusTags") << name;

    // Audio pages count 48 kHz samples, never backwards; the last one ends the stream, at the
    // sound's last sample.
    std::int64_t granule = 0;
    for (std::size_t p = 2; p < pages.size(); ++p) {
      EXPECT_FALSE(pages[p].Packets.empty()) << name << ", page " << p;
      EXPECT_GE(pages[p].Granule, granule) << name << ", page " << p;
      granule = pages[p].Granule;
      EXPECT_EQ(pages[p].Flags & 0x04, p + 1 == pages.size() ? 0x04 : 0) << name << ", page " << p;
    }
    EXPECT_EQ(granule - preSkip, static_cast<std::int64_t>(c.Frames) * 48000 / c.Rate) << name;
  }
}

TEST(OggOpus, RefusesWhatItDoesNotTakeAsItIs) {
  for (const TCase& c : std::vector<TCase>{{22050, 1, 100}, {44100, 2, 100}, {24000, 3, 100}, {24000, 0, 0}}) {
    const render::TPcm pcm = Sound(c);
    EXPECT_FALSE(render::OpusTakes(pcm)) << c.Rate << " Hz, " << c.Channels;
    EXPECT_TRUE(render::EncodeOpus(pcm).empty()) << c.Rate << " Hz, " << c.Channels;
  }
}

}  // namespace
