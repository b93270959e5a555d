#pragma once
// The base of every on-screen element: a rectangle in its parent's
// coordinates, placed by anchors and offsets (or by a container), drawn by
// draw() and fed by gui input.
//
// Invariants:
//  - The rect is anchor x parent size + offset on each side; set_position and
//    set_size rewrite the offsets so the rect stays where it was put. Inside a
//    container the container sets the rect and anchors do not apply.
//  - Layout is requested, never done on the spot: setters that change a size
//    call queue_layout(), and the viewport lays out once per frame; the size
//    is at least the combined minimum size after layout.
//  - Drawing happens only in the viewport's draw pass, through draw(Canvas&)
//    in local coordinates (0,0 = top-left of the control); children are drawn
//    after their parent, on top of it.
//  - The mouse filter decides whether a pointer event over the control stops
//    here (Stop), is offered to the parents too when not accepted (Pass), or
//    ignores the control (Ignore; its children can still be hit).
//
// Sections: layout · appearance · theme · input and focus · drawing ·
// animation hooks.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Theme.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

class Canvas;
class Viewport;

enum class MouseFilter : uint8_t { Stop, Pass, Ignore };
/// The mouse pointer shown over a control (phones show none).
enum class CursorShape : uint8_t { Arrow, PointingHand };
enum class FocusMode : uint8_t { None, Click, All };

/// Size flags of a control inside a container (bit set).
enum SizeFlags : unsigned {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = SIZE_FILL | SIZE_EXPAND,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

enum class LayoutPreset : uint8_t {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  CenterLeft,
  CenterTop,
  CenterRight,
  CenterBottom,
  Center,
  LeftWide,
  TopWide,
  RightWide,
  BottomWide,
  VCenterWide,
  HCenterWide,
  FullRect,
};

class Control : public tv::Node {
 public:
  explicit Control(std::string name = "Control");
  ~Control() override;

  /// The parent as a control (nullptr at the top of the UI).
  Control* parent_control() const;
  /// The viewport this control is under (nullptr when not attached to one).
  Viewport* viewport() const;
  /// Adds a control child and returns it typed (nullptr when refused).
  template <class T>
  T* add(std::unique_ptr<T> child) {
    return add_child(std::move(child));
  }
  /// Makes a T named `name`, adds it and returns it.
  template <class T, class... A>
  T* make_child(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }

  // --- layout -----------------------------------------------------------------
  Vec2 position() const { return pos_; }
  Vec2 size() const { return size_; }
  Rect2 rect() const { return {pos_, size_}; }
  /// Position relative to the viewport (scale and rotation ignored).
  Vec2 global_position() const;
  Rect2 global_rect() const { return {global_position(), size_}; }
  /// Moves the control; the offsets follow.
  void set_position(Vec2 p);
  /// Resizes the control (not below its combined minimum after layout).
  void set_size(Vec2 s);
  void set_rect(const Rect2& r);

  /// Anchors in Side order (0..1 of the parent's size).
  void set_anchor(Side side, float value);
  float anchor(Side side) const { return anchors_[int(side)]; }
  void set_offset(Side side, float value);
  float offset(Side side) const { return offsets_[int(side)]; }
  /// Sets anchors for a preset; with `keep_offsets` false the offsets become
  /// the ones of the preset with the current minimum size (FullRect: zero).
  void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
  /// Shorthand for a full-rect preset with `margin` on every side.
  void set_full_rect(float margin = 0);

  void set_custom_minimum_size(Vec2 s);
  Vec2 custom_minimum_size() const { return custom_min_; }
  /// The minimum the content needs (text, style margins, children…).
  virtual Vec2 get_minimum_size() const { return {}; }
  /// max(custom minimum, content minimum).
  Vec2 get_combined_minimum_size() const;

  void set_h_size_flags(unsigned f);
  void set_v_size_flags(unsigned f);
  unsigned h_size_flags() const { return h_flags_; }
  unsigned v_size_flags() const { return v_flags_; }
  void set_stretch_ratio(float r);
  float stretch_ratio() const { return stretch_ratio_; }

  /// Asks for a layout pass of the UI this control is in (the viewport lays
  /// out once per frame, before drawing).
  void queue_layout();
  /// Kept for the engine's naming: containers re-sort their children.
  void queue_sort() { queue_layout(); }
  bool layout_pending() const { return layout_dirty_; }
  /// Places each child (containers override); called by the layout pass.
  virtual void layout_children();
  /// Places this control's rect from its anchors within `parent_size`.
  void apply_anchors(Vec2 parent_size);

  // --- appearance -------------------------------------------------------------
  /// Shows or hides the control. `visibility_changed` is emitted on it and on
  /// every descendant whose visibility in the tree changed with it (those not
  /// hidden themselves), parents first.
  void set_visible(bool v);
  bool is_visible() const { return visible_; }
  /// Visible and every ancestor control visible.
  bool is_visible_in_tree() const;
  void show() { set_visible(true); }
  void hide() { set_visible(false); }

