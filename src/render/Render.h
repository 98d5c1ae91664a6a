#pragma once
// Every sound kind decoded to PCM, measured, pictured and, when asked, written as Ogg (Opus or
// Vorbis) that any browser or player takes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ripper/MediaKinds.h"

namespace render {

struct TRendered {
  bool Decoded = false;
  std::string Reason;                  // why not, when not decoded
  std::string Limits;                  // what of it is not heard, when something is not
  double Seconds = 0;
  std::vector<std::uint8_t> Envelope;  // peak of each slice, 0 to 255
  std::vector<std::uint8_t> Ogg;       // when asked for
};

inline constexpr int EnvelopeSlices = 160;
// Where the copies that any player takes go, beside the category folders, and their extension.
inline constexpr const char* PlayableFolder = "Playable";
inline constexpr const char* PlayableExtension = ".ogg";

// The General MIDI SoundFont the system installs, or empty when there is none.
std::string DefaultSoundFont();

// Whether browsers play this piece as it is: MP3, Ogg and WAV of plain PCM do.
bool BrowserPlays(ripper::TMediaKind Kind, const std::uint8_t* Data, std::size_t Size);

class TCodecs;

// One renderer per thread: its synthesizer plays one file at a time.
class TRenderer {
public:
  explicit TRenderer(std::string SoundFont);
  ~TRenderer();
  TRenderer(const TRenderer&) = delete;
  TRenderer& operator=(const TRenderer&) = delete;

  TRendered Render(ripper::TMediaKind Kind, const std::uint8_t* Data, std::size_t Size, bool WantOgg);

private:
  std::unique_ptr<TCodecs> FCodecs;
};

}  // namespace render
