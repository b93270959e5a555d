/*
 * Shows the manor as a map with one hotspot per building, an info panel in the corner and an
 * effect layer for construction feedback. apply_view() stores the view's data first, then rebuilds
 * the hotspots and the panel from it and defers the centring on the chosen building. fit() turns
 * the frame's width into the map's scale and lays out what depends on it; it runs on each resize,
 * after each rebuild of the hotspots and, deferred, after each rebuild of the panel. Presses leave
 * as signals, building_selected from a hotspot and material_guidance_requested from the panel, and
 * the selection itself changes only when new data arrives.
 */
#include "ui/components/village/VillageBuildMapCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInBuildings.h"
#include "ui/components/village/ConstructionActionFX.h"
#include "ui/components/village/MapDragViewport.h"
#include "ui/components/village/MapHotspot.h"
#include "ui/components/village/VillageArt.h"
#include "ui/components/village/VillageMapBackdrop.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

namespace {

// A building's id and the centre of its picture, in the pixels of a map 1080 wide and 1620 high.
// Code that places things on screen multiplies by scale_ first.
struct Spot {
  const char* id;
  float x, y;
};
constexpr Spot SPOTS[] = {
    {"well", 175, 390},       {"observatory", 790, 320}, {"house", 535, 505},       {"farm", 240, 690},
    {"workshop", 850, 700},   {"forge", 930, 865},       {"worker_shed", 480, 905}, {"barracks", 680, 920},
    {"warehouse", 775, 1010}, {"watchtower", 250, 1030}, {"wall", 565, 1190},       {"empty_1", 875, 1280},
    {"empty_2", 260, 1320},
};

// The ground under the buildings: lanes from the gate in the south wall to the house and on to every
// building, the manor's rammed-earth wall round them, strips of field outside it.
VillageGroundPlan ground_plan() {
  // The plan is in fractions of the map, so it holds at any scale: the well at 175, 390 becomes
  // about 0.162, 0.241.
  VillageGroundPlan plan;
  plan.id = "manor";
  for (const Spot& s : SPOTS) plan.spots.push_back({s.x / 1080.f, s.y / 1620.f});
  // The hub repeats the house's place from SPOTS; if the house moves there, this has to move with
  // it or the lanes will meet beside it.
  plan.hub = {535 / 1080.f, 505 / 1620.f};
  // The gate's height, 0.735, is that of the wall's two southern corners, which puts the gate on
  // the wall's south side.
  plan.gate = {0.43f, 0.735f};
  plan.wall = {{0.05f, 0.15f}, {0.95f, 0.15f}, {0.96f, 0.735f}, {0.05f, 0.735f}};
  plan.fields = {{0.34f, 0.82f, 0.34f, 0.14f}, {0.0f, 0.88f, 0.14f, 0.1f}, {0.9f, 0.9f, 0.1f, 0.08f}};
  return plan;
}

// A building's picture and name plate, in map pixels at scale s: the picture keeps the drawn buildings'
// shape, and is never smaller than a thumb.
Vec2 picture_size(float s) {
  // At scale 0.5 the width would be 78 and is raised to 96; at 0.8 it is 124.8, rounded to 125;
  // from scale 1 upwards it stays at 156. The height follows from the rounded width.
  const float w = std::round(std::clamp(156 * s, 96.f, 156.f));
  return {w, std::round(w / StandInBuildings::ASPECT)};
}

// A building's plate: dark, lit gold when chosen.
gfx::StyleBoxFlat plate(bool selected) {
  // Both looks share the fill, radius and margin, so choosing a building changes only the line and
  // the glow.
  if (!selected)
    return PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_PLATE,
                              .border = UIStyle::COLOR_BUILD_PAGE_PLATE_LINE,
                              .border_width = 1,
                              .radius = 8,
                              .margin = 6});
  return PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_PLATE,
                            .border = UIStyle::COLOR_GRAIN_GOLD,
                            .border_width = 3,
                            .radius = 8,
                            .margin = 6,
                            .shadow_size = 8,
                            .shadow = UIStyle::COLOR_BUILD_PAGE_PLATE_GLOW});
}

// A plain progress bar from 0 to `max`, without a percentage. It ignores the pointer, so the
// hotspot or cost row that holds it gets the press.
gfx::ProgressBar* bar(gfx::Control* parent, const char* name, double max, double value, Color fill, float h) {
  auto* b = parent->add_child(std::make_unique<gfx::ProgressBar>(name));
  b->set_range(0, max);
  b->set_value(value);
  b->set_show_percentage(false);
  b->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_BAR_TRACK, .radius = 3}));
  b->set_fill_style(PaperPanel::board({.fill = fill, .radius = 3}));
  b->set_custom_minimum_size({0, h});
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

