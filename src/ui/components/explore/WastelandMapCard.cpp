#include "ui/components/explore/WastelandMapCard.h"

// Sections: geometry · building · rebuild and layout · zoom, focus and pulse ·
// drawing · pointer.

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/explore/WastelandMapNode.h"
#include "ui/components/explore/WastelandMapRouteLayer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;

constexpr float FRAME_INSET = 6;

float at_least_one(float v) { return v < 1 ? 1.f : v; }

Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

// ============================================================================
// Geometry
// ============================================================================

Vec2 WastelandMapCard::read_point(const Value& v, Vec2 fallback) {
  if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number())
    return {float(v[0].get<double>()), float(v[1].get<double>())};
  if (v.is_object() && (has(v, "x") || has(v, "y")))
    return {float(R::real(v, "x", fallback.x)), float(R::real(v, "y", fallback.y))};
  return fallback;
}

WastelandMapCard::Geometry WastelandMapCard::Geometry::from(const Value& map_data) {
  Geometry g;
  auto read = [&map_data](const char* key, Vec2 fallback) {
    return has(map_data, key) ? read_point(map_data[key], fallback) : fallback;
  };
  g.canvas = read("map_canvas_size", DEFAULT_CANVAS_SIZE);
  g.node_space = read("node_space_size", DEFAULT_NODE_SPACE_SIZE);
  g.offset = read("node_offset", DEFAULT_NODE_OFFSET);
  g.area = read("node_area_size", DEFAULT_NODE_AREA_SIZE);
  return g;
}

Vec2 WastelandMapCard::Geometry::content_size(Vec2 view, float zoom) const {
  const float cw = at_least_one(canvas.x), ch = at_least_one(canvas.y);
  const float width = std::max(view.x, cw) * zoom;
  float height = std::max(ch * width / cw, ch);
  height = std::max(height, view.y);
  return {width, height};
}

Vec2 WastelandMapCard::Geometry::content_point(Vec2 pos, Vec2 content) const {
  const Vec2 n{std::clamp(pos.x / at_least_one(node_space.x), 0.f, 1.f),
               std::clamp(pos.y / at_least_one(node_space.y), 0.f, 1.f)};
  const Vec2 c{offset.x + n.x * area.x, offset.y + n.y * area.y};
  return {c.x * content.x / at_least_one(canvas.x), c.y * content.y / at_least_one(canvas.y)};
}

// ============================================================================
// Building
// ============================================================================

WastelandMapCard::WastelandMapCard() : Control("WastelandMapCard") {
  set_clip_contents(true);
  // A scroll view whose drags the card takes itself (a pan, or a tap on a place): it never starts
  // one of its own.
  auto* view = add_child(std::make_unique<gfx::ScrollContainer>("MapScroll"));
  view->set_full_rect(FRAME_INSET);
  view->set_drag_threshold(std::numeric_limits<float>::max());
  view->set_horizontal_enabled(true);
  view->set_show_bars(false);
  view->gui_input.connect(this, [this](const gfx::InputEvent& e) { on_scroll_input(e); });
  scroll_view_ = view;
  content_node_ = view->add_child(std::make_unique<gfx::Control>("MapContent"));
  content_node_->set_mouse_filter(gfx::MouseFilter::Ignore);
  bg_ = content_node_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "BgTexture"));
  bg_->set_full_rect();
  bg_->set_mouse_filter(gfx::MouseFilter::Ignore);
  bg_->set_stretch_mode(gfx::StretchMode::Scale);
  bg_->hide();
  route_layer_ = content_node_->add_child(std::make_unique<WastelandMapRouteLayer>("RouteLayer"));
  route_layer_->set_full_rect();
  route_layer_->set_painter([this](gfx::Canvas& c) { paint(c); });
  node_layer_ = content_node_->add_child(std::make_unique<gfx::Control>("NodeLayer"));
  node_layer_->set_full_rect();
  node_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

WastelandMapCard::~WastelandMapCard() {
  if (pulse_tween_) pulse_tween_->kill();
  if (zoom_tween_) zoom_tween_->kill();
  end_lifetime();
}

