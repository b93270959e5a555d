/*
 * Walks a control tree for layout, drawing and hit testing, and routes input events through it.
 * Drawing recurses with siblings sorted and passes layer and z to the Canvas as keys, while hit
 * testing flattens the visible tree into one sorted list with clips and searches it from the end.
 * push_input resets handled_, then runs its stages until one sets it. Pointer routing keeps
 * holders_, hovered_ and focus_ as weak references, because handlers may free controls midway.
 * Hover time gathered in process_tooltip decides when draw_over_children shows the tip.
 */
#include "engine/gfx/Viewport.h"

// Sections: tree walks (layout, drawing, render order, hit test) · viewport ·
// input stages · pointer routing · tooltip · delivery.

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/TextLayout.h"

namespace tv::gfx {
namespace {

// Takes direct children only: a child that is not a Control is skipped with everything below it,
// so controls under it are neither laid out, drawn nor hit.
std::vector<Control*> child_controls(const Node* n) {
  std::vector<Control*> out;
  for (Node* c : n->get_children())
    if (auto* ctl = dynamic_cast<Control*>(c)) out.push_back(ctl);
  return out;
}

// Children in drawing order: layer, then z index, then tree order.
std::vector<Control*> in_draw_order(const Control* c, int layer, int z) {
  std::vector<Control*> kids = child_controls(c);
  std::stable_sort(kids.begin(), kids.end(), [&](Control* a, Control* b) {
    // A child without its own layer counts as being on the parent's: with layer 2, an unset child
    // sorts after a sibling set to 1. The stable sort keeps tree order for ties.
    int la = a->canvas_layer().value_or(layer), lb = b->canvas_layer().value_or(layer);
    if (la != lb) return la < lb;
    return z + a->z_index() < z + b->z_index();
  });
  return kids;
}

void layout_tree(Control* c) {
  c->layout_children();
  for (Control* k : child_controls(c)) layout_tree(k);
}

void draw_control(Canvas& cv, Control* c, int parent_layer, int parent_z);

// An effect group: itself and its subtree into one picture, then that
// picture through the group's material.
void draw_as_picture(Canvas& cv, Control* c, int layer, int z) {
  const Vec2 size = c->size();
  if (size.x <= 0 || size.y <= 0) return;
  const float rs = cv.text_raster_scale();
  // Rounded up so a partial pixel at the edge keeps its place: a 100.5 x 40 control at scale 2
  // gets 201 x 80 pixels.
  int index = cv.add_offscreen({int(std::ceil(size.x * rs)), int(std::ceil(size.y * rs))}, rs);
  {
    Canvas sub(cv.offscreen_list(index));
    sub.set_text_raster_scale(rs);
    // Only the self modulate goes here, and it is popped before the children. The group's modulate
    // is already pushed on cv by draw_control and tints the finished picture once.
    sub.push_modulate(c->self_modulate());
    c->draw(sub);
    sub.pop_modulate();
    sub.set_blend(BlendMode::Alpha);
    sub.set_material(nullptr);
    // Layers and z restart at 0 inside the picture, so they order the children only among
    // themselves; the picture as a whole sits at the group's layer and z.
    for (Control* k : in_draw_order(c, 0, 0)) draw_control(sub, k, 0, 0);
    // The children left their own keys on sub; what is drawn over them must go back to the group's
    // base.
    sub.set_canvas_layer(0);
    sub.set_z_index(0);
    c->draw_over_children(sub);
  }
  cv.set_canvas_layer(layer);
  cv.set_z_index(z);
  cv.set_blend(BlendMode::Alpha);
  cv.set_material(c->material());
  cv.draw_offscreen(index, {{}, size});
  cv.set_material(nullptr);
}

void draw_control(Canvas& cv, Control* c, int parent_layer, int parent_z) {
  if (!c->is_visible()) return;
  // A layer set on the control replaces the inherited one, while z adds up: a child with z -2
  // under a parent at z 5 draws at 3.
  int layer = c->canvas_layer().value_or(parent_layer);
  int z = parent_z + c->z_index();
  cv.push_transform(c->position(), c->scale(), c->rotation(), c->pivot_offset());
  cv.push_modulate(c->modulate());
  // This branch returns early, so it must undo both pushes itself. Its own clip is not pushed, as
  // the picture's size already bounds the subtree.
  if (c->draws_subtree_as_picture()) {
    if (!cv.clipped_out()) draw_as_picture(cv, c, layer, z);
    cv.pop_modulate();
    cv.pop_transform();
    return;
  }
  const bool clip = c->clip_contents();
  if (clip) cv.push_clip_rect({{}, c->size()});
  // When nothing can show, the whole subtree is skipped, yet the pops below still run to keep the
  // stacks balanced.
  if (!cv.clipped_out()) {
    cv.set_canvas_layer(layer);
    cv.set_z_index(z);
    cv.push_modulate(c->self_modulate());
    cv.set_material(c->material());
    // What a control that animates only its picture draws is looked at after
    // the frame: hidden whole, it needs no frames (App).
    const bool watched = c->animates_picture_only();
    // The index range is measured around draw alone, so a watched entry covers the control's own
    // picture and not its children's.
    const uint32_t from = uint32_t(cv.list().indices.size());
    c->draw(cv);
    if (watched) cv.list().watched.push_back({c, from, uint32_t(cv.list().indices.size())});
    cv.pop_modulate();
    // draw may leave another blend mode, and the material was set above; both are reset so they
    // don't leak into the children.
    cv.set_blend(BlendMode::Alpha);
    cv.set_material(nullptr);
    for (Control* k : in_draw_order(c, layer, z)) draw_control(cv, k, layer, z);
    cv.set_canvas_layer(layer);
    cv.set_z_index(z);
    c->draw_over_children(cv);
    cv.set_blend(BlendMode::Alpha);
    cv.set_material(nullptr);
  }
  if (clip) cv.pop_clip_rect();
  cv.pop_modulate();
  cv.pop_transform();
}

// The visible controls as the renderer orders them: by canvas layer, then z
// index, then drawing (tree) order; each with its transform and the clip its
// ancestors put on it.
struct FlatControl {
  Control* control;
  Transform2D xf;
  int layer, z;
  bool clipped;
  // Has meaning only when clipped is true.
  Rect2 clip;
};

void flatten(Control* c, const Transform2D& parent_xf, int layer, int z, bool clipped, Rect2 clip,
             std::vector<FlatControl>& out) {
  if (!c->is_visible()) return;
  Transform2D xf = parent_xf * Transform2D::trs(c->position(), c->scale(), c->rotation(), c->pivot_offset());
  layer = c->canvas_layer().value_or(layer);
  z += c->z_index();
  // Stored before its own clip is worked out: a control's clip limits its descendants, not itself.
  out.push_back({c, xf, layer, z, clipped, clip});
  // An effect group shows nothing of its children outside its picture.
  if (c->clip_contents() || c->draws_subtree_as_picture()) {
    Rect2 mine = xf.apply_rect({{}, c->size()});
    // The first clip is taken as it is, because intersecting with the empty starting rect would
    // hide everything below.
    clip = clipped ? clip.intersection(mine) : mine;
    clipped = true;
  }
  for (Control* k : child_controls(c)) flatten(k, xf, layer, z, clipped, clip, out);
}

std::vector<FlatControl> in_render_order(Control* root) {
  std::vector<FlatControl> out;
  flatten(root, {}, 0, 0, false, {}, out);
  // Sorts the whole tree at once, not siblings: a z 5 child of the first sibling comes after a
  // later sibling at z 0. The stable sort leaves parents before children on ties.
  std::stable_sort(out.begin(), out.end(), [](const FlatControl& a, const FlatControl& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
  });
  return out;
}

Control* hit(Control* root, Vec2 point) {
  auto flat = in_render_order(root);
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
    Control* c = it->control;
    // Skips this control only; its children have their own entries and can still be hit.
    if (c->mouse_filter() == MouseFilter::Ignore) continue;
    if (it->clipped && !it->clip.has_point(point)) continue;
    // The point is taken into the control's own space: at position (50, 0), scale 2, no rotation
    // or pivot, (150, 80) becomes (50, 40).
    if (c->has_point(it->xf.inverse().apply(point))) return c;
  }
  return nullptr;
}

// Every visible control, top-most first.
void collect_reverse(Control* root, std::vector<Control*>& out) {
  auto flat = in_render_order(root);
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) out.push_back(it->control);
}