// Finds the queue entry for a building, the first one if there are several. An entry names its
// building by `building_id` or, failing that, by an id such as "upgrade_well", whose first 8
// characters are dropped to leave "well". The result refers into `items`, so it must not outlive
// them; when nothing matches it refers to a shared null value, and callers test is_object() before
// using it.
const Value& first_item_for(const std::string& id, const Value& items) {
  for (const Value& item : items) {
    if (!item.is_object()) continue;
    std::string b = R::text(item, "building_id");
    if (b.empty() && starts_with(R::text(item, "id"), "upgrade_")) b = R::text(item, "id").substr(8);
    if (b == id || R::text(item, "id") == "upgrade_" + id) return item;
  }
  static const Value none = Value();
  return none;
}

}  // namespace

// Gives the place in unscaled map pixels. An id missing from the table gets the map's centre, and
// `known`, which may be null, tells the two cases apart.
Vec2 VillageBuildMapCard::hotspot_position(const std::string& id, bool* known) {
  for (const Spot& s : SPOTS)
    if (id == s.id) {
      if (known) *known = true;
      return {s.x, s.y};
    }
  if (known) *known = false;
  return {540, 810};
}

// Construction status in one shape, whichever source has it. The chosen building's own
// `construction_status` wins; otherwise the status is worked out from the queue entry, and with
// neither the result is a null value.
Value VillageBuildMapCard::status_for(const std::string& id, const Value& selected, const Value& items) {
  const Value& own = R::section(selected, "construction_status");
  if (!own.empty() && (id.empty() || id == R::text(selected, "id"))) return own;
  const Value& item = first_item_for(id, items);
  if (!item.is_object()) return Value();
  const double progress = R::real(item, "progress", 0.0);
  // Either sign is enough: an entry without the flag still counts as ready once its progress
  // reaches 1.
  const bool ready = R::flag(item, "ready") || progress >= 1.0;
  const int64_t percent = round_to_int(progress * 100);
  // Time is told in 时辰, twelve to a day: `days_required` of 2 gives 24, while 0 is raised to one
  // day and gives 12. A finished job has 0, and its text below doesn't use the number.
  const int64_t remaining = ready ? 0 : 12 * std::max<int64_t>(1, R::whole(item, "days_required", 1));
  return Value{{"is_constructing", true},
               {"is_ready", ready},
               {"progress", progress},
               {"progress_percent", percent},
               {"progress_percent_text", fmt("%d%%", percent)},
               {"remaining_time_text",
                ready ? std::string("木石已稳，工期已毕") : fmt("预计还需 %d 个时辰", remaining)},
               {"method_label", R::text(item, "method_label", "稳扎稳打")},
               {"status_text", ready ? "待验收" : "施工中"},
               {"target_level", R::whole(item, "to_level", 1)},
               {"from_level", R::whole(item, "from_level", 0)}};
}

VillageBuildMapCard::VillageBuildMapCard() : KitWidget("VillageBuildMapCard") {
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  set_custom_minimum_size({0, 840});
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_full_rect();
  auto* vbox = margin->add_child(std::make_unique<gfx::VBoxContainer>("VBox"));
  auto* header = vbox->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header_ = header;
  title_ = KitText::add(header, TextRole::Body, "村庄营建", "TitleLabel")
               ->sized(32)
               ->tinted(UIStyle::COLOR_GRAIN_GOLD);
  subtitle_ = KitText::add(header, TextRole::Body, "", "SubtitleLabel")->tinted(UIStyle::COLOR_STORY_MUTED);
  weather_ = KitText::add(header, TextRole::Body, "", "WeatherLabel")->tinted(UIStyle::COLOR_STORY_MUTED);
  // The header stays hidden, yet apply_view() still fills its labels, so they must exist.
  header_->hide();

  frame_ = vbox->add_child(std::make_unique<gfx::Control>("MapFrame"));
  frame_->set_clip_contents(true);
  frame_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  frame_->set_custom_minimum_size({0, 820});
  // The map's scale comes from the frame's width, so a change of size lays everything out again.
  frame_->resized.connect(this, [this] { fit(); });
  scroll_ = frame_->add_child(std::make_unique<MapDragViewport>("MapScroll"));
  scroll_->set_full_rect();
  content_ = scroll_->add_child(std::make_unique<gfx::Control>("MapContent"));
  content_->set_mouse_filter(gfx::MouseFilter::Pass);
  // The ground the map runs on past its south edge, in the colour of the map's southern earth.
  apron_ = content_->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BUILD_PAGE_APRON, "MapApron"));
  apron_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* backdrop = content_->add_child(std::make_unique<VillageMapBackdrop>("MapBackground"));
  backdrop->set_plan(ground_plan());
  backdrop->set_image_path(std::string(VillageBuildViewModel::ART_DIR) + "backgrounds/village_overview.png");
  background_ = backdrop;
  nodes_ = content_->add_child(std::make_unique<gfx::Control>("NodeLayer"));
  nodes_->set_mouse_filter(gfx::MouseFilter::Pass);

  hint_ = KitText::add(frame_, TextRole::Body, "直接点选庄园工地", "MapDragHint")
              ->tinted(UIStyle::COLOR_CARD_PAPER);
  hint_->set_outline(3, UIStyle::COLOR_INK);
  hint_->set_position({20, 18});

  info_ = frame_->add_child(std::make_unique<gfx::PanelContainer>("SelectedBuildingInfo"));
  info_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_BUILD_PAGE_INFO,
                                      .border = UIStyle::COLOR_MUD_WALL,
                                      .border_width = 2,
                                      .radius = 10,
                                      .margin = 14}));
  info_->set_mouse_filter(gfx::MouseFilter::Stop);
  // All four anchors sit at the frame's bottom right corner, so the offsets are negative distances
  // from it: the right edge lies 14 px in and the left edge INFO_WIDTH further. fit() later moves
  // only the top offset.
  info_->set_anchor(gfx::Side::Left, 1);
  info_->set_anchor(gfx::Side::Right, 1);
  info_->set_anchor(gfx::Side::Top, 1);
  info_->set_anchor(gfx::Side::Bottom, 1);
  info_->set_offset(gfx::Side::Left, -14 - INFO_WIDTH);
  info_->set_offset(gfx::Side::Right, -14);
  info_->set_offset(gfx::Side::Top, -18 - INFO_HEIGHT);
  info_->set_offset(gfx::Side::Bottom, -18);
  // The press is accepted here so that it doesn't go on to the map under the panel. A cost row
  // accepts its own press in the same way, which keeps this handler for the rest of the panel.
  info_->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    if (!e.is_pointer_press()) return;
    info_->accept_event();
    on_info_pressed();
  });
  info_column_ = info_->add_child(std::make_unique<gfx::VBoxContainer>("InfoColumn"));
  info_column_->set_separation(6);

  fx_ = frame_->add_child(std::make_unique<ConstructionActionFX>());
  // The effect's end is passed on with its kind, so listeners need to know only the card.
  fx_->feedback_finished.connect(this,
                                 [this](const std::string& kind) { build_feedback_finished.emit(kind); });
}

