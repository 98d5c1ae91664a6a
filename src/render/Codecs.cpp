#include "render/Codecs.h"

#include <algorithm>

#include "render/Amr.h"
#include "render/Mp3.h"
#include "render/OggOpus.h"
#include "render/Ott.h"
#include "render/Smaf.h"
#include "render/SoundFile.h"
#include "render/Synth.h"

namespace render {

namespace {

constexpr double VorbisQuality = 0.4;

}  // namespace

TSynth& TCodecs::Synth() {
  if (!FSynth) FSynth = std::make_unique<TSynth>(FSoundFont);
  return *FSynth;
}

// The score tracks through the synthesizer with the wave data mixed in, as long as the file's
// own timing says when that is longer.
TPcm TCodecs::PlaySmaf(const std::uint8_t* Data, std::size_t Size, std::string& Reason, std::string& Limits) {
  const TSmafSound smaf = DecodeSmaf(Data, Size);
  Limits = smaf.Limits;
  TPcm pcm;
  if (!smaf.Midi.empty()) {
    std::string synthLimits;
    pcm = Synth().Play(smaf.Midi.data(), smaf.Midi.size(), Reason, synthLimits);
    if (pcm.Samples.empty() && smaf.Pcm.empty()) return pcm;
    if (pcm.Samples.empty()) Limits += (Limits.empty() ? "its score tracks: " : "; its score tracks: ") + Reason;
  }
  if (smaf.Midi.empty() && smaf.Pcm.empty()) {
    Reason = "nothing in it plays" + (smaf.Limits.empty() ? "" : " (" + smaf.Limits + ")");
    return pcm;
  }
  Reason.clear();
  if (pcm.Samples.empty() && smaf.PcmRate > 0) {
    // Wave data alone stays at its own rate, in one channel.
    pcm = {smaf.PcmRate, 1, smaf.Pcm};
    pcm.Samples.resize(std::max(pcm.Samples.size(), static_cast<std::size_t>(smaf.Seconds * smaf.PcmRate + 0.5)));
    return pcm;
  }
  pcm.Rate = TSynth::Rate;
  pcm.Channels = TSynth::Channels;
  const auto frames = [&](double Seconds) { return static_cast<std::size_t>(Seconds * TSynth::Rate + 0.5); };
  const std::size_t wave = smaf.PcmRate > 0 ? frames(static_cast<double>(smaf.Pcm.size()) / smaf.PcmRate) : 0;
  pcm.Samples.resize(TSynth::Channels * std::max({pcm.Frames(), wave, frames(smaf.Seconds)}));
  // The wave data at the synthesizer's rate, linearly between its samples, into every channel.
  for (std::size_t f = 0; f < wave; ++f) {
    const double at = static_cast<double>(f) * smaf.PcmRate / TSynth::Rate;
    const auto i = static_cast<std::size_t>(at);
    const double next = i + 1 < smaf.Pcm.size() ? smaf.Pcm[i + 1] : smaf.Pcm[i];
    const double sample = smaf.Pcm[i] + (next - smaf.Pcm[i]) * (at - static_cast<double>(i));
    for (std::size_t c = 0; c < TSynth::Channels; ++c) {
      std::int16_t& out = pcm.Samples[TSynth::Channels * f + c];
      out = static_cast<std::int16_t>(std::clamp(out + sample, -32768.0, 32767.0));
    }
  }
  return pcm;
}

TCodecs::TCodecs(std::string SoundFont) : FSoundFont(std::move(SoundFont)) {}
TCodecs::~TCodecs() = default;

TPcm TCodecs::Decode(ripper::TMediaKind Kind, const std::uint8_t* Data, std::size_t Size, std::string& Reason,
                     std::string& Limits) {
  switch (Kind) {
    case ripper::mkMidi: return Synth().Play(Data, Size, Reason, Limits);
    case ripper::mkAmr: return DecodeAmr(Data, Size, Reason);
    case ripper::mkWav:
    case ripper::mkAu:
    case ripper::mkOgg: return DecodeSoundFile(Data, Size, Reason);
    case ripper::mkMp3: return DecodeMp3(Data, Size, Reason);
    case ripper::mkMmf: return PlaySmaf(Data, Size, Reason, Limits);
    case ripper::mkOtt: {
      const std::vector<std::uint8_t> midi = OttToMidi(Data, Size, Reason);
      if (midi.empty()) return {};
      return Synth().Play(midi.data(), midi.size(), Reason, Limits);
    }
    default: Reason = "no decoder of its kind"; return {};  // a picture, or a sound kind not rendered yet
  }
}

// Opus where it takes the sound's rate and is the faster: from 16 kHz up it encodes in half to two
// thirds of Vorbis's time. At 8 kHz (AMR-NB, most Sun audio) both take the same time and Vorbis's
// copy is the smaller.
std::vector<std::uint8_t> TCodecs::EncodeOgg(const TPcm& Pcm) {
  return Pcm.Rate >= 16000 && OpusTakes(Pcm) ? EncodeOpus(Pcm) : EncodeVorbis(Pcm, VorbisQuality);
}

}  // namespace render