bool is_press_or_release(const InputEvent& e) {
  return e.type == InputType::MouseButton || e.type == InputType::TouchPress;
}

int pointer_id(const InputEvent& e) { return e.is_touch() ? e.finger : -1; }

}  // namespace

Viewport::Viewport(Vec2 size) : Control("Viewport") {
  // Keeps the root out of hit tests, so a point over no other control gives nullptr.
  set_mouse_filter(MouseFilter::Ignore);
  set_size_no_signal(size);
}

void Viewport::set_viewport_size(Vec2 s) {
  if (s == size()) return;
  set_size(s);
  request_layout();
  size_changed.emit(s);
}

void Viewport::set_safe_area_insets(const std::array<float, 4>& insets) {
  std::array<float, 4> clean{};
  // Negative and non-finite insets become 0: {-5, NaN, 20, 0} turns into {0, 0, 20, 0}. A NaN kept
  // here would never compare equal, and each call would signal a change.
  for (int i = 0; i < 4; ++i) clean[i] = std::isfinite(insets[i]) ? std::max(0.f, insets[i]) : 0.f;
  if (clean == safe_area_) return;
  safe_area_ = clean;
  request_layout();
  safe_area_changed.emit();
}

Rect2 Viewport::safe_area_rect() const {
  Vec2 s = size();
  float l = safe_area_[0], t = safe_area_[1], r = safe_area_[2], b = safe_area_[3];
  // With 1080 x 1920 and insets {0, 90, 0, 60} this is {0, 90, 1080, 1770}. Insets larger than the
  // viewport give a zero size, never a negative one.
  return {l, t, std::max(0.f, s.x - l - r), std::max(0.f, s.y - t - b)};
}

