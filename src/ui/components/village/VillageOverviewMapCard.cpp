#include "ui/components/village/VillageOverviewMapCard.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/MapHotspot.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageMapBackdrop.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

namespace {

// A place glows gold under the finger; at rest it is only the painting.
gfx::StyleBoxFlat place_style(float alpha) {
  if (alpha <= 0)
    return PaperPanel::board({.fill = UIStyle::COLOR_VILLAGE_PLACE_GLOW.with_alpha(0), .radius = 18});
  return PaperPanel::board({.fill = UIStyle::COLOR_VILLAGE_PLACE_GLOW.with_alpha(alpha),
                            .border = UIStyle::COLOR_GRAIN_GOLD,
                            .border_width = 2,
                            .radius = 18});
}

// The name plate: warm paper in a mud-wall line, gold round a place that can be built.
gfx::StyleBoxFlat plate_style(const std::string& status) {
  const bool buildable = status == "buildable";
  return PaperPanel::board({.fill = UIStyle::COLOR_VILLAGE_PLATE,
                            .border = buildable ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MUD_WALL,
                            .border_width = buildable ? 3.f : 2.f,
                            .radius = 8,
                            .shadow_size = 4,
                            .shadow = UIStyle::COLOR_SHADOW});
}

// Which drawn building a place of the village is.
std::string building_of(const std::string& id, const std::string& route) {
  static const std::pair<const char*, const char*> BY_ID[] = {
      {"build_home", "house"},         {"build_tech", "study"},        {"build_manor", "yard"},
      {"build_farm", "farm"},          {"build_workshop", "workshop"}, {"build_tea", "tea_house"},
      {"build_defense", "watchtower"},
  };
  for (const auto& [place, building] : BY_ID)
    if (id == place) return building;
  static const std::pair<const char*, const char*> BY_ROUTE[] = {
      {"world_hub", "house"},          {"tech_tree", "study"},   {"village_build", "yard"},
      {"farm_field", "farm"},          {"workshop", "workshop"}, {"tea_house", "tea_house"},
      {"defense_event", "watchtower"},
  };
  for (const auto& [r, building] : BY_ROUTE)
    if (route == r) return building;
  return "empty_1";
}

// The places the household builds stand as plots until their first level; the rest are always there.
bool grows_from_plot(const std::string& building) {
  return building == "farm" || building == "workshop" || building == "watchtower";
}

// The village's ground: lanes from the gate to the home and on to every place, the fence round it all, the
// fields on the back hill.
VillageGroundPlan ground_plan() {
  VillageGroundPlan plan;
  plan.id = "village";
  // The places as the village view puts them.
  plan.spots = {{0.5f, 0.55f}, {0.7f, 0.31f}, {0.56f, 0.39f}, {0.24f, 0.62f},
                {0.76f, 0.4f}, {0.27f, 0.3f}, {0.76f, 0.62f}};
  plan.hub = {0.5f, 0.55f};
  plan.gate = {0.5f, 0.84f};
  plan.fence = true;
  plan.wall = {{0.12f, 0.2f},  {0.5f, 0.14f},  {0.88f, 0.2f}, {0.93f, 0.55f},
               {0.86f, 0.84f}, {0.14f, 0.84f}, {0.07f, 0.55f}};
  plan.fields = {{0.06f, 0.7f, 0.1f, 0.1f},
                 {0.56f, 0.88f, 0.3f, 0.08f},
                 {0.12f, 0.88f, 0.3f, 0.08f},
                 {0.36f, 0.66f, 0.08f, 0.1f}};
  return plan;
}

}  // namespace

Vec2 VillageOverviewMapCard::fallback_position(const std::string& route) {
  if (route == "village_home") return {0.5f, 0.55f};
  if (route == "village_build") return {0.55f, 0.38f};
  if (route == "farm_field") return {0.22f, 0.72f};
  if (route == "workshop") return {0.76f, 0.4f};
  if (route == "tech_tree") return {0.7f, 0.2f};
  if (route == "tea_house") return {0.27f, 0.3f};
  if (route == "defense_event") return {0.78f, 0.68f};
  return {0.5f, 0.5f};
}

VillageOverviewMapCard::VillageOverviewMapCard() : KitWidget("VillageOverviewMapCard") {
  set_clip_contents(true);
  set_mouse_filter(gfx::MouseFilter::Pass);
  content_ = add_child(std::make_unique<gfx::Control>("MapContent"));
  content_->set_clip_contents(true);
  content_->set_mouse_filter(gfx::MouseFilter::Pass);
  auto* backdrop = content_->add_child(std::make_unique<VillageMapBackdrop>("MapBackground"));
  backdrop->set_plan(ground_plan());
  background_ = backdrop;
  nodes_ = content_->add_child(std::make_unique<gfx::Control>("NodeLayer"));
  nodes_->set_mouse_filter(gfx::MouseFilter::Pass);
  hint_ = KitText::add(this, TextRole::Body, "按住拖动，看遍全村", "DragHint")
              ->tinted(UIStyle::COLOR_VILLAGE_MAP_HINT);
  hint_->set_outline(3, UIStyle::COLOR_INK);
  hint_->set_position({24, 20});
  hint_->set_modulate(Color{}.with_alpha(hint_alpha_));  // the hint fades whole
}