void VillageBuildMapCard::_on_ready() { fit(); }

// Every field is stored before the first rebuild, because rebuild_hotspots() reads the selection,
// the buildings and the queue together. The centring is queued after the fit() that rebuild_info()
// defers, since it measures the hotspots and the panel.
void VillageBuildMapCard::apply_view(const Value& data) {
  title_->set_text(R::text(data, "title", "村庄营建"));
  subtitle_->set_text(R::text(data, "subtitle"));
  weather_->set_text(R::text(data, "weather_text"));
  selected_id_ = R::text(data, "selected_building_id");
  selected_ = R::copy_dict(data, "selected_building");
  buildings_ = R::list(data, "buildings");
  const Value* q = find(data, "queue");
  // The queue may come as a bare list or as an object holding the list under `items`; a missing
  // queue or any other type becomes an empty list, so later loops need no check.
  queue_items_ = q == nullptr     ? Value::array()
                 : q->is_array()  ? *q
                 : q->is_object() ? R::list(*q, "items")
                                  : Value::array();
  rebuild_hotspots();
  rebuild_info();
  call_deferred([this] { center_on_selected_building(); });
}

// Sizes the map to the frame's width and everything else from that. The content's size has to be
// set before place_hotspots(), which reads it for the bounds of the plates.
void VillageBuildMapCard::fit() {
  // The frame's size: the viewport fills it, but takes that size only later in the same pass.
  const float w = std::max(1.f, frame_->size().x);
  // The width is held at 1 or more, so the scale is above zero even before the first layout.
  scale_ = w / MAP_WIDTH;
  const Vec2 map{std::max(w, MAP_WIDTH * scale_), MAP_HEIGHT * scale_};
  content_->set_size(map);
  background_->set_size(map);
  nodes_->set_size(map);
  place_hotspots();
  // The info panel keeps its corner and grows upwards when its rows need more than its height.
  const float info_h = std::max(INFO_HEIGHT, info_->get_combined_minimum_size().y);
  info_->set_offset(gfx::Side::Top, -18 - info_h);
  scroll_->set_size(frame_->size());
  // Room to drag the map's last row up past the info panel, over more of the map's ground, so the
  // southern sites can be read clear of the panel and no plate need be cut at the frame's top.
  const float south = map.y + info_h + 18;
  apron_->set_size({map.x, south});
  scroll_->set_content_size({map.x, south});
  // center_on_building() leaves this flag set when it ran before there was a size; the centring is
  // repeated once the frame has a height.
  if (pending_center_ && frame_->size().y > 1) call_deferred([this] { center_on_selected_building(); });
}

