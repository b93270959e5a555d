/*
 * Runs timed animations in groups: step() hands a frame's time to the tweeners of the current
 * group, and what they leave unused flows into the next group or loop. The building calls go
 * through add(), which picks the group, and store closures that advance() runs later. Managed
 * tweens sit in one function-local list that process_all() steps and then sweeps. Closures may
 * kill tweens or destroy owners, so step() checks validity again after they have run.
 */
#include "engine/gfx/Tween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
namespace {

// Slack for float steps: ten steps of 0.1 s reach a 1 s duration.
constexpr double kEpsilon = 1e-6;

std::vector<Tween::Ref>& managed() {
  static std::vector<Tween::Ref> list;
  return list;
}

}  // namespace

// Returns the part of dt used up, so that step() can pass on the rest: with delay 0.2, duration 1
// and 1.1 s elapsed, a dt of 0.25 passes the end at 1.2 and returns 0.1.
double Tweener::advance(double dt) {
  if (finished_) return 0;
  const double before = elapsed_;
  elapsed_ += dt;
  if (elapsed_ + kEpsilon < delay_) return dt;
  if (!started_) {
    started_ = true;
    if (on_start_) on_start_();
  }
  const double local = elapsed_ - delay_;
  if (duration_ <= 0 || local + kEpsilon >= duration_) {
    if (apply_) apply_(ease(1.f, trans_, ease_));
    finished_ = true;
    return std::clamp(delay_ + duration_ - before, 0.0, dt);
  }
  if (apply_) apply_(ease(float(local / duration_), trans_, ease_));
  return dt;
}

Tween::Ref Tween::create(const Trackable* owner) {
  auto t = make_unmanaged(owner);
  managed().push_back(t);
  return t;
}

Tween::Ref Tween::make_unmanaged(const Trackable* owner) {
  auto t = std::make_shared<Tween>();
  if (owner) t->bind(owner);
  return t;
}

void Tween::process_all(double dt) {
  // Copy: a tween's callback may create or kill tweens.
  std::vector<Ref> now = managed();
  // A tween killed earlier in this pass returns at once from step(); one created during it is
  // first stepped by the next call.
  for (auto& t : now) t->step(dt);
  auto& list = managed();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref& t) { return !t->is_valid(); }),
             list.end());
}

size_t Tween::managed_count() {
  size_t n = 0;
  for (auto& t : managed()) n += t->is_valid() ? 1 : 0;
  return n;
}

bool Tween::any_active() {
  const auto& list = managed();
  return std::any_of(list.begin(), list.end(), [](const Ref& t) { return t->is_active(); });
}

// Rates 30 and 60 give 60; a single active tween at 0 settles the answer as 0.
int Tween::frame_rate_needed() {
  int rate = -1;
  for (const Ref& t : managed()) {
    if (!t->is_active()) continue;
    if (t->frame_rate_ == 0) return 0;
    rate = std::max(rate, t->frame_rate_);
  }
  return rate < 0 ? 0 : rate;
}

bool Tween::is_active() const {
  if (!valid_ || paused_ || (bound_ && owner_.expired())) return false;
  return !(held_ && held_());
}

void Tween::kill_all() {
  std::vector<Ref> now;
  now.swap(managed());
  for (auto& t : now) t->kill();
}

Tween& Tween::bind(const Trackable* owner) {
  // An empty weak_ptr also reads as expired, so this flag tells an unbound tween from one whose
  // owner died.
  bound_ = owner != nullptr;
  owner_ = owner ? owner->lifetime() : std::weak_ptr<void>{};
  return *this;
}

Tweener& Tween::add(double duration) {
  // The first tweener always opens a group, and chain() wins over both parallel settings. In
  // parallel mode A, B, chain(), C gives {A, B} and {C}.
  bool join = !steps_.empty() && !chain_next_ && (parallel_ || join_next_);
  join_next_ = chain_next_ = false;
  if (!join) steps_.emplace_back();
  // Held by pointer so that the returned reference stays good when the vectors grow.
  auto tw = std::make_unique<Tweener>();
  tw->duration_ = duration > 0 ? duration : 0;
  tw->trans_ = default_trans_;
  tw->ease_ = default_ease_;
  steps_.back().push_back(std::move(tw));
  return *steps_.back().back();
}

