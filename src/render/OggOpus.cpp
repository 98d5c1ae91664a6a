#include "render/OggOpus.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <ogg/ogg.h>
#include <opus/opus.h>

namespace render {

namespace {

constexpr int GranuleRate = 48000;  // Opus counts its granules at 48 kHz, whatever the input rate
constexpr int FrameMs = 20;
// 40 kbit/s, variable: a synthesizer's mono tune keeps its whole 12 kHz band. Complexity 4 takes the
// encoder's analyses of transients, time-frequency resolution and spreading; 5 adds the pitch
// pre-filter for half as much time again, and measured no closer to the source.
constexpr opus_int32 BitRate = 40000;
constexpr int Complexity = 4;
constexpr int MaxPacket = 4000;
constexpr char Vendor[] = "Voxlet";

using TEncoder = std::unique_ptr<OpusEncoder, void (*)(OpusEncoder*)>;

void PutLe16(std::uint8_t* To, unsigned V) {
  To[0] = static_cast<std::uint8_t>(V);
  To[1] = static_cast<std::uint8_t>(V >> 8);
}

void PutLe32(std::uint8_t* To, std::uint32_t V) {
  PutLe16(To, V & 0xFFFF);
  PutLe16(To + 2, V >> 16);
}

// The identification header: version 1, no output gain, channel mapping family 0.
std::vector<std::uint8_t> OpusHead(int Channels, unsigned PreSkip, int Rate) {
  std::vector<std::uint8_t> head(19, 0);
  std::memcpy(head.data(), "OpusHead", 8);
  head[8] = 1;
  head[9] = static_cast<std::uint8_t>(Channels);
  PutLe16(&head[10], PreSkip);
  PutLe32(&head[12], static_cast<std::uint32_t>(Rate));
  return head;
}

// The comment header: the vendor and no comments.
std::vector<std::uint8_t> OpusTags() {
  const std::uint32_t length = sizeof Vendor - 1;
  std::vector<std::uint8_t> tags(8 + 4 + length + 4, 0);
  std::memcpy(tags.data(), "OpusTags", 8);
  PutLe32(&tags[8], length);
  std::memcpy(&tags[12], Vendor, length);
  return tags;
}

struct TOggWriter {
  ogg_stream_state Stream;
  std::vector<std::uint8_t> Bytes;
  ogg_int64_t PacketNo = 0;

  TOggWriter() { ogg_stream_init(&Stream, 1); }
  ~TOggWriter() { ogg_stream_clear(&Stream); }
  TOggWriter(const TOggWriter&) = delete;
  TOggWriter& operator=(const TOggWriter&) = delete;

  void Put(const std::uint8_t* Data, std::size_t Size, ogg_int64_t Granule, bool First, bool Last) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(Data);
    packet.bytes = static_cast<long>(Size);
    packet.b_o_s = First;
    packet.e_o_s = Last;
    packet.granulepos = Granule;
    packet.packetno = PacketNo++;
    ogg_stream_packetin(&Stream, &packet);
  }
  // Pages as they fill, or every page when Flush: each header ends its page.
  void Pages(bool Flush) {
    ogg_page page;
    while (Flush ? ogg_stream_flush(&Stream, &page) : ogg_stream_pageout(&Stream, &page)) {
      Bytes.insert(Bytes.end(), page.header, page.header + page.header_len);
      Bytes.insert(Bytes.end(), page.body, page.body + page.body_len);
    }
  }
};

}  // namespace

bool OpusTakes(const TPcm& Pcm) noexcept {
  const bool rate = Pcm.Rate == 8000 || Pcm.Rate == 12000 || Pcm.Rate == 16000 || Pcm.Rate == 24000 || Pcm.Rate == 48000;
  return rate && (Pcm.Channels == 1 || Pcm.Channels == 2);
}

std::vector<std::uint8_t> EncodeOpus(const TPcm& Pcm) {
  if (!OpusTakes(Pcm)) return {};
  int error = OPUS_OK;
  TEncoder encoder(opus_encoder_create(Pcm.Rate, Pcm.Channels, OPUS_APPLICATION_AUDIO, &error), opus_encoder_destroy);
  if (!encoder || error != OPUS_OK) return {};
  opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(BitRate));
  opus_encoder_ctl(encoder.get(), OPUS_SET_COMPLEXITY(Complexity));
  opus_encoder_ctl(encoder.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));
  opus_int32 lookahead = 0;
  opus_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&lookahead));

  // Granules are at 48 kHz: the input rate divides it.
  const int scale = GranuleRate / Pcm.Rate;
  const auto preSkip = static_cast<ogg_int64_t>(lookahead) * scale;
  const auto frames = static_cast<ogg_int64_t>(Pcm.Frames());
  const int frame = Pcm.Rate * FrameMs / 1000;
  // The encoder's delay is skipped at the start: the input runs on that far in silence, so that
  // its last samples come out too, and the last page's granule trims the rest.
  const ogg_int64_t input = frames + lookahead;
  const ogg_int64_t end = preSkip + frames * scale;

  TOggWriter ogg;
  const std::vector<std::uint8_t> head = OpusHead(Pcm.Channels, static_cast<unsigned>(preSkip), Pcm.Rate);
  ogg.Put(head.data(), head.size(), 0, true, false);
  ogg.Pages(true);
  const std::vector<std::uint8_t> tags = OpusTags();
  ogg.Put(tags.data(), tags.size(), 0, false, false);
  ogg.Pages(true);

  std::vector<opus_int16> block(static_cast<std::size_t>(frame * Pcm.Channels));
  unsigned char packet[MaxPacket];
  for (ogg_int64_t at = 0; at < input; at += frame) {
    std::fill(block.begin(), block.end(), 0);
    if (at < frames) {
      const ogg_int64_t n = std::min<ogg_int64_t>(frame, frames - at);
      std::copy_n(Pcm.Samples.begin() + at * Pcm.Channels, n * Pcm.Channels, block.begin());
    }
    const opus_int32 size = opus_encode(encoder.get(), block.data(), frame, packet, MaxPacket);
    if (size < 0) return {};
    const bool last = at + frame >= input;
    ogg.Put(packet, static_cast<std::size_t>(size), last ? end : (at + frame) * scale, false, last);
    ogg.Pages(last);
  }
  return std::move(ogg.Bytes);
}

}  // namespace render