// Gathers the visible hotspots into lists that share one index, asks place_plates() for all plates
// at once, then hands the results back by that index. A hotspot that is skipped must be skipped in
// every list, or the plates would go to the wrong buildings.
void VillageBuildMapCard::place_hotspots() {
  // Each building's picture stands centred on its place; its plate goes beside it where it hides no other
  // building and no other plate.
  const Vec2 map = content_->size();
  const Vec2 ps = picture_size(scale_);
  std::vector<MapHotspot*> spots;
  std::vector<gfx::Rect2> pictures;
  std::vector<Vec2> plates;
  std::vector<gfx::Rect2> names;
  for (tv::Node* child : nodes_->get_children()) {
    auto* b = dynamic_cast<MapHotspot*>(child);
    // Hotspots from the last rebuild are still children until the frame ends, but they are hidden,
    // so this test leaves them out.
    if (b == nullptr || !b->is_visible() || b->plate() == nullptr) continue;
    // The id is read back from the node's name, so the prefix has to match the one
    // rebuild_hotspots() gives.
    const std::string id = b->name().substr(std::char_traits<char>::length("BuildNode_"));
    Vec2 at = hotspot_position(id) * scale_ - ps * 0.5f;
    // Keeps the picture 4 px inside the map's sides: on a map 400 wide, a picture of 96 may start
    // between 4 and 300. The inner max keeps the upper limit from dropping below the lower one,
    // which std::clamp requires.
    at.x = std::clamp(at.x, 4.f, std::max(4.f, map.x - ps.x - 4));
    spots.push_back(b);
    pictures.push_back({at, ps});
    Vec2 plate = b->plate()->get_combined_minimum_size();
    // A queued building's plate also carries the progress bar, so it is at least 150 wide and 12
    // px taller than its text asks for.
    if (b->has_meta("queued")) plate.x = std::max(plate.x, 150.f);
    plates.push_back({std::ceil(plate.x), std::ceil(plate.y + (b->has_meta("queued") ? 12.f : 0.f))});
    // The name heads the plate's centred column.
    if (const auto* n = dynamic_cast<const gfx::Control*>(b->plate()->find_child("NameLabel", true))) {
      const Vec2 ns = n->get_combined_minimum_size();
      // 10 and 2 are the left and top margins rebuild_hotspots() gives the plate; change them
      // together, or the name's distance from its picture is judged from the wrong place.
      names.push_back({{10, 2}, ns});
    } else {
      // Without a name label the whole plate is treated as the name.
      names.push_back({{0, 0}, plates.back()});
    }
  }
  // The bounds are a position and a size, so taking 8 off each size leaves 4 px free on every side
  // of the map. The plates keep a gap of 2 from their pictures.
  const std::vector<gfx::Rect2> placed =
      MapHotspot::place_plates(pictures, plates, {{4, 4}, {map.x - 8, map.y - 8}}, 2, {}, true, names);
  for (size_t i = 0; i < spots.size(); ++i) {
    spots[i]->set_parts(pictures[i], placed[i]);
    // Beside its building, the plate's words lean towards it.
    const MapHotspot::Side side = MapHotspot::side_of(placed[i], pictures[i]);
    const gfx::SizeFlags lean = side == MapHotspot::Side::Right  ? gfx::SIZE_SHRINK_BEGIN
                                : side == MapHotspot::Side::Left ? gfx::SIZE_SHRINK_END
                                                                 : gfx::SIZE_SHRINK_CENTER;
    for (const char* line : {"NameLabel", "StateLabel"})
      if (auto* l = dynamic_cast<gfx::Control*>(spots[i]->find_child(line, true))) l->set_h_size_flags(lean);
    // Only queued buildings have this bar. It belongs to the hotspot and not to the plate's
    // column, so no container places it: it runs from 14 to 6 px above the plate's bottom edge,
    // and a plate 150 wide gives a bar of 134.
    if (auto* p = dynamic_cast<gfx::Control*>(spots[i]->get_node("BuildProgress"))) {
      const gfx::Rect2 plate = spots[i]->plate_rect();
      p->set_position({plate.pos.x + 8, plate.end().y - 14});
      p->set_size({std::max(80.f, plate.size.x - 16), 8});
    }
  }
}