  void set_modulate(Color c) { modulate_ = c; }
  Color modulate() const { return modulate_; }
  void set_self_modulate(Color c) { self_modulate_ = c; }
  Color self_modulate() const { return self_modulate_; }
  void set_scale(Vec2 s) { scale_ = s; }
  Vec2 scale() const { return scale_; }
  void set_rotation(float radians) { rotation_ = radians; }
  float rotation() const { return rotation_; }
  void set_pivot_offset(Vec2 p) { pivot_ = p; }
  Vec2 pivot_offset() const { return pivot_; }
  void set_clip_contents(bool c) { clip_contents_ = c; }
  bool clip_contents() const { return clip_contents_; }
  /// Draw order among siblings and their subtrees: higher draws later.
  void set_z_index(int z) { z_index_ = z; }
  int z_index() const { return z_index_; }
  /// A canvas layer for this control and its subtree (drawn above lower
  /// layers regardless of z); unset inherits the parent's.
  void set_canvas_layer(std::optional<int> layer) { canvas_layer_ = layer; }
  std::optional<int> canvas_layer() const { return canvas_layer_; }
  /// Kept for the engine's naming: every frame that runs builds its draw
  /// list again, and the loop finds a change by comparing it with the
  /// picture on screen, so nothing needs asking for.
  void queue_redraw() {}
  /// A shader effect for this control's own drawing (see Material.h); an
  /// EffectGroup applies its material to its whole subtree instead.
  void set_material(MaterialRef material) { material_ = std::move(material); }
  const MaterialRef& material() const { return material_; }
  /// True for controls whose children are drawn into one picture first
  /// (EffectGroup).
  virtual bool draws_subtree_as_picture() const { return false; }
  /// True for a control whose animation does nothing but change what it
  /// draws itself (a particle stream: no signal, no state anyone reads).
  /// After each drawn frame the loop tells such a control whether a player
  /// can see what it drew (picture_sight); its is_animating() must answer
  /// false while it is unseen, so it keeps no frames running for nothing.
  /// Hidden (an opaque page lies over it) it should also stand still, as no
  /// one sees it move, so the pictures around it stay the same; drawing
  /// nothing visible yet, it goes on moving in frames run for anything else,
  /// so it can come to show.
  virtual bool animates_picture_only() const { return false; }
  Sight picture_sight() const { return picture_sight_; }
  bool picture_unseen() const { return picture_sight_ != Sight::Seen; }
  void set_picture_sight(Sight sight) { picture_sight_ = sight; }

  /// The text this control itself shows a player, without markup ("" for
  /// none); what screen tests find controls by (TextFinder).
  virtual std::string visible_text() const { return {}; }
  /// Where this control draws its text (local coordinates, the whole text
  /// even where it is hidden) and whether the control cut it itself: an
  /// ellipsis, lines dropped past a limit, its own text clip. Nothing for a
  /// control that draws no text.
  struct DrawnText {
    Rect2 rect;
    bool cut = false;
  };
  virtual std::optional<DrawnText> drawn_text() const { return std::nullopt; }

  void set_tooltip_text(std::string t) { tooltip_ = std::move(t); }
  const std::string& tooltip_text() const { return tooltip_; }

  // --- theme ------------------------------------------------------------------
  /// The theme of this control and everything under it (see Theme.h);
  /// nullptr leaves it to the ancestors' themes.
  void set_theme(ThemeRef theme);
  const ThemeRef& theme() const { return theme_; }
  /// A kit variant ("PrimaryButton") looked up before the control's own types.
  void set_theme_type_variation(std::string type);
  const std::string& theme_type_variation() const { return theme_variation_; }
  /// This control's theme types, most specific first (none for a plain control).
  virtual std::span<const std::string_view> theme_types() const { return {}; }
  /// Items from the nearest theme up the tree that has them, then the default
  /// theme; nullptr / nullopt when none has.
  const StyleBox* get_theme_stylebox(std::string_view item) const;
  std::optional<Color> get_theme_color(std::string_view item) const;
  std::optional<FontRole> get_theme_font() const;
  std::optional<int> get_theme_font_size() const;
  std::optional<float> get_theme_constant(std::string_view item) const;
  /// A base text size as shown here: the nearest theme's font scaling applied
  /// (the base itself when no theme up the tree scales).
  int scaled_font_size(int base) const;