void WastelandMapCard::setup(const Value& map_data) {
  map_data_ = map_data.is_object() ? map_data : Value::object();
  const std::string bg = R::text(map_data_, "bg_image");
  if (gfx::TextureRef tex = bg.empty() ? nullptr : UIStyle::load_texture(bg)) {
    bg_->set_texture(tex);
    bg_->show();
  }
  queue_rebuild();
}

void WastelandMapCard::_enter_tree() {
  Control::_enter_tree();
  if (rebuild_pending_) {
    rebuild_pending_ = false;
    queue_rebuild();
  }
}

void WastelandMapCard::_resized() {
  update_content_size();
  set_scroll(scroll_);
  // A centring asked for before the card had its size is done now that it has one.
  if (!pending_center_.empty() && view_size().y > 1) {
    const std::string id = pending_center_;
    pending_center_.clear();
    center_on_node(id);
  }
}

void WastelandMapCard::queue_rebuild() {
  if (!is_inside_tree()) {
    rebuild_pending_ = true;
    return;
  }
  if (rebuild_pending_) return;
  rebuild_pending_ = true;
  call_deferred([this] {
    rebuild_pending_ = false;
    rebuild();
  });
}

// ============================================================================
// Rebuild and layout
// ============================================================================

Vec2 WastelandMapCard::view_size() const {
  const Vec2 s = scroll_view_->size();
  if (s.x <= 1 || s.y <= 1) return size();
  return s;
}

void WastelandMapCard::update_content_size() {
  content_ = geo_.content_size(view_size(), zoom_);
  content_node_->set_custom_minimum_size(content_);
  content_node_->set_size(content_);
}

void WastelandMapCard::rebuild() {
  geo_ = Geometry::from(map_data_);
  nodes_ = R::list(map_data_, "nodes");
  routes_ = R::list(map_data_, "routes");
  current_ = R::text(map_data_, "current_node_id");
  selected_ = R::text(map_data_, "selected_node_id");
  update_content_size();
  for (WastelandMapNode* m : markers_) {
    m->hide();
    m->queue_free();
  }
  markers_.clear();
  positions_.clear();
  for (const Value& node : nodes_) {
    if (!node.is_object()) continue;
    auto* m = node_layer_->add_child(std::make_unique<WastelandMapNode>());
    const std::string id = R::text(node, "id");
    m->set_name("Node_" + (id.empty() ? std::string("unnamed") : id));
    m->set_meta("map_node_id", id);
    m->setup(node, current_, selected_);
    const Vec2 at =
        inside(geo_.content_point(read_point(has(node, "pos") ? node["pos"] : Value(), {0, 0}), content_));
    positions_[id] = at;
    m->set_position(at - WastelandMapNode::SIZE * 0.5f);
    markers_.push_back(m);
  }
  defer_center(selected_.empty() ? current_ : selected_);
}

Vec2 WastelandMapCard::inside(Vec2 at) const {
  // A node's name reaches past its ring: keep the whole name on the map, never cut at its edge.
  constexpr float reach_x = 100, reach_top = 90, reach_bottom = 110;
  if (content_.x > 2 * reach_x) at.x = std::clamp(at.x, reach_x, content_.x - reach_x);
  if (content_.y > reach_top + reach_bottom) at.y = std::clamp(at.y, reach_top, content_.y - reach_bottom);
  return at;
}

void WastelandMapCard::layout_markers() {
  positions_.clear();
  for (WastelandMapNode* m : markers_) {
    const Value& node = m->node_data();
    const Vec2 at =
        inside(geo_.content_point(read_point(has(node, "pos") ? node["pos"] : Value(), {0, 0}), content_));
    positions_[m->node_id()] = at;
    m->set_position(at - WastelandMapNode::SIZE * 0.5f);
  }
  if (pulse_active_) {
    auto it = positions_.find(pulse_node_);
    if (it != positions_.end()) pulse_centre_ = it->second;
  }
}

WastelandMapNode* WastelandMapCard::marker(const std::string& node_id) const {
  for (WastelandMapNode* m : markers_)
    if (m->node_id() == node_id) return m;
  return nullptr;
}

Vec2 WastelandMapCard::get_node_position(const std::string& node_id) const {
  auto it = positions_.find(node_id);
  return it == positions_.end() ? Vec2{0, 0} : it->second;
}

gfx::Control* WastelandMapCard::get_marker_parent() const { return route_layer_; }