// Replaces every hotspot instead of updating the old ones. What has to survive a rebuild therefore
// lives in the card: the chosen id, the queue and the picture states already seen.
void VillageBuildMapCard::rebuild_hotspots() {
  for (tv::Node* child : nodes_->get_children()) child->queue_free();
  // Old hotspots go at the end of the frame; rename them so the new ones keep their names.
  for (tv::Node* child : nodes_->get_children()) {
    // place_hotspots() and center_on_building() go by these names, so an old node with the same
    // name could be found in place of the new one.
    child->set_name(child->name() + "_old");
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
  }
  const Vec2 ps = picture_size(scale_);
  for (const Value& b : buildings_) {
    if (!b.is_object()) continue;
    const std::string id = R::text(b, "id");
    const std::string name = R::text(b, "name", "工地");
    auto* button = nodes_->add_child(std::make_unique<MapHotspot>("BuildNode_" + id));
    button->set_tooltip_text(name + " · " + R::text(b, "state_text", "轻点查看"));
    const bool selected = id == selected_id_;
    // The second look is the gold one for every building, so a plate lights up under the finger
    // even when its building isn't chosen.
    button->set_plate_looks(plate(selected), plate(true));
    // The building itself where it stands, at its state: a plot, scaffolding, or built at its level.
    Value art = b;
    // An image path that doesn't load is blanked in this copy, which leaves the drawn building;
    // buildings_ itself is unchanged.
    if (!R::text(b, "image").empty() && !UIStyle::load_texture(R::text(b, "image"))) art["image"] = "";
    gfx::Control* picture = VillageArt::building(button, "BuildingStateIcon", art, ps);
    // Neither the picture nor the plate takes the pointer, so the press reaches the hotspot, which
    // decides by its own shape whether it counts.
    picture->set_mouse_filter(gfx::MouseFilter::Ignore);
    button->set_picture(picture);
    // Its name plate beside it.
    auto* margin = button->add_child(std::make_unique<gfx::MarginContainer>("Plate"));
    margin->set_margin(gfx::Side::Left, 10);
    margin->set_margin(gfx::Side::Right, 10);
    margin->set_margin(gfx::Side::Top, 2);
    margin->set_margin(gfx::Side::Bottom, 4);
    margin->set_mouse_filter(gfx::MouseFilter::Ignore);
    button->set_plate(margin);
    auto* col = margin->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
    col->set_alignment(gfx::BoxAlignment::Center);
    col->set_separation(0);
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    gfx::Label* n = KitText::add(col, TextRole::Body, name, "NameLabel")->tinted(UIStyle::COLOR_CARD_PAPER);
    n->set_font_role(UIStyle::serif_bold_font());
    // Centred by the column, not by the label: a centred label would measure its text at its own width.
    n->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    const Value& item = first_item_for(id, queue_items_);
    if (item.is_object()) {
      // place_hotspots() looks for this mark to make room for the progress bar.
      button->set_meta("queued", true);
      const double progress = R::real(item, "progress", 0.0);
      const Value st = status_for(id, selected_, queue_items_);
      std::string short_state;
      // A status worked out from the queue is always under construction. The other branch is for a
      // chosen building whose own status says it is not, although it has a queue entry; its text
      // then comes from the entry's progress.
      if (R::flag(st, "is_constructing"))
        short_state =
            R::flag(st, "is_ready") ? "待验收" : fmt("施工中 %d%%", R::whole(st, "progress_percent"));
      else
        short_state = progress >= 1 ? "待验收" : fmt("施工中 %d%%", round_to_int(progress * 100));
      gfx::Label* s =
          KitText::add(col, TextRole::Body, short_state, "StateLabel")->tinted(UIStyle::COLOR_GRAIN_GOLD);
      s->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
      bar(button, "BuildProgress", 1.0, std::clamp(progress, 0.0, 1.0), UIStyle::COLOR_GRAIN_GOLD, 8);
      // The tint takes 0.75 s to reach the work colour and 0.75 s to return, so one pulse lasts
      // 1.5 s.
      gfx::Tween::Ref pulse = button->create_tween();
      pulse->set_loops(0);
      pulse
          ->tween_property(button, gfx::ControlProperty::Modulate, UIStyle::COLOR_BUILD_PAGE_WORK_PULSE, 0.75)
          .set_trans(gfx::Trans::Sine);
      pulse->tween_property(button, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.75)
          .set_trans(gfx::Trans::Sine);
    }
    // The id is captured by value because the handler runs long after this loop. A press that
    // turned into a drag of the map selects nothing.
    button->pressed.connect(this, [this, id] {
      if (scroll_->was_dragged()) return;
      building_selected.emit(id);
    });
    // A changed picture state eases in once; the first sighting never does.
    const std::string state = R::text(b, "image_state");
    // The old state is compared before it is overwritten. A building going from "building" to
    // "complete" eases in now, and the next rebuild finds "complete" already stored and leaves it
    // still.
    auto seen = seen_states_.find(id);
    const bool changed = seen != seen_states_.end() && seen->second != state;
    seen_states_[id] = state;
    if (changed) {
      button->set_modulate(UIStyle::COLOR_BUILD_PAGE_CHANGE_FROM);
      button->set_scale({0.92f, 0.92f});
      gfx::Tween::Ref t = button->create_tween();
      // Both run together: the fade ends after 0.35 s and the growth from 0.92 to full size after
      // 0.42 s.
      t->set_parallel(true);
      t->tween_property(button, gfx::ControlProperty::Alpha, 1.f, 0.35);
      t->tween_property(button, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.42)
          .set_trans(gfx::Trans::Back)
          .set_ease(gfx::Ease::Out);
    }
  }
  // Plates are placed from their minimum sizes and against each other, so this waits until every
  // hotspot is complete.
  fit();
}

