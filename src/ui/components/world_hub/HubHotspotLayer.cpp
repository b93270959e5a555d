#include "ui/components/world_hub/HubHotspotLayer.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextLayout.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Rect2;
using gfx::Vec2;
using R = ViewReads;

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

struct Ring {
  const char* id;
  const char* texture;
};
constexpr Ring RINGS[] = {
    {"water_jar", "world_hub/interact/hotspot_ring_water.png"},
    {"rice_jar", "world_hub/interact/hotspot_ring_grain.png"},
    {"stove", "world_hub/interact/hotspot_ring_flame.png"},
    {"xinhuo", "transparent/27_system/xinhuo_029.png"},
    {"home_door", "world_hub/interact/marker_pin.png"},
    {"gu_qingyi", "world_hub/interact/hotspot_ring_empty.png"},
    {"shen_ling", "world_hub/interact/hotspot_ring_empty.png"},
    {"farm", "world_hub/interact/pack_manor_farm.png"},
    {"workshop", "world_hub/interact/pack_manor_workshop.png"},
    {"tea_house", "world_hub/interact/pack_manor_tea_house.png"},
    {"warehouse", "world_hub/interact/pack_manor_warehouse.png"},
    {"trade", "world_hub/interact/pack_manor_trade.png"},
    {"construction", "transparent/23_assetV2/badge_construction_fence_hammer.png"},
    {"roster", "transparent/23_assetV2/icon_recruit_villagers.png"},
    {"riverbed", "world_hub/interact/pack_hotspot_riverbed.png"},
    {"county", "world_hub/interact/pack_hotspot_county.png"},
    {"back_mountain", "world_hub/interact/pack_hotspot_back_mountain.png"},
    {"wilderness", "world_hub/interact/pack_hotspot_wilderness.png"},
};

// What a home hotspot is, drawn where its ring picture is missing; "" for the places of the manor and the
// world, whose markers are their hanging signs.
std::string thing_of(const Value& record) {
  const std::string id = R::text(record, "id");
  if (id == "gu_qingyi") return StandInIcons::key("portrait", "vuz");
  if (id == "shen_ling") return StandInIcons::key("portrait", "zu");
  // Out in the yard the grain is spread on its mat to dry.
  if (id == "rice_jar" && R::text(record, "label") == "晾粮") return StandInIcons::key("thing", "rice_mat");
  if (one_of(id, {"home_door", "rice_jar", "stove", "water_jar", "xinhuo"}))
    return StandInIcons::key("thing", id);
  return {};
}

// How a home thing stands today, from the words under it: the rice bin and the water vat empty, the stove
// cold.
Value how_it_stands(const Value& record) {
  const std::string id = R::text(record, "id");
  const std::string words = R::text(record, "marker_text");
  if (id == "stove") return Value{{"lit", words.find("冷灶") == std::string::npos}};
  if (id == "rice_jar" && R::text(record, "label") != "晾粮")
    return Value{{"full", words.find("空") == std::string::npos}};
  if (id == "water_jar") return Value{{"full", words.find("见底") == std::string::npos}};
  return Value();
}

}  // namespace

gfx::Rect2 HubHotspotLayer::hotspot_rect(const Value& record) {
  const Value* r = find(record, "rect");
  if (r == nullptr) return {};
  if (r->is_array() && r->size() >= 4)
    return {float(as_float((*r)[0])), float(as_float((*r)[1])), float(as_float((*r)[2])),
            float(as_float((*r)[3]))};
  if (r->is_object())
    return {float(get_float(*r, "x")), float(get_float(*r, "y")),
            float(get_float(*r, "w", get_float(*r, "width"))),
            float(get_float(*r, "h", get_float(*r, "height")))};
  return {};
}

