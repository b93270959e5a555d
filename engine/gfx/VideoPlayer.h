#pragma once
// Plays a video file into a texture through FFmpeg (libavformat, libavcodec,
// libswscale). Decoding happens on `update(dt)` on the calling thread; the
// current frame is copied into `texture()` (RGBA) and marked dirty so the
// renderer uploads it. A film's sound track, when it has one, is decoded whole
// at open into 16-bit stereo at audio_rate() (audio_track()); playing it is
// the caller's (VideoControl hands it to Audio).
//
// A missing or unreadable file never throws: `open` returns false, the player
// shows a still (a dark frame, or the given still picture) and reports
// finished as soon as it is played.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

/// How a video or picture fills a rect.
enum class FitMode : uint8_t {
  Stretch,  ///< fill, ignoring aspect
  Contain,  ///< whole picture visible, bars around
  Cover,    ///< fills the rect, cropped
};

/// The part of the source (in source pixels) and the destination rect that
/// draw a `src_size` picture into `dst` with `mode`.
void fit_rect(FitMode mode, Vec2 src_size, const Rect2& dst, Rect2& out_src, Rect2& out_dst);

class VideoPlayer {
 public:
  VideoPlayer();
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  /// Opens a file ("res://…" or a path) and decodes its first frame. False
  /// when it cannot be read; the player then holds a still frame.
  bool open(std::string_view path);
  /// Closes the file; the texture keeps the last frame.
  void close();
  bool is_open() const;
  /// Why the last open failed ("" when it did not).
  const std::string& error() const;

  /// Picture to show when a file cannot be opened (default: a dark frame).
  void set_still(TextureRef still);

  void play();
  void pause();
  void stop();  ///< pause and go back to the start
  bool is_playing() const;
  bool is_paused() const;
  /// Seeks to `seconds` (clamped to 0..length).
  void seek(double seconds);
  void set_loop(bool loop);
  bool loop() const;
  /// Playback speed factor (1 = normal).
  void set_speed(double speed);

  /// Advances playback by `dt` seconds of wall time and decodes as needed.
  void update(double dt);

  double position() const;
  /// Length in seconds (0 when unknown or not open).
  double length() const;
  /// True once the end was reached without looping, or at once when playing
  /// a file that could not be opened.
  bool finished() const;
  /// Called once each time playback finishes.
  void set_on_finished(std::function<void()> fn);

  /// The current frame (never null after construction).
  const TextureRef& texture() const;
  Size2i video_size() const;

  /// Sample rate the sound track is decoded to (set before open).
  void set_audio_rate(int rate) { audio_rate_ = rate > 0 ? rate : 44100; }
  int audio_rate() const { return audio_rate_; }
  bool has_audio() const { return bool(audio_); }
  /// The decoded track, interleaved stereo (nullptr when the film has none).
  const std::shared_ptr<const std::vector<int16_t>>& audio_track() const { return audio_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int audio_rate_ = 44100;
  std::shared_ptr<const std::vector<int16_t>> audio_;
};

}  // namespace tv::gfx