// Only the panel is rebuilt, and nothing happens when the mode is unchanged; the deferred fit() at
// the end of rebuild_info() then adapts the panel's height.
void VillageBuildMapCard::set_compact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  info_column_->set_separation(compact ? 2 : 6);
  rebuild_info();
}

// Fills the panel anew from selected_ and the queue: a heading, then either the progress of a
// running job or up to three costs. With no building chosen, the defaults give a prompt as the
// name and level 0 to 1.
void VillageBuildMapCard::rebuild_info() {
  VillageArt::clear(info_column_);
  const std::string id = R::text(selected_, "id");
  const std::string name = R::text(selected_, "name", "请选择工地");
  const int64_t current = R::whole(selected_, "current_level", 0);
  const int64_t target = R::whole(selected_, "target_level", 1);
  const Value st = status_for(id, selected_, queue_items_);
  const bool constructing = R::flag(st, "is_constructing");

  auto* head = info_column_->add_child(std::make_unique<gfx::HBoxContainer>("InfoHeader"));
  head->set_separation(10);
  head->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The chosen building drawn as it stands now: scaffolding while it is being built.
  Value art = selected_;
  // The state is overridden in a copy, so selected_ keeps the one it was given.
  if (constructing) art["image_state"] = "building";
  VillageArt::building(head, "InfoArt", art, compact_ ? gfx::Vec2{56, 46} : gfx::Vec2{80, 66})
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  gfx::BoxContainer* names = nullptr;
  if (compact_)
    names = head->add_child(std::make_unique<gfx::HBoxContainer>("InfoNames"));
  else
    names = head->add_child(std::make_unique<gfx::VBoxContainer>("InfoNames"));
  names->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  names->set_separation(compact_ ? 10 : 0);
  names->set_mouse_filter(gfx::MouseFilter::Ignore);
  gfx::Label* n = KitText::add(names, TextRole::Body, name, "InfoName")
                      ->sized(compact_ ? UIStyle::FONT_MIN_READABLE : 30)
                      ->tinted(UIStyle::COLOR_CARD_PAPER);
  n->set_font_role(UIStyle::serif_bold_font());
  // Beside the level on a narrow panel the name keeps its width; over it, it may be cut to the panel's.
  n->set_clip_text(!compact_);
  // Four cases, in this order: a finished job waiting to be accepted shows its target ("2级 ·
  // 待验收"), a running one its step ("1级 → 2级"), a building at its limit "5级 · 已满", and any other
  // the step on offer. Construction is tested first, so it wins over the limit.
  std::string level;
  if (constructing && R::flag(st, "is_ready"))
    level = fmt("%d级 · 待验收", R::whole(st, "target_level", target));
  else if (constructing)
    level =
        fmt("%d级 → %d级", R::whole(st, "from_level", current), R::whole(st, "target_level", current + 1));
  else if (R::flag(selected_, "is_max_level"))
    level = fmt("%d级 · 已满", current);
  else
    level = fmt("%d级 → %d级", current, target);
  KitText::add(names, TextRole::Body, level, "InfoLevel")
      ->tinted(constructing ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_STAMP_RED);

  if (constructing) {
    KitText::add(
        info_column_, TextRole::Body,
        "当前" + R::text(st, "status_text", "施工中") + " " + R::text(st, "progress_percent_text", "0%"),
        "InfoStatus")
        ->tinted(UIStyle::COLOR_GRAIN_GOLD);
    bar(info_column_, "InfoProgress", 1.0, std::clamp(R::real(st, "progress"), 0.0, 1.0),
        UIStyle::COLOR_GRAIN_GOLD, 16);
    // One line each: a wrapping label would ask for its height at no width.
    KitText::add(info_column_, TextRole::Body, R::text(st, "remaining_time_text", "正在施工推进中"),
                 "InfoRemaining")
        ->tinted(UIStyle::COLOR_STORY_TEXT);
    KitText::add(info_column_, TextRole::Body, "工法 " + R::text(st, "method_label", "稳扎稳打"),
                 "InfoMethod")
        ->tinted(UIStyle::COLOR_STORY_MUTED);
    // fit() reads the panel's minimum height, so it has to come after the last row is added. The
    // return keeps the costs off the panel while work is under way.
    call_deferred([this] { fit(); });
    return;
  }
  int shown = 0;
  for (const Value& cost : R::list(selected_, "costs")) {
    // Entries that aren't objects are passed over without being counted, so they neither use up
    // one of the three rows nor leave a gap in the row numbers.
    if (shown >= 3) break;
    if (!cost.is_object()) continue;
    ++shown;
    const std::string label = R::text(cost, "label", "材料");
    const bool danger = R::text(cost, "status") == "danger";
    auto* row =
        info_column_->add_child(std::make_unique<gfx::HBoxContainer>(fmt("CostRow%d", int64_t(shown))));
    row->set_separation(8);
    row->set_mouse_filter(gfx::MouseFilter::Stop);
    row->set_tooltip_text(fmt("点击查看%s来源引导", label));
    KitText::add(row, TextRole::Body, label, "CostLabel")
        ->tinted(UIStyle::COLOR_CARD_PAPER)
        ->set_custom_minimum_size({64, 0});
    const int64_t need = VillageBuildViewModel::need_of(cost), stock = VillageBuildViewModel::stock_of(cost);
    // The bar's range is at least 1, so a need of 0 doesn't give it an empty range. Stock is
    // capped at the range: 5 of 20 fills a quarter, and 35 of 20 fills the bar while the amount
    // beside it still reads 35/20.
    const double top = double(std::max<int64_t>(1, need));
    gfx::ProgressBar* b = bar(row, "CostBar", top, std::min(double(stock), top),
                              danger ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_LIFE_GREEN, 14);
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(row, TextRole::Body, R::text(cost, "stock", "0") + "/" + R::text(cost, "need", "0"),
                 "CostAmount")
        ->tinted(danger ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_CARD_PAPER);
    // The handler keeps its own copy, because the cost belongs to selected_, which the next
    // apply_view() replaces.
    const Value copy = cost;
    row->gui_input.connect(this, [this, row, copy](const gfx::InputEvent& e) {
      if (!e.is_pointer_press()) return;
      row->accept_event();
      material_guidance_requested.emit(copy);
    });
  }
  KitText::add(info_column_, TextRole::Body, "轻触材料查看来源引导", "InfoHint")
      ->tinted(UIStyle::COLOR_STORY_MUTED);
  call_deferred([this] { fit(); });
}

