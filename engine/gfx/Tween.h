#pragma once
// Tweens: small animations of values over time.
//
// A tween is a list of steps; each step is a group of tweeners that run
// together, and a step starts when the one before it has ended. Appending a
// tweener starts a new step unless the tween is parallel (set_parallel) or
// parallel() was called just before. Loops repeat the whole list (0 = without
// end); `finished` is emitted once the last loop ends, never after kill().
//
// A tween made by create() is owned by the process-wide list that the frame
// loop advances (process_all), and may be bound to a Trackable (a node): once
// that dies, the tween is killed before it touches anything. Tests may drive
// a tween directly with step(dt). A property tweener reads its start value
// when it starts (each loop), unless given `from`.
//
// Sections: value kinds · tweener · tween.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Easing.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

class Control;

// --- value kinds --------------------------------------------------------------

/// Properties of a control that tweens and clips can animate.
enum class ControlProperty : uint8_t {
  Position,      ///< Vec2, relative to the parent
  Size,          ///< Vec2
  Scale,         ///< Vec2
  Rotation,      ///< float, radians
  Modulate,      ///< Color (children too)
  SelfModulate,  ///< Color (this control only)
  Alpha,         ///< float, the alpha of modulate
  ScrollOffset,  ///< Vec2 (scroll containers)
  VisibleRatio,  ///< float 0..1 (labels)
  Value,         ///< float (ranges: progress bars, sliders)
};

using PropertyValue = std::variant<float, Vec2, Color>;