Tweener& Tween::tween_property(Control* control, ControlProperty property, PropertyValue final_value,
                               double duration, std::optional<PropertyValue> from) {
  Tweener& tw = add(duration);
  if (!control) {
    tv::log::warning("[Tween] tween_property on a missing control; nothing animates");
    return tw;
  }
  std::optional<PropertyValue> current = control->get_property(property);
  // Equal variant indexes are what lets std::get in apply_ run without throwing. A refused tweener
  // keeps its duration, so later steps still wait for it.
  if (!current || current->index() != final_value.index() || (from && from->index() != final_value.index())) {
    tv::log::warning("[Tween] tween_property: value kind does not match the property; nothing animates");
    return tw;
  }
  std::weak_ptr<void> life = control->lifetime();
  auto start = std::make_shared<PropertyValue>(from.value_or(*current));
  tw.on_start_ = [start, control, property, life, from] {
    if (from || life.expired()) return;
    if (auto v = control->get_property(property)) *start = *v;
  };
  tw.apply_ = [start, control, property, life, final_value](float e) {
    if (life.expired()) return;
    PropertyValue v = std::visit(
        [&](const auto& a) -> PropertyValue {
          using T = std::decay_t<decltype(a)>;
          return lerp_value(a, std::get<T>(final_value), e);
        },
        *start);
    control->set_property(property, v);
  };
  return tw;
}

Tweener& Tween::tween_shader_param(const MaterialRef& material, const std::string& name, float final_value,
                                   double duration, std::optional<float> from) {
  std::weak_ptr<Material> weak = material;
  return tween_value<float>(
      [weak, name]() -> float {
        auto m = weak.lock();
        return m ? m->get_float(name) : 0.f;
      },
      [weak, name](float v) {
        if (auto m = weak.lock()) m->set_param(name, v);
      },
      final_value, duration, from);
}

Tweener& Tween::tween_callback(std::function<void()> fn) {
  Tweener& tw = add(0);
  // Runs in advance() once any delay has passed; the zero duration then ends the tweener in the
  // same call.
  tw.on_start_ = std::move(fn);
  return tw;
}

Tweener& Tween::tween_interval(double seconds) { return add(seconds); }

void Tween::kill() {
  valid_ = false;
  if (stepping_ > 0) {
    // A callback of this tween is running: keep its tweener alive until the
    // step returns (moving keeps every tweener where it is).
    for (auto& group : steps_) retired_.push_back(std::move(group));
    steps_.clear();
    return;
  }
  steps_.clear();
}

bool Tween::step(double dt) {
  if (!valid_) return false;
  struct Stepping {
    Tween& t;
    explicit Stepping(Tween& tw) : t(tw) { ++t.stepping_; }
    ~Stepping() {
      if (--t.stepping_ == 0) t.retired_.clear();
    }
  } stepping(*this);
  if (bound_ && owner_.expired()) {
    kill();
    return false;
  }
  if (paused_ || (held_ && held_())) return true;
  if (steps_.empty()) {
    // Nothing to animate: ends at once, like an empty animation would.
    valid_ = false;
    finished.emit();
    return false;
  }
  double remaining = std::max(0.0, dt) * speed_;
  total_elapsed_ += remaining;
  double used_this_loop = 0;
  while (valid_) {
    auto& group = steps_[current_];
    double used = 0;
    bool done = true;
    for (auto& tw : group) {
      if (tw->finished_) continue;
      used = std::max(used, tw->advance(remaining));
      // kill() has emptied steps_ by now, so `group` no longer refers to a live element.
      if (!valid_) return false;  // a callback killed the tween
      if (!tw->finished_) done = false;
    }
    if (bound_ && owner_.expired()) {
      kill();
      return false;
    }
    if (!done) break;
    remaining = std::max(0.0, remaining - used);
    used_this_loop += used;
    // The next group is entered even with no time left, so undelayed callbacks there still run in
    // this frame.
    if (++current_ < steps_.size()) continue;
    ++loops_done_;
    if (loops_ != 0 && loops_done_ >= loops_) {
      valid_ = false;
      finished.emit();
      return false;
    }
    loop_finished.emit(loops_done_ - 1);
    if (!valid_) return false;
    // A 0.5 s endless loop given 1.2 s completes twice and enters its third pass with 0.2 s.
    current_ = 0;
    for (auto& g : steps_)
      for (auto& tw : g) tw->reset();
    // A loop that takes no time would spin forever: one pass per frame.
    if (used_this_loop <= 0) break;
    used_this_loop = 0;
  }
  return valid_;
}

}  // namespace tv::gfx