gfx::Vec2 HubHotspotLayer::marker_size(const Value& record) {
  const Value* given = find(record, "marker_size");
  if (given != nullptr && given->is_array() && given->size() >= 2)
    return {float(as_float((*given)[0])), float(as_float((*given)[1]))};
  const std::string id = R::text(record, "id");
  if (one_of(id, {"farm", "workshop", "warehouse", "trade", "tea_house"})) return {118, 378};
  if (id == "construction") return {150, 210};
  if (id == "roster") return {160, 160};
  if (one_of(id, {"county", "back_mountain", "riverbed", "wilderness"})) return {108, 248};
  if (id == "home_door") return {122, 178};
  if (id == "xinhuo") return {XINHUO_SHORTCUT_SIZE, XINHUO_SHORTCUT_SIZE};
  return {176, 136};
}

bool HubHotspotLayer::picture_named(const std::string& hotspot_id) {
  return one_of(hotspot_id, {"farm", "workshop", "warehouse", "trade", "tea_house", "riverbed", "county",
                             "back_mountain", "wilderness"});
}

std::string HubHotspotLayer::marker_label(const Value& record) {
  return R::text(record, "marker_text", R::text(record, "label", "查看"));
}

std::string HubHotspotLayer::ring_texture(const std::string& hotspot_id) {
  for (const Ring& r : RINGS)
    if (hotspot_id == r.id) return std::string("assets/images/") + r.texture;
  return "assets/images/world_hub/interact/hotspot_ring_empty.png";
}

int HubHotspotLayer::rebuild(const Value& records, gfx::Control* host, gfx::Control* shortcut_parent,
                             float scene_width, const Trackable* owner, Press on_press) {
  lookup_ = Value::object();
  order_.clear();
  int built = 0;
  for (const Value& record : records) {
    if (!record.is_object() || R::text(record, "id").empty()) continue;
    const std::string id = R::text(record, "id");
    if (!has(lookup_, id)) order_.push_back(id);
    lookup_[id] = record;
    gfx::Button* marker = build_marker(record, scene_width, owner, on_press);
    GuideTargetRegistry::widgets().register_target("hotspot_" + id, marker);
    ++built;
    if (id == "xinhuo") {
      marker->set_meta(SHORTCUT_META, true);
      shortcut_parent->add_child(std::unique_ptr<gfx::Button>(marker));
      continue;
    }
    const Rect2 r = hotspot_rect(record);
    const Vec2 marker_px = marker_size(record);
    marker->set_anchor(gfx::Side::Left, r.pos.x + r.size.x / 2);
    marker->set_anchor(gfx::Side::Right, r.pos.x + r.size.x / 2);
    marker->set_anchor(gfx::Side::Top, r.pos.y + r.size.y / 2);
    marker->set_anchor(gfx::Side::Bottom, r.pos.y + r.size.y / 2);
    marker->set_offset(gfx::Side::Left, -marker_px.x / 2);
    marker->set_offset(gfx::Side::Right, marker_px.x / 2);
    marker->set_offset(gfx::Side::Top, -marker_px.y / 2);
    marker->set_offset(gfx::Side::Bottom, marker_px.y / 2);
    host->add_child(std::unique_ptr<gfx::Button>(marker));
  }
  return built;
}

std::string HubHotspotLayer::at(Vec2 fraction) const {
  for (const std::string& id : order_) {
    const Value* record = find(lookup_, id);
    if (record != nullptr && hotspot_rect(*record).has_point(fraction)) return id;
  }
  return "";
}