// A press on the panel outside the cost rows asks about one material: the first that is neither a
// condition nor in sufficient stock. If wood is enough and stone is short, that is stone. With
// nothing short it falls back to the first cost of any sort, and while the building is under
// construction it does nothing.
void VillageBuildMapCard::on_info_pressed() {
  const Value st = status_for(R::text(selected_, "id"), selected_, queue_items_);
  if (R::flag(st, "is_constructing")) return;
  const Value& costs = R::list(selected_, "costs");
  for (const Value& c : costs)
    if (c.is_object() && !R::flag(c, "is_condition") && !R::flag(c, "enough")) {
      material_guidance_requested.emit(c);
      return;
    }
  for (const Value& c : costs)
    if (c.is_object()) {
      material_guidance_requested.emit(c);
      return;
    }
}

// Scrolls so that the building is in view together with its plate. The horizontal offset is set
// first, since the test against the info panel reads it back.
void VillageBuildMapCard::center_on_building(const std::string& id) {
  bool known = false;
  const Vec2 p = hotspot_position(id, &known) * scale_;
  const Vec2 view = scroll_->size();
  // A building the table does not place stands at the map's centre, and is brought to it like any other.
  auto* drawn = dynamic_cast<gfx::Control*>(nodes_->find_child("BuildNode_" + id, false));
  // An id that is neither in the table nor on the map leaves the scroll position as it was.
  if (!known && drawn == nullptr) return;
  // Before the first layout there is no frame to centre in: centre once it has its size.
  pending_center_ = view.x <= 1 || view.y <= 1;
  if (pending_center_) return;
  const Vec2 map = content_->size();
  scroll_->set_scroll_horizontal(std::clamp(p.x - 0.5f * view.x, 0.f, std::max(0.f, map.x - view.x)));
  // The building is wanted a little above the middle: in a view 800 high, one at 1000 gives an
  // offset of 1000 - 336 = 664, kept within the map.
  const float wanted = std::clamp(p.y - 0.42f * view.y, 0.f, std::max(0.f, map.y - view.y));
  // The chosen building and its plate stay in sight, above the info panel where they reach under it.
  gfx::Rect2 spot{p - picture_size(scale_) * 0.5f, picture_size(scale_)};
  // A drawn hotspot's rectangle takes in its plate as well, so it replaces the estimate made from
  // the picture alone.
  if (drawn != nullptr) spot = {drawn->position(), drawn->size()};
  const gfx::Rect2 info{info_->position(), info_->size()};
  const float x = spot.pos.x - float(scroll_->scroll_horizontal());
  // Above the panel where there is room for it there; on a short frame (a narrow phone's) anywhere in it.
  const bool reaches_info = info.size.x > 0 && info.pos.y >= spot.size.y && x + spot.size.x > info.pos.x;
  const float floor_y = reaches_info ? info.pos.y : view.y;
  // The two limits keep the hotspot whole: a smaller offset than the first leaves its bottom below
  // the floor, a larger one than the second cuts its top. A hotspot from 900 to 1060 with the
  // panel's top at 500 allows 560 to 900.
  scroll_->set_scroll_vertical(clear_offset(wanted, spot.end().y - floor_y, spot.pos.y));
}