void WastelandMapCard::set_scroll(Vec2 offset) {
  const Vec2 view = view_size();
  const Vec2 max{std::max(content_.x - view.x, 0.f), std::max(content_.y - view.y, 0.f)};
  scroll_ = {std::floor(std::clamp(offset.x, 0.f, max.x)), std::floor(std::clamp(offset.y, 0.f, max.y))};
  scroll_view_->set_scroll(scroll_);
  content_node_->set_position({-scroll_.x, -scroll_.y});
}

void WastelandMapCard::center_on_node(const std::string& node_id) {
  if (node_id.empty() || positions_.count(node_id) == 0) return;
  const Vec2 view = view_size();
  pending_center_ = view.y <= 1 ? node_id : std::string();
  const Vec2 at = positions_[node_id];
  set_scroll(at - view * 0.5f);
  // Nudge the view, across and down, to where no place is cut by its edges or partly under the panel
  // over its foot (a name hangs below its ring and runs 80 px either side), keeping the chosen place
  // in sight and clear of that panel.
  const Vec2 half{80.f, WastelandMapNode::SIZE.y * 0.5f};
  auto cut = [&](Vec2 offset) {
    int n = 0;
    for (const auto& [id, p] : positions_) {
      const Rect2 box{p - half - offset, half * 2.f};
      const Rect2 seen = box.intersection({{0, 0}, view});
      if (seen.size.x <= 0 || seen.size.y <= 0) continue;
      if (seen.size.x < box.size.x - 0.5f || seen.size.y < box.size.y - 0.5f) ++n;
      const Rect2 under = box.intersection(bottom_cover_);
      const bool partly = under.size.x > 0 && under.size.y > 0 &&
                          (under.size.x < box.size.x - 0.5f || under.size.y < box.size.y - 0.5f);
      // The chosen place under the panel is as bad as every place cut.
      if (id == node_id && under.size.x > 0 && under.size.y > 0)
        n += int(positions_.size()) + 1;
      else if (partly)
        ++n;
    }
    return n;
  };
  const Vec2 max{std::max(content_.x - view.x, 0.f), std::max(content_.y - view.y, 0.f)};
  const Vec2 wanted = scroll_;
  const Vec2 reach{std::max(0.f, 0.5f * view.x - half.x),
                   std::max(0.f, 0.5f * view.y - WastelandMapNode::SIZE.y)};
  Vec2 best = wanted;
  int best_cut = cut(wanted);
  float best_far = 0;
  // Rings ever farther out: the nearest place with the fewest cuts wins.
  for (float ring = 4; best_cut > 0 && ring <= std::max(reach.x, reach.y); ring += 4) {
    for (float dy = -ring; dy <= ring; dy += 4)
      for (float dx = -ring; dx <= ring; dx += (std::abs(dy) == ring ? 4 : 2 * ring)) {
        if (std::abs(dx) > reach.x || std::abs(dy) > reach.y) continue;
        const Vec2 offset{wanted.x + dx, wanted.y + dy};
        if (offset.x < 0 || offset.x > max.x || offset.y < 0 || offset.y > max.y) continue;
        const int n = cut(offset);
        const float far = dx * dx + dy * dy;
        if (n < best_cut || (n == best_cut && far < best_far)) {
          best = offset;
          best_cut = n;
          best_far = far;
        }
      }
  }
  set_scroll(best);
}

void WastelandMapCard::defer_center(const std::string& node_id) {
  call_deferred([this, node_id] { center_on_node(node_id); });
}

// ============================================================================
// Zoom, focus and pulse
// ============================================================================

void WastelandMapCard::apply_zoom(float zoom) {
  zoom_ = zoom;
  update_content_size();
  layout_markers();
}

void WastelandMapCard::animate_zoom(float target, const std::string& centre_id) {
  if (zoom_tween_) zoom_tween_->kill();
  zoom_tween_ = nullptr;
  if (std::abs(zoom_ - target) < 0.001f) {
    apply_zoom(target);
    defer_center(centre_id);
    return;
  }
  zoom_tween_ = create_tween();
  if (!zoom_tween_) {
    apply_zoom(target);
    defer_center(centre_id);
    return;
  }
  const float from = zoom_;
  zoom_tween_
      ->tween_method<float>(
          [this, centre_id](float z) {
            apply_zoom(z);
            center_on_node(centre_id);
          },
          from, target, ZOOM_SECONDS)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::InOut);
  zoom_tween_->tween_callback([this, target, centre_id] {
    apply_zoom(target);
    defer_center(centre_id);
  });
}

