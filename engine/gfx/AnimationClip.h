#pragma once
// A keyframed animation: property tracks (a control property through keys,
// eased between them by each key's curve), setter tracks (the same keys handed
// to any setter: a node's own value, a shader parameter) and method tracks
// (calls at given times). play/stop/seek/loop; step(dt) advances it (an
// AnimationPlayer node does that each frame; tests drive it). A target that
// has died is skipped. Method keys fire when playback passes their time
// (including the start at 0), never on seek.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Easing.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {

class AnimationClip {
 public:
  struct Key {
    double time = 0;
    PropertyValue value{0.f};
    Trans trans = Trans::Linear;  ///< curve from this key to the next
    Ease ease = Ease::InOut;
  };

  explicit AnimationClip(double length = 1.0);

  /// Adds a property track; returns its index for add_key.
  int add_property_track(Control* target, ControlProperty property);
  /// Adds a track whose values go to `set` while `owner` lives (always when
  /// null); returns its index for add_key.
  int add_setter_track(const Trackable* owner, std::function<void(const PropertyValue&)> set);
  /// Adds a key (kept in time order). A value of the wrong kind is ignored at playback.
  void add_key(int track, Key key);
  /// Adds a call at `time`.
  void add_method_key(double time, std::function<void()> call);

  void set_length(double s) { length_ = s > 0 ? s : 0; }
  double length() const { return length_; }
  void set_loop(bool on) { loop_ = on; }

  void play();
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  /// Jumps to `time` and applies the property tracks there.
  void seek(double time);
  double position() const { return pos_; }
  void step(double dt);

  tv::Signal<> finished;

 private:
  struct PropertyTrack {
    Control* target;
    std::weak_ptr<void> life;
    ControlProperty property;
    std::vector<Key> keys;
    std::function<void(const PropertyValue&)> set;  // setter tracks
    bool owned = true;                              // false: a setter track with no owner
  };
  struct MethodKey {
    double time;
    std::function<void()> call;
  };
  void apply(double t);
  void fire(double from, double to, bool include_from);

  std::vector<PropertyTrack> tracks_;
  std::vector<MethodKey> methods_;
  double length_, pos_ = 0;
  bool loop_ = false, playing_ = false, fresh_ = true;
};

}  // namespace tv::gfx
