#pragma once
// The libraries behind the renderer: what each sound kind decodes with, and the Ogg encoders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Pcm.h"
#include "ripper/MediaKinds.h"

namespace render {

class TSynth;

class TCodecs {
public:
  explicit TCodecs(std::string SoundFont);
  ~TCodecs();
  TCodecs(const TCodecs&) = delete;
  TCodecs& operator=(const TCodecs&) = delete;

  // Reason says why nothing came out; Limits what of the sound is not in what did.
  TPcm Decode(ripper::TMediaKind Kind, const std::uint8_t* Data, std::size_t Size, std::string& Reason,
              std::string& Limits);
  // Ogg Opus or Ogg Vorbis, by the sound's rate; empty when the encoder refuses the sound.
  std::vector<std::uint8_t> EncodeOgg(const TPcm& Pcm);

private:
  TSynth& Synth();
  TPcm PlaySmaf(const std::uint8_t* Data, std::size_t Size, std::string& Reason, std::string& Limits);

  std::string FSoundFont;
  std::unique_ptr<TSynth> FSynth;  // made on the first MIDI piece: a run without one never loads the SoundFont
};

// The kinds this build cannot decode at all, in words; empty when it decodes every sound kind.
// Defined beside the synthesizer, the one library a build may go without.
std::string KindsNotRendered();

}  // namespace render
