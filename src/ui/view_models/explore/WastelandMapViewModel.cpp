// WastelandMapViewModel. Sections: texts and art tables; the header; the
// status chips; the map data; the destination; the whole view.

#include "ui/view_models/explore/WastelandMapViewModel.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/view_models/ViewReads.h"

namespace tv {

namespace {

using R = ViewReads;

// Compared as text with a candidate's `blocked_reason` in station_view. The two wordings must
// match exactly, or a household that is wholly in the party gets the "all busy" hint instead.
constexpr const char* IN_PARTY_REASON = "已编入出行队伍";
constexpr const char* HINT_ONLY_PARTY =
    "能派的人都编在出行队伍里，队伍又不能一个人都不留。先去茶馆招一名帮手，再派人驻守。";
constexpr const char* HINT_ALL_BUSY = "眼下没有空闲的人手：等在任的人卸下差事，或去茶馆再招一人。";
// Takes the finished date text first and the hours second; the date itself may come from
// DAY_FALLBACK.
constexpr const char* DAY_TEXT = "%s · 尚余%d时辰";
// Without a clock in the snapshot the day has not begun.
constexpr int64_t WHOLE_DAY_SHICHEN = 12;
constexpr const char* DAY_FALLBACK = "第%d日";
constexpr const char* RATIO_TEXT = "%d/100";
constexpr const char* FOOD_CHIP = "食物";
constexpr const char* WATER_CHIP = "水源";
constexpr const char* ENERGY_CHIP = "体力";
constexpr const char* MORALE_CHIP = "士气";
constexpr const char* FOOD_FALLBACK = "还没入囊";
constexpr const char* WATER_FALLBACK = "水囊空响";

// The map's picture of each weather; its words are the weather module's.
struct WeatherRow {
  const char* key;
  const char* icon;
};
// Several keys share one picture: both drought keys and the sandstorm use the sunny art, for
// instance. The `icon` is a name part, to which weather() adds the "weather_" prefix and art() the
// directory and extension.
constexpr WeatherRow WEATHER[] = {
    {"drought_heat", "sunny"},      {"sunny", "sunny"},
    {"drought_dry", "sunny"},       {"sandstorm", "sunny"},
    {"storm_coming", "heavy_rain"}, {"heavy_rain", "heavy_rain"},
    {"relief_rain", "sunny"},       {"cloudy", "cloudy"},
    {"blizzard", "blizzard"},
};
// Picture for a key the table lacks. Its own empty key is not looked up; the row is simply the
// starting value of the search.
constexpr WeatherRow WEATHER_OTHER = {"", "sunny"};

struct DangerRow {
  const char* level;
  const char* desc;
  const char* color;  // the palette token
};
// "unknown" has no row on purpose of the lookup: it ends at DANGER_OTHER, as does a misspelt
// level.
constexpr DangerRow DANGER[] = {
    {"safe", "【庇护所 · 安全】", "COLOR_LIFE_GREEN"},
    {"neutral", "【荒野 · 谨慎】", "COLOR_INK"},
    {"danger", "【险地 · 先探】", "COLOR_FAMINE_RED"},
};
constexpr DangerRow DANGER_OTHER = {"", "【未知 · 迷雾】", "COLOR_CRACKED_EARTH"};

struct ArtRow {
  const char* node_id;
  const char* code;
};
// These codes belong to the "map_ui_" pictures and do not carry over to PREVIEWS: the riverbed is
// 02_01 here but 01_02 there, where 02_01 is the back mountain. A new node needs its own entry in
// both tables.
constexpr ArtRow MAP_ICONS[] = {{"village", "01_01"},  {"riverbed", "02_01"},  {"back_mountain", "02_02"},
                                {"liu_well", "02_03"}, {"abandoned", "03_01"}, {"ruins", "03_02"},
                                {"post", "03_03"},     {"salt_flat", "03_04"}, {"county", "04_03"},
                                {"oasis", "04_04"},    {"unknown", "05_04"}};
// There is no row for "unknown", so that node has a map icon but an empty preview path.
constexpr ArtRow PREVIEWS[] = {{"village", "01_01"},   {"riverbed", "01_02"}, {"back_mountain", "02_01"},
                               {"liu_well", "02_02"},  {"post", "03_01"},     {"salt_flat", "03_02"},
                               {"abandoned", "04_01"}, {"ruins", "04_02"},    {"county", "05_01"},
                               {"oasis", "05_02"}};

// Button art by the card's slot kind.
constexpr const char* BUTTON_ART_BLOCKED = "btn_action_blocked";

// Turns a bare art name into a full path under ART_DIR, so the tables and callers must leave out
// both the directory and the ".png".
std::string art(std::string_view name) {
  return std::string(WastelandMapViewModel::ART_DIR) + std::string(name) + ".png";
}

Value size_of(int64_t x, int64_t y) { return Value{{"x", x}, {"y", y}}; }

// The value of the first supply row whose name is in `names`, else the fallback.
std::string supply_value(const Value& supplies, std::initializer_list<std::string_view> names,
                         const char* fallback) {
  // The order of the rows decides, not the order of the names. If the store lists "浑水" before
  // "清水", the water chip shows the muddy water's value, even though "清水" stands first in the
  // caller's list.
  for (const Value& row : supplies) {
    if (!row.is_object()) continue;
    const std::string name = R::text(row, "name");
    if (std::find(names.begin(), names.end(), name) != names.end()) return R::text(row, "value", fallback);
  }
  return fallback;
}

Value chip(const char* title, const std::string& value, const std::string& icon) {
  return Value{{"title", title}, {"value", value}, {"icon", icon}};
}

}  // namespace

// ============================================================================
// Tables
// ============================================================================

Value WastelandMapViewModel::weather(const std::string& key) {
  // Starts on the fallback row and moves off it on a match, so the pointer is valid for an unknown
  // key too. "sandstorm" ends as ART_DIR plus "weather_sunny.png", while its words are still asked
  // for under the original key.
  const WeatherRow* row = &WEATHER_OTHER;
  for (const WeatherRow& r : WEATHER) {
    if (key == r.key) row = &r;
  }
  return Value{{"text", IWeatherSystem::weather_text_for_weather(key)},
               {"icon", art(std::string("weather_") + row->icon)}};
}

Value WastelandMapViewModel::danger(const std::string& level) {
  const DangerRow* row = &DANGER_OTHER;
  for (const DangerRow& r : DANGER) {
    if (level == r.level) row = &r;
  }
  return Value{{"desc", row->desc}, {"color", row->color}};
}

std::string WastelandMapViewModel::map_icon(const std::string& node_id) {
  // The result is a full path or an empty string; build_map_view relies on the empty string to
  // fall back to the node's own icon.
  for (const ArtRow& r : MAP_ICONS) {
    if (node_id == r.node_id) return art(std::string("map_ui_") + r.code);
  }
  return "";
}

std::string WastelandMapViewModel::preview_image(const std::string& node_id) {
  for (const ArtRow& r : PREVIEWS) {
    if (node_id == r.node_id) return art(std::string("world_preview_") + r.code);
  }
  return "";
}

std::string WastelandMapViewModel::first_visit_reward_text(const Value& rewards) {
  std::vector<std::string> parts;
  // Anything but an object skips the loop and ends in the stock sentence, just like an object
  // whose counts are zero, negative or not numbers. Counts of 2 and 0 therefore list the first
  // item alone, as its name followed by " ×2".
  if (rewards.is_object()) {
    for (const auto& [id, count] : rewards.items()) {
      if (count.is_number() && as_int(count) > 0)
        parts.push_back(PlayerFacingNames::name_of(id) + " ×" + std::to_string(as_int(count)));
    }
  }
  return parts.empty() ? std::string(NO_FIRST_VISIT_REWARD) : join(parts, "\u3000");
}

// ============================================================================
// The header
// ============================================================================

std::string WastelandMapViewModel::day_text(const Value& snapshot, int64_t fallback_day) {
  const Value& clock = R::section(snapshot, "clock_overview");
  // In month mode the clock's header text is passed over and the calendar's date is used. Each
  // later source is tried only while the date is still empty.
  std::string date = R::flag(clock, "month_mode") ? std::string() : R::text(clock, "header_text");
  if (date.empty()) date = R::text(R::section(snapshot, "calendar_overview"), "date_text");
  // Last resort when neither read model has a date. With no clock, no calendar and a fallback day
  // of 3, the header reads "第3日 · 尚余12时辰".
  if (date.empty()) date = fmt(DAY_FALLBACK, fallback_day);
  return fmt(DAY_TEXT, date, R::whole(clock, "shichen_left", WHOLE_DAY_SHICHEN));
}

// ============================================================================
// The whole view
// ============================================================================

// The station record with `assign_hint`: what to do when nobody can be sent.
// The squad keeps at least one member, so a household whose every hand is in
// the party has to hire before anyone can stay at a node.
Value WastelandMapViewModel::station_view(const Value& station) {
  // Works on a copy and adds one key, so the record's other fields reach the page unchanged. A
  // station that is not an object becomes an empty one that still carries `assign_hint`.
  Value view = station.is_object() ? station : Value::object();
  const Value& candidates = R::list(station, "candidates");
  // The second flag starts true and one candidate with another reason clears it. With one person
  // in the party and one on duty elsewhere, it ends false and HINT_ALL_BUSY is chosen.
  bool any_free = false, all_in_party = true;
  for (const Value& c : candidates) {
    if (R::flag(c, "available")) any_free = true;
    if (R::text(c, "blocked_reason") != IN_PARTY_REASON) all_in_party = false;
  }
  std::string hint;
  // The empty test matters: with no candidates the loop leaves "nobody free, all in party"
  // standing, which would otherwise give the party hint to a station that lists nobody.
  if (!any_free && !candidates.empty()) hint = all_in_party ? HINT_ONLY_PARTY : HINT_ALL_BUSY;
  view["assign_hint"] = hint;
  return view;
}

Value WastelandMapViewModel::build_map_view(const Value& snapshot) {
  const Value& explore = R::section(snapshot, "explore_overview");
  const Value& squad = R::section(snapshot, "squad_overview");
  // A snapshot without a position puts the party in the village, and one without a selection
  // selects the current place, so the destination panel has an id in both cases.
  const std::string current = R::text(explore, "current_node_id", "village");
  const std::string selected = R::text(explore, "selected_node_id", current);
  const Value& node = R::section(explore, "selected_node");
  // The explore model's weather wins over the snapshot's top-level one; the day below follows the
  // same order. "drought_heat" applies only when the explore model has no weather key.
  const std::string weather_key =
      has(explore, "weather") ? R::text(explore, "weather") : R::text(snapshot, "weather", "drought_heat");
  const Value& supplies = R::list(explore, "supplies");
  const int64_t fallback_day = has(explore, "day") ? R::whole(explore, "day") : R::whole(snapshot, "day", 1);

  Value view = Value::object();
  // Only the icon of this lookup is used. The header's words come from the shared weather_text
  // read, which is given the same key so that picture and words agree.
  const Value sky = weather(weather_key);
  view["header"] = Value{{"title_asset", art("000_title_tolvash_map")},
                         {"day_text", day_text(snapshot, fallback_day)},
                         {"weather_text", R::weather_text(snapshot, weather_key)},
                         {"weather_icon", sky["icon"]}};

  std::string morale = R::text(R::section(squad, "status_overview"), "morale");
  // Three steps: the squad's own morale text, then the snapshot's number as a ratio (58 becomes
  // "58/100"), then the fixed default text.
  if (morale.empty())
    morale =
        has(snapshot, "morale") ? fmt(RATIO_TEXT, R::whole(snapshot, "morale")) : std::string(DEFAULT_MORALE);
  // The chips go out as food, water, energy, morale. The names given to supply_value are display
  // names, so renaming a supply in the read model without adding it here drops that chip to its
  // fallback text.
  view["status_row"] = Value::array(
      {chip(FOOD_CHIP, supply_value(supplies, {"干粮", "食物", "口粮"}, FOOD_FALLBACK),
            art("icon_grain_sack")),
       chip(WATER_CHIP, supply_value(supplies, {"清水", "净水", "水源", "浑水"}, WATER_FALLBACK),
            art("icon_water_bowl")),
       chip(ENERGY_CHIP, fmt(RATIO_TEXT, R::whole(snapshot, "energy", DEFAULT_ENERGY)), art("icon_energy")),
       chip(MORALE_CHIP, morale, art("icon_morale"))});

  Value nodes = Value::array();
  for (const Value& n : R::list(explore, "nodes")) {
    // A broken entry becomes an empty object rather than being dropped, so the list keeps its
    // length and positions. The copy is needed because `map_icon` is written into it.
    Value copy = n.is_object() ? n : Value::object();
    const std::string icon = map_icon(R::text(copy, "id"));
    // The art table has the first say; a node it does not know keeps the `icon` it came with.
    copy["map_icon"] = icon.empty() ? R::text(copy, "icon") : icon;
    nodes.push_back(std::move(copy));
  }
  // The sizes and the offset are fixed values, not derived from the nodes. They describe one
  // coordinate layout together with the background picture, so changing one alone can shift nodes
  // against the map.
  view["map_data"] = Value{{"bg_image", art("bg_map")},
                           {"map_canvas_size", size_of(941, 1672)},
                           {"node_space_size", size_of(820, 1200)},
                           {"node_offset", size_of(54, 118)},
                           {"node_area_size", size_of(830, 1430)},
                           {"map_viewport_hint", size_of(0, 760)},
                           {"current_node_id", current},
                           {"selected_node_id", selected},
                           {"nodes", std::move(nodes)},
                           {"routes", R::list(explore, "routes")}};

  // A missing danger level is read as "unknown" both here and in the view below, which keeps the
  // level, its words and its colour in step.
  const Value threat = danger(R::text(node, "danger_level", "unknown"));
  const std::string description =
      has(node, "description") ? R::text(node, "description") : R::text(node, "desc");
  // The id comes from `selected_node_id` while the details come from `selected_node`, so the two
  // must describe the same place. Without the record the name is empty, yet the id and the preview
  // art still follow the selection.
  view["destination_info"] =
      Value{{"node_id", selected},
            {"name", R::text(node, "name")},
            {"danger_level", R::text(node, "danger_level", "unknown")},
            {"danger_desc", threat["desc"]},
            {"danger_color", threat["color"]},
            {"description", description},
            {"is_current", selected == current},
            {"status", R::text(node, "status")},
            {"scene_image", R::text(node, "scene_image")},
            {"preview_image", preview_image(selected)},
            {"scene_tagline", R::text(node, "scene_tagline")},
            {"category", R::text(node, "category", "story")},
            {"scene_actions", R::list(node, "scene_actions")},
            {"first_visit_rewards", R::copy_dict(node, "first_visit_rewards")},
            {"first_visit_reward_text", first_visit_reward_text(R::section(node, "first_visit_rewards"))},
            {"event", R::copy_dict(node, "event")},
            {"supplies", R::list(node, "supplies")},
            {"station", station_view(R::section(explore, "station"))}};

  Value actions = Value::array();
  for (const Value& a : R::list(explore, "actions")) {
    // Unlike the nodes above, an entry that is not an object is dropped, so positions in this list
    // may differ from those in the read model.
    if (!a.is_object()) continue;
    Value card = a;
    // A card without a button type takes the "blocked" art, the same picture as its disabled
    // texture, so it looks the same in both states.
    card["texture"] = art("btn_action_" + R::text(a, "action_btn_type", "blocked"));
    card["disabled_texture"] = art(BUTTON_ART_BLOCKED);
    actions.push_back(std::move(card));
  }
  view["actions"] = std::move(actions);
  view["travel_log"] = R::list(explore, "travel_log");
  return view;
}

}  // namespace tv
