// The hub view from real games: the HUD, the layers and their hotspots, the
// weather and month keys; and the HUD's reading rules over tables.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../ViewModelGames.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv {
namespace {

using VM = WorldHubViewModel;

// The home view is built from the same snapshot as the hub, so the two inputs agree. Tests that
// need them to differ call VM::build themselves.
Value hub_of(const Value& snapshot, const std::string& op = "shen_ling", const std::string& space = "inner") {
  return VM::build(snapshot, SurvivalViewModel::build_home_view(snapshot), op, space);
}

// List order is kept, so comparing the result also checks the order in which hotspots or cards
// appear.
std::vector<std::string> ids(const Value& list) {
  std::vector<std::string> out;
  for (const Value& entry : list) out.push_back(get_string(entry, "id"));
  return out;
}

// Each lit hotspot is named as layer/id, for example "manor/warehouse". An empty result means no
// marker is lit on any layer, which makes one comparison enough for the whole hub.
std::vector<std::string> alerted(const Value& layers) {
  std::vector<std::string> out;
  for (const auto& [layer, data] : layers.items()) {
    for (const Value& spot : data["hotspots"]) {
      if (get_bool(spot, "alert")) out.push_back(layer + "/" + get_string(spot, "id"));
    }
  }
  return out;
}

TEST(WorldHubViewModelTest, RealHuds) {
  struct Row {
    const games::Scene& scene;
    const char* day_time;
    int64_t day;
    const char* weather_text;
    const char* food;
    const char* water;
    const char* health;
    const char* energy;
    int64_t chronicle_badge;
    bool monthly;
  };
  // Month mode changes the date text but not the day number: day 1 reads as the first ten-day and
  // day 11 as the middle one. The 80斤 of food is not the ledger's figure for the same game, which
  // counts sweet potatoes at half and comes to 40.5斤.
  const Row rows[] = {
      // The waking story waits: the chronicle counts it.
      {games::new_game(), "第1日 · 拂晓", 1, "大旱 · 酷热 42℃", "0斤", "0升", "50/100·虚弱", "34/100", 1,
       false},
      {games::crisis(), "第2日 · 拂晓", 2, "大旱 · 干风", "0斤", "0升", "30/100·虚弱", "94/100", 0, false},
      {games::month_mode(), "1年1月上旬", 1, "大旱 · 酷热 42℃", "80斤", "80升", "50/100·虚弱", "34/100", 0,
       true},
      {games::month_event(), "1年1月中旬", 11, "大旱 · 干风", "0斤", "65升", "100/100·安稳", "100/100", 0,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene.name);
    const Value view = hub_of(row.scene.home);
    const Value& hud = view["hud"];
    EXPECT_EQ(hud["operator_name"], "阿祖");
    EXPECT_EQ(hud["day_time"], row.day_time);
    EXPECT_EQ(hud["remaining_time"], "尚余12时辰");
    EXPECT_EQ(hud["weather_text"], row.weather_text);
    EXPECT_EQ(hud["weather_icon"], "assets/images/transparent/02_survival/045_weather_sun.png");
    EXPECT_EQ(hud["food_text"], row.food);
    EXPECT_EQ(hud["water_text"], row.water);
    EXPECT_EQ(hud["health_text"], row.health);
    EXPECT_EQ(hud["energy_text"], row.energy);
    EXPECT_EQ(hud["silver_text"], "4银");
    EXPECT_EQ(hud["silver_icon"], PlayerFacingNames::CURRENCY_ICON_SILVER);
    EXPECT_EQ(hud["chronicle_badge"], row.chronicle_badge);
    // The alert flag has no rule of its own here: it is on exactly when the badge is above zero.
    EXPECT_EQ(get_bool(hud, "chronicle_alert"), row.chronicle_badge > 0);
    EXPECT_EQ(get_bool(view, "monthly_active"), row.monthly);
    // The weather key is the snapshot's current weather id passed on unchanged, unlike
    // weather_text, which is worded for the player.
    EXPECT_EQ(view["weather_key"], row.scene.home["weather_overview"]["current"]);
    EXPECT_EQ(view["day"], row.day);
    EXPECT_EQ(view["day_phase"], "dawn");
    EXPECT_EQ(ids(view["context_actions"]), (std::vector<std::string>{"family", "labor", "rest"}));
    // None of these games lights a marker, not even the crisis one.
    EXPECT_EQ(alerted(view["layers"]), std::vector<std::string>{});
  }
  // Stores in the jar and the rice jar light their hotspots' labels.
  const Value stocked = hub_of(games::month_mode().home)["layers"]["home"];
  // These two flags are separate from the alerts: they say that a store holds something, not that
  // it needs attention.
  EXPECT_TRUE(get_bool(stocked, "water_full"));
  EXPECT_TRUE(get_bool(stocked, "grain_full"));
  EXPECT_FALSE(get_bool(hub_of(games::crisis().home)["layers"]["home"], "water_full"));
}

TEST(WorldHubViewModelTest, AnEmptySnapshotGivesTheDefaults) {
  // Both the snapshot and the home view are empty, so each value below is a fallback. The last two
  // arguments are left out too, which gives the default operator and the inner room.
  const Value view = VM::build(Value::object(), Value::object());
  EXPECT_EQ(view["operator"]["id"], "shen_ling");
  // The HUD is compared as a whole, so a new key in it has to be added here. The fallbacks are not
  // uniform: health starts full at 100 while energy starts at 0, and the hour is afternoon
  // although the real games open at dawn.
  EXPECT_EQ(view["hud"], (Value{{"operator_name", "阿祖"},
                                {"operator_avatar", "assets/images/transparent/00_npc/000_ShenLin.png"},
                                {"day_time", "第1日 · 午后"},
                                {"remaining_time", "尚余12时辰"},
                                {"weather_text", "大旱 · 干风"},
                                {"weather_icon", "assets/images/transparent/02_survival/045_weather_sun.png"},
                                {"food_text", "0斤"},
                                {"water_text", "0升"},
                                {"health_text", "100/100·安稳"},
                                {"health_status", "positive"},
                                {"health_tooltip", "肠胃风险0/100"},
                                {"energy_text", "0/100"},
                                {"silver_text", "0文"},
                                {"silver_icon", PlayerFacingNames::CURRENCY_ICON_COPPER},
                                {"chronicle_badge", 0},
                                {"chronicle_alert", false}}));
  // Even with no data the crisis block names a source, and this fallback must not light a marker,
  // as the alert check further down confirms.
  EXPECT_EQ(view["crisis"]["source"], "fallback_route");
  EXPECT_EQ(view["weather_key"], "drought_dry");
  EXPECT_EQ(view["day"], 1);
  EXPECT_EQ(view["day_phase"], "afternoon");
  EXPECT_FALSE(get_bool(view, "monthly_active"));
  const Value& home = view["layers"]["home"];
  EXPECT_EQ(home["title"], "家");
  EXPECT_EQ(home["space"], "inner");
  for (const char* flag : {"water_full", "grain_full", "stove_lit", "xinhuo_activated"})
    EXPECT_FALSE(get_bool(home, flag));
  EXPECT_EQ(home["xinhuo_points"], 0);
  EXPECT_EQ(alerted(view["layers"]), std::vector<std::string>{});
  std::vector<std::string> keys;
  for (const auto& [key, value] : view.items()) keys.push_back(key);
  // The keys are compared in the order the object yields them, which is not alphabetical. Moving a
  // key in the builder breaks this check even when its value is unchanged.
  EXPECT_EQ(keys, (std::vector<std::string>{"operator", "hud", "crisis", "context_actions", "layer_actions",
                                            "layers", "weather_key", "day", "day_phase", "monthly_active"}));
}

TEST(WorldHubViewModelTest, OperatorAndHomeSpacePickTheHotspots) {
  struct Row {
    const char* op;
    const char* space;
    const char* operator_name;
    std::vector<std::string> home;
  };
  // The door, the rice jar and the other person appear in both spaces. The stove and xinhuo are
  // only inside and the water jar only outside. An empty or unknown operator falls back to
  // shen_ling, and an empty or unknown space to inner.
  const Row rows[] = {
      {"shen_ling", "inner", "阿祖", {"home_door", "rice_jar", "stove", "gu_qingyi", "xinhuo"}},
      {"gu_qingyi", "inner", "青漪", {"home_door", "rice_jar", "stove", "shen_ling", "xinhuo"}},
      {"shen_ling", "outer", "阿祖", {"home_door", "water_jar", "rice_jar", "gu_qingyi"}},
      {"gu_qingyi", "outer", "青漪", {"home_door", "water_jar", "rice_jar", "shen_ling"}},
      {"", "", "阿祖", {"home_door", "rice_jar", "stove", "gu_qingyi", "xinhuo"}},
      {"someone", "garden", "阿祖", {"home_door", "rice_jar", "stove", "gu_qingyi", "xinhuo"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.op) + "/" + row.space);
    const Value view = hub_of(games::first_day().home, row.op, row.space);
    EXPECT_EQ(view["hud"]["operator_name"], row.operator_name);
    EXPECT_EQ(view["operator"]["name"], row.operator_name);
    EXPECT_EQ(ids(view["layers"]["home"]["hotspots"]), row.home);
    // The other of the two is named on their hotspot as on the operator card.
    const std::string other = view["operator"]["npc_name"].get<std::string>();
    EXPECT_EQ(other, std::string(row.operator_name) == "阿祖" ? "青漪" : "阿祖");
    for (const Value& spot : view["layers"]["home"]["hotspots"]) {
      // Only the hotspot that stands for a person carries an operator_id; places such as the door
      // are skipped.
      if (has(spot, "operator_id")) {
        EXPECT_EQ(spot["label"], other);
      }
    }
    // The manor and world lists are checked inside the loop because neither the operator nor the
    // home space may change them.
    EXPECT_EQ(ids(view["layers"]["manor"]["hotspots"]),
              (std::vector<std::string>{"tea_house", "farm", "workshop", "construction", "warehouse", "trade",
                                        "roster"}));
    EXPECT_EQ(ids(view["layers"]["world"]["hotspots"]),
              (std::vector<std::string>{"riverbed", "county", "back_mountain", "wilderness"}));
  }
  const Value outside =
      hub_of(games::first_day().home, "gu_qingyi", "outer")["layers"]["home"]["hotspots"][1];
  // Index 1 in the yard is the water jar. Its tap stays within the hub, on the home layer, and
  // puts the focus on river_water.
  EXPECT_EQ(outside["target_route"], "world_hub");
  EXPECT_EQ(outside["params"], (Value{{"layer", "home"}}));
  EXPECT_EQ(outside["focus_id"], "river_water");
  // The right edge is 0.76 + 0.16 = 0.92 and the lower edge 0.47 + 0.13 = 0.60. The overlap test
  // below uses these same fields, so moving the jar has to satisfy both tests.
  EXPECT_EQ(outside["rect"], (Value{{"x", 0.76}, {"y", 0.47}, {"width", 0.16}, {"height", 0.13}}));
  // Where each sign of the world layer leads: the riverbed onto the map, kept
  // out of the layer's fold; the wilds into the journal's wilderness hunt.
  struct World {
    const char* id;
    const char* route;
    Value params;
    const char* focus;
  };
  // A null Value stands for a hotspot with no params key, and an empty focus for one with no
  // focus_id.
  const World world[] = {
      {"riverbed", "wasteland_map", Value{{"_world_hub_passthrough", true}}, "riverbed"},
      {"county", "market", Value(), ""},
      {"back_mountain", "hunting", Value(), ""},
      {"wilderness", "quest_journal", Value(), "wilderness_hunt"},
  };
  const Value spots = hub_of(games::first_day().home, "gu_qingyi", "outer")["layers"]["world"]["hotspots"];
  // This has to be an ASSERT: the loop indexes both lists by the table's size, so a shorter list
  // must end the test before it is read past its end.
  ASSERT_EQ(spots.size(), std::size(world));
  for (size_t i = 0; i < std::size(world); ++i) {
    SCOPED_TRACE(world[i].id);
    EXPECT_EQ(spots[i]["id"], world[i].id);
    EXPECT_EQ(spots[i]["target_route"], world[i].route);
    // The key is looked up only when present. An absent one is compared as null, which lets a
    // single line cover both kinds of row.
    EXPECT_EQ(spots[i].contains("params") ? spots[i]["params"] : Value(), world[i].params);
    EXPECT_EQ(get_string(spots[i], "focus_id"), world[i].focus);
  }
}

// What a marker reads under its ring comes from the view: the place's own name
// with how it stands, and people by their catalogue names. In the yard no two
// tap areas overlap, so the person never sits on the water jar or the mat.
TEST(WorldHubViewModelTest, MarkersReadTheirPlaceAndNoTwoYardAreasOverlap) {
  struct Row {
    const char* op;
    const char* space;
    std::vector<std::string> texts;
  };
  // Changing the operator changes only the person's name. Changing the space also rewords the rice
  // jar: the same hotspot id reads "米缸" inside and "晾粮" in the yard, both empty on the first day.
  const Row rows[] = {
      {"shen_ling", "inner", {"门外", "米缸 · 空", "灶台 · 冷灶", "青漪", "未醒"}},
      {"gu_qingyi", "inner", {"门外", "米缸 · 空", "灶台 · 冷灶", "阿祖", "未醒"}},
      {"shen_ling", "outer", {"屋内", "水缸 · 见底", "晾粮 · 空", "青漪"}},
      {"gu_qingyi", "outer", {"屋内", "水缸 · 见底", "晾粮 · 空", "阿祖"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.op) + "/" + row.space);
    const Value spots = hub_of(games::first_day().home, row.op, row.space)["layers"]["home"]["hotspots"];
    std::vector<std::string> texts;
    for (const Value& spot : spots) texts.push_back(get_string(spot, "marker_text"));
    EXPECT_EQ(texts, row.texts);
    // Only the yard is held to the rule against overlap; for the inner room the texts alone are
    // checked.
    if (std::string(row.space) != "outer") continue;
    // Starting j after i visits each pair once and never compares a spot with itself. The yard's
    // four spots give six pairs.
    for (size_t i = 0; i < spots.size(); ++i)
      for (size_t j = i + 1; j < spots.size(); ++j) {
        const Value& a = spots[i]["rect"];
        const Value& b = spots[j]["rect"];
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis. Edges that just touch pass: an area starting at x = 0.92 may stand right beside
        // the water jar, whose right edge is 0.92.
        const bool apart = get_float(a, "x") + get_float(a, "width") <= get_float(b, "x") ||
                           get_float(b, "x") + get_float(b, "width") <= get_float(a, "x") ||
                           get_float(a, "y") + get_float(a, "height") <= get_float(b, "y") ||
                           get_float(b, "y") + get_float(b, "height") <= get_float(a, "y");
        EXPECT_TRUE(apart) << get_string(spots[i], "id") << " over " << get_string(spots[j], "id");
      }
  }
  // A stocked home reads its stores.
  const Value stocked = hub_of(games::month_mode().home)["layers"]["home"]["hotspots"];
  // Index 1 is the rice jar here, because hub_of defaults to the inner room. In the yard the same
  // index would be the water jar.
  EXPECT_EQ(get_string(stocked[1], "marker_text"), "米缸 · 尚有余粮");
}

TEST(WorldHubViewModelTest, HudReadingRules) {
  struct Row {
    const char* name;
    // Each entry replaces a whole top-level block and is not merged into it. A row that sets only
    // silver_wen therefore leaves market with no other key, and the HUD has to cope with that.
    Value changes;  // set over a real home snapshot
    const char* key;
    Value expected;
  };
  // Zero hours left and no clock at all are different cases: the first reads 0, the second a full
  // day of 12. Money shows only its largest unit and drops the rest, so 1500 reads "1银" and 10001
  // reads "1金", while 999 stays in 文. The full-width bar in the weather text becomes " · ", and a
  // weather id that isn't known, with no text of its own, reads "天机未明".
  const Row rows[] = {
      {"the clock's hours left", Value{{"clock_overview", {{"current_shichen", 11}, {"shichen_left", 1}}}},
       "remaining_time", "尚余1时辰"},
      {"none left", Value{{"clock_overview", {{"shichen_left", 0}}}}, "remaining_time", "尚余0时辰"},
      {"no clock: the day has not begun", Value{{"clock_overview", Value::object()}}, "remaining_time",
       "尚余12时辰"},
      {"rain in two parts",
       Value{{"weather_overview", {{"current", "relief_rain"}, {"current_text", "救命细雨｜凉风"}}}},
       "weather_text", "救命细雨 · 凉风"},
      {"its icon", Value{{"weather_overview", {{"current", "relief_rain"}}}}, "weather_icon",
       "assets/images/transparent/32_village_build_v3/icons/weather_rain.png"},
      {"an unknown sky", Value{{"weather_overview", {{"current", "ash_fall"}}}}, "weather_text", "天机未明"},
      {"gold", Value{{"market", {{"silver_wen", 10001}}}}, "silver_text", "1金"},
      {"its ingot", Value{{"market", {{"silver_wen", 10001}}}}, "silver_icon",
       PlayerFacingNames::CURRENCY_ICON_GOLD},
      {"silver", Value{{"market", {{"silver_wen", 1500}}}}, "silver_text", "1银"},
      {"copper", Value{{"market", {{"silver_wen", 999}}}}, "silver_text", "999文"},
      {"its coin", Value{{"market", {{"silver_wen", 999}}}}, "silver_icon",
       PlayerFacingNames::CURRENCY_ICON_COPPER},
      {"no stock below zero", Value{{"food_overview", {{"total_food_jin", -3}}}}, "food_text", "0斤"},
      {"the player's energy", Value{{"player", {{"energy", 40}}}}, "energy_text", "40/100"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The snapshot is copied for each row, so the shared scene stays as it was for the other
    // tests.
    Value snapshot = games::first_day().home;
    for (const auto& [key, value] : row.changes.items()) snapshot[key] = value;
    // The snapshot's own energy is removed, so the expected 40 can come only from the player
    // block.
    if (std::string(row.name) == "the player's energy") snapshot.erase("energy");
    EXPECT_EQ(hub_of(snapshot)["hud"][row.key], row.expected);
  }

  Value snapshot = games::first_day().home;
  // The limit is strict: exactly 0.25 days of water does not count as a full jar, and 0.26 does.
  // The flag follows the days left in the economy block, as this is the only value changed between
  // the two checks.
  snapshot["economy"]["water_days"] = 0.25;
  EXPECT_FALSE(get_bool(hub_of(snapshot)["layers"]["home"], "water_full"));
  snapshot["economy"]["water_days"] = 0.26;
  EXPECT_TRUE(get_bool(hub_of(snapshot)["layers"]["home"], "water_full"));
}

TEST(WorldHubViewModelTest, TheChronicleCountsNewSideQuestsAndAWaitingStory) {
  Value home_view = SurvivalViewModel::build_home_view(games::new_game().home);
  // The count is written into the finished home view, as the hub takes new side quests from there.
  // Two of them plus the one waiting story of the new game make a badge of 3.
  home_view["new_side_count"] = 2;
  const Value hud = VM::build(games::new_game().home, home_view)["hud"];
  EXPECT_EQ(hud["chronicle_badge"], 3);
  EXPECT_TRUE(get_bool(hud, "chronicle_alert"));
}

TEST(WorldHubViewModelTest, AnInventoryCrisisMarksTheWarehouseOnly) {
  Value home_view = SurvivalViewModel::build_home_view(games::first_day().home);
  // The route is what ties this objective to the warehouse marker: it leads to inventory, and both
  // the action and the focus are blank.
  home_view["active_objective"]["cta"] =
      Value{{"title", "去仓房"}, {"target_route", "inventory"}, {"action_id", ""}, {"focus_id", ""}};
  Value snapshot = games::first_day().home;
  // The pending story and the quest state are cleared in the snapshot so that the daily objective
  // is what the crisis comes from; the source check below confirms it. The home view was built
  // before these edits and doesn't see them, which is why its objective is set by hand.
  snapshot["mainline"]["pending_story_id"] = "";
  home_view["active_objective"]["source"] = "daily";
  home_view["active_objective"]["source_label"] = "日常";
  snapshot["quest_state"] = Value::object();
  const Value view = VM::build(snapshot, home_view);
  EXPECT_EQ(view["crisis"]["source"], "active_objective");
  // The full list is compared, so this proves both that the warehouse is lit and that no other
  // marker on any layer is.
  EXPECT_EQ(alerted(view["layers"]), std::vector<std::string>{"manor/warehouse"});
}

TEST(WorldHubViewModelTest, ContextActionsOfEachLayer) {
  // The name "village" is not one of the hub's own layer keys (home, manor, world), yet it gives
  // the same three cards as the home strip outside month mode.
  EXPECT_EQ(ids(VM::context_actions_for_layer("village")),
            (std::vector<std::string>{"family", "labor", "rest"}));
  EXPECT_EQ(ids(VM::context_actions_for_layer("manor")),
            (std::vector<std::string>{"population_labor", "industry_ledger", "modern_tech", "village_risk"}));
  const Value world = VM::context_actions_for_layer("world");
  EXPECT_EQ(ids(world), (std::vector<std::string>{"nearby", "hunting", "supplies", "market"}));
  // The nearby card carries the same passthrough flag as the riverbed sign on the world layer, so
  // the two ways onto the map must be kept alike.
  EXPECT_EQ(world[0]["params"], (Value{{"_world_hub_passthrough", true}}));
  EXPECT_FALSE(has(world[1], "execute_mode"));
  for (const Value& card : world) EXPECT_TRUE(get_bool(card, "compact_layout"));
  // The hub view carries the strip of every layer; in month mode the home
  // strip rests a ten-day and holds the council instead of the labour.
  struct Row {
    const games::Scene& scene;
    std::vector<std::string> ids, titles;
  };
  // The two month scenes differ on purpose. Both turn the rest card into "推进一旬", but only the one
  // with a council to hold swaps labor for monthly_council, so the two cards follow separate
  // conditions.
  const Row rows[] = {
      {games::first_day(), {"family", "labor", "rest"}, {"家人近况", "今日劳作", "歇息一下"}},
      {games::month_mode(), {"family", "monthly_council", "rest"}, {"家人近况", "月度议事", "推进一旬"}},
      // Before the council sits the labour card stays: no card leads to its shut door.
      {games::month_event(), {"family", "labor", "rest"}, {"家人近况", "今日劳作", "推进一旬"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene.name);
    const Value view = hub_of(row.scene.home);
    const Value& home = view["layer_actions"]["home"];
    EXPECT_EQ(ids(home), row.ids);
    std::vector<std::string> titles;
    for (const Value& card : home) titles.push_back(get_string(card, "title"));
    EXPECT_EQ(titles, row.titles);
    // The manor strip has to match the one built without a snapshot in all three scenes, so month
    // mode must leave it alone.
    EXPECT_EQ(ids(view["layer_actions"]["manor"]), ids(VM::context_actions_for_layer("manor")));
  }
  // The council takes the middle place that labour held, so index 1 is its card.
  EXPECT_EQ(hub_of(games::month_mode().home)["layer_actions"]["home"][1]["target_route"], "period_council");
}

TEST(WorldHubViewModelTest, WhatATapAsksOfARealSnapshot) {
  // Only the refugees' game holds a household event that waits.
  for (const games::Scene* scene : games::all()) {
    SCOPED_TRACE(scene->name);
    // Scenes are told apart by address, not by content. This works because month_event() refers to
    // the same object that all() lists; a copy would make the comparison fail.
    EXPECT_EQ(VM::household_event_pending(scene->home), scene == &games::month_event());
  }

  // The home bar's rest card, by its id or by its command's action id.
  EXPECT_EQ(VM::home_bar_action(games::first_day().home, "rest_conserve")["title"], "歇息保力");
  // The id is the same in both modes and only the title differs, so callers can ask for
  // rest_conserve without knowing whether a day or a ten-day will pass.
  EXPECT_EQ(VM::home_bar_action(games::month_event().home, "rest_conserve")["title"], "推进一旬");
  // With the card's own id renamed, the lookup can succeed only through the action_id in its
  // command. It returns the card as it stands, so the id that comes back is "rest_card" and not
  // the one asked for.
  Value renamed = games::first_day().home;
  for (Value& card : renamed["actions"]) {
    if (get_string(card, "id") == "rest_conserve") {
      card["id"] = "rest_card";
      card["command"] = Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
    }
  }
  EXPECT_EQ(VM::home_bar_action(renamed, "rest_conserve")["id"], "rest_card");
  // A miss gives an empty object, whether the action is unknown or the snapshot has no actions at
  // all.
  EXPECT_EQ(VM::home_bar_action(renamed, "no_such_action"), Value::object());
  EXPECT_EQ(VM::home_bar_action(Value::object(), "rest_conserve"), Value::object());

  // The waking story has no branch to choose: it is read in the story reader.
  const Value& waking = games::new_game().home;
  // Checked first because the phase alone would make the next call false. Only while the story is
  // pending does that false show that the missing choice is the reason.
  ASSERT_EQ(waking["mainline"]["phase"], "story_pending");
  EXPECT_FALSE(VM::mainline_result_read_directly(waking));
  // A pending beat whose branch is already chosen is read on the hub; each
  // missing piece sends it back to the reader.
  Value chosen = waking;
  // This is a reference into chosen, so the edits below change the snapshot that is passed to the
  // call.
  Value& mainline = chosen["mainline"];
  // The id is copied into a string of its own. One row below blanks active_beat_id and another
  // erases by this id, so it must not depend on the snapshot.
  const std::string beat = get_string(mainline, "active_beat_id");
  mainline["current_beat"]["choice_script_id"] = "wake_choice";
  mainline["current_beat"]["choice_story_ids"] = Value{{"stay", "wake_stay"}};
  // Branches are stored by beat id. The chosen "stay" is also a key of choice_story_ids, where it
  // leads to "wake_stay", so the selection points at a real result.
  mainline["selected_branches"][beat] = "stay";
  EXPECT_TRUE(VM::mainline_result_read_directly(chosen));
  struct Row {
    const char* name;
    // The change receives the mainline block, not the whole snapshot.
    std::function<void(Value&)> change;
  };
  // Every row breaks one condition and leaves the others met, so a false result shows that this
  // condition is needed by itself. The last lambda holds beat by reference, which is fine because
  // beat outlives the table.
  const Row rows[] = {
      {"another phase", [](Value& m) { m["phase"] = "choice_active"; }},
      {"no choice script", [](Value& m) { m["current_beat"]["choice_script_id"] = ""; }},
      {"no choice stories", [](Value& m) { m["current_beat"]["choice_story_ids"] = Value::object(); }},
      {"no active beat", [](Value& m) { m["active_beat_id"] = ""; }},
      {"no branch chosen", [&beat](Value& m) { m["selected_branches"].erase(beat); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new copy of the accepted snapshot for each row keeps the breaks from adding up.
    Value changed = chosen;
    row.change(changed["mainline"]);
    EXPECT_FALSE(VM::mainline_result_read_directly(changed));
  }
}

}  // namespace
}  // namespace tv