bool WastelandMapCard::zoom_by(float delta) {
  const float next = std::clamp(zoom_ + delta, MIN_ZOOM, MAX_ZOOM);
  if (std::abs(next - zoom_) < 0.001f) return false;
  if (zoom_tween_) zoom_tween_->kill();
  apply_zoom(next);
  defer_center(selected_.empty() ? current_ : selected_);
  return true;
}

void WastelandMapCard::reset_zoom_and_center(const std::string& node_id) {
  if (zoom_tween_) zoom_tween_->kill();
  apply_zoom(MIN_ZOOM);
  defer_center(node_id);
}

void WastelandMapCard::focus_on_node(const std::string& node_id) {
  if (node_id.empty()) return;
  selected_ = node_id;
  for (WastelandMapNode* m : markers_) m->setup(m->node_data(), current_, selected_);
  animate_zoom(FOCUS_ZOOM, node_id);
}

void WastelandMapCard::restore_default_view(const std::string& node_id) {
  selected_.clear();
  pulse_active_ = false;
  pulse_node_.clear();
  if (pulse_tween_) pulse_tween_->kill();
  for (WastelandMapNode* m : markers_) m->setup(m->node_data(), current_, selected_);
  animate_zoom(MIN_ZOOM, node_id);
}

void WastelandMapCard::flash_focus(const std::string& node_id) {
  if (node_id.empty() || positions_.count(node_id) == 0) return;
  pulse_node_ = node_id;
  pulse_centre_ = positions_[node_id];
  pulse_progress_ = 0;
  pulse_active_ = true;
  if (pulse_tween_) pulse_tween_->kill();
  pulse_tween_ = create_tween();
  if (!pulse_tween_) return;
  pulse_tween_->tween_method<float>([this](float p) { pulse_progress_ = p; }, 0.f, 1.f, PULSE_SECONDS);
  pulse_tween_->tween_callback([this] {
    pulse_active_ = false;
    pulse_node_.clear();
  });
}

// ============================================================================
// Drawing
// ============================================================================

void WastelandMapCard::draw(gfx::Canvas& canvas) {
  canvas.draw_style_box(
      PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_FRAME_DARK),
                           {.radius = 12.f}),
      {{0, 0}, size()});
}