void VillageOverviewMapCard::_on_ready() {
  // The painting when we ship it, else the village drawn in the palette.
  background_->set_image_path(BG_PATH);
  layout();
}

void VillageOverviewMapCard::apply_view(const Value& data) {
  // A named painting replaces the one shown only when its file is there.
  const std::string bg = R::text(data, "background_path");
  if (!bg.empty() && UIStyle::load_texture(bg)) background_->set_image_path(bg);
  static_ = R::flag(data, "static_layout");
  hint_->set_visible(!static_ && !dragged_ && hint_alpha_ > 0);
  buildings_ = R::list(data, "buildings");
  call_deferred([this] { layout(); });
}

Vec2 VillageOverviewMapCard::content_position() const { return content_->position(); }

Vec2 VillageOverviewMapCard::picture_size() const {
  const float w = std::round(picture_width > 0 ? picture_width : PICTURE_WIDTH * map_scale);
  return {w, std::round(w / StandInBuildings::ASPECT)};
}

void VillageOverviewMapCard::layout() {
  const Vec2 view = size();
  const Vec2 art{BG_WIDTH * map_scale, BG_HEIGHT * map_scale};
  const Vec2 c{std::max(art.x, view.x) + 2 * EDGE_PADDING, std::max(art.y, view.y)};
  content_->set_size(c);
  background_->set_position({EDGE_PADDING, 0});
  background_->set_size({c.x - 2 * EDGE_PADDING, c.y});
  nodes_->set_position({0, 0});
  nodes_->set_size(c);
  bounds_ = {view.x - c.x, view.y - c.y, c.x - view.x, c.y - view.y};
  if (!dragged_) content_->set_position({(view.x - c.x) * 0.5f, (view.y - c.y) * (static_ ? 0.43f : 0.5f)});
  rebuild();
}

