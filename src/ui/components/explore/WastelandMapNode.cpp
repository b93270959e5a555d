/*
 * Builds a fixed-size map marker from child controls and keeps it in step with one place's data.
 * The constructor creates the parts once; setup() can then run again and again, refilling
 * textures, texts, visibility and tints and easing the scale to the selected or normal size.
 * draw() takes its ring colour and width from the selected_ flag that setup() stores. footprint()
 * measures the parts that are visible at that moment, so its answer follows the latest setup().
 */
#include "ui/components/explore/WastelandMapNode.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Text.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;

// Shared middle of everything round: the ring texture at {18, 6} sized 92 and the icon at {28, 16}
// sized 72 both centre on {64, 52}. Move one and the others must follow.
constexpr Vec2 ICON_CENTRE{64, 52};
constexpr float RING_RADIUS = 46;
// Half the drawn place's side: its corners stay inside the ring.
constexpr float PICTURE_HALF = 31;

// Shows the packaged picture at `path`; false (and hidden) when there is none.
bool show_texture(gfx::TextureRect* rect, const std::string& path) {
  // An empty path skips the loader; either way a null texture also hides the rect, so art from an
  // earlier place cannot linger.
  gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path);
  rect->set_texture(tex);
  rect->set_visible(tex != nullptr);
  return tex != nullptr;
}

// The parent owns the new disc; the returned pointer is a plain view of it and lasts as long as
// the parent keeps the child.
GlyphDisc* disc(gfx::Control* parent, const char* name, const char* text, Vec2 pos, float size, Color fill,
                int font) {
  auto* d = parent->add_child(std::make_unique<GlyphDisc>(text, name));
  d->set_position(pos);
  d->set_size({size, size});
  d->set_custom_minimum_size({size, size});
  d->set_font(UIStyle::serif_bold_font(), font);
  d->set_disc_color(fill);
  d->set_color(UIStyle::COLOR_CARD_PAPER);
  return d;
}

}  // namespace

WastelandMapNode::WastelandMapNode() : Control("WastelandMapNode") {
  set_custom_minimum_size(SIZE);
  set_size(SIZE);
  // Scaling pivots on the marker's middle, so the growth on selection does not push it off its
  // place.
  set_pivot_offset(SIZE * 0.5f);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_default_cursor_shape(gfx::CursorShape::PointingHand);
  ring_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "RingTexture"));
  ring_->set_rect({{18, 6}, {92, 92}});
  ring_->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "IconTexture"));
  icon_->set_rect({{28, 16}, {72, 72}});
  icon_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // No icon art: the place drawn by its kind, small enough to sit inside the ring.
  icon_picture_ = add_child(std::make_unique<StandInIcon>("", "IconPicture"));
  // Works out to a 62 x 62 square at {33, 21}.
  icon_picture_->set_rect(
      {ICON_CENTRE - Vec2{PICTURE_HALF, PICTURE_HALF}, {2 * PICTURE_HALF, 2 * PICTURE_HALF}});
  icon_picture_->set_mouse_filter(gfx::MouseFilter::Ignore);
  team_ = disc(this, "TeamMarker", "队", {0, 0}, 40, UIStyle::COLOR_STAMP_RED, 28);
  station_ = disc(this, "StationMarker", "守", {88, 0}, 40, UIStyle::COLOR_LIFE_GREEN, 28);
  // A paper slip under the name: the routes drawn across the map pass under it, not through the words.
  plate_ = add_child(std::make_unique<gfx::Panel>("NamePlate"));
  // The plate has no rect yet: its width depends on the name, so setup() sets it.
  plate_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_MAP_NAME_SLIP, .radius = 10}));
  plate_->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_ = add_child(std::make_unique<gfx::Label>("", "NameLabel"));
  name_->set_rect({{-16, 104}, {160, 48}});
  name_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
  name_->set_color(UIStyle::COLOR_INK);
  name_->set_outline(4, UIStyle::COLOR_CARD_PAPER);
  name_->set_h_align(gfx::HAlign::Center);
  name_->set_mouse_filter(gfx::MouseFilter::Ignore);
  team_->hide();
  station_->hide();
}

