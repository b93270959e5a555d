#pragma once
// The root of a UI: a full-size control that lays out, draws and feeds input
// to the controls under it.
//
// Input goes through fixed stages: the pre-pass handlers (may consume), then
// every control's _input (top-most first), then GUI input to the control under
// the pointer (or holding it, or the focused one for keys), then, when still
// unhandled, every control's _unhandled_input and the unhandled handlers.
// A pointer press makes its target hold that pointer (mouse, or one finger)
// until release; ancestors may take it over (scroll drags), and the old holder
// is told. Controls are referred to weakly: a freed control is never called.
//
// Drawing walks the tree into a Canvas: parents before children, canvas layer
// and z index as ordering keys, clipping for clip_contents.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/InputEvent.h"

namespace tv::gfx {

class Canvas;

class Viewport : public Control {
 public:
  using InputHandler = std::function<bool(const InputEvent&)>;

  explicit Viewport(Vec2 size = {1080, 1920});

  /// The size screens see (design units); emits size_changed when it changes.
  void set_viewport_size(Vec2 size);
  Vec2 viewport_size() const { return size(); }
  tv::Signal<Vec2> size_changed;
  /// Portrait unless the viewport is wider than it is tall.
  bool is_landscape() const { return size().x > size().y; }

  /// The margins (design units, Side order) that notches, rounded corners and
  /// system bars take from the screen; zero on desktop. The platform layer
  /// sets them; screens inset their chrome by them.
  void set_safe_area_insets(const std::array<float, 4>& insets);
  const std::array<float, 4>& safe_area_insets() const { return safe_area_; }
  /// The viewport's rect without the insets.
  Rect2 safe_area_rect() const;
  tv::Signal<> safe_area_changed;

  /// The pointer shape of the control under the mouse (Arrow when none).
  CursorShape cursor_shape() const;

  /// Lays out the whole tree (once per frame, before drawing).
  void layout();
  void request_layout() { layout_requested_ = true; }
  /// Layout passes run so far (tests: once per frame).
  int layout_passes() const { return layout_passes_; }

  /// Draws every visible control into `canvas`.
  void draw_tree(Canvas& canvas);

  /// Routes one event (positions in viewport coordinates). Returns true when
  /// something handled it.
  bool push_input(const InputEvent& e);
  void set_input_as_handled() { handled_ = true; }
  bool is_input_handled() const { return handled_; }

  /// Handlers that see every event before the controls; returning true
  /// consumes it. Returns an id for remove_input_handler.
  int add_input_prepass(InputHandler h);
  /// Handlers for events no control handled (e.g. "ui_cancel" -> back).
  int add_unhandled_input_handler(InputHandler h);
  void remove_input_handler(int id);

  /// The top-most control under a viewport point that takes pointer input.
  Control* control_at(Vec2 point);
  /// Every visible control in the order it is drawn (bottom first): canvas
  /// layer, then z index, then tree order.
  std::vector<Control*> controls_in_draw_order();
  Control* focus_owner() const { return focus_.get(); }
  void set_focus(Control* c);
  Control* hovered_control() const { return hovered_.get(); }
  /// The control holding a pointer (-1 = mouse, else finger index).
  Control* pointer_holder(int pointer_id) const;

  /// Seconds the mouse must rest on a control before its tooltip shows.
  static constexpr double kTooltipDelay = 0.6;
  /// Advances the hover time (the frame loop calls it through _process).
  void process_tooltip(double dt);
  /// The tooltip text showing now ("" when none).
  std::string tooltip_showing() const;
  /// Counting the mouse's rest on a control towards its tooltip.
  bool is_animating() const override;

  void draw_over_children(Canvas& canvas) override;

 protected:
  void _process(double delta) override { process_tooltip(delta); }

 private:
  struct WeakControl {
    Control* ptr = nullptr;
    std::weak_ptr<void> life;
    WeakControl() = default;
    explicit WeakControl(Control* c) : ptr(c), life(c ? c->lifetime() : std::weak_ptr<void>{}) {}
    Control* get() const { return life.expired() ? nullptr : ptr; }
  };

  void route_pointer(const InputEvent& e);
  void deliver(Control* target, const InputEvent& e, bool wheel);
  /// Offers the event to each ancestor of `target` (outermost first); returns
  /// the first that takes the pointer over, or nullptr.
  Control* intercept(Control* target, const InputEvent& e);
  void update_hover(Control* c);
  bool is_under_me(Control* c) const;
  static InputEvent localized(const InputEvent& e, Control* c);

  std::array<float, 4> safe_area_{0, 0, 0, 0};
  bool handled_ = false;
  bool layout_requested_ = true;
  int layout_passes_ = 0;
  int next_handler_id_ = 1;
  std::vector<std::pair<int, InputHandler>> prepass_, unhandled_;
  WeakControl focus_, hovered_;
  double hover_time_ = 0;
  Vec2 mouse_pos_{};
  std::map<int, WeakControl> holders_;
};

}  // namespace tv::gfx