CursorShape Viewport::cursor_shape() const {
  Control* h = hovered_.get();
  return h && h->is_visible_in_tree() ? h->default_cursor_shape() : CursorShape::Arrow;
}

void Viewport::layout() {
  // Two passes: wrapped text learns its width in the first and reports its
  // height, which the containers use in the second.
  layout_tree(this);
  layout_tree(this);
  layout_requested_ = false;
  // Counts calls of layout(), not the two walks inside each.
  ++layout_passes_;
}

void Viewport::draw_tree(Canvas& canvas) { draw_control(canvas, this, 0, 0); }

std::vector<Control*> Viewport::controls_in_draw_order() {
  std::vector<Control*> out;
  for (const FlatControl& f : in_render_order(this)) out.push_back(f.control);
  return out;
}

// Tells whether a control that is still alive also still belongs to this tree; holders and focus
// are checked with it before use.
bool Viewport::is_under_me(Control* c) const { return c && (c == this || is_ancestor_of(c)); }

InputEvent Viewport::localized(const InputEvent& e, Control* c) {
  InputEvent l = e;
  if (e.is_pointer()) {
    // The position takes the full inverse, the movement only its vector part: for an unscaled
    // control at (100, 50), (130, 60) becomes (30, 10) while a movement of (4, 0) stays.
    Transform2D inv = c->global_transform().inverse();
    l.position = inv.apply(e.position);
    l.relative = inv.apply_vector(e.relative);
  }
  return l;
}

int Viewport::add_input_prepass(InputHandler h) {
  // Both lists draw ids from one counter, so an id is unique across them and remove_input_handler
  // can search both.
  prepass_.emplace_back(next_handler_id_, std::move(h));
  return next_handler_id_++;
}

int Viewport::add_unhandled_input_handler(InputHandler h) {
  unhandled_.emplace_back(next_handler_id_, std::move(h));
  return next_handler_id_++;
}

void Viewport::remove_input_handler(int id) {
  auto drop = [id](auto& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
  };
  drop(prepass_);
  drop(unhandled_);
}

Control* Viewport::control_at(Vec2 point) { return hit(this, point); }

void Viewport::set_focus(Control* c) {
  Control* old = focus_.get();
  if (old == c) return;
  // Stored before the signals, so listeners already see the new owner. A freed old owner reads as
  // null and gets no focus_exited.
  focus_ = WeakControl(c);
  if (old) old->focus_exited.emit();
  if (c) c->focus_entered.emit();
}