void WastelandMapNode::setup(const Value& data, const std::string& current_node_id,
                             const std::string& selected_node_id) {
  // Data that is not an object becomes an empty one, so the reads below find no keys instead of
  // failing.
  node_data_ = data.is_object() ? data : Value::object();
  node_id_ = R::text(node_data_, "id");
  // The empty check matters: without it a place with no id would count as current whenever no
  // current id is given.
  current_ = !node_id_.empty() && node_id_ == current_node_id;
  selected_ = !node_id_.empty() && node_id_ == selected_node_id;

  show_texture(ring_, R::text(node_data_, "ring"));
  // A "map_icon" key wins by being present, even when its text is empty; "icon" is read when the
  // key is absent.
  const std::string icon_path =
      has(node_data_, "map_icon") ? R::text(node_data_, "map_icon") : R::text(node_data_, "icon");
  const bool has_icon = show_texture(icon_, icon_path);
  icon_picture_->set_key(StandInPlaces::key(StandInPlaces::kind_of_location(node_id_)));
  icon_picture_->set_visible(!has_icon);
  name_->set_text(R::text(node_data_, "name"));
  // The slip hugs the words but stops at the label's width. With a 160 wide label at x -16 and
  // words 100 wide, it starts at -16 + 30 - 8 = 6 and is 116 wide, 8 spare on each side.
  const float words = std::min(name_->size().x, name_->get_minimum_size().x);
  const gfx::Rect2 at = name_->rect();
  plate_->set_rect({{at.pos.x + (at.size.x - words) * 0.5f - 8, at.pos.y + 2}, {words + 16, at.size.y - 4}});
  plate_->set_visible(!R::text(node_data_, "name").empty());
  team_->set_visible(current_);
  station_->set_visible(R::flag(node_data_, "stationed"));

  const bool locked = R::text(node_data_, "status") == "locked";
  set_modulate(locked ? UIStyle::COLOR_MAP_LOCKED_TINT : UIStyle::COLOR_NO_TINT);
  ring_->set_self_modulate(selected_ ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_NO_TINT);
  // Stops the animation of an earlier setup(), so two tweens do not pull the scale towards
  // different targets.
  if (scale_tween_) scale_tween_->kill();
  const float target = selected_ ? 1.04f : 1.f;
  scale_tween_ = create_tween();
  if (scale_tween_)
    scale_tween_->tween_property(this, gfx::ControlProperty::Scale, Vec2{target, target}, 0.1);
}

// Starts from the ring's square, {18, 6} to {110, 98}, and widens it to take in each visible part.
// With the squad mark shown at {0, 0} the low corner becomes {0, 0}. Hidden parts are skipped, as
// they would reserve room for nothing.
gfx::Rect2 WastelandMapNode::footprint() const {
  gfx::Rect2 r{ICON_CENTRE - Vec2{RING_RADIUS, RING_RADIUS}, {2 * RING_RADIUS, 2 * RING_RADIUS}};
  Vec2 lo = r.pos, hi = r.end();
  for (const gfx::Control* part : std::initializer_list<const gfx::Control*>{plate_, team_, station_}) {
    if (!part->is_visible()) continue;
    const gfx::Rect2 p = part->rect();
    lo = {std::min(lo.x, p.pos.x), std::min(lo.y, p.pos.y)};
    hi = {std::max(hi.x, p.end().x), std::max(hi.y, p.end().y)};
  }
  return {lo, hi - lo};
}

void WastelandMapNode::draw(gfx::Canvas& canvas) {
  // The drawn ring behind the icon: gold for the destination, ink otherwise.
  const Color ring = selected_ ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_OLD_WOOD;
  // The wash goes down first so the ring's stroke lies on top of it; 6.2832 radians close the full
  // circle.
  canvas.draw_circle(ICON_CENTRE, RING_RADIUS, UIStyle::COLOR_MAP_RING_WASH);
  canvas.draw_arc(ICON_CENTRE, RING_RADIUS, 0.f, 6.2832f, ring, selected_ ? 6.f : 3.f);
}

}  // namespace tv::ui