// Takes the offset wished for and the range that keeps the chosen building in sight, counts the
// badly shown plates at an offset, and searches outwards for one with fewer. It only returns the
// offset; the caller does the scrolling.
float VillageBuildMapCard::clear_offset(float wanted, float lowest, float highest) const {
  // The nearest offset at which no building's plate is cut by the frame's edge or
  // half hidden by the info panel, so every name in sight can be read.
  const Vec2 view = scroll_->size();
  const float limit = std::max(0.f, content_->size().y - view.y);
  const gfx::Rect2 info{info_->position(), info_->size()};
  auto faults = [&](float offset) {
    int n = 0;
    for (tv::Node* child : nodes_->get_children()) {
      auto* b = dynamic_cast<MapHotspot*>(child);
      if (b == nullptr || !b->is_visible()) continue;
      // The names are what must read whole; a picture may run past the frame's edge.
      const gfx::Rect2 plate = b->plate_rect();
      const float x = b->position().x + plate.pos.x - float(scroll_->scroll_horizontal());
      const float top = b->position().y + plate.pos.y - offset, bottom = top + plate.size.y;
      // A plate wholly outside the view isn't a fault, as nobody sees half a name.
      if (bottom <= 0 || top >= view.y) continue;
      if (top < 0 || bottom > view.y) {
        ++n;
        continue;
      }
      const bool meets = info.size.x > 0 && x < info.pos.x + info.size.x && x + plate.size.x > info.pos.x &&
                         bottom > info.pos.y && top < info.pos.y + info.size.y;
      const bool under = x >= info.pos.x && x + plate.size.x <= info.pos.x + info.size.x &&
                         top >= info.pos.y && bottom <= info.pos.y + info.size.y;
      // A plate wholly under the panel waits for a drag; one half under it reads cut.
      if (meets && !under) ++n;
      // The hint's text counts like the panel's edge, but here even a full overlap is a fault. One
      // plate can add two, for the panel and for the hint.
      const gfx::Rect2 hint{hint_->position(), hint_->size()};
      if (x < hint.pos.x + hint.size.x && x + plate.size.x > hint.pos.x && bottom > hint.pos.y &&
          top < hint.pos.y + hint.size.y)
        ++n;
    }
    return n;
  };
  // Start from the wanted offset brought within what keeps the chosen building in sight.
  float best = lowest <= highest ? std::clamp(wanted, std::max(0.f, lowest), std::max(0.f, highest)) : wanted;
  best = std::clamp(best, 0.f, limit);
  wanted = best;
  int best_faults = faults(best);
  // Tries both sides in steps of 4, so from 300 it looks at 296, 304, 292, 308 and so on. Only a
  // strictly smaller count replaces the best, so among equals the nearest stays, and the search
  // ends as soon as no fault is left.
  for (float step = 4; best_faults > 0 && step <= limit + 4; step += 4)
    for (float offset : {wanted - step, wanted + step}) {
      if (offset < 0 || offset > limit || offset < lowest || offset > highest) continue;
      const int n = faults(offset);
      if (n < best_faults) {
        best = offset;
        best_faults = n;
      }
    }
  return best;
}

// Turns a building's place on the map into a point in the frame, where the effect layer lives, by
// taking off the scroll offsets.
Vec2 VillageBuildMapCard::effect_point(const std::string& id) const {
  Vec2 p = hotspot_position(id) * scale_ -
           Vec2{float(scroll_->scroll_horizontal()), float(scroll_->scroll_vertical())};
  const Vec2 f = frame_->size();
  if (f.x > 1 && f.y > 1) {
    // A building scrolled out of sight still gets its effect at the nearest point inside the
    // frame: in one of 400 by 800, x stays within 40 to 360 and y within 120 to 760.
    p.x = std::clamp(p.x, 40.f, std::max(40.f, f.x - 40));
    p.y = std::clamp(p.y, 120.f, std::max(120.f, f.y - 40));
  }
  return p;
}

void VillageBuildMapCard::play_build_feedback(const std::string& id, const std::string& kind,
                                              const Value& context) {
  // Without an effect layer the end is reported at once, so a caller waiting for the signal isn't
  // left hanging.
  if (fx_ == nullptr) {
    build_feedback_finished.emit(kind);
    return;
  }
  fx_->play(kind, effect_point(id), context);
}

void VillageBuildMapCard::cancel_build_feedback() {
  if (fx_ != nullptr) fx_->cancel();
}

bool VillageBuildMapCard::is_build_feedback_playing() const { return fx_ != nullptr && fx_->is_playing(); }

// Changes the progress in the card's own copy of the queue, which lasts until the next
// apply_view() replaces it, and redraws the hotspots from it. The picture states are unchanged, so
// no building eases in again.
void VillageBuildMapCard::set_construction_progress(const std::string& id, double progress) {
  for (Value& item : queue_items_)
    if (item.is_object() && R::text(item, "building_id") == id) item["progress"] = progress;
  rebuild_hotspots();
}

}  // namespace tv::ui
