#pragma once
// AudioPlayer: one named player of the audio manager ("SFX_0", "Music", …):
// a stream, a level in dB, a pitch and a bus, sounding on its own channel of
// the output. A stream played once ends by itself and the player then emits
// `finished` (seen at the manager's next frame); a looping one runs until
// stopped. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "ui/audio/AudioOutput.h"

namespace tv::ui {

class AudioPlayer : public Node {
 public:
  /// `bus` is the wished bus; "Master" is used when the output has none of that name.
  AudioPlayer(std::string name, const std::string& bus, std::shared_ptr<AudioOutput> output);

  const std::string& bus() const { return bus_; }
  void set_stream(AudioStreamRef stream) { stream_ = std::move(stream); }
  const AudioStreamRef& stream() const { return stream_; }
  /// The player's level; a playing sound takes it at once.
  void set_volume_db(float db);
  float volume_db() const { return volume_db_; }
  void set_pitch_scale(float pitch) { pitch_ = pitch; }
  float pitch_scale() const { return pitch_; }
  void set_loop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }

  /// Starts the stream from its beginning (nothing without a stream).
  void play();
  void stop();
  bool is_playing() const;

  /// Notices a sound that ended by itself and emits `finished`.
  void poll();

  Signal<> finished;

 private:
  std::shared_ptr<AudioOutput> output_;
  int channel_ = -1;
  std::string bus_;
  AudioStreamRef stream_;
  float volume_db_ = 0, pitch_ = 1;
  bool loop_ = false, started_ = false;
};

}  // namespace tv::ui
