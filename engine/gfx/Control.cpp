/*
 * Keeps a control's rect, anchors and offsets in step, looks up theme items along its ancestors,
 * and passes focus and layout requests to the viewport found by walking up the tree. Anchor and
 * offset setters only store a value and queue a layout; layout_children() later runs
 * apply_anchors() on the child controls, which also enforces their minimum size. Direct moves and
 * resizes rewrite the offsets instead, so that the next pass arrives at the same rect. Walks over
 * parent_control() end at the first parent that is not a control, while viewport() looks through
 * every kind of node.
 */
#include "engine/gfx/Control.h"

// Sections: layout · appearance · theme · input and focus · animation hooks.

#include <algorithm>
#include <cmath>

#include "engine/gfx/Viewport.h"

namespace tv::gfx {

Control::Control(std::string name) : Node(std::move(name)) {}

// Runs while this class's members still exist; the base destructor starts only after they are
// destroyed.
Control::~Control() { end_lifetime(); }

Control* Control::parent_control() const {
  tv::Node* parent = get_parent();
  if (parent == nullptr) return nullptr;
  // Comparing the pointer alone is not enough: a new node can get the address of a freed parent,
  // so an expired lifetime also forces a fresh cast. A parent that is not a control is remembered
  // as nullptr and costs no second cast.
  if (parent != parent_seen_ || parent_life_.expired()) {
    parent_as_control_ = dynamic_cast<Control*>(parent);
    parent_life_ = parent->lifetime();
    parent_seen_ = parent;
  }
  return parent_as_control_;
}

Viewport* Control::viewport() const {
  for (const Node* n = this; n; n = n->get_parent())
    if (auto* vp = dynamic_cast<const Viewport*>(n)) return const_cast<Viewport*>(vp);
  return nullptr;
}

// --- layout --------------------------------------------------------------------

Vec2 Control::global_position() const {
  Vec2 p = pos_;
  for (Control* c = parent_control(); c; c = c->parent_control()) p += c->pos_;
  return p;
}

Vec2 Control::parent_size_for_anchors() const {
  if (Control* p = parent_control()) return p->size_;
  return {};
}

void Control::update_offsets_from_rect() {
  Vec2 ps = parent_size_for_anchors();
  // The inverse of apply_anchors(): each offset is an edge minus its anchor point. In a parent 200
  // wide, with left and right anchors at 0.5, x 80 and width 60 give a left offset of 80 - 100 =
  // -20 and a right offset of 140 - 100 = 40.
  offsets_[0] = pos_.x - anchors_[0] * ps.x;
  offsets_[1] = pos_.y - anchors_[1] * ps.y;
  offsets_[2] = pos_.x + size_.x - anchors_[2] * ps.x;
  offsets_[3] = pos_.y + size_.y - anchors_[3] * ps.y;
}

void Control::set_position(Vec2 p) {
  pos_ = p;
  update_offsets_from_rect();
}

void Control::set_size_no_signal(Vec2 s) { size_ = {std::max(0.f, s.x), std::max(0.f, s.y)}; }

void Control::set_size(Vec2 s) {
  Vec2 old = size_;
  set_size_no_signal(s);
  update_offsets_from_rect();
  // Compares with the size after clamping, so a request for width -5 on a control already 0 wide,
  // with the height unchanged, queues and emits nothing.
  if (!(old == size_)) {
    queue_layout();
    _resized();
    resized.emit();
  }
}

void Control::set_rect(const Rect2& r) {
  // The position is stored before set_size(), so a resized handler already sees the new position
  // and the offsets are worked out from the complete rect.
  pos_ = r.pos;
  set_size(r.size);
  update_offsets_from_rect();
}

void Control::set_anchor(Side side, float value) {
  anchors_[int(side)] = value;
  queue_layout();
}

void Control::set_offset(Side side, float value) {
  offsets_[int(side)] = value;
  queue_layout();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
  // Equal anchors on an axis pin the control to one point of the parent; 0 and 1 stretch it from
  // edge to edge. Sides not assigned in a case stay 0, so TopWide needs only r = 1.
  float l = 0, t = 0, r = 0, b = 0;
  switch (preset) {
    case LayoutPreset::TopLeft:
      break;
    case LayoutPreset::TopRight:
      l = r = 1;
      break;
    case LayoutPreset::BottomLeft:
      t = b = 1;
      break;
    case LayoutPreset::BottomRight:
      l = r = t = b = 1;
      break;
    case LayoutPreset::CenterLeft:
      t = b = 0.5f;
      break;
    case LayoutPreset::CenterTop:
      l = r = 0.5f;
      break;
    case LayoutPreset::CenterRight:
      l = r = 1;
      t = b = 0.5f;
      break;
    case LayoutPreset::CenterBottom:
      l = r = 0.5f;
      t = b = 1;
      break;
    case LayoutPreset::Center:
      l = r = t = b = 0.5f;
      break;
    case LayoutPreset::LeftWide:
      b = 1;
      break;
    case LayoutPreset::TopWide:
      r = 1;
      break;
    case LayoutPreset::RightWide:
      l = r = 1;
      b = 1;
      break;
    case LayoutPreset::BottomWide:
      t = b = 1;
      r = 1;
      break;
    case LayoutPreset::VCenterWide:
      l = r = 0.5f;
      b = 1;
      break;
    case LayoutPreset::HCenterWide:
      t = b = 0.5f;
      r = 1;
      break;
    case LayoutPreset::FullRect:
      r = b = 1;
      break;
  }
  anchors_ = {l, t, r, b};
  if (!keep_offsets) {
    // Offsets that keep the current size around the anchor point(s).
    Vec2 s = size_;
    // A control that has no size yet still gets offsets for the minimum it will be given, so a
    // centred one is centred at its real size.
    Vec2 m = get_combined_minimum_size();
    s = {std::max(s.x, m.x), std::max(s.y, m.y)};
    // A stretched axis gets zero offsets, so its edges lie on the anchors. A pinned one spreads
    // the length away from the parent's edge: 80 gives 0 and 80 at anchor 0, -80 and 0 at anchor
    // 1, and -40 and 40 anywhere between.
    auto axis = [](float a0, float a1, float len, float& o0, float& o1) {
      if (a0 != a1) {
        o0 = o1 = 0;
      } else if (a0 == 0) {
        o0 = 0, o1 = len;
      } else if (a0 == 1) {
        o0 = -len, o1 = 0;
      } else {
        o0 = -len / 2, o1 = len / 2;
      }
    };
    axis(l, r, s.x, offsets_[0], offsets_[2]);
    axis(t, b, s.y, offsets_[1], offsets_[3]);
  } else {
    // What stays is the rect, not the offset numbers: they are worked out again for the new
    // anchors, so the control does not move.
    update_offsets_from_rect();
  }
  queue_layout();
}

void Control::set_full_rect(float margin) {
  anchors_ = {0, 0, 1, 1};
  offsets_ = {margin, margin, -margin, -margin};
  queue_layout();
}

void Control::apply_anchors(Vec2 ps) {
  float l = anchors_[0] * ps.x + offsets_[0];
  float t = anchors_[1] * ps.y + offsets_[1];
  float r = anchors_[2] * ps.x + offsets_[2];
  float b = anchors_[3] * ps.y + offsets_[3];
  Vec2 m = get_combined_minimum_size();
  // When the anchored span is below the minimum, the left and top edges hold and the control grows
  // right and down: edges 10 and 50 with a minimum width of 60 give x 10 and width 60.
  Vec2 s{std::max(r - l, m.x), std::max(b - t, m.y)};
  pos_ = {l, t};
  Vec2 old = size_;
  // set_size() must not be used here: it would overwrite the offsets with the enlarged rect and
  // queue another layout from inside the pass.
  set_size_no_signal(s);
  if (!(old == size_)) {
    _resized();
    resized.emit();
  }
}

void Control::layout_children() {
  // Hidden children are placed too, unlike in a Container; nodes that are not controls are skipped
  // along with whatever is below them.
  for (Node* n : get_children())
    if (auto* c = dynamic_cast<Control*>(n)) c->apply_anchors(size_);
}

void Control::set_custom_minimum_size(Vec2 s) {
  custom_min_ = s;
  notify_minimum_size_changed();
}

Vec2 Control::get_combined_minimum_size() const {
  Vec2 m = get_minimum_size();
  return {std::max(m.x, custom_min_.x), std::max(m.y, custom_min_.y)};
}

void Control::set_h_size_flags(unsigned f) {
  h_flags_ = f;
  queue_layout();
}

void Control::set_v_size_flags(unsigned f) {
  v_flags_ = f;
  queue_layout();
}

void Control::set_stretch_ratio(float r) {
  stretch_ratio_ = std::max(0.f, r);
  queue_layout();
}

void Control::queue_layout() {
  // With no viewport above, the flag is all that remains of the request.
  layout_dirty_ = true;
  if (Viewport* vp = viewport()) vp->request_layout();
}

void Control::notify_minimum_size_changed() {
  // Queued before the signal, so the layout is already pending when handlers run.
  queue_layout();
  minimum_size_changed.emit();
}

// --- appearance ----------------------------------------------------------------

namespace {

// Descendant controls whose visibility in the tree follows `n`'s: those
// visible themselves (a hidden one stays hidden), parents first. As in
// drawing, a control under a node that is no control is not part of the UI.
void collect_following(const Node* n, std::vector<std::pair<Control*, std::weak_ptr<void>>>& out) {
  for (Node* k : n->get_children()) {
    auto* c = dynamic_cast<Control*>(k);
    // Nothing below a hidden control is collected, as it was out of sight before the change and
    // still is.
    if (!c || !c->is_visible()) continue;
    out.emplace_back(c, c->lifetime());
    collect_following(c, out);
  }
}

}  // namespace

void Control::set_visible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  queue_layout();
  // Gathered first: a handler may hide, free or move nodes meanwhile.
  std::vector<std::pair<Control*, std::weak_ptr<void>>> changed{{this, lifetime()}};
  collect_following(this, changed);
  // The first entry is the control itself. Lifetimes are checked before each step because a
  // handler that ran for an earlier entry may have destroyed a later one.
  for (auto& [c, life] : changed) {
    if (life.expired()) continue;
    c->_visibility_changed();
    // The hook just called may have destroyed the control, so its signal is touched only after a
    // second check.
    if (!life.expired()) c->visibility_changed.emit();
  }
}

