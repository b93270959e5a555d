/*
 * Shows a film's current texture and keeps its sound in step with it. _process() drives the
 * player's clock, and when that clock loops or is moved during play, the track starts anew at the
 * player's position. draw() only marks that something was drawn; the handler connected in
 * _enter_tree() turns that mark into first_frame_drawn after the frame. A file has to be open
 * before play(), which otherwise finishes at once.
 */
#include "engine/gfx/VideoControl.h"

#include "engine/core/SceneTree.h"
#include "engine/gfx/Canvas.h"

namespace tv::gfx {

VideoControl::VideoControl(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::Ignore);
  player_.set_on_finished([this] {
    stop_track();
    finished.emit();
  });
}

VideoControl::~VideoControl() {
  end_lifetime();
  // The sound runs in the shared Audio, not in this object, so it has to be stopped here.
  stop_track();
}

bool VideoControl::open(std::string_view path) {
  stop_track();
  path_ = std::string(path);
  Audio& audio = Audio::shared();
  // Set before open(), which resamples the whole sound track to this rate.
  player_.set_audio_rate(audio.is_open() ? audio.device_rate() : 44100);
  bool ok = player_.open(path);
  frame_wanted_ = false;
  last_position_ = 0;
  return ok;
}

void VideoControl::play() {
  // Read before play(), which clears the paused state; resuming must not announce a first frame
  // again.
  const bool starting = !player_.is_playing() && !player_.is_paused();
  player_.play();  // may finish at once (no file)
  if (!player_.is_playing()) return;
  if (starting) frame_wanted_ = true;
  if (track_.valid() && Audio::shared().is_playing(track_))
    Audio::shared().pause_sound(track_, false);
  else
    start_track();
}

void VideoControl::pause() {
  player_.pause();
  if (track_.valid()) Audio::shared().pause_sound(track_, true);
}

void VideoControl::stop() {
  player_.stop();
  stop_track();
}

void VideoControl::seek(double seconds) {
  player_.seek(seconds);
  // Read back because the player clamps it; without this a seek from 8 s to 3 s would look like a
  // loop in _process().
  last_position_ = player_.position();
  frame_wanted_ = true;
  if (player_.is_playing()) start_track();
}

void VideoControl::set_volume_db(float db) {
  volume_db_ = db;
  if (track_.valid()) Audio::shared().set_sound_volume_db(track_, db);
}

void VideoControl::start_track() {
  stop_track();
  if (!player_.has_audio()) return;
  track_ = Audio::shared().play_track(player_.audio_track(), player_.position(), volume_db_, bus_);
  if (track_.valid() && player_.is_paused()) Audio::shared().pause_sound(track_, true);
}

void VideoControl::stop_track() {
  if (track_.valid()) Audio::shared().stop_sound(track_);
  track_ = {};
}

void VideoControl::_enter_tree() {
  if (post_draw_) return;
  if (SceneTree* tree = get_tree()) {
    post_draw_ = tree->frame_post_draw.connect(this, [this] {
      if (!drawn_) return;
      drawn_ = false;
      if (!frame_wanted_) return;
      // Cleared before emitting, so a handler that seeks or replays can ask for another frame.
      frame_wanted_ = false;
      first_frame_drawn.emit();
    });
  }
}

void VideoControl::_process(double delta) {
  if (!player_.is_playing()) return;
  player_.update(delta);
  // A loop went round: the track starts over with the picture.
  if (player_.is_playing() && player_.position() + 1e-6 < last_position_) start_track();
  last_position_ = player_.position();
}

void VideoControl::draw(Canvas& canvas) {
  const TextureRef& tex = player_.texture();
  if (!tex || size().x <= 0 || size().y <= 0) return;
  Rect2 src, dst;
  fit_rect(fit_, tex->size(), {{}, size()}, src, dst);
  canvas.draw_texture_rect(tex, dst, src);
  drawn_ = true;
}

}  // namespace tv::gfx
