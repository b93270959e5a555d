#pragma once
// A flip-book: shows one of its frames, advancing at `fps`, looping or
// stopping on the last frame (then `finished`). Frames are fitted into the
// box keeping their aspect, centred.

#include <vector>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

class FrameSprite : public Control {
 public:
  explicit FrameSprite(std::string name = "FrameSprite");

  void set_frames(std::vector<TextureRef> frames);
  int frame_count() const { return int(frames_.size()); }
  void set_fps(double fps) { fps_ = fps > 0 ? fps : 0; }
  void set_loop(bool on) { loop_ = on; }
  void play();
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  bool is_animating() const override { return playing_; }
  void set_frame(int i);
  int frame() const { return frame_; }
  void step(double dt);

  tv::Signal<> finished;

  void draw(Canvas& canvas) override;

 protected:
  void _process(double delta) override { step(delta); }

 private:
  std::vector<TextureRef> frames_;
  double fps_ = 12, time_ = 0;
  bool loop_ = true, playing_ = false;
  int frame_ = 0;
};

}  // namespace tv::gfx
