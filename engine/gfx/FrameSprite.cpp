/*
 * Turns elapsed time into a frame index: step() adds to a clock, derives the frame from it, and
 * wraps or stops at the end, while draw() shows whichever frame is current.
 */
#include "engine/gfx/FrameSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/TextureRect.h"

namespace tv::gfx {

FrameSprite::FrameSprite(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::Ignore);
}

void FrameSprite::set_frames(std::vector<TextureRef> frames) {
  frames_ = std::move(frames);
  frame_ = 0;
  time_ = 0;
}

void FrameSprite::play() {
  if (!loop_ && frame_ >= frame_count() - 1) set_frame(0);
  playing_ = frame_count() > 0;
}

void FrameSprite::set_frame(int i) {
  frame_ = frame_count() ? std::clamp(i, 0, frame_count() - 1) : 0;
  time_ = fps_ > 0 ? frame_ / fps_ : 0;
}

void FrameSprite::step(double dt) {
  if (!playing_ || fps_ <= 0 || frames_.empty() || dt <= 0) return;
  time_ += dt;
  const double cycle = frame_count() / fps_;
  // The small bias keeps a sum of steps that lands just under a frame boundary from showing the
  // previous frame.
  int f = int(time_ * fps_ + 1e-6);
  if (f >= frame_count()) {
    if (loop_) {
      time_ = std::fmod(time_, cycle);
      f = std::min(frame_count() - 1, int(time_ * fps_ + 1e-6));
    } else {
      frame_ = frame_count() - 1;
      // Cleared before the signal, and followed by a return, so a `finished` handler can call
      // play() without its restart being overwritten.
      playing_ = false;
      finished.emit();
      return;
    }
  }
  frame_ = f;
}

void FrameSprite::draw(Canvas& canvas) {
  if (frames_.empty() || !frames_[frame_]) return;
  const TextureRef& t = frames_[frame_];
  Rect2 dst, src;
  TextureRect::place(StretchMode::KeepAspectCentered, size(), t->size(), dst, src);
  canvas.draw_texture_rect(t, dst, src);
}

}  // namespace tv::gfx
