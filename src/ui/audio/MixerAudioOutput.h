#pragma once
// MixerAudioOutput: the audio manager's players on SDL2_mixer. Each player
// gets a mixer channel of its own above the ones the engine's Audio keeps, so
// the two never cut each other. The buses are the engine's (their dB and
// mute apply on top of each player's level). With no open mixer (no device,
// SDL_AUDIODRIVER=dummy failing, tests) it is silent: nothing loads and no
// channel plays. Pitch resamples 16-bit sound (to 0.01 steps, cached).

#include <map>
#include <vector>

#include "ui/audio/AudioOutput.h"

namespace tv::ui {

class MixerAudioOutput : public AudioOutput {
 public:
  /// Channels below this number belong to the engine's Audio.
  static constexpr int FIRST_CHANNEL = 32;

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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::ui
