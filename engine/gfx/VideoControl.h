#pragma once
// A film on screen: a VideoPlayer drawn into the control's rect by a fit mode
// (stretch, contain with bars, cover cropped), played in node processing so
// it stops with a paused tree, once or looping, with its sound track when
// the film has one (through Audio, on the film channel, kept in step on play,
// pause, seek, loop and stop).
//
// `first_frame_drawn` is emitted once per start (play after open, stop or
// the end, and after a seek) when a frame of that start has been drawn on
// screen: the moment a transition may uncover it. `finished` is emitted when
// a film that does not loop reaches its end, or at once when played without
// a readable file (the still picture shows meanwhile). A missing file never
// throws; see VideoPlayer.

#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Audio.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/VideoPlayer.h"

namespace tv::gfx {

class VideoControl : public Control {
 public:
  explicit VideoControl(std::string name = "VideoControl");
  ~VideoControl() override;

  /// Opens a file; false when it cannot be read (the still shows).
  bool open(std::string_view path);
  const std::string& path() const { return path_; }
  void set_still(TextureRef still) { player_.set_still(std::move(still)); }

  void play();
  void pause();
  void stop();
  void seek(double seconds);
  bool is_playing() const { return player_.is_playing(); }
  bool is_paused() const { return player_.is_paused(); }
  bool is_animating() const override { return is_playing() && !is_paused(); }
  double position() const { return player_.position(); }
  double length() const { return player_.length(); }
  void set_loop(bool on) { player_.set_loop(on); }
  bool loop() const { return player_.loop(); }
  void set_fit(FitMode mode) { fit_ = mode; }
  FitMode fit() const { return fit_; }

  bool has_audio() const { return player_.has_audio(); }
  /// The sound track's level and bus.
  void set_volume_db(float db);
  void set_bus(std::string bus) { bus_ = std::move(bus); }
  /// The track's sound while it plays (not valid otherwise).
  SoundId track() const { return track_; }

  const VideoPlayer& player() const { return player_; }

  tv::Signal<> first_frame_drawn;
  tv::Signal<> finished;

  void draw(Canvas& canvas) override;

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  void start_track();
  void stop_track();

  VideoPlayer player_;
  std::string path_;
  FitMode fit_ = FitMode::Cover;
  std::string bus_ = "SFX";
  float volume_db_ = 0.f;
  SoundId track_;
  bool frame_wanted_ = false;  // a start waits for its first drawn frame
  bool drawn_ = false;         // drawn in the frame being finished
  tv::ConnectionId post_draw_ = 0;
  double last_position_ = 0;
};

}  // namespace tv::gfx