Control* Viewport::pointer_holder(int id) const {
  auto it = holders_.find(id);
  return it == holders_.end() ? nullptr : it->second.get();
}

bool Viewport::push_input(const InputEvent& e) {
  handled_ = false;
  // Handlers may remove themselves: iterate over copies.
  for (auto [id, h] : std::vector(prepass_))
    if (h && h(e)) return handled_ = true;

  std::vector<Control*> order;
  collect_reverse(this, order);
  // One snapshot serves both the _input and _unhandled_input stages: controls added during the
  // event don't receive it, and freed ones are skipped.
  std::vector<WeakControl> weak(order.begin(), order.end());
  auto weak_of = [](Control* c) { return WeakControl(c); };
  (void)weak_of;
  for (auto& w : weak) {
    Control* c = w.get();
    if (!c) continue;
    c->_input(e);
    if (handled_) return true;
  }

  if (e.is_pointer()) {
    route_pointer(e);
  } else if (Control* f = focus_.get(); f && is_under_me(f) && f->is_visible_in_tree()) {
    // Non-pointer events go to the focused control alone and do not climb to its parents.
    f->_gui_input(e);
    if (focus_.get()) f->gui_input.emit(e);
  }
  if (handled_) return true;

  for (auto& w : weak) {
    Control* c = w.get();
    if (!c) continue;
    c->_unhandled_input(e);
    if (handled_) return true;
  }
  for (auto [id, h] : std::vector(unhandled_))
    if (h && h(e)) return handled_ = true;
  return handled_;
}

Control* Viewport::intercept(Control* target, const InputEvent& e) {
  std::vector<WeakControl> chain;
  for (Control* c = target ? target->parent_control() : nullptr; c; c = c->parent_control())
    chain.emplace_back(c);
  // The chain was built from the parent upwards, so walking it backwards asks the outermost
  // ancestor first. The target itself is not asked, and the first taker ends the walk.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Control* c = it->get();
    if (!c || !c->is_visible_in_tree()) continue;
    if (c->_intercept_pointer(localized(e, c))) return c;
  }
  return nullptr;
}

void Viewport::update_hover(Control* c) {
  Control* old = hovered_.get();
  if (old == c) return;
  // Replaced before the signals go out, with the rest time back at zero, so a tooltip has to be
  // earned again on the new control.
  hovered_ = WeakControl(c);
  hover_time_ = 0;
  if (old) {
    old->hovered_ = false;
    old->mouse_exited.emit();
  }
  if (c) {
    c->hovered_ = true;
    c->mouse_entered.emit();
  }
}

void Viewport::route_pointer(const InputEvent& e) {
  const int id = pointer_id(e);
  if (!e.is_touch()) {
    mouse_pos_ = e.position;
    if (e.type != InputType::MouseMotion) hover_time_ = 0;  // a click hides the tooltip
  }
  if (e.type == InputType::MouseWheel) {
    // Passing true lets the wheel climb past Stop controls until one handles it, so a list can
    // scroll with the pointer over a button.
    if (Control* t = control_at(e.position)) deliver(t, e, true);
    return;
  }
  if (is_press_or_release(e) && e.pressed) {
    Control* target = control_at(e.position);
    if (!e.is_touch()) update_hover(target);
    if (!target) return;
    const bool primary = e.is_pointer_press();
    // Recorded before the ancestors are asked, so pointer_holder already answers during their
    // hooks. A taker then replaces the target, which never sees this press and so needs no cancel.
    if (primary) holders_[id] = WeakControl(target);
    if (Control* taker = intercept(target, e)) {
      if (primary) holders_[id] = WeakControl(taker);
      target = taker;
    }
    // Uses the target left after a takeover. A control with FocusMode::None leaves the focus where
    // it was.
    if (target->focus_mode() != FocusMode::None) set_focus(target);
    deliver(target, e, false);
    return;
  }
  if (is_press_or_release(e)) {  // release
    // The release goes to the holder even when the pointer has left it; the control under the
    // point is only the fallback.
    Control* target = e.is_pointer_release() ? pointer_holder(id) : nullptr;
    if (target && !is_under_me(target)) target = nullptr;
    if (!target) target = control_at(e.position);
    // Erased before delivery, so handlers of the release find the pointer free.
    if (e.is_pointer_release()) holders_.erase(id);
    if (!target) return;
    intercept(target, e);  // ancestors learn that the pointer is up
    deliver(target, e, false);
    return;
  }
  // Motion.
  Control* held = pointer_holder(id);
  // A holder moved out of this tree loses the pointer, and the motion is treated as an unheld one.
  if (held && !is_under_me(held)) {
    holders_.erase(id);
    held = nullptr;
  }
  if (held) {
    if (Control* taker = intercept(held, e)) {
      holders_[id] = WeakControl(taker);
      // The holder changes first, then the old one is told. In a drag begun on a button, the
      // button is cancelled here and the scroll ancestor gets this motion and the following ones.
      held->_pointer_cancelled();
      held = taker;
    }
    deliver(held, e, false);
    return;
  }
  Control* target = control_at(e.position);
  if (!e.is_touch()) update_hover(target);
  if (target) deliver(target, e, false);
}