void HubHotspotLayer::fit_between(gfx::Control* host, float ceiling, float floor, float scale) const {
  if (host == nullptr || host->size().y <= 1) return;
  const Vec2 area = host->size();
  struct Placed {
    gfx::Control* marker;
    float anchor_x, anchor_y, x, y, w, h,
        name;  // middle, width taken (its name's), height, the name's reach below
    float marker_w;
  };
  auto collect = [&](float at) {
    std::vector<Placed> all;
    for (const std::string& id : order_) {
      if (id == "xinhuo") continue;
      auto* marker = dynamic_cast<gfx::Control*>(host->find_child("Hotspot_" + id, false));
      const Value* rec = find(lookup_, id);
      if (marker == nullptr || rec == nullptr) continue;
      const Rect2 r = hotspot_rect(*rec);
      const Vec2 px = marker_size(*rec) * at;
      const float ax = (r.pos.x + r.size.x / 2) * area.x;
      const float ay = (r.pos.y + r.size.y / 2) * area.y;
      // A name wider than its marker keeps its neighbours off as the marker does.
      float width = px.x;
      if (auto* name = dynamic_cast<gfx::Label*>(marker->find_child("MarkerLabel", false));
          name != nullptr && !name->text().empty() && !picture_named(id)) {
        gfx::TextParams words;
        words.text = name->text();
        words.role = name->font_role();
        words.font_size = name->font_size();
        words.wrap = false;
        width = std::max(width, gfx::TextLayout(words).size().x);
      }
      all.push_back({marker, ax, ay, ax, ay, width, px.y, picture_named(id) ? 0.f : LABEL_FOOT, px.x});
    }
    return all;
  };
  std::vector<Placed> all = collect(scale);
  if (all.empty()) return;
  {
    // Where the room between the ceiling and the floor is shorter than the highest thing over the
    // tallest with its name, the things are drawn smaller (to 0.6 of their size at most) rather
    // than their names crossing onto the card below.
    const Placed& top = *std::min_element(
        all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.anchor_y < b.anchor_y; });
    float heights = 0, names = 0;
    for (const Placed& p : all)
      if (top.h / 2 + p.h / 2 + p.name > heights + names) heights = top.h / 2 + p.h / 2, names = p.name;
    const float room = floor - ceiling;
    if (heights > 0 && heights + names > room) {
      const float fitted = scale * std::max(0.6f, (room - names) / heights);
      if (fitted < scale) all = collect(fitted);
    }
  }
  // The highest and the lowest marker set the span; every middle keeps its place in it.
  auto by_y = [](const Placed& a, const Placed& b) { return a.anchor_y < b.anchor_y; };
  const Placed& top = *std::min_element(all.begin(), all.end(), by_y);
  const Placed& low = *std::max_element(all.begin(), all.end(), by_y);
  const float from_lo = top.anchor_y;
  const float from_hi = low.anchor_y;
  const float to_lo = std::max(from_lo, ceiling + top.h / 2);
  const float to_hi = std::max(to_lo, std::min(from_hi, floor - low.h / 2 - low.name));
  for (Placed& p : all) {
    p.y = from_hi > from_lo ? to_lo + (p.anchor_y - from_lo) * (to_hi - to_lo) / (from_hi - from_lo) : to_lo;
  }
  if (scale < 1.f) {
    std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
    // Markers that share a height are packed from left to right in their order,
    // each as near its own place as its neighbours leave it, then pushed back in
    // from the right edge.
    std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    auto share = [](const Placed& p, const Placed& q) {
      return q.y - q.h / 2 < p.y + p.h / 2 + p.name && p.y - p.h / 2 < q.y + q.h / 2 + q.name;
    };
    auto reach = [](const Placed& p, const Placed& q) { return (p.w + q.w) / 2 + MARKER_GAP; };
    for (size_t k = 0; k < all.size(); ++k) {
      all[k].x = std::max(all[k].x, all[k].w / 2);
      for (size_t i = 0; i < k; ++i)
        if (share(all[i], all[k])) all[k].x = std::max(all[k].x, all[i].x + reach(all[i], all[k]));
    }
    for (size_t k = all.size(); k-- > 0;) {
      all[k].x = std::min(all[k].x, area.x - all[k].w / 2);
      for (size_t i = k + 1; i < all.size(); ++i)
        if (share(all[i], all[k])) all[k].x = std::min(all[k].x, all[i].x - reach(all[i], all[k]));
    }
  }
  for (const Placed& p : all) {
    p.marker->set_offset(gfx::Side::Left, p.x - p.anchor_x - p.marker_w / 2);
    p.marker->set_offset(gfx::Side::Right, p.x - p.anchor_x + p.marker_w / 2);
    p.marker->set_offset(gfx::Side::Top, p.y - p.anchor_y - p.h / 2);
    p.marker->set_offset(gfx::Side::Bottom, p.y - p.anchor_y + p.h / 2);
  }
}

const Value* HubHotspotLayer::record(const std::string& hotspot_id) const {
  return find(lookup_, hotspot_id);
}

