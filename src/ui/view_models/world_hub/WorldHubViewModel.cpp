// WorldHubViewModel. Sections: texts and constant tables (operators, weather,
// hotspots, context actions); the HUD; the layers; build; the forwarders to
// the crisis and ledger models.

#include "ui/view_models/world_hub/WorldHubViewModel.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/world_hub/HubCrisisCardModel.h"
#include "ui/view_models/world_hub/ResourceLedgerViewModel.h"

namespace tv {

namespace {

using R = ViewReads;

// --- Player-facing texts -------------------------------------------------------
// The two operators' ids in the character catalogue, which names them.
constexpr const char* NAME_ZU = "zu";
// These two ids serve only to look up names. The operator hotspots below carry other ids,
// "gu_qingyi" and "shen_ling", as their operator_id, so the two kinds must not be swapped.
constexpr const char* NAME_VUZ = "vuz";
constexpr const char* DAY_TIME_DEFAULT = "第%d日 · 午后";
constexpr const char* REMAINING_TIME = "尚余%d时辰";
// Without a clock in the snapshot the day has not begun.
constexpr int64_t WHOLE_DAY_SHICHEN = 12;
constexpr const char* FOOD_TEXT = "%d斤";
constexpr const char* WATER_TEXT = "%d升";
constexpr const char* HEALTH_TEXT = "%d/100·%s";
// Word and tooltip shown when the health overview brings no status or risk text of its own.
constexpr const char* HEALTH_WORD = "安稳";
constexpr const char* HEALTH_TOOLTIP = "肠胃风险0/100";
constexpr const char* ENERGY_TEXT = "%d/100";
constexpr const char* LAYER_HOME = "家";
constexpr const char* LAYER_MANOR = "庄园";
constexpr const char* LAYER_WORLD = "世界";
constexpr const char* MARKER_DEFAULT = "查看";
// Month mode puts these four texts over the home layer's rest and labour cards; the tables below
// keep the everyday wording.
constexpr const char* MONTH_REST_TITLE = "推进一旬";
constexpr const char* MONTH_REST_DESC = "合上这一旬的账页，岁月往前十日";
constexpr const char* MONTH_COUNCIL_TITLE = "月度议事";
constexpr const char* MONTH_COUNCIL_DESC = "定本旬侧重，看整月营生";

constexpr const char* PORTRAIT_ZU = "assets/images/transparent/00_npc/000_ShenLin.png";
constexpr const char* PORTRAIT_VUZ = "assets/images/transparent/00_npc/001_GuQingYi.png";
constexpr const char* BODY_ZU = "assets/images/transparent/00_npc/body/ShenLin_Half.png";
constexpr const char* BODY_VUZ = "assets/images/transparent/00_npc/body/GuQingYi_Half.png";
constexpr const char* KNOWLEDGE_SEAL = "assets/images/transparent/23_assetV2/seal_knowledge_mark.png";

constexpr const char* DEFAULT_WEATHER = "drought_dry";
constexpr const char* DEFAULT_DAY_PHASE = "afternoon";

constexpr const char* ICON_SUN = "assets/images/transparent/02_survival/045_weather_sun.png";
constexpr const char* ICON_CLOUDY = "assets/images/transparent/02_survival/047_weather_cloudy.png";
constexpr const char* ICON_STORM = "assets/images/transparent/32_village_build_v3/icons/weather_storm.png";
constexpr const char* ICON_RAIN = "assets/images/transparent/32_village_build_v3/icons/weather_rain.png";
constexpr const char* ICON_PARTLY = "assets/images/transparent/02_survival/046_weather_partly_cloudy.png";

// The picture of each weather; its words are the weather module's.
struct WeatherRow {
  // Compared with the snapshot's weather key in weather_row. A key without a row here gets the sun
  // icon.
  const char* key;
  const char* icon;
};
constexpr WeatherRow WEATHER[] = {
    {"drought_heat", ICON_SUN},   {"drought_dry", ICON_SUN},  {"cloudy_wind", ICON_CLOUDY},
    {"storm_coming", ICON_STORM}, {"relief_rain", ICON_RAIN}, {"clear_after_rain", ICON_PARTLY},
};

// --- Hotspot tables ---------------------------------------------------------------
// A row names one target: a home space, an operator, or a route (with its
// parameters and focus given as JSON, "" for none). An operator's row is
// labelled by the person's id, which their catalogue name replaces.
struct HotspotRow {
  // Alert marks and marker texts are matched by this id, so the same place keeps the same id in
  // each table where it appears.
  const char* id;
  const char* label;
  // Position and size are passed on unchanged as the "rect" of the spot. In the tables below they
  // lie between 0 and 1, and x + w does not go past 1.
  double x, y, w, h;
  const char* home_space;
  const char* operator_id;
  const char* route;
  const char* params;
  const char* focus;
};

// Used when the operator is not OPERATOR_GU, so the person standing in the room is "gu_qingyi".
// The door's home_space names the other half of the home, which is how inner and outer lead to
// each other.
constexpr HotspotRow HOME_INNER_SHEN[] = {
    {"home_door", "门外", 0.05, 0.2, 0.2, 0.24, "outer", "", "", "", ""},
    {"rice_jar", "米缸", 0.35, 0.35, 0.18, 0.15, "", "", "inventory", "", "grain"},
    {"stove", "灶台", 0.76, 0.54, 0.22, 0.15, "", "", "cooking", "", ""},
    {"gu_qingyi", "vuz", 0.72, 0.35, 0.2, 0.16, "", "gu_qingyi", "", "", ""},
    {"xinhuo", "薪火", 0.8, 0.108, 0.12, 0.065, "", "", "inventory", R"({"open_xinhuo":true})", ""},
};
// The same five places as the table above, moved to fit the other operator's room, with
// "shen_ling" as the person present. An id changed in one table has to change in the other, or its
// alert and state words are lost for one operator.
constexpr HotspotRow HOME_INNER_GU[] = {
    {"home_door", "门外", 0.05, 0.2, 0.2, 0.24, "outer", "", "", "", ""},
    {"rice_jar", "米缸", 0.42, 0.31, 0.16, 0.13, "", "", "inventory", "", "grain"},
    {"stove", "灶台", 0.78, 0.53, 0.22, 0.15, "", "", "cooking", "", ""},
    {"shen_ling", "zu", 0.62, 0.33, 0.18, 0.14, "", "shen_ling", "", "", ""},
    {"xinhuo", "薪火", 0.8, 0.108, 0.12, 0.065, "", "", "inventory", R"({"open_xinhuo":true})", ""},
};
// In the yard the other person stands in the open ground left of the house,
// clear of the water jar, the drying mat and the rack.
constexpr HotspotRow HOME_OUTER_SHEN[] = {
    {"home_door", "屋内", 0.75, 0.24, 0.18, 0.14, "inner", "", "", "", ""},
    {"water_jar", "水缸", 0.64, 0.39, 0.22, 0.16, "", "", "world_hub", R"({"layer":"home"})", "river_water"},
    {"rice_jar", "晾粮", 0.44, 0.53, 0.2, 0.1, "", "", "inventory", "", "grain"},
    {"gu_qingyi", "vuz", 0.26, 0.3, 0.18, 0.15, "", "gu_qingyi", "", "", ""},
};
// The water jar leads back to the hub's own home layer with the focus "river_water", the same
// value as HubCrisisCardModel::WATER_FOCUS. The "rice_jar" id is kept for the drying grain, so it
// shares the jar's alert and its grain state.
constexpr HotspotRow HOME_OUTER_GU[] = {
    {"home_door", "屋内", 0.72, 0.23, 0.2, 0.15, "inner", "", "", "", ""},
    {"water_jar", "水缸", 0.76, 0.47, 0.16, 0.13, "", "", "world_hub", R"({"layer":"home"})", "river_water"},
    {"rice_jar", "晾粮", 0.48, 0.49, 0.22, 0.13, "", "", "inventory", "", "grain"},
    {"shen_ling", "zu", 0.26, 0.3, 0.18, 0.15, "", "shen_ling", "", "", ""},
};
// None of these ids is one of the four that marker_text treats specially, so the markers here show
// the bare place name.
constexpr HotspotRow MANOR[] = {
    {"tea_house", "茶馆", 0.02, 0.19, 0.2, 0.18, "", "", "tea_house", "", ""},
    {"farm", "农田", 0.35, 0.36, 0.22, 0.16, "", "", "household_ledger", R"({"active_tab":"land"})", ""},
    {"workshop", "工坊", 0.68, 0.48, 0.22, 0.16, "", "", "workshop", "", ""},
    {"construction", "庄园营建", 0.6, 0.3, 0.22, 0.16, "", "", "village_build", "", ""},
    {"warehouse", "仓房", 0.7, 0.22, 0.2, 0.14, "", "", "inventory", "", ""},
    {"trade", "商路", 0.34, 0.17, 0.2, 0.14, "", "", "market", "", ""},
    {"roster", "角色簿", 0.795, 0.385, 0.18, 0.15, "", "", "role_book", "", ""},
};
// The passthrough keeps the router from folding the map back into the world layer.
constexpr HotspotRow WORLD[] = {
    {"riverbed", "河床探索", 0.48, 0.44, 0.22, 0.16, "", "", "wasteland_map",
     R"({"_world_hub_passthrough":true})", "riverbed"},
    {"county", "县城", 0.55, 0.25, 0.22, 0.16, "", "", "market", "", ""},
    {"back_mountain", "后山猎场", 0.72, 0.33, 0.22, 0.16, "", "", "hunting", "", ""},
    // The wilds are hunted through the household's wilderness-hunt entry in the journal.
    {"wilderness", "荒野探索", 0.72, 0.43, 0.23, 0.15, "", "", "quest_journal", "", "wilderness_hunt"},
};

// N is deduced from the array itself, so a table can grow without a count to update. It works on
// real arrays only; a pointer to rows would not match.
template <size_t N>
Value hotspot_list(const HotspotRow (&rows)[N]) {
  Value list = Value::array();
  for (const HotspotRow& r : rows) {
    Value spot =
        Value{{"id", r.id},
              {"label", *r.operator_id ? PlayerFacingNames::person_name(r.label) : std::string(r.label)},
              {"rect", {{"x", r.x}, {"y", r.y}, {"width", r.w}, {"height", r.h}}}};
    // Empty columns leave their key out instead of writing "", so a reader can tell the kind of
    // target by which key is present.
    if (*r.home_space) spot["target_home_space"] = r.home_space;
    if (*r.operator_id) spot["operator_id"] = r.operator_id;
    if (*r.route) spot["target_route"] = r.route;
    // Text that does not parse as JSON becomes an empty object, so a typing error in a table loses
    // the parameters without stopping the build.
    if (*r.params) spot["params"] = parse_json(r.params).value_or(Value::object());
    if (*r.focus) spot["focus_id"] = r.focus;
    list.push_back(std::move(spot));
  }
  return list;
}

// --- Context actions ----------------------------------------------------------------
struct ContextRow {
  // Month mode finds the cards to rewrite by the ids "rest" and "labor"; renaming either in the
  // home table would leave the everyday card in place.
  const char* id;
  const char* title;
  const char* description;
  const char* icon_text;
  // Either "modal" or empty in these tables. A card with an empty mode gets no execute_mode key
  // and is described by its route alone.
  const char* mode;
  const char* route;
  const char* params;
  const char* focus;
  const char* icon;
};
// All three cards are modal and name no route. The focus "river_water" belongs to the labour card
// and has to go when that card turns into the council.
constexpr ContextRow HOME_ACTIONS[] = {
    {"family", "家人近况", "查看家人", "伴", "modal", "", "", "", ""},
    {"labor", "今日劳作", "安排求生", "具", "modal", "", "", "river_water", ""},
    {"rest", "歇息一下", "回到家中", "席", "modal", "", "", "", ""},
};
constexpr ContextRow MANOR_ACTIONS[] = {
    {"population_labor", "人口", "查看人口与岗位", "人", "modal", "", "", "", ""},
    {"industry_ledger", "家业账簿", "查看田产、产业与契产", "账", "", "household_ledger", "", "", ""},
    {"modern_tech", "薪火天工录", "推演此世天工", "知", "", "tech_tree", "", "", KNOWLEDGE_SEAL},
    {"village_risk", "村情风险", "查看村庄风险", "险", "modal", "", "", "", ""},
};
constexpr ContextRow WORLD_ACTIONS[] = {
    {"nearby", "探索河床", "打开烬原行图", "行", "", "wasteland_map", R"({"_world_hub_passthrough":true})",
     "riverbed", ""},
    {"hunting", "后山狩猎", "追踪今日兽迹", "猎", "", "hunting", "", "", ""},
    {"supplies", "探索行囊", "整理物资", "仓", "", "inventory", "", "", ""},
    {"market", "县城集市", "选择铺面", "市", "", "market", "", "", ""},
};

template <size_t N>
Value context_list(const ContextRow (&rows)[N]) {
  Value list = Value::array();
  for (const ContextRow& r : rows) {
    // Five keys are written for each card; the optional ones follow the same rule as the hotspots
    // and are added only when their column is filled.
    Value card = Value{{"id", r.id},
                       {"title", r.title},
                       {"description", r.description},
                       {"icon_text", r.icon_text},
                       {"compact_layout", true}};
    if (*r.mode) card["execute_mode"] = r.mode;
    if (*r.route) card["target_route"] = r.route;
    if (*r.params) card["params"] = parse_json(r.params).value_or(Value::object());
    if (*r.focus) card["focus_id"] = r.focus;
    if (*r.icon) card["icon"] = r.icon;
    list.push_back(std::move(card));
  }
  return list;
}

// --- The HUD ------------------------------------------------------------------------

Value hud(const Value& snapshot, bool operator_gu, const Value& weather, int64_t chronicle_badge,
          bool chronicle_alert) {
  const Value& clock = R::section(snapshot, "clock_overview");
  const Value& health = R::section(snapshot, "household_health_overview");
  const Value& economy = R::section(snapshot, "economy");
  // The overview's figure has precedence. Without it the snapshot's household_health is read, with
  // 100 as the default, so a bare snapshot shows "100/100·安稳".
  const int64_t health_value =
      has(health, "health") ? R::whole(health, "health") : R::whole(snapshot, "household_health", 100);
  // A top-level energy figure wins over the one in the player section, even when it is 0, because
  // the test is for presence and not for value.
  const int64_t energy = has(snapshot, "energy") ? R::whole(snapshot, "energy")
                                                 : R::whole(R::section(snapshot, "player"), "energy");
  const int64_t silver = R::whole(R::section(snapshot, "market"), "silver_wen");

  Value out = Value::object();
  out["operator_name"] = PlayerFacingNames::person_name(operator_gu ? NAME_VUZ : NAME_ZU);
  out["operator_avatar"] = operator_gu ? PORTRAIT_VUZ : PORTRAIT_ZU;
  // Without a header text the line is made from the day number: day 4 reads "第4日 · 午后", whatever
  // day_phase says.
  out["day_time"] = has(clock, "header_text") ? R::text(clock, "header_text")
                                              : fmt(DAY_TIME_DEFAULT, R::whole(snapshot, "day", 1));
  out["remaining_time"] = fmt(REMAINING_TIME, R::whole(clock, "shichen_left", WHOLE_DAY_SHICHEN));
  // weather must already carry "short_text", which weather_row does not set; build adds it before
  // calling here.
  out["weather_text"] = weather["short_text"];
  out["weather_icon"] = weather["icon"];
  // Food and water are cut at 0 for display, so a negative stock never reaches the player. Energy
  // and health are printed as they come.
  out["food_text"] =
      fmt(FOOD_TEXT, std::max<int64_t>(0, R::whole(R::section(snapshot, "food_overview"), "total_food_jin")));
  out["water_text"] = fmt(WATER_TEXT, std::max<int64_t>(0, R::whole(economy, "camp_water")));
  out["health_text"] = fmt(HEALTH_TEXT, health_value, R::text(health, "status", HEALTH_WORD));
  out["health_status"] = R::text(health, "status_key", "positive");
  out["health_tooltip"] = R::text(health, "risk_text", HEALTH_TOOLTIP);
  out["energy_text"] = fmt(ENERGY_TEXT, energy);
  out["silver_text"] = PlayerFacingNames::format_money_wen(silver, true);
  out["silver_icon"] = PlayerFacingNames::currency_icon_for_wen(silver);
  out["chronicle_badge"] = chronicle_badge;
  out["chronicle_alert"] = chronicle_alert;
  return out;
}

// The text under a marker: the place's name and how it stands today. The
// state words come from the home layer's flags; the name stays the record's
// own, so the yard's drying rack reads as the rack and not as the rice jar.
std::string marker_text(const Value& spot, const Value& home) {
  // The four ids handled below depend on flags in home. Any other id falls through to its label,
  // which is why the manor and world layers can pass an empty object.
  const std::string id = R::text(spot, "id");
  const std::string label = R::text(spot, "label", MARKER_DEFAULT);
  if (id == "water_jar") return fmt("%s · %s", label, R::flag(home, "water_full") ? "有水" : "见底");
  if (id == "rice_jar") return fmt("%s · %s", label, R::flag(home, "grain_full") ? "尚有余粮" : "空");
  if (id == "stove") return fmt("%s · %s", label, R::flag(home, "stove_lit") ? "燃着" : "冷灶");
  // This marker drops the place name: with 7 points and the flag set it reads "7点", and without
  // the flag the points are not shown even if there are some.
  if (id == "xinhuo")
    return R::flag(home, "xinhuo_activated") ? fmt("%d点", R::whole(home, "xinhuo_points", 0))
                                             : std::string("未醒");
  return label;
}

// Hotspot copies with their alert marks and marker texts.
Value marked(Value hotspots, const Value& alert_ids, const Value& home) {
  Value out = Value::array();
  for (Value& spot : hotspots) {
    if (!spot.is_object()) continue;
    bool alert = false;
    // An id in the list marks the spot wherever it occurs, so an alert on "rice_jar" shows in the
    // room and in the yard. Ids that match no spot of this layer have no effect.
    for (const Value& id : alert_ids) alert = alert || id == spot["id"];
    spot["alert"] = alert;
    spot["marker_text"] = marker_text(spot, home);
    out.push_back(std::move(spot));
  }
  return out;
}

}  // namespace

// --- Tables ------------------------------------------------------------------------------

Value WorldHubViewModel::home_hotspots(const std::string& home_space, const std::string& operator_id) {
  // Anything other than "outer" counts as the inner room, and any operator other than OPERATOR_GU
  // gets the other person's tables, so an unknown value still yields a full list.
  const bool outer = home_space == "outer";
  const bool gu = operator_id == OPERATOR_GU;
  if (outer) return gu ? hotspot_list(HOME_OUTER_GU) : hotspot_list(HOME_OUTER_SHEN);
  return gu ? hotspot_list(HOME_INNER_GU) : hotspot_list(HOME_INNER_SHEN);
}

Value WorldHubViewModel::manor_hotspots() { return hotspot_list(MANOR); }

Value WorldHubViewModel::world_hotspots() { return hotspot_list(WORLD); }

Value WorldHubViewModel::context_actions_for_layer(const std::string& layer_id) {
  // The home cards are the fallback for layer ids that are neither "manor" nor "world".
  if (layer_id == "manor") return context_list(MANOR_ACTIONS);
  if (layer_id == "world") return context_list(WORLD_ACTIONS);
  return context_list(HOME_ACTIONS);
}

Value WorldHubViewModel::context_actions_for_layer(const std::string& layer_id, bool monthly,
                                                   bool council_open) {
  // The cards are built fresh on each call, so the edits below touch this copy and not the tables.
  // Only the home layer has the ids "rest" and "labor"; the other layers come back unchanged in
  // month mode too.
  Value actions = context_actions_for_layer(layer_id);
  if (!monthly) return actions;
  // In month mode the rest moves the calendar a ten-day on, and, once the
  // council sits (the thirtieth day), the labour card becomes the council.
  for (Value& a : actions) {
    // A copy of the id, taken before the council branch overwrites it.
    const std::string id = R::text(a, "id");
    if (id == "rest") {
      a["title"] = MONTH_REST_TITLE;
      a["description"] = MONTH_REST_DESC;
    } else if (id == "labor" && council_open) {
      a["id"] = "monthly_council";
      a["title"] = MONTH_COUNCIL_TITLE;
      a["description"] = MONTH_COUNCIL_DESC;
      // The labour card comes in as "modal" with a focus. Both have to change together with the
      // route, or the card would keep asking for the labour popup.
      a["execute_mode"] = "navigate";
      a["target_route"] = "period_council";
      a.erase("focus_id");
    }
  }
  return actions;
}

Value WorldHubViewModel::weather_row(const std::string& weather_key) {
  // Set first and replaced on a match, so an unknown key still has a picture.
  const char* icon = ICON_SUN;
  for (const WeatherRow& row : WEATHER)
    if (weather_key == row.key) icon = row.icon;
  return Value{
      {"key", weather_key}, {"text", IWeatherSystem::weather_text_for_weather(weather_key)}, {"icon", icon}};
}

// --- The hub view ---------------------------------------------------------------------------

Value WorldHubViewModel::build(const Value& snapshot, const Value& survival_view,
                               const std::string& operator_id, const std::string& home_space) {
  const bool gu = operator_id == OPERATOR_GU;
  // Normalised here so that the "space" shown and the hotspots chosen agree: an unknown space such
  // as "attic" becomes "inner" for both.
  const std::string space = home_space == "outer" ? "outer" : "inner";

  // Built first because the alert marks and the chronicle signal are both derived from it. It is
  // moved into the view near the end, so code that reads it has to stay above that move.
  Value crisis = _build_crisis(snapshot, survival_view);
  const Value alert_ids = _alert_hotspot_ids(crisis);

  const Value& overview = R::section(snapshot, "weather_overview");
  // The overview's current weather wins over the snapshot's plain key. The same key then picks the
  // icon and the text and is returned as weather_key.
  const std::string weather_key =
      has(overview, "current") ? R::text(overview, "current") : R::text(snapshot, "weather", DEFAULT_WEATHER);
  Value weather = weather_row(weather_key);
  const std::string weather_text = R::weather_text(snapshot, weather_key);
  // Both kinds of separator are turned into the HUD's dot: "A / B｜C" becomes "A · B · C".
  weather["short_text"] = replace_all(replace_all(weather_text, " / ", " · "), "｜", " · ");

  const std::string pending_story = R::text(R::section(snapshot, "mainline"), "pending_story_id");
  // A waiting mainline story counts as one more entry: 2 new side stories and a pending story give
  // a badge of 3.
  const int64_t chronicle_badge = R::whole(survival_view, "new_side_count") + (pending_story.empty() ? 0 : 1);
  // The chronicle can light up with a badge of 0, when the crisis card's own action leads there.
  const bool chronicle_alert = chronicle_badge > 0 || _action_requests_chronicle(R::section(crisis, "action"),
                                                                                 R::text(crisis, "source"));

  const Value& flags = R::section(snapshot, "story_flags");
  const Value& economy = R::section(snapshot, "economy");
  const Value& xinhuo = R::section(snapshot, "xinhuo");
  Value home = Value::object();
  home["title"] = LAYER_HOME;
  home["space"] = space;
  // The limit is a quarter of a day's supply and is exclusive: 0.25 days still reads as empty, so
  // a marker can say so while the HUD shows a few litres left.
  home["water_full"] = R::real(economy, "water_days") > 0.25;
  home["grain_full"] = R::real(economy, "food_days") > 0.25;
  // Follows a story flag and not the state of the stove, so the marker says nothing about whether
  // a meal was cooked today.
  home["stove_lit"] = R::flag(flags, "first_meal_done");
  home["xinhuo_points"] = R::whole(xinhuo, "points");
  home["xinhuo_activated"] = R::flag(xinhuo, "activated");
  // marked reads the water, grain, stove and xinhuo entries of home, so they have to be set before
  // this line. If one were set later, its marker would show the empty state.
  home["hotspots"] = marked(home_hotspots(space, gu ? OPERATOR_GU : OPERATOR_SHEN), alert_ids, home);
  Value layers = Value::object();
  layers["home"] = std::move(home);
  layers["manor"] =
      Value{{"title", LAYER_MANOR}, {"hotspots", marked(manor_hotspots(), alert_ids, Value::object())}};
  layers["world"] =
      Value{{"title", LAYER_WORLD}, {"hotspots", marked(world_hotspots(), alert_ids, Value::object())}};

  Value view = Value::object();
  // The view describes both people: the operator with a portrait, and the other one as the npc
  // with a half-length picture. The npc fields therefore test gu the opposite way round.
  view["operator"] = Value{{"id", gu ? OPERATOR_GU : OPERATOR_SHEN},
                           {"name", PlayerFacingNames::person_name(gu ? NAME_VUZ : NAME_ZU)},
                           {"portrait", gu ? PORTRAIT_VUZ : PORTRAIT_ZU},
                           {"npc_portrait", gu ? BODY_ZU : BODY_VUZ},
                           {"npc_name", PlayerFacingNames::person_name(gu ? NAME_ZU : NAME_VUZ)}};
  view["hud"] = hud(snapshot, gu, weather, chronicle_badge, chronicle_alert);
  view["crisis"] = std::move(crisis);
  // This list holds the everyday home cards even in month mode; the month-aware versions are in
  // layer_actions below.
  view["context_actions"] = context_actions_for_layer("home");
  const bool monthly = R::flag(flags, "chapter1_day30_summary_completed");
  // Asked separately from month mode, because the labour card gives way to the council only when
  // both hold.
  const bool council = HubCrisisCardModel::council_open(snapshot);
  view["layer_actions"] = Value{{"home", context_actions_for_layer("home", monthly, council)},
                                {"manor", context_actions_for_layer("manor", monthly, council)},
                                {"world", context_actions_for_layer("world", monthly, council)}};
  view["layers"] = std::move(layers);
  view["weather_key"] = weather_key;
  view["day"] = R::whole(snapshot, "day", 1);
  view["day_phase"] = R::text(R::section(snapshot, "clock_overview"), "day_phase", DEFAULT_DAY_PHASE);
  view["monthly_active"] = R::flag(flags, "chapter1_day30_summary_completed");
  return view;
}

// --- Forwarders --------------------------------------------------------------------------------

Value WorldHubViewModel::build_water_ledger_view(const Value& snapshot) {
  // Both ledgers are forwarded unchanged, including the empty object for a snapshot without a
  // water ledger.
  return ResourceLedgerViewModel::build_water_ledger_view(snapshot);
}

Value WorldHubViewModel::build_food_ledger_view(const Value& snapshot) {
  return ResourceLedgerViewModel::build_food_ledger_view(snapshot);
}

Value WorldHubViewModel::_build_crisis(const Value& snapshot, const Value& survival_view) {
  // build goes through these three forwarders, so the rules for the crisis, its alerts and the
  // chronicle stay in one class.
  return HubCrisisCardModel::build(snapshot, survival_view);
}

Value WorldHubViewModel::_alert_hotspot_ids(const Value& crisis) {
  return HubCrisisCardModel::alert_hotspot_ids(crisis);
}

bool WorldHubViewModel::_action_requests_chronicle(const Value& action, const std::string& crisis_source) {
  return HubCrisisCardModel::action_requests_chronicle(action, crisis_source);
}

bool WorldHubViewModel::household_event_pending(const Value& snapshot) {
  // An event is pending when its record has content; an empty record counts as none.
  return !R::section(R::section(snapshot, "chapter1_phase"), "pending_event").empty();
}

bool WorldHubViewModel::mainline_result_read_directly(const Value& snapshot) {
  const Value& mainline = R::section(snapshot, "mainline");
  // All the conditions have to hold: a story is pending, its beat offers a scripted choice with
  // stories attached, and a branch is already chosen for that beat. With active_beat_id "b3",
  // selected_branches {"b3": "left"} gives true, and {} gives false.
  if (R::text(mainline, "phase") != "story_pending") return false;
  const Value& beat = R::section(mainline, "current_beat");
  if (R::text(beat, "choice_script_id").empty()) return false;
  if (R::section(beat, "choice_story_ids").empty()) return false;
  const std::string beat_id = R::text(mainline, "active_beat_id");
  // Without an active beat there is no key to look the chosen branch up by.
  if (beat_id.empty()) return false;
  return !R::text(R::section(mainline, "selected_branches"), beat_id).empty();
}

Value WorldHubViewModel::home_bar_action(const Value& snapshot, const std::string& id) {
  for (const Value& card : R::list(snapshot, "actions")) {
    if (!card.is_object()) continue;
    // A card matches by its own id or by the action its command carries. The first match in list
    // order is returned, and {} when there is none, so callers can test for empty.
    if (R::text(card, "id") == id || R::text(R::section(card, "command"), "action_id") == id) return card;
  }
  return Value::object();
}

}  // namespace tv