void VillageOverviewMapCard::rebuild() {
  VillageArt::clear(nodes_);
  for (tv::Node* child : nodes_->get_children()) child->set_name(child->name() + "_old");
  const Vec2 art{BG_WIDTH * map_scale, BG_HEIGHT * map_scale};
  const Vec2 ps = picture_size();
  std::vector<MapHotspot*> spots;
  std::vector<gfx::Rect2> pictures, badges;
  std::vector<Vec2> plates;
  std::vector<gfx::Rect2> names_at;
  for (const Value& e : buildings_) {
    if (!e.is_object()) continue;
    const std::string route = R::text(e, "target_route");
    if (route.empty()) continue;
    Vec2 at = fallback_position(route);
    const Value& p = R::section(e, "map_position");
    if (p.contains("x") && p.contains("y") && is_number(p["x"]) && is_number(p["y"]))
      at = {float(as_float(p["x"])), float(as_float(p["y"]))};
    const std::string status = R::text(e, "status_key", "normal");
    auto* b = nodes_->add_child(std::make_unique<MapHotspot>("VillageRoute_" + route));
    b->set_plate_looks(plate_style(status), plate_style(status));
    b->set_halo(place_style(0.18f), place_style(0.28f));
    b->set_meta("target_route", route);
    b->set_meta("status_key", status);
    b->set_meta("status_label", R::text(e, "status_label"));
    const std::string name = R::text(e, "name", "村内去处");
    // The place itself, drawn where it stands: built, or a plot where nothing stands yet.
    const std::string building = building_of(R::text(e, "id"), route);
    const int level = R::whole(e, "level", 1) > 0 ? int(std::min<int64_t>(3, R::whole(e, "level", 1))) : 0;
    const auto state = level > 0 || !grows_from_plot(building) ? StandInBuildings::State::Built
                                                               : StandInBuildings::State::Plot;
    gfx::Control* picture =
        VillageArt::building(b, "Picture", R::text(e, "icon_path"), building, state, std::max(1, level), ps);
    picture->set_mouse_filter(gfx::MouseFilter::Ignore);
    b->set_picture(picture);
    // Its status flies over the roof like a banner.
    auto* badge = b->add_child(std::make_unique<gfx::PanelContainer>("StatusBadge"));
    badge->set_style(UIStyle::map_status_badge_style(status));
    badge->set_mouse_filter(gfx::MouseFilter::Ignore);
    std::string badge_text = R::text(e, "status_label");
    if (badge_text.empty()) badge_text = R::text(e, "level_text", "可处理");
    KitText::add(badge, TextRole::Tag, badge_text, "StatusLabel")
        ->tinted(status == "buildable" ? UIStyle::COLOR_INK : UIStyle::COLOR_CARD_PAPER);
    // The name plate, beside the picture.
    auto* plate = b->add_child(std::make_unique<gfx::MarginContainer>("NamePlate"));
    plate->set_margin(gfx::Side::Left, 10);
    plate->set_margin(gfx::Side::Right, 10);
    plate->set_margin(gfx::Side::Top, 3);
    plate->set_margin(gfx::Side::Bottom, 5);
    plate->set_mouse_filter(gfx::MouseFilter::Ignore);
    b->set_plate(plate);
    auto* names = plate->add_child(std::make_unique<gfx::VBoxContainer>("Names"));
    names->set_separation(0);
    names->set_mouse_filter(gfx::MouseFilter::Ignore);
    gfx::Label* n = KitText::add(names, TextRole::Body, name, "PlaceName");
    n->set_font_role(UIStyle::brush_subtitle_font());
    // Centred by the column: a centred label measures its text at its own width.
    n->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    std::string detail = R::text(e, "status_detail");
    if (detail.empty()) detail = R::text(e, "level_text", "进村查看");
    // The plate already says the place's name: a status line that opens with it says the rest.
    if (!name.empty() && detail.size() > name.size() && detail.compare(0, name.size(), name) == 0)
      detail = detail.substr(name.size());
    // One line under the name: the plate is as wide as the longer of the two.
    gfx::Label* d =
        KitText::add(names, TextRole::Body, detail, "PlaceDetail")->tinted(UIStyle::map_status_color(status));
    d->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    b->pressed.connect(this, [this, route] { route_selected.emit(route); });

    const Vec2 centre{at.x * art.x + EDGE_PADDING, at.y * art.y};
    const gfx::Rect2 pic{centre - ps * 0.5f, ps};
    const Vec2 bs = badge->get_combined_minimum_size();
    badges.push_back({{centre.x - bs.x / 2, pic.pos.y - bs.y * 0.4f}, bs});
    spots.push_back(b);
    pictures.push_back(pic);
    const Vec2 ms = plate->get_combined_minimum_size();
    plates.push_back({std::ceil(ms.x), std::ceil(ms.y)});
    // The name heads the plate, centred.
    const Vec2 ns = n->get_combined_minimum_size();
    names_at.push_back({{10, 3}, ns});
  }
  // Plates go where they hide no place, no banner and stay inside what the card shows; never above a place,
  // where its status line would stand between the picture and its name.
  const Vec2 view = size();
  const Vec2 c = content_->size();
  gfx::Rect2 bounds{{0, 0}, c};
  if (static_ || view.x > 1) {
    const Vec2 at = content_->position();
    bounds = {Vec2{-at.x, -at.y} + Vec2{6, 6},
              Vec2{std::min(view.x, c.x), std::min(view.y, c.y)} - Vec2{12, 12}};
  }
  const std::vector<gfx::Rect2> placed = MapHotspot::place_plates(pictures, plates, bounds, 4, badges,
                                                                  /*above=*/false, names_at);
  for (size_t i = 0; i < spots.size(); ++i) {
    spots[i]->set_parts(pictures[i], placed[i]);
    // Beside its place, the plate's words lean towards it.
    const MapHotspot::Side side = MapHotspot::side_of(placed[i], pictures[i]);
    const gfx::SizeFlags lean = side == MapHotspot::Side::Right  ? gfx::SIZE_SHRINK_BEGIN
                                : side == MapHotspot::Side::Left ? gfx::SIZE_SHRINK_END
                                                                 : gfx::SIZE_SHRINK_CENTER;
    for (const char* line : {"PlaceName", "PlaceDetail"})
      if (auto* l = dynamic_cast<gfx::Control*>(spots[i]->find_child(line, true))) l->set_h_size_flags(lean);
    auto* badge = dynamic_cast<gfx::Control*>(spots[i]->get_node("StatusBadge"));
    if (badge == nullptr) continue;
    badge->set_position(badges[i].pos - spots[i]->position());
    badge->set_size(badges[i].size);
  }
}

bool VillageOverviewMapCard::is_animating() const {
  return hint_ != nullptr && hint_->is_visible() && !dragged_;
}

void VillageOverviewMapCard::_process(double delta) {
  if (!hint_->is_visible() || dragged_) return;
  hint_timer_ += delta;
  if (hint_timer_ < DRAG_HINT_FADE_DELAY) return;
  hint_alpha_ = std::max(0.f, hint_alpha_ - float(delta / DRAG_HINT_FADE_DURATION));
  hint_->set_modulate(Color{}.with_alpha(hint_alpha_));  // the hint fades whole
  if (hint_alpha_ <= 0) hint_->hide();
}

void VillageOverviewMapCard::_gui_input(const gfx::InputEvent& e) {
  if (static_) return;
  if (e.is_pointer_press()) {
    dragging_ = true;
    anchor_ = e.position - content_->position();
  } else if (e.is_pointer_motion() && dragging_) {
    content_->set_position(e.position - anchor_);
    if (!dragged_) {
      dragged_ = true;
      hint_->hide();
    }
  } else if (e.is_pointer_release() && dragging_) {
    dragging_ = false;
    const Vec2 p = content_->position();
    content_->set_position({std::clamp(p.x, bounds_.pos.x, 0.f), std::clamp(p.y, bounds_.pos.y, 0.f)});
  }
}

}  // namespace tv::ui