gfx::Button* HubHotspotLayer::build_marker(const Value& record, float scene_w, const Trackable* owner,
                                           const Press& on_press) {
  const std::string id = R::text(record, "id");
  const std::string label = R::text(record, "label", "查看");
  auto* b = new gfx::Button("", "Hotspot_" + id);
  b->set_mouse_filter(gfx::MouseFilter::Stop);
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_tooltip_text(label);
  b->set_meta("ui_sound", "silent");
  b->set_default_cursor_shape(gfx::CursorShape::PointingHand);
  ButtonLook::bare().apply(b);
  b->set_z_index(Z_MARKER);
  b->pressed.connect(owner, [on_press, id] { on_press(id); });
  const bool baked = picture_named(id);
  auto* ring = b->make_child<HubIcon>("Ring", text_left(label, 1));
  ring->set_full_rect();
  ring->set_z_index(1);
  // Without the ring's picture the thing itself is drawn: the door, the rice bin, the stove, the water vat,
  // the fire seed's kindling, the other one of the household as their bust.
  ring->set_stand_in(thing_of(record), how_it_stands(record));
  if (!ring->set_picture(ring_texture(id), text_left(label, 1)) && !ring->shows_drawing()) {
    // The ring picture is missing: a gold-rimmed disc with the place's first
    // character; a picture that carries its name becomes a hanging sign.
    ring->set_disc_color(UIStyle::COLOR_OLD_WOOD.with_alpha(0.82f));
    if (baked) {
      ring->set_square(true);
      // Two characters fit the sign: "后山", "河床", "县城".
      std::string vertical;
      for (char32_t cp : utf8_decode(text_left(label, 2)))
        vertical += (vertical.empty() ? "" : "\n") + utf8_encode(cp);
      ring->set_glyph(vertical);
    }
  }
  if (R::flag(record, "alert")) {
    auto* alert = b->make_child<HubIcon>("Alert", "");
    alert->set_anchor(gfx::Side::Left, 0.66f);
    alert->set_anchor(gfx::Side::Right, 1.07f);
    alert->set_anchor(gfx::Side::Top, -0.02f);
    alert->set_anchor(gfx::Side::Bottom, baked ? 0.30f : 0.38f);
    alert->set_disc_color(UIStyle::COLOR_STAMP_RED);
    alert->set_picture(ALERT_TEXTURE, "");
    alert->set_z_index(4);
  }
  if (!baked) {
    auto* text = b->make_child<gfx::Label>(marker_label(record), "MarkerLabel");
    text->set_mouse_filter(gfx::MouseFilter::Ignore);
    text->set_h_align(gfx::HAlign::Center);
    text->set_z_index(3);
    if (id == "xinhuo") {
      // The shortcut's points sit on the foot of its picture, inside the button: a tap on them opens it too.
      text->set_font(UIStyle::brush_title_font(), 24);
      text->set_color(UIStyle::COLOR_GRAIN_GOLD);
      text->set_anchors_preset(gfx::LayoutPreset::BottomWide);
      text->set_offset(gfx::Side::Top, -XINHUO_LABEL_HEIGHT);
      text->set_offset(gfx::Side::Bottom, 0);
    } else {
      text->set_font(UIStyle::brush_title_font(), 24);
      text->set_color(UIStyle::COLOR_CARD_PAPER);
      // Under the ring, shifted inwards so that a marker at an edge keeps it on the screen.
      const Rect2 r = hotspot_rect(record);
      const Vec2 marker_px = marker_size(record);
      const float half = std::max(marker_px.x + 100, 300.f) / 2;
      const float centre = (r.pos.x + r.size.x / 2) * scene_w;
      const float shift = std::clamp(centre, half, std::max(half, scene_w - half)) - centre;
      text->set_anchors_preset(gfx::LayoutPreset::CenterBottom);
      text->set_offset(gfx::Side::Left, shift - half);
      text->set_offset(gfx::Side::Right, shift + half);
      text->set_offset(gfx::Side::Top, -6);
      text->set_offset(gfx::Side::Bottom, 34);
      text->set_h_align(gfx::HAlign::Center);
    }
    text->set_outline(4, UIStyle::COLOR_INK);
  }
  return b;
}

}  // namespace tv::ui
