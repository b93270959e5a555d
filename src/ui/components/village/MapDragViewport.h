#pragma once
// MapDragViewport: a clipping frame that shows its first child at two
// whole-pixel offsets and keeps them inside that child; it takes the pointer
// over once a press has travelled more than the kit's drag threshold and then drags the
// content with the finger, so a tap still reaches the hotspot under it.
//
// Invariants: offsets are never below 0 nor above content − own size (whole
// pixels); after a drag the release is consumed and `was_dragged` stays true
// until the next press, so a late hotspot press can be ignored.

#include "engine/gfx/Control.h"

namespace tv::ui {

class MapDragViewport : public gfx::Control {
 public:
  explicit MapDragViewport(std::string name = "MapScroll");

  int scroll_horizontal() const { return h_; }
  int scroll_vertical() const { return v_; }
  void set_scroll_horizontal(float value);
  void set_scroll_vertical(float value);
  /// Re-clamps the offsets to the content's present size.
  void set_content_size(gfx::Vec2 size);
  bool was_dragged() const { return dragged_; }

 protected:
  void layout_children() override;
  void _resized() override { apply(); }
  bool _intercept_pointer(const gfx::InputEvent& e) override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void apply();
  void begin(const gfx::InputEvent& e);
  void drag(const gfx::InputEvent& e);

  int h_ = 0, v_ = 0;
  bool pressed_ = false, dragged_ = false, applying_ = false;
  gfx::Vec2 press_{}, press_offsets_{};
};

}  // namespace tv::ui