  // --- input and focus --------------------------------------------------------
  void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
  MouseFilter mouse_filter() const { return mouse_filter_; }
  /// The pointer shown while the mouse is over this control (markers, links:
  /// PointingHand).
  void set_default_cursor_shape(CursorShape c) { cursor_ = c; }
  CursorShape default_cursor_shape() const { return cursor_; }
  void set_focus_mode(FocusMode m) { focus_mode_ = m; }
  FocusMode focus_mode() const { return focus_mode_; }
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  bool is_hovered() const { return hovered_; }
  /// True when a local point is inside the control (hit test): inside its
  /// rect and, with a hit mask, where the mask is opaque enough.
  virtual bool has_point(Vec2 local) const;
  /// Takes pointer input only where `mask`, stretched over the control, is
  /// more opaque than `alpha_threshold` (0..1): a plot or a map node shaped
  /// by its picture. The mask is read from its CPU pixels (a texture without
  /// any counts as opaque everywhere); nullptr takes the whole rect again.
  void set_hit_mask(TextureRef mask, float alpha_threshold = 0.15f);
  const TextureRef& hit_mask() const { return hit_mask_; }
  /// Marks the event being delivered as handled.
  void accept_event();
  /// Maps a point from viewport coordinates to this control's (scale and
  /// rotation included).
  Vec2 to_local(Vec2 viewport_point) const;
  /// Transform from local to viewport coordinates.
  Transform2D global_transform() const;

  /// Pointer, key and action events aimed at this control (local positions).
  tv::Signal<const InputEvent&> gui_input;
  tv::Signal<> mouse_entered;
  tv::Signal<> mouse_exited;
  tv::Signal<> focus_entered;
  tv::Signal<> focus_exited;
  tv::Signal<> resized;
  tv::Signal<> visibility_changed;
  tv::Signal<> minimum_size_changed;

  // --- animation hooks --------------------------------------------------------
  /// A tween bound to this control's lifetime, advanced by the frame loop;
  /// it waits while the scene tree is paused (unless this control processes
  /// when paused).
  Tween::Ref create_tween();
  /// Reads an animatable property (nullopt when this control has none).
  virtual std::optional<PropertyValue> get_property(ControlProperty p) const;
  /// Writes one; false when the property or the value kind does not fit.
  virtual bool set_property(ControlProperty p, const PropertyValue& v);

  // --- drawing ----------------------------------------------------------------
  /// Draws this control (not its children) in local coordinates.
  virtual void draw(Canvas& canvas) { (void)canvas; }
  /// Drawn after the children (scroll bars, focus rings).
  virtual void draw_over_children(Canvas& canvas) { (void)canvas; }

 protected:
  friend class Viewport;
  /// Input aimed at this control, in local coordinates.
  virtual void _gui_input(const InputEvent& e) { (void)e; }
  /// Every event, top-most control first, before GUI input.
  virtual void _input(const InputEvent& e) { (void)e; }
  /// Events nobody handled.
  virtual void _unhandled_input(const InputEvent& e) { (void)e; }
  /// Ancestors of the pointer's target see pointer events first (outermost
  /// first); returning true takes the pointer over (scroll drags). Positions
  /// are local to this control.
  virtual bool _intercept_pointer(const InputEvent& e) {
    (void)e;
    return false;
  }
  /// The pointer this control held was taken over or lost; undo any press.
  virtual void _pointer_cancelled() {}
  /// Called when the size changed in a layout pass or by set_size.
  virtual void _resized() {}
  /// Called when this control's visibility in the tree changed (its own flag
  /// or an ancestor's), before `visibility_changed`.
  virtual void _visibility_changed() {}

  void set_size_no_signal(Vec2 s);
  void update_offsets_from_rect();
  /// The parent's size used for anchors (the viewport's size at the top).
  Vec2 parent_size_for_anchors() const;
  void notify_minimum_size_changed();

 private:
  // The parent as last looked up: a layout walks up to the root from every
  // label (its theme, its font's scale) many times a frame, and a cast costs
  // a walk of the type's names. Valid while the parent is the same node,
  // still alive.
  mutable const tv::Node* parent_seen_ = nullptr;
  mutable Control* parent_as_control_ = nullptr;
  mutable std::weak_ptr<void> parent_life_;
  Vec2 pos_{}, size_{};
  std::array<float, 4> anchors_{0, 0, 0, 0};
  std::array<float, 4> offsets_{0, 0, 0, 0};
  Vec2 custom_min_{};
  unsigned h_flags_ = SIZE_FILL, v_flags_ = SIZE_FILL;
  float stretch_ratio_ = 1.f;
  bool visible_ = true;
  Sight picture_sight_ = Sight::Seen;
  Color modulate_{1, 1, 1, 1}, self_modulate_{1, 1, 1, 1};
  Vec2 scale_{1, 1};
  float rotation_ = 0;
  Vec2 pivot_{};
  bool clip_contents_ = false;
  int z_index_ = 0;
  std::optional<int> canvas_layer_;
  MaterialRef material_;
  std::string tooltip_;
  MouseFilter mouse_filter_ = MouseFilter::Stop;
  CursorShape cursor_ = CursorShape::Arrow;
  TextureRef hit_mask_;
  ThemeRef theme_;
  std::string theme_variation_;
  float hit_alpha_ = 0.15f;
  FocusMode focus_mode_ = FocusMode::None;
  bool hovered_ = false;
  bool layout_dirty_ = true;
};

}  // namespace tv::gfx