bool Control::is_visible_in_tree() const {
  for (const Control* c = this; c; c = c->parent_control())
    if (!c->visible_) return false;
  return true;
}

// --- theme -----------------------------------------------------------------------

namespace {

// The nearest theme up the tree that has the item, trying the variation and
// then the control's own types in each; the default theme last.
template <class T, class Get>
const T* find_theme_item(const Control& c, Get get) {
  const std::span<const std::string_view> types = c.theme_types();
  const std::string& variation = c.theme_type_variation();
  auto in = [&](const Theme& th) -> const T* {
    if (!variation.empty())
      if (const T* v = get(th, variation)) return v;
    for (std::string_view t : types)
      if (const T* v = get(th, t)) return v;
    return nullptr;
  };
  // Each theme is tried with the variation and all types before the walk goes up, so a near theme
  // that knows only a general type wins over a farther one that has the variation.
  for (const Control* a = &c; a; a = a->parent_control())
    if (const ThemeRef& th = a->theme())
      if (const T* v = in(*th)) return v;
  return in(*Theme::default_theme());
}

// Copies the item out, so the caller holds no pointer into a theme that may be replaced;
// get_theme_stylebox() hands out the pointer itself.
template <class T>
std::optional<T> copy_of(const T* v) {
  return v ? std::optional<T>(*v) : std::nullopt;
}

}  // namespace

