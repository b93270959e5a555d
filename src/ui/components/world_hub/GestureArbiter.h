#pragma once
// GestureArbiter: reads one press over the hub scene as a tap on a hotspot, a
// horizontal swipe that asks for the neighbouring layer, or neither. A plain
// object: its owner feeds it the press, the moves and the release, and acts
// on the answer.
//
// Invariants:
//  - One press at a time; a new begin replaces the press being tracked.
//  - A press that once went more than the kit's drag threshold from where it went down
//    stays a drag until it ends, even when the pointer comes back.
//  - An answer never carries both a hotspot and a layer delta. The delta is
//    not clamped: the owner keeps the layer index in range.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Types.h"

namespace tv::ui {

class GestureArbiter {
 public:
  static constexpr float LAYER_SWIPE_THRESHOLD = 86.f;
  static constexpr float EDGE_WIDTH = 56.f;

  struct Result {
    std::string hotspot_id;
    int layer_delta = 0;
    bool dragged = false;
    bool operator==(const Result&) const = default;
    /// {hotspot_id, layer_delta, dragged}.
    Value to_value() const;
  };

  /// Starts tracking a press on `hotspot_id` ("" for none) while `zone` is shown.
  void begin_pointer(gfx::Vec2 position, const std::string& hotspot_id, const std::string& zone,
                     float viewport_width);
  void move_pointer(gfx::Vec2 position);
  /// Ends the press over `release_hotspot_id` and forgets it.
  Result finish_pointer(gfx::Vec2 position, const std::string& release_hotspot_id);
  void cancel_pointer();
  bool is_pressed() const { return pressed_; }
  bool is_dragging() const { return pressed_ && dragged_; }

 private:
  bool pressed_ = false;
  gfx::Vec2 start_{};
  std::string hotspot_;
  std::string zone_;
  float width_ = 1.f;
  bool dragged_ = false;
  bool edge_ = false;
};

}  // namespace tv::ui