inline float lerp_value(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 lerp_value(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Color lerp_value(const Color& a, const Color& b, float t) { return Color::lerp(a, b, t); }

// --- tweener ------------------------------------------------------------------

/// One animation inside a tween. Returned by the tween_* calls for chaining
/// set_trans / set_ease / set_delay.
class Tweener {
 public:
  Tweener& set_trans(Trans t) {
    trans_ = t;
    return *this;
  }
  Tweener& set_ease(Ease e) {
    ease_ = e;
    return *this;
  }
  /// Waits this long (seconds) inside its step before starting.
  Tweener& set_delay(double seconds) {
    delay_ = seconds > 0 ? seconds : 0;
    return *this;
  }
  double duration() const { return duration_; }
  double delay() const { return delay_; }

 private:
  friend class Tween;
  void reset() {
    elapsed_ = 0;
    started_ = false;
    finished_ = false;
  }
  /// Advances by dt; returns the time this tweener used of dt (less than dt
  /// when it finished within it).
  double advance(double dt);

  double duration_ = 0, delay_ = 0, elapsed_ = 0;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
  bool started_ = false, finished_ = false;
  std::function<void()> on_start_;
  std::function<void(float)> apply_;  ///< eased progress 0..1
};

// --- tween --------------------------------------------------------------------

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Ref = std::shared_ptr<Tween>;

  /// A tween owned by the process-wide list (advanced by process_all), bound
  /// to `owner` when given.
  static Ref create(const Trackable* owner = nullptr);
  /// A tween nobody advances but the caller (step()).
  static Ref make_unmanaged(const Trackable* owner = nullptr);
  /// Advances every managed tween by dt and drops the ended ones.
  static void process_all(double dt);
  /// Managed tweens still alive.
  static size_t managed_count();
  /// True when a managed tween would move at the next step (alive, not
  /// paused, not held, its owner alive): the frame loop keeps running then.
  static bool any_active();
  /// Kills every managed tween (tests, shutdown).
  static void kill_all();
  /// The frames a second the active managed tweens need: 0 when one of them
  /// needs the display's full rate (or none is active), else the highest rate
  /// they declared (set_frame_rate).
  static int frame_rate_needed();

  Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Building -----------------------------------------------------------------
  /// A value of type T (float, Vec2, Color) driven through a getter/setter.
  template <class T>
  Tweener& tween_value(std::function<std::type_identity_t<T>()> get,
                       std::function<void(std::type_identity_t<T>)> set, T final_value, double duration,
                       std::optional<std::type_identity_t<T>> from = std::nullopt) {
    auto start = std::make_shared<T>(from.value_or(final_value));
    Tweener& tw = add(duration);
    tw.on_start_ = [start, get = std::move(get), from] {
      if (!from && get) *start = get();
    };
    tw.apply_ = [start, set = std::move(set), final_value](float e) {
      if (set) set(lerp_value(*start, final_value, e));
    };
    return tw;
  }
  /// A control property (the value's kind must match the property's; a
  /// mismatch logs and animates nothing). Stops touching the control once it
  /// is destroyed.
  Tweener& tween_property(Control* control, ControlProperty property, PropertyValue final_value,
                          double duration, std::optional<PropertyValue> from = std::nullopt);
  /// A float shader parameter of a material.
  Tweener& tween_shader_param(const MaterialRef& material, const std::string& name, float final_value,
                              double duration, std::optional<float> from = std::nullopt);
  /// Calls `method` every frame with a value running from `from` to `to`.
  template <class T>
  Tweener& tween_method(std::function<void(std::type_identity_t<T>)> method, T from, T to, double duration) {
    Tweener& tw = add(duration);
    tw.apply_ = [method = std::move(method), from, to](float e) {
      if (method) method(lerp_value(from, to, e));
    };
    return tw;
  }
  /// Calls `fn` once when its step is reached.
  Tweener& tween_callback(std::function<void()> fn);
  /// Waits `seconds`.
  Tweener& tween_interval(double seconds);

  /// Makes every following tweener join the current step (true) or start a
  /// new one (false, the default).
  Tween& set_parallel(bool parallel = true) {
    parallel_ = parallel;
    return *this;
  }
  /// The next tweener joins the current step.
  Tween& parallel() {
    join_next_ = true;
    return *this;
  }
  /// The next tweener starts a new step even in parallel mode.
  Tween& chain() {
    chain_next_ = true;
    return *this;
  }
  /// Runs the whole tween `loops` times; 0 repeats without end.
  Tween& set_loops(int loops = 0) {
    loops_ = loops < 0 ? 0 : loops;
    return *this;
  }
  /// Defaults for tweeners added after this call.
  Tween& set_trans(Trans t) {
    default_trans_ = t;
    return *this;
  }
  Tween& set_ease(Ease e) {
    default_ease_ = e;
    return *this;
  }
  /// Speeds time up (2 = twice as fast).
  Tween& set_speed_scale(double s) {
    speed_ = s > 0 ? s : 0;
    return *this;
  }
  /// Frames a second at which this tween looks smooth (0, the default: the
  /// display's rate). A slow endless loop (a pulse of a second or more) shows
  /// no step at 30, and the loop draws no more than that while only such
  /// tweens run.
  Tween& set_frame_rate(int fps) {
    frame_rate_ = fps > 0 ? fps : 0;
    return *this;
  }
  int frame_rate() const { return frame_rate_; }
  /// Binds the tween to an owner's lifetime.
  Tween& bind(const Trackable* owner);
  /// While `held()` returns true the tween waits (a paused scene tree).
  Tween& set_hold_check(std::function<bool()> held) {
    held_ = std::move(held);
    return *this;
  }

  // Running -------------------------------------------------------------------
  /// Advances by dt seconds. Returns false once the tween has ended (finished,
  /// killed, or its owner died).
  bool step(double dt);
  /// Stops without emitting `finished`. Safe from the tween's own callbacks:
  /// its steps are then dropped once the step that ran them returns.
  void kill();
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  /// Alive and not paused.
  bool is_running() const { return valid_ && !paused_; }
  /// Not yet finished or killed.
  bool is_valid() const { return valid_; }
  /// Alive, not paused, not held and its owner (if bound) alive.
  bool is_active() const;
  /// Seconds of tween time elapsed in total.
  double elapsed_time() const { return total_elapsed_; }
  /// Loops completed so far.
  int loops_done() const { return loops_done_; }

  tv::Signal<> finished;
  /// Emitted with the loop index after each completed loop (not the last one).
  tv::Signal<int> loop_finished;

 private:
  Tweener& add(double duration);
  std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
  // Steps of a tween killed from inside step(): still running, freed after it.
  std::vector<std::vector<std::unique_ptr<Tweener>>> retired_;
  int stepping_ = 0;
  size_t current_ = 0;
  bool parallel_ = false, join_next_ = false, chain_next_ = false;
  int loops_ = 1, loops_done_ = 0;
  int frame_rate_ = 0;
  double speed_ = 1, total_elapsed_ = 0;
  bool valid_ = true, paused_ = false;
  bool bound_ = false;
  std::weak_ptr<void> owner_;
  std::function<bool()> held_;
  Trans default_trans_ = Trans::Linear;
  Ease default_ease_ = Ease::InOut;
};

}  // namespace tv::gfx
