/*
 * Turns a playback position into track values and timed calls. step() is the driver: it first
 * fires the method keys between the old and new position, then stores the position and samples the
 * tracks through apply(). play() and seek() sample too, but leave method keys to the next step().
 * The fresh_ flag passes from play() to step() and decides whether a key exactly at the start
 * counts.
 */
#include "engine/gfx/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace tv::gfx {

AnimationClip::AnimationClip(double length) : length_(length > 0 ? length : 0) {}

int AnimationClip::add_property_track(Control* target, ControlProperty property) {
  tracks_.push_back({target, target ? target->lifetime() : std::weak_ptr<void>{}, property, {}, {}, true});
  return int(tracks_.size()) - 1;
}

int AnimationClip::add_setter_track(const Trackable* owner, std::function<void(const PropertyValue&)> set) {
  tracks_.push_back({nullptr,
                     owner ? owner->lifetime() : std::weak_ptr<void>{},
                     ControlProperty::Alpha,
                     {},
                     std::move(set),
                     owner != nullptr});
  return int(tracks_.size()) - 1;
}

void AnimationClip::add_key(int track, Key key) {
  if (track < 0 || track >= int(tracks_.size())) return;
  auto& keys = tracks_[track].keys;
  // A key with the time of an existing one goes in after it, so just past that time the later
  // addition is in force.
  auto at =
      std::upper_bound(keys.begin(), keys.end(), key.time, [](double t, const Key& k) { return t < k.time; });
  keys.insert(at, std::move(key));
}

void AnimationClip::add_method_key(double time, std::function<void()> call) {
  methods_.push_back({time, std::move(call)});
  std::stable_sort(methods_.begin(), methods_.end(),
                   [](const MethodKey& a, const MethodKey& b) { return a.time < b.time; });
}

void AnimationClip::play() {
  if (!loop_ && pos_ >= length_) pos_ = 0;
  // Only a start at 0 includes its own time; resuming at 1.5 must not fire a key at 1.5 again.
  fresh_ = pos_ == 0;
  playing_ = true;
  apply(pos_);
}

void AnimationClip::seek(double time) {
  // clamp would let NaN through, hence the finite test before it.
  pos_ = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, length_);
  fresh_ = false;
  apply(pos_);
}

void AnimationClip::apply(double t) {
  for (auto& tr : tracks_) {
    if ((tr.owned && tr.life.expired()) || (!tr.target && !tr.set) || tr.keys.empty()) continue;
    const auto& keys = tr.keys;
    PropertyValue v = keys.front().value;
    if (t >= keys.back().time) {
      v = keys.back().value;
    } else if (t > keys.front().time) {
      // Here t lies strictly between the first and last key times, so next is neither begin nor
      // end. With keys at 0 and 2 and t = 0.5, the eased fraction is 0.25.
      auto next =
          std::upper_bound(keys.begin(), keys.end(), t, [](double x, const Key& k) { return x < k.time; });
      const Key& b = *next;
      const Key& a = *(next - 1);
      double span = b.time - a.time;
      float e = ease(span > 0 ? float((t - a.time) / span) : 1.f, a.trans, a.ease);
      if (a.value.index() == b.value.index()) {
        v = std::visit(
            [&](const auto& av) -> PropertyValue {
              using T = std::decay_t<decltype(av)>;
              return lerp_value(av, std::get<T>(b.value), e);
            },
            a.value);
      } else {
        v = a.value;
      }
    }
    if (tr.set)
      tr.set(v);
    else
      tr.target->set_property(tr.property, v);
  }
}

void AnimationClip::fire(double from, double to, bool include_from) {
  // Copy: a call may add keys or stop the clip.
  auto calls = methods_;
  for (auto& m : calls) {
    bool hit = include_from ? (m.time >= from && m.time <= to) : (m.time > from && m.time <= to);
    if (hit && m.call) m.call();
  }
}

void AnimationClip::step(double dt) {
  if (!playing_ || dt < 0) return;
  double from = pos_;
  bool include_from = fresh_;
  fresh_ = false;
  double to = pos_ + dt;
  if (to >= length_) {
    fire(from, length_, include_from);
    if (loop_ && length_ > 0) {
      // With length 2, position 1.9 and dt 0.3, the calls in (1.9, 2] fire first, then those in
      // [0, 0.2]; 0 is included because a new lap begins.
      to = std::fmod(to, length_);
      fire(0, to, true);
      pos_ = to;
      apply(pos_);
      return;
    }
    pos_ = length_;
    apply(pos_);
    // Cleared before the signal, so a handler may call play() again and keep it running.
    playing_ = false;
    finished.emit();
    return;
  }
  fire(from, to, include_from);
  pos_ = to;
  apply(pos_);
}

}  // namespace tv::gfx
