#pragma once
// MixerAudioOutput: the audio manager's players on SDL2_mixer. Each player
// gets a mixer channel of its own above the ones the engine's Audio keeps, so
// the two never cut each other. The buses are the engine's (their dB and
// mute apply on top of each player's level). With no open mixer (no device,
// SDL_AUDIODRIVER=dummy failing, tests) it is silent: nothing loads and no
// channel plays. Every level is mixed HEADROOM_DB under full scale, so a
// level above 0 dB still sounds above the others. Pitch resamples 16-bit
// sound (to 0.01 steps, cached).
// MP3 is decoded by libmpg123 without the encoder's delay and padding, so a
// looped MP3 joins its end to its start; the rest by SDL2_mixer.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "ui/audio/AudioOutput.h"

namespace tv::ui {

class MixerAudioOutput : public AudioOutput {
 public:
  /// Channels below this number belong to the engine's Audio.
  static constexpr int FIRST_CHANNEL = 32;
  /// How far under the mixer's full scale a player at 0 dB sounds: the most a
  /// sound asks above unity (thunder at full strength, +8 dB), so it is still
  /// that much louder than the rest rather than cut to full scale.
  static constexpr float HEADROOM_DB = 8.f;

  MixerAudioOutput();
  ~MixerAudioOutput() override;

  bool has_bus(std::string_view bus) const override;
  AudioStreamRef load(const std::string& path) override;
  int open_channel() override;
  void start(int channel, const AudioStreamRef& stream, float volume_db, float pitch, bool loop,
             const std::string& bus) override;
  void set_volume_db(int channel, float volume_db, const std::string& bus) override;
  void stop(int channel) override;
  bool is_playing(int channel) const override;

  /// What a stream of this output decoded to: interleaved 16-bit frames at
  /// the mixer's rate; empty for any other stream or a closed mixer.
  struct Samples {
    const int16_t* data = nullptr;
    size_t frames = 0;
    int channels = 0;
    int rate = 0;
  };
  static Samples samples(const AudioStreamRef& stream);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::ui
