/*
 * Keeps clips by name and lets the one named by current_ advance. play() switches current_ and
 * stops the previous clip, _process() steps the current one, and the other calls look it up afresh
 * by name, doing nothing or returning a neutral value when it is gone.
 */
#include "engine/gfx/AnimationPlayer.h"

#include "engine/core/Log.h"

namespace tv::gfx {

AnimationPlayer::AnimationPlayer(std::string name) : Node(std::move(name)) {}

AnimationClip* AnimationPlayer::add_clip(std::string name, std::unique_ptr<AnimationClip> clip) {
  if (!clip) return nullptr;
  // A replaced clip must not leave its successor as current before play() is called.
  if (name == current_) current_.clear();
  AnimationClip* raw = clip.get();
  // The clip reports its end through the player; the player outlives its clips.
  raw->finished.connect([this, raw] {
    // The name is looked up by pointer when the clip ends, since the clip itself does not know it.
    for (const auto& [n, c] : clips_)
      if (c.get() == raw) {
        animation_finished.emit(n);
        return;
      }
  });
  clips_[std::move(name)] = std::move(clip);
  return raw;
}

AnimationClip* AnimationPlayer::clip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}

std::vector<std::string> AnimationPlayer::clip_names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : clips_) out.push_back(n);
  return out;
}

bool AnimationPlayer::play(std::string_view name) {
  AnimationClip* next = clip(name);
  if (!next) {
    log::error("[AnimationPlayer] " + this->name() + " has no clip '" + std::string(name) + "'");
    return false;
  }
  if (name == current_ && next->is_playing()) return true;  // carries on
  if (AnimationClip* old = clip(current_); old && old != next) old->stop();
  current_ = std::string(name);
  // seek(0) puts the position at 0, which makes the play() below include method keys at time 0.
  if (!next->is_playing()) next->seek(0);  // stopped, finished or never played: from the start
  next->play();
  animation_started.emit(current_);
  return true;
}

void AnimationPlayer::stop() {
  if (AnimationClip* c = clip(current_)) c->stop();
}

bool AnimationPlayer::is_playing() const {
  AnimationClip* c = clip(current_);
  return c && c->is_playing();
}

double AnimationPlayer::position() const {
  AnimationClip* c = clip(current_);
  return c ? c->position() : 0.0;
}

void AnimationPlayer::seek(double seconds) {
  if (AnimationClip* c = clip(current_)) c->seek(seconds);
}

void AnimationPlayer::_process(double delta) {
  AnimationClip* c = clip(current_);
  // At speed 0 the clip still counts as playing but holds its position.
  if (c && c->is_playing()) c->step(delta * speed_);
}

}  // namespace tv::gfx
