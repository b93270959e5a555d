/*
 * Turns pointer events over a host control into vertical scrolling of one list. A press picks the
 * list under the finger and notes where the finger and the offset were, motions past the threshold
 * move the offset and measure a velocity, and the release turns that velocity into a tween made on
 * the host. The three steps share one record per host in a static table, so a motion or a release
 * counts only after a press. Host and list can each be freed between events, so a lifetime token
 * stands beside both.
 */
#include "ui/components/kit/PopupScrollDragHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Tween.h"

namespace tv::ui {
namespace {

using gfx::Vec2;

struct DragState {
  // Tells a live host from a new control that got a freed host's address and would otherwise
  // inherit its record.
  std::weak_ptr<void> host_life;
  bool active = false;  // a press began and has not been released
  gfx::ScrollContainer* scroll = nullptr;
  std::weak_ptr<void> scroll_life;
  Vec2 origin, last_pos;
  // Offset at the press; each motion is worked out from this and origin, so rounding does not add
  // up over a drag.
  float start = 0;
  bool moved = false;
  double last_time = 0;
  float velocity = 0;
  gfx::Tween::Ref tween;
};

// One record per host, kept beside it; records of freed hosts are dropped at the next press.
std::map<const gfx::Control*, DragState>& states() {
  static std::map<const gfx::Control*, DragState> table;
  return table;
}

DragState& state_of(gfx::Control* host) {
  auto& table = states();
  for (auto it = table.begin(); it != table.end();)
    it = it->second.host_life.expired() ? table.erase(it) : std::next(it);
  // A new key gets an empty record, whose host_life counts as expired, so the branch below sets up
  // new and stale records alike.
  DragState& s = table[host];
  if (s.host_life.expired()) {
    s = DragState{};
    s.host_life = host->lifetime();
  }
  return s;
}

double now_seconds() { return double(Clock::ticks_msec()) / 1000.0; }

float max_offset(const gfx::ScrollContainer* scroll) { return std::max(0.f, scroll->max_scroll().y); }

bool contains(const gfx::Control* c, Vec2 viewport_point) {
  return c->is_visible_in_tree() && c->has_point(c->to_local(viewport_point));
}

void set_offset(gfx::ScrollContainer* scroll, float y) { scroll->set_v_scroll(std::trunc(y)); }

void start_fling(gfx::Control* host, DragState& s) {
  gfx::ScrollContainer* scroll = s.scroll;
  const float from = scroll->scroll().y;
  const float target = PopupScrollDragHelper::fling_target(from, s.velocity, max_offset(scroll));
  // A release too slow to fling gets its own offset back, and one at the end of the list is
  // clamped there, so no tween is made.
  if (std::fabs(target - from) < 0.5f) return;
  std::weak_ptr<void> alive = scroll->lifetime();
  s.tween = host->create_tween();
  s.tween
      ->tween_method<float>(
          [scroll, alive](float y) {
            if (!alive.expired()) set_offset(scroll, y);
          },
          from, target, PopupScrollDragHelper::FLING_DURATION)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
}

}  // namespace

float PopupScrollDragHelper::fling_target(float offset, float velocity, float max_offset) {
  if (std::fabs(velocity) < FLING_MIN_VELOCITY) return offset;
  // With offset 100 and velocity 500 the target is 100 + 140 = 240, or 200 when max_offset is 200.
  return std::clamp(offset + velocity * FLING_TIME_FACTOR, 0.f, std::max(0.f, max_offset));
}

bool PopupScrollDragHelper::is_flinging(const gfx::Control* host) {
  // Uses find, not state_of, so asking never adds a record.
  auto it = states().find(host);
  return it != states().end() && !it->second.host_life.expired() && it->second.tween &&
         it->second.tween->is_valid();
}

bool PopupScrollDragHelper::handle_input(gfx::Control* host, const gfx::InputEvent& e,
                                         std::span<gfx::ScrollContainer* const> scrolls) {
  if (host == nullptr || !host->is_visible_in_tree() || scrolls.empty()) return false;
  const bool press = e.is_pointer_press();
  const bool release = e.is_pointer_release();
  const bool motion = e.is_drag_motion();
  if (!press && !release && !motion) return false;
  DragState& s = state_of(host);
  const Vec2 point = e.position;

  if (press) {
    if (s.tween) s.tween->kill();
    s.tween.reset();
    s.active = true;
    s.scroll = nullptr;
    for (gfx::ScrollContainer* scroll : scrolls) {
      if (scroll != nullptr && contains(scroll, point)) {
        s.scroll = scroll;
        break;
      }
    }
    s.scroll_life = s.scroll ? s.scroll->lifetime() : std::weak_ptr<void>{};
    // The helper does the dragging of this list; its own drag would pull twice.
    if (s.scroll) s.scroll->set_drag_threshold(std::numeric_limits<float>::max());
    s.origin = s.last_pos = point;
    s.start = s.scroll ? std::round(s.scroll->scroll().y) : 0.f;
    s.moved = false;
    s.last_time = now_seconds();
    s.velocity = 0;
    return false;  // the press reaches the control under the finger
  }

  if (!s.active || s.scroll == nullptr) {
    if (release) s.active = false;
    return false;
  }
  if (s.scroll_life.expired()) {
    s.active = false;
    s.scroll = nullptr;
    return false;
  }

  if (motion) {
    // True for one motion only, the one that first passes the threshold.
    const bool crossing = !s.moved && (point - s.origin).length() > DRAG_THRESHOLD;
    if (crossing) s.moved = true;
    if (!s.moved) return false;
    // A press at y 300 with start 50 and the finger now at 260 gives 50 + 40 = 90.
    set_offset(s.scroll, std::clamp(s.start + s.origin.y - point.y, 0.f, max_offset(s.scroll)));
    const double now = now_seconds();
    // The floor of 1 ms keeps the division finite when two motions fall on the same clock tick.
    const double dt = std::max(0.001, now - s.last_time);
    s.velocity = float((s.last_pos.y - point.y) / dt);
    s.last_pos = point;
    s.last_time = now;
    if (crossing) return false;  // so the control under the finger lets go of its press
    host->accept_event();
    return true;
  }

  // Release.
  const bool was_drag = s.moved;
  s.active = false;
  s.moved = false;
  if (!was_drag) {
    s.scroll = nullptr;
    return false;
  }
  host->accept_event();
  // Needs s.scroll, so the pointer is cleared only afterwards.
  start_fling(host, s);
  s.scroll = nullptr;
  return true;
}

}  // namespace tv::ui