void Control::set_theme(ThemeRef theme) {
  theme_ = std::move(theme);
  // Fonts and margins from the theme can feed into the content's minimum size, so a new theme
  // counts as a change of that minimum.
  notify_minimum_size_changed();
}

void Control::set_theme_type_variation(std::string type) {
  theme_variation_ = std::move(type);
  notify_minimum_size_changed();
}

const StyleBox* Control::get_theme_stylebox(std::string_view item) const {
  return find_theme_item<StyleBox>(
      *this, [item](const Theme& th, std::string_view type) { return th.stylebox(type, item); });
}

std::optional<Color> Control::get_theme_color(std::string_view item) const {
  return copy_of(find_theme_item<Color>(
      *this, [item](const Theme& th, std::string_view type) { return th.color(type, item); }));
}

std::optional<FontRole> Control::get_theme_font() const {
  return copy_of(
      find_theme_item<FontRole>(*this, [](const Theme& th, std::string_view type) { return th.font(type); }));
}

std::optional<int> Control::get_theme_font_size() const {
  return copy_of(
      find_theme_item<int>(*this, [](const Theme& th, std::string_view type) { return th.font_size(type); }));
}

std::optional<float> Control::get_theme_constant(std::string_view item) const {
  return copy_of(find_theme_item<float>(
      *this, [item](const Theme& th, std::string_view type) { return th.constant(type, item); }));
}

int Control::scaled_font_size(int base) const {
  // The nearest theme with font scaling decides alone; scalings further up are not multiplied in.
  for (const Control* a = this; a; a = a->parent_control())
    if (a->theme_ && a->theme_->font_scaling()) return a->theme_->font_scaling()->apply(base);
  return base;
}

// --- input and focus -------------------------------------------------------------

void Control::grab_focus() {
  if (Viewport* vp = viewport()) vp->set_focus(this);
}