void WastelandMapCard::paint(gfx::Canvas& canvas) {
  // No map picture packaged: the kit paints the land under the places, where they stand on this map: the
  // worn roads between them, the river through the riverbed, the hills, the ruins, the county's walls.
  if (!bg_->is_visible() && content_.x > 1 && content_.y > 1) {
    Value nodes = Value::object();
    for (const auto& [id, at] : positions_) nodes[id] = Value::array({at.x / content_.x, at.y / content_.y});
    Value roads = Value::array();
    for (const Value& route : routes_) {
      auto a = positions_.find(R::text(route, "from")), b = positions_.find(R::text(route, "to"));
      if (a == positions_.end() || b == positions_.end()) continue;
      roads.push_back(Value::array({a->second.x / content_.x, a->second.y / content_.y,
                                    b->second.x / content_.x, b->second.y / content_.y}));
    }
    const Value params{{"nodes", std::move(nodes)}, {"roads", std::move(roads)}};
    canvas.draw_texture_rect(StandInPicture::picture("wasteland_terrain", params, content_),
                             {{0, 0}, content_});
  }
  auto pos_of = [this](const std::string& id, Vec2& out) {
    auto it = positions_.find(id);
    if (it == positions_.end()) return false;
    out = it->second;
    return true;
  };
  // Where a road from a place's centre leaves what its marker draws (its ring, its name slip):
  // the share of the way from `at` towards `other`; 0 without a marker.
  auto leaves = [this](const std::string& id, Vec2 at, Vec2 other) {
    const WastelandMapNode* m = marker(id);
    if (m == nullptr) return 0.f;
    const gfx::Rect2 local = m->footprint();
    const gfx::Rect2 box{at - WastelandMapNode::SIZE * 0.5f + local.pos, local.size};
    const Vec2 d = other - at;
    float t = 1.f;
    if (d.x > 0) t = std::min(t, (box.end().x - at.x) / d.x);
    if (d.x < 0) t = std::min(t, (box.pos.x - at.x) / d.x);
    if (d.y > 0) t = std::min(t, (box.end().y - at.y) / d.y);
    if (d.y < 0) t = std::min(t, (box.pos.y - at.y) / d.y);
    return std::max(t, 0.f);
  };
  for (const Value& route : routes_) {
    if (!route.is_object()) continue;
    const std::string from = R::text(route, "from"), to = R::text(route, "to");
    Vec2 a, b;
    if (!pos_of(from, a) || !pos_of(to, b)) continue;
    // The road runs between the two markers, not under their names.
    const float t0 = leaves(from, a, b), t1 = 1.f - leaves(to, b, a);
    if (t1 <= t0) continue;
    const Vec2 d = b - a;
    std::tie(a, b) = std::pair{a + d * t0, a + d * t1};
    const std::string type = R::text(route, "type", "safe");
    const bool chosen = current_ != selected_ &&
                        ((from == current_ && to == selected_) || (from == selected_ && to == current_));
    if (chosen)
      canvas.draw_line(a, b, UIStyle::COLOR_GRAIN_GOLD, 7.f);
    else if (type == "high_risk")
      canvas.draw_dashed_line(a, b, UIStyle::COLOR_FAMINE_RED, 4.5f, 14.f, 14.f);
    else if (type == "safe")
      canvas.draw_line(a, b, with_alpha(UIStyle::COLOR_CARD_PAPER, 0.95f), 4.5f);
    else
      canvas.draw_line(a, b, UIStyle::COLOR_CRACKED_EARTH, 4.f);
  }
  Vec2 here;
  if (pos_of(current_, here) && (here.x != 0 || here.y != 0)) {
    canvas.draw_circle(here, 38, with_alpha(UIStyle::COLOR_STAMP_RED, 0.18f));
    canvas.draw_arc(here, 38, 0, 6.2832f, UIStyle::COLOR_GRAIN_GOLD, 3.f);
  }
  if (pulse_active_ && (pulse_centre_.x != 0 || pulse_centre_.y != 0)) {
    const float p = pulse_progress_;
    canvas.draw_arc(pulse_centre_, 42 + 32 * p, 0, 6.2832f,
                    with_alpha(UIStyle::COLOR_GRAIN_GOLD, 0.45f * (1 - p)), 4.f);
  }
}

// ============================================================================
// Pointer
// ============================================================================

void WastelandMapCard::on_scroll_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    pressed_ = true;
    panning_ = false;
    reported_ = false;
    press_point_ = e.position;
    // A wheel may have moved the view since.
    scroll_ = scroll_view_->scroll();
    press_scroll_ = scroll_;
    scroll_view_->accept_event();
    return;
  }
  if (e.is_pointer_motion() && pressed_) {
    const Vec2 moved = e.position - press_point_;
    if (!panning_ && std::sqrt(moved.x * moved.x + moved.y * moved.y) > gfx::kDragThreshold) panning_ = true;
    if (panning_) {
      set_scroll({press_scroll_.x - std::round(moved.x), press_scroll_.y - std::round(moved.y)});
      scroll_view_->accept_event();
    }
    return;
  }
  if (e.is_pointer_release() && pressed_) {
    pressed_ = false;
    scroll_view_->accept_event();
    if (panning_) {
      panning_ = false;
      return;
    }
    const Vec2 at = e.position + scroll_;
    for (WastelandMapNode* m : markers_) {
      const Vec2 p = m->position();
      if (at.x >= p.x && at.y >= p.y && at.x < p.x + WastelandMapNode::SIZE.x &&
          at.y < p.y + WastelandMapNode::SIZE.y) {
        if (!reported_) report_click(m->node_id());
        return;
      }
    }
    map_background_clicked.emit();
  }
}

void WastelandMapCard::report_click(const std::string& node_id) {
  if (panning_) return;
  reported_ = true;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("popup");
  node_selected.emit(node_id);
}

}  // namespace tv::ui
