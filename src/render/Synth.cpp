#include "render/Synth.h"

#include "render/Codecs.h"

#include <algorithm>
#include <cmath>

#include <fluidsynth.h>

namespace render {

namespace {

constexpr int Block = 512;  // frames a write

struct TPlayer {
  fluid_player_t* Player;
  ~TPlayer() {
    fluid_player_stop(Player);
    delete_fluid_player(Player);
  }
};

}  // namespace

struct TSynth::TState {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  ~TState() {
    if (Synth) delete_fluid_synth(Synth);
    if (Settings) delete_fluid_settings(Settings);
  }
};

TSynth::TSynth(const std::string& SoundFont) : FState(std::make_unique<TState>()) {
  // The library's messages would go to the tool's error output; its results say enough.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  FState->Settings = new_fluid_settings();
  if (!FState->Settings) {
    FError = "the synthesizer did not start";
    return;
  }
  fluid_settings_setnum(FState->Settings, "synth.sample-rate", Rate);
  // The player follows the samples written, not the clock: as fast as the processor goes.
  fluid_settings_setstr(FState->Settings, "player.timing-source", "sample");
  fluid_settings_setint(FState->Settings, "synth.lock-memory", 0);
  // Game music is written for phones' small synthesizers: without the reverb and chorus, at 24 kHz
  // and in mono (Synth.h), it renders at a few hundred times real time and sounds as it did there.
  fluid_settings_setint(FState->Settings, "synth.reverb.active", 0);
  fluid_settings_setint(FState->Settings, "synth.chorus.active", 0);
  fluid_settings_setint(FState->Settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(FState->Settings, "synth.polyphony", 64);  // as many voices as the phones had
  FState->Synth = new_fluid_synth(FState->Settings);
  if (!FState->Synth) {
    FError = "the synthesizer did not start";
    return;
  }
  if (SoundFont.empty())
    FError = "no SoundFont (install fluid-soundfont-gm or choose one with --soundfont)";
  else if (fluid_synth_sfload(FState->Synth, SoundFont.c_str(), 1) == FLUID_FAILED)
    FError = "cannot load the SoundFont " + SoundFont;
}

TSynth::~TSynth() = default;

TPcm TSynth::Play(const std::uint8_t* Data, std::size_t Size, std::string& Reason, std::string& Limits) {
  TPcm pcm;
  if (!FError.empty()) {
    Reason = FError;
    return pcm;
  }
  fluid_synth_t* synth = FState->Synth;
  fluid_synth_system_reset(synth);
  // Linear between a sample's points: the default fourth order costs a quarter more of the
  // synthesizer's time for a difference some 40 dB below the music. The reset undoes it.
  fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
  TPlayer player{new_fluid_player(synth)};
  if (!player.Player || fluid_player_add_mem(player.Player, Data, Size) != FLUID_OK ||
      fluid_player_play(player.Player) != FLUID_OK) {
    Reason = "the synthesizer cannot play it";
    return pcm;
  }
  pcm.Rate = Rate;
  pcm.Channels = Channels;
  const auto limit = static_cast<std::size_t>(MaxSeconds * Rate);
  // The two sides mixed to one: a mono copy takes the Ogg encoder half the time of a stereo one.
  float left[Block], right[Block];
  const auto write = [&] {
    fluid_synth_write_float(synth, Block, left, 0, 1, right, 0, 1);
    for (int i = 0; i < Block; ++i) {
      const float mixed = (left[i] + right[i]) * 16384.0f;  // their mean, at 16 bits
      pcm.Samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(mixed, -32768.0f, 32767.0f))));
    }
  };
  // The player goes on a while after the last event; the song ends at its last track's end.
  // The library walks every event to count the ticks: once, when the song is loaded.
  int total = 0;
  const auto playing = [&] {
    if (fluid_player_get_status(player.Player) != FLUID_PLAYER_PLAYING) return false;
    if (total <= 0) total = fluid_player_get_total_ticks(player.Player);
    return total <= 0 || fluid_player_get_current_tick(player.Player) < total;
  };
  while (playing() && pcm.Frames() < limit) write();
  if (pcm.Frames() >= limit) Limits = "cut at 20 minutes";
  // The notes still sounding fade out, for no longer than the length may be off by.
  const std::size_t played = pcm.Frames();
  const auto tail = static_cast<std::size_t>(std::clamp(played * 0.03, 0.15 * Rate, 2.0 * Rate));
  while (fluid_synth_get_active_voice_count(synth) > 0 && pcm.Frames() < played + tail) write();
  fluid_synth_all_sounds_off(synth, -1);
  if (fluid_player_get_total_ticks(player.Player) <= 0) {  // it never loaded, or holds no time at all
    Reason = "not a MIDI file the synthesizer plays";
    pcm.Samples.clear();
  }
  return pcm;
}

std::string KindsNotRendered() { return {}; }

}  // namespace render