void Viewport::process_tooltip(double dt) {
  // A popup or page opened under a still pointer takes the hover: the
  // button it covers must not raise its tooltip over it.
  if (hovered_.get() != nullptr) update_hover(control_at(mouse_pos_));
  Control* h = hovered_.get();
  if (h && !h->tooltip_text().empty() && h->is_visible_in_tree())
    hover_time_ += dt;
  else
    hover_time_ = 0;
}

std::string Viewport::tooltip_showing() const {
  Control* h = hovered_.get();
  // With steps of 0.25 s the tip appears on the third, at 0.75, the first total to reach 0.6.
  if (!h || hover_time_ < kTooltipDelay || !h->is_visible_in_tree()) return {};
  return h->tooltip_text();
}

bool Viewport::is_animating() const {
  Control* h = hovered_.get();
  // True only while the count is running; once the delay is reached the tip is still and needs no
  // more frames from here.
  return h && hover_time_ < kTooltipDelay && !h->tooltip_text().empty() && h->is_visible_in_tree();
}

void Viewport::draw_over_children(Canvas& canvas) {
  std::string tip = tooltip_showing();
  if (tip.empty()) return;
  TextParams p;
  p.text = tip;
  p.font_size = 28;
  p.max_width = std::min(600.f, size().x - 40);
  TextLayout layout(p);
  // Padding of 16 on each side and 10 above and below, matching the text offset used at the end.
  // The box flips above the pointer when it would not fit: in a height of 1920, pointer y 1880 and
  // box height 50 put its top at 1822.
  Vec2 box = layout.size() + Vec2{32, 20};
  // Below and right of the pointer, kept inside the viewport.
  Vec2 at{std::clamp(mouse_pos_.x + 16, 0.f, std::max(0.f, size().x - box.x)),
          mouse_pos_.y + 28 + box.y > size().y ? mouse_pos_.y - box.y - 8 : mouse_pos_.y + 28};
  canvas.set_canvas_layer(1 << 20);  // above every layer
  StyleBoxFlat bg;
  bg.bg_color = Color{0.08f, 0.065f, 0.045f, 0.92f};
  bg.border_color = Color::hex(0xD6B878);
  bg.set_border_width_all(2);
  bg.set_corner_radius_all(10);
  canvas.draw_style_box(bg, {at, box});
  canvas.draw_text(layout, at + Vec2{16, 10}, Color::hex(0xE0CA9B));
}

// Offers the event to the target, then climbs parent by parent, localized afresh for each. Ignore
// controls are passed over, a Stop control ends the climb and marks the event handled whatever its
// handler did, and the viewport itself is not reached.
void Viewport::deliver(Control* target, const InputEvent& e, bool wheel) {
  WeakControl c(target);
  while (Control* ctl = c.get()) {
    if (ctl->mouse_filter() != MouseFilter::Ignore) {
      InputEvent local = localized(e, ctl);
      ctl->_gui_input(local);
      // _gui_input may free the control, so it is checked before the signal and again before its
      // filter and parent are read.
      if (c.get()) ctl->gui_input.emit(local);
      if (handled_ || !c.get()) return;
      if (ctl->mouse_filter() == MouseFilter::Stop && !wheel) {
        handled_ = true;
        return;
      }
    }
    Control* p = ctl->parent_control();
    if (!p || p == this) return;
    c = WeakControl(p);
  }
}

}  // namespace tv::gfx