void Control::release_focus() {
  // Checks the owner first, so a control that has already lost the focus does not take it from the
  // present holder.
  if (Viewport* vp = viewport(); vp && vp->focus_owner() == this) vp->set_focus(nullptr);
}

bool Control::has_focus() const {
  Viewport* vp = viewport();
  return vp && vp->focus_owner() == this;
}

bool Control::has_point(Vec2 local) const {
  if (!Rect2({}, size_).has_point(local)) return false;
  // Without a readable mask the rect test alone decides. The size checks also keep the divisions
  // below from dividing by zero.
  if (!hit_mask_ || !hit_mask_->has_cpu_pixels() || size_.x <= 0 || size_.y <= 0) return true;
  const Image& img = hit_mask_->image();
  // Stretches the mask over the control: on a control 200 wide with a mask 50 pixels wide, x 100
  // reads column 25. The clamp keeps a rounded result at the far edge inside the picture.
  int x = std::clamp(int(local.x / size_.x * float(img.width())), 0, img.width() - 1);
  int y = std::clamp(int(local.y / size_.y * float(img.height())), 0, img.height() - 1);
  // With a threshold of 0.15, an alpha byte of 38 (0.149) misses and 39 (0.153) hits. The
  // comparison is strict, so a threshold of 0 still rejects fully transparent pixels and 1 rejects
  // every pixel.
  return float(img.pixel(x, y).a) / 255.f > hit_alpha_;
}

void Control::set_hit_mask(TextureRef mask, float alpha_threshold) {
  hit_mask_ = std::move(mask);
  hit_alpha_ = std::clamp(alpha_threshold, 0.f, 1.f);
}

void Control::accept_event() {
  if (Viewport* vp = viewport()) vp->set_input_as_handled();
}

Transform2D Control::global_transform() const {
  Transform2D local = Transform2D::trs(pos_, scale_, rotation_, pivot_);
  // The parent's transform stands on the left, so a point passes through this control's own
  // transform first and then outwards through each ancestor's.
  if (Control* p = parent_control()) return p->global_transform() * local;
  return local;
}

Vec2 Control::to_local(Vec2 viewport_point) const {
  return global_transform().inverse().apply(viewport_point);
}

// --- animation hooks ---------------------------------------------------------------

Tween::Ref Control::create_tween() {
  auto tw = Tween::create(this);
  // Waits while the tree is paused and this control is pausable; the owner
  // check runs first, so `this` is alive whenever the hold check runs.
  tw->set_hold_check([this] { return is_inside_tree() && !can_process(); });
  return tw;
}

std::optional<PropertyValue> Control::get_property(ControlProperty p) const {
  switch (p) {
    case ControlProperty::Position:
      return PropertyValue{pos_};
    case ControlProperty::Size:
      return PropertyValue{size_};
    case ControlProperty::Scale:
      return PropertyValue{scale_};
    case ControlProperty::Rotation:
      return PropertyValue{rotation_};
    case ControlProperty::Modulate:
      return PropertyValue{modulate_};
    case ControlProperty::SelfModulate:
      return PropertyValue{self_modulate_};
    case ControlProperty::Alpha:
      // Alpha has no field of its own; it is the a component of modulate, so writing Modulate
      // replaces it as well.
      return PropertyValue{modulate_.a};
    default:
      return std::nullopt;
  }
}

bool Control::set_property(ControlProperty p, const PropertyValue& v) {
  // At most one of these is non-null. Each case tests the kind it needs before writing, so a false
  // result leaves the control unchanged.
  const float* f = std::get_if<float>(&v);
  const Vec2* v2 = std::get_if<Vec2>(&v);
  const Color* c = std::get_if<Color>(&v);
  switch (p) {
    case ControlProperty::Position:
      if (!v2) return false;
      // Position and Size go through their setters to keep the offsets in step; a value written
      // straight to pos_ would be lost when anchors are next applied.
      set_position(*v2);
      return true;
    case ControlProperty::Size:
      if (!v2) return false;
      set_size(*v2);
      return true;
    case ControlProperty::Scale:
      if (!v2) return false;
      scale_ = *v2;
      return true;
    case ControlProperty::Rotation:
      if (!f) return false;
      rotation_ = *f;
      return true;
    case ControlProperty::Modulate:
      if (!c) return false;
      modulate_ = *c;
      return true;
    case ControlProperty::SelfModulate:
      if (!c) return false;
      self_modulate_ = *c;
      return true;
    case ControlProperty::Alpha:
      if (!f) return false;
      modulate_.a = *f;
      return true;
    default:
      return false;
  }
}

}  // namespace tv::gfx
