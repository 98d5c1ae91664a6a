#pragma once
// Standard MIDI Files played through a General MIDI SoundFont, faster than real time.
#include <cstdint>
#include <memory>
#include <string>

#include "render/Pcm.h"

namespace render {

class TSynth {
public:
  // Phone tunes were written for one small loudspeaker: mono, at a rate the Opus encoder takes.
  static constexpr int Rate = 24000;
  static constexpr int Channels = 1;
  // The longest sound rendered; a file that plays on is cut there.
  static constexpr double MaxSeconds = 20 * 60;

  // Loads the SoundFont; Error() says when it could not.
  explicit TSynth(const std::string& SoundFont);
  ~TSynth();
  TSynth(const TSynth&) = delete;
  TSynth& operator=(const TSynth&) = delete;

  const std::string& Error() const noexcept { return FError; }
  // Rate and Channels, until the last event and then the notes' release, within a few percent of
  // the file's length. Reason says why nothing came out; Limits what was cut.
  TPcm Play(const std::uint8_t* Data, std::size_t Size, std::string& Reason, std::string& Limits);

private:
  struct TState;
  std::unique_ptr<TState> FState;
  std::string FError;
};

}  // namespace render
