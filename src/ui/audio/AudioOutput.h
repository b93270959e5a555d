#pragma once
// AudioOutput: where the audio manager's players send their sound. One
// channel per player; a stream is whatever the output decoded for a path.
// The mixer output plays through SDL2_mixer; tests use a recording one.
// Every call is safe when nothing can sound: a silent output loads nothing
// and reports no channel playing.

#include <memory>
#include <string>
#include <string_view>

namespace tv::ui {

/// A decoded sound. Outputs derive their own kinds.
struct AudioStream {
  virtual ~AudioStream() = default;
  std::string path;
};
using AudioStreamRef = std::shared_ptr<const AudioStream>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// True when the bus layout has a bus of that name.
  virtual bool has_bus(std::string_view bus) const = 0;
  /// The decoded sound of a res:// path; nullptr when it does not decode.
  virtual AudioStreamRef load(const std::string& path) = 0;
  /// A channel for one player (kept for its life).
  virtual int open_channel() = 0;
  /// Starts `stream` on `channel`, cutting what played there.
  virtual void start(int channel, const AudioStreamRef& stream, float volume_db, float pitch, bool loop,
                     const std::string& bus) = 0;
  virtual void set_volume_db(int channel, float volume_db, const std::string& bus) = 0;
  virtual void stop(int channel) = 0;
  virtual bool is_playing(int channel) const = 0;
};

}  // namespace tv::ui
