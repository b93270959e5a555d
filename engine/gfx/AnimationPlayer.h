#pragma once
// A node that plays named keyframed clips (AnimationClip) in the frame: one
// clip at a time, advanced in node processing by the frame's delta times
// speed_scale, so it stops while the tree is paused unless its process mode
// is Always (a sound or an overlay that runs under a pause).
//
// play(name) starts a clip from its start, or carries on when that clip is
// already the one playing; stop() halts it where it is and the next play of
// it starts over. `animation_finished` is emitted with the clip's name when a
// non-looping clip reaches its end (not on stop, not when another clip takes
// over). Clips are owned by the player.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/gfx/AnimationClip.h"

namespace tv::gfx {

class AnimationPlayer : public tv::Node {
 public:
  explicit AnimationPlayer(std::string name = "AnimationPlayer");

  /// Adds (or replaces) a clip under `name`; returns it for adding tracks.
  AnimationClip* add_clip(std::string name, std::unique_ptr<AnimationClip> clip);
  AnimationClip* clip(std::string_view name) const;
  bool has_clip(std::string_view name) const { return clip(name) != nullptr; }
  std::vector<std::string> clip_names() const;

  /// False (and logged) for a name with no clip.
  bool play(std::string_view name);
  void stop();
  bool is_playing() const;
  bool is_animating() const override { return is_playing(); }
  /// The clip last played ("" before any).
  const std::string& current() const { return current_; }
  double position() const;
  void seek(double seconds);

  void set_speed_scale(double s) { speed_ = s > 0 ? s : 0; }
  double speed_scale() const { return speed_; }

  tv::Signal<std::string> animation_started;
  tv::Signal<std::string> animation_finished;

 protected:
  void _process(double delta) override;

 private:
  std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips_;
  std::string current_;
  double speed_ = 1.0;
};

}  // namespace tv::gfx
