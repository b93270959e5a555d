// The family status and rest popup views from real games, the rest forecast
// checked against the settlement the real rest then runs, and the badge and
// forecast rules over tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../ViewModelGames.h"
#include "engine/core/Files.h"
#include "ui/gameplay/core/ClockOverview.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/view_models/home/SurvivalViewModel.h"

namespace tv {
namespace {

using VM = SurvivalViewModel;

TEST(HouseholdPopupViewsTest, RealFamilies) {
  struct Row {
    // A reference, so the rows point at the shared scenes instead of copying them; tests that need
    // to alter a snapshot copy it first.
    const games::Scene& scene;
    const char* player_badge;
    const char* family_badge;
    std::string family_desc;
  };
  // The crisis is the first day one dry night later: health has gone from 50 to 30 and the thirst
  // count from 0 to 1, while the hunger count stays at 0. The counters show days out of the three
  // that end the household.
  const Row rows[] = {
      {games::first_day(), "疲惫", "半饥", "家人健康50｜家人饮水0｜断粮0/3｜缺水0/3｜肠胃风险0/100"},
      {games::crisis(), "充沛", "半饥", "家人健康30｜家人饮水0｜断粮0/3｜缺水1/3｜肠胃风险0/100"},
      {games::month_event(), "充沛", "温饱", "家人健康100｜家人饮水65｜断粮0/3｜缺水0/3｜肠胃风险0/100"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene.name);
    const Value view = VM::build_family_status_view(row.scene.home);
    EXPECT_EQ(view["player"]["name"], "阿祖（你）");
    EXPECT_EQ(view["player"]["badge"], row.player_badge);
    EXPECT_EQ(view["yaya"]["badge"], row.family_badge);
    EXPECT_EQ(view["yaya"]["desc"], row.family_desc);
    EXPECT_EQ(view["gu"]["name"], "青漪");
    // Compared with the snapshot's own value, so the row needs no number for it and the view must
    // pass the regard through unchanged.
    EXPECT_EQ(view["gu"]["affection"], row.scene.home["npc_affections"]["vuz"]);
    // The status view takes health from household_health_overview, whereas the rest forecast
    // starts from the top-level household_health. A snapshot edited for one view does not change
    // the other.
    EXPECT_EQ(view["household_health"], row.scene.home["household_health_overview"]["health"]);
  }
}

// Each forecast is held against a later scene of the same story, so the numbers come from a
// settlement that really ran. The crisis stands for the morning after the first day's rest, the
// month event for the beat after the month policy.
TEST(HouseholdPopupViewsTest, RestForecastMatchesTheRealSettlement) {
  // The first day's rest: no water in the jar, the family's fullness holds.
  const Value first = VM::build_rest_popup_view(games::first_day().home);
  EXPECT_EQ(first["projected_household_health"], get_int(games::crisis().home, "household_health"));
  EXPECT_EQ(first["next_energy"], get_int(games::crisis().home, "energy"));
  EXPECT_EQ(first["starvation_warning_title"], "缺水警告");
  EXPECT_EQ(first["well_supply_note"], "明日村口挑水供水+3");
  EXPECT_TRUE(get_bool(first, "starvation_warning_visible"));
  EXPECT_FALSE(get_bool(first, "monthly_advance"));

  // A day later a second dry night would be the end of the household.
  const Value second = VM::build_rest_popup_view(games::crisis().home);
  // The crisis already counts one dry night, so this is number 2 of 3. A first dry night costs 20
  // (50 to 30) and a second 30, which takes the remaining 30 to exactly 0.
  EXPECT_EQ(second["starvation_warning_body"],
            "水缸存水见底，本次跨日预计缺水第2/3天，家人健康 "
            "30→0；黄浑水和干净水都能补水，但黄浑水会增加肠胃风险。");
  EXPECT_EQ(second["household_health_change"], -30);

  // In month mode the rest moves to the next beat, and the forecast with it:
  // ten fed and watered days mend the household to the full.
  const Value month = VM::build_rest_popup_view(games::month_policy().home);
  EXPECT_TRUE(get_bool(month, "monthly_advance"));
  EXPECT_EQ(month["monthly_target_beat"], "1年1月中旬");
  EXPECT_EQ(month["next_energy"], 100);
  // Month mode changes the wording from tomorrow to the next beat, but the supply named is still
  // 3.
  EXPECT_EQ(month["well_supply_note"], "下一旬村口挑水供水+3");
  EXPECT_FALSE(get_bool(month, "starvation_warning_visible"));
  EXPECT_EQ(month["starvation_warning_title"], "确认前请注意");
  // The gain is measured after the cap. At 8 a night, 50 would pass 100 on the seventh night, so
  // ten days give 50 and not 80.
  EXPECT_EQ(month["household_health_change"], 50);
  EXPECT_EQ(month["projected_household_health"], get_int(games::month_event().home, "household_health"));
  EXPECT_EQ(month["forecast_days"], 10);
  EXPECT_EQ(month["gu_relation_change"], 0);
  EXPECT_EQ(month["gu_next_relation"], 5);
}

TEST(HouseholdPopupViewsTest, FamilyBadges) {
  struct Row {
    int64_t energy, fullness, regard;
    const char* player;
    const char* family;
    const char* regard_badge;
    const char* regard_status;
  };
  // The rows sit on the edges. Energy up to 20 is 力竭 and up to 50 疲惫; fullness 0 is 断粮 and up to
  // 50 半饥. For regard, 0 and 1 part 观望 from 松动, and 29 and 30 part 松动 from 亲近. Five badges share
  // three statuses, so two badges can have the same colour status.
  const Row rows[] = {
      {20, 0, -25, "力竭", "断粮", "戒备", "danger"},     {21, 1, 0, "疲惫", "半饥", "观望", "danger"},
      {50, 50, 1, "疲惫", "半饥", "松动", "warning"},     {51, 51, 29, "充沛", "温饱", "松动", "warning"},
      {100, 100, 30, "充沛", "温饱", "亲近", "positive"}, {90, 80, 70, "充沛", "温饱", "信赖", "positive"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.energy);
    // Copied afresh for every row, so that one row's energy, fullness or regard cannot reach the
    // next.
    Value snapshot = games::first_day().home;
    snapshot["energy"] = row.energy;
    // The family badge follows child_satiety; the rest forecast below is driven through
    // household_satiety instead.
    snapshot["child_satiety"] = row.fullness;
    snapshot["npc_affections"]["vuz"] = row.regard;
    const Value view = VM::build_family_status_view(snapshot);
    EXPECT_EQ(view["player"]["badge"], row.player);
    // The text turns at the same 20 as the 力竭 badge, so badge and description cannot disagree: 20
    // is too weak to work, 21 is not.
    EXPECT_EQ(view["player"]["desc"],
              row.energy <= 20 ? "当前多数劳作会因体力不足而无法执行。" : "体力可用，可安排生存或劳作行动。");
    EXPECT_EQ(view["yaya"]["badge"], row.family);
    EXPECT_EQ(view["gu"]["badge"], row.regard_badge);
    EXPECT_EQ(view["gu"]["badge_status"], row.regard_status);
  }

  Value ill = games::first_day().home;
  // Once there is an illness its stage takes the place of the gut risk at the end of the line; the
  // four parts before it stay as they were.
  ill["household_health_overview"]["illness_stage"] = 1;
  EXPECT_EQ(VM::build_family_status_view(ill)["yaya"]["desc"],
            "家人健康50｜家人饮水0｜断粮0/3｜缺水0/3｜病症1级");
  // Without a snapshot the view falls back to fixed defaults instead of zeros, so a missing
  // household doesn't read as one that is starving or dead.
  const Value bare = VM::build_family_status_view(Value::object());
  EXPECT_EQ(bare["player"]["energy"], 2);
  EXPECT_EQ(bare["yaya"]["satiety"], 18);
  EXPECT_EQ(bare["gu"]["affection"], 5);
  EXPECT_EQ(bare["household_health"], 100);
}

TEST(HouseholdPopupViewsTest, RestForecastRules) {
  struct Row {
    const char* name;
    int64_t fullness;
    double food_days;
    // Days already counted before this night. The forecast adds the night itself, so 2 here means
    // that tonight is the third day.
    int64_t starving, thirsty;
    Value preview;  // null: no preview, water_days below
    // Used only when there is no preview. With a preview its shortage decides, even if this number
    // is below one day.
    double water_days;
    int64_t health, illness, gut_risk;
    bool visible;
    const char* title;
    // Health after the night, held between 0 and 100.
    int64_t projected;
  };
  // The two previews differ only in the shortage, so a row that swaps one for the other changes
  // the water alone.
  const Value dry = Value{{"shortage", 2}, {"daily_water_supply", 0}, {"summary", ""}};
  const Value wet = Value{{"shortage", 0}, {"daily_water_supply", 0}, {"summary", ""}};
  // A fed and watered night mends 8 (80 to 88). A first hungry or dry night costs 20, both
  // together 30, a second dry night 30 or, with hunger, 35, and a third day of either takes
  // everything. Half a day of food still feeds a fullness of 40 but not one of 20. Gut risk warns
  // from 75 without costing health: 96 still mends, stopped at 100.
  const Row rows[] = {
      {"fullness 10 runs out even with food", 10, 5.0, 0, 0, wet, 9, 80, 0, 0, true, "断粮警告", 60},
      {"a lean day that still feeds", 40, 0.5, 0, 0, wet, 9, 80, 0, 0, false, "确认前请注意", 88},
      {"a lean day that does not", 20, 0.5, 0, 0, wet, 9, 80, 0, 0, true, "断粮警告", 60},
      {"the third day without food", 20, 0.5, 2, 0, wet, 9, 80, 0, 0, true, "断粮警告", 0},
      {"both short the first day", 5, 0.5, 0, 0, dry, 9, 80, 0, 0, true, "水粮告急", 50},
      {"both short, a second dry day", 5, 0.5, 0, 1, dry, 9, 80, 0, 0, true, "水粮告急", 45},
      {"both short, the third dry day", 5, 0.5, 0, 2, dry, 9, 80, 0, 0, true, "水粮告急", 0},
      {"no shortage in the preview", 60, 5.0, 0, 0, wet, 0.4, 80, 0, 0, false, "确认前请注意", 88},
      {"no preview, low water days", 60, 5.0, 0, 0, nullptr, 0.4, 80, 0, 0, true, "缺水警告", 60},
      {"a second dry day", 60, 5.0, 0, 1, nullptr, 0.4, 80, 0, 0, true, "缺水警告", 50},
      {"gut risk 75", 60, 5.0, 0, 0, wet, 9, 96, 0, 75, true, "健康风险预警", 100},
      {"gut risk 74", 60, 5.0, 0, 0, wet, 9, 80, 0, 74, false, "确认前请注意", 88},
      {"illness stage 2", 60, 5.0, 0, 0, wet, 9, 80, 2, 0, true, "健康风险预警", 60},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value snapshot = games::first_day().home;
    snapshot["household_satiety"] = row.fullness;
    snapshot["household_starvation_days"] = row.starving;
    snapshot["dehydration_days"] = row.thirsty;
    snapshot["household_health"] = row.health;
    snapshot["illness_stage"] = row.illness;
    snapshot["gut_risk"] = row.gut_risk;
    // Replaces the whole economy, which also drops the first day's own water preview. The row's
    // preview must therefore be set after this line, or it would be lost.
    snapshot["economy"] = Value{{"food_days", row.food_days}, {"water_days", row.water_days}};
    // A null row leaves the key out altogether, which is what sends the forecast to water_days.
    if (!row.preview.is_null()) snapshot["economy"]["water_settlement_preview"] = row.preview;
    const Value view = VM::build_rest_popup_view(snapshot);
    EXPECT_EQ(get_bool(view, "starvation_warning_visible"), row.visible);
    EXPECT_EQ(view["starvation_warning_title"], row.title);
    EXPECT_EQ(view["projected_household_health"], row.projected);
    // The change is what remains after the limits, so the row from 96 to 100 reports 4 and not the
    // 8 a good night mends.
    EXPECT_EQ(view["household_health_change"], row.projected - row.health);
  }

  Value snapshot = games::first_day().home;
  snapshot["household_satiety"] = 20;
  snapshot["household_health"] = 80;
  // The preview here holds the shortage alone; the forecast must cope without the supply and the
  // summary. Half a day of food with a fullness of 20 makes the night the first hungry one, which
  // costs 20.
  snapshot["economy"] = Value{{"food_days", 0.5}, {"water_settlement_preview", {{"shortage", 0}}}};
  EXPECT_EQ(VM::build_rest_popup_view(snapshot)["starvation_warning_body"],
            "家中口粮不足，本次跨日预计断粮第1/3天，家人健康 80→60；补充家人饱腹可清空倒计时。");
}

TEST(HouseholdPopupViewsTest, SupplyNoteTargetBeatAndRelation) {
  struct Row {
    const char* summary;
    int64_t supply;
    const char* note;
  };
  // The source of the water is read from the wording of the summary, the amount from the supply
  // number. With a supply of 0 there is no note, even though the summary names the village.
  const Row rows[] = {
      {"村口挑水入库6升", 6, "明日村口挑水供水+6"},
      {"自家井口入库6升", 6, "明日井口供水+6"},
      {"村口挑水入库0升", 0, ""},
  };
  for (const Row& row : rows) {
    Value snapshot = games::first_day().home;
    // Only the preview is replaced; the rest of the first day's economy stays in place.
    snapshot["economy"]["water_settlement_preview"] =
        Value{{"shortage", 0}, {"daily_water_supply", row.supply}, {"summary", row.summary}};
    EXPECT_EQ(VM::build_rest_popup_view(snapshot)["well_supply_note"], row.note) << row.summary;
  }

  // The beat the rest reaches is the clock's: on day 31 the first beat of the second month ends.
  Value month = games::month_policy().home;
  // The day is changed here and in the clock overview below, so that the two agree; the target
  // beat follows the clock, and changing this number alone would leave the old beat standing.
  month["day"] = 31;
  const Value day31{{"calendar_clock", {{"absolute_day", 31}, {"shichen", 0}}},
                    {"story_flags", {{"chapter1_day30_summary_completed", true}}}};
  TimeProgressionSystem time;
  month["clock_overview"] = ClockOverview::build(day31, &time);
  EXPECT_EQ(VM::build_rest_popup_view(month)["monthly_target_beat"], "1年2月中旬");

  // The relation change is the one the rest is configured with.
  Value rest = games::first_day().home;
  // Iterated by reference because the edit has to land in the snapshot itself; a copy of the
  // action would leave the configured change as it was.
  for (Value& action : rest["survival_overview"]["actions"]) {
    if (action["id"] == "rest_conserve") action["on_success"] = Value{{"npc_change", {{"vuz", 3}}}};
  }
  rest["npc_affections"]["vuz"] = 12;
  const Value view = VM::build_rest_popup_view(rest);
  // The change comes from the action's on_success, and the next relation is the current one plus
  // it: 12 + 3 = 15.
  EXPECT_EQ(view["gu_relation_change"], 3);
  EXPECT_EQ(view["gu_next_relation"], 15);
  // With no rest action to read, the change is 0.
  EXPECT_EQ(VM::build_rest_popup_view(Value::object())["gu_relation_change"], 0);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A fresh game whose jar and granary are stocked, the waking story read.
std::unique_ptr<GameDataCenter> stocked_game(const char* water_item) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  // Without this the rest would be refused on day 1 and no test using this game could pass a
  // night.
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  // The stocks are changed in a save that is then loaded back, so the game takes them in through
  // its own loading path.
  Value save = hub->to_save();
  save["state"]["inventory"][water_item] = 71;
  save["state"]["grain_sheng"] = 31;
  // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot be
  // used in a function that returns one. The tests catch a bad start by asserting that their rests
  // succeed.
  EXPECT_TRUE(get_bool(hub->load_save(save), "success"));
  return hub;
}

TEST(HouseholdPopupViewsTest, TenFedAndWateredNightsMendAsForecast) {
  struct Row {
    const char* water_item;
    int64_t health_after_ten;
  };
  // Clean water mends 8 a night up to the cap; muddy water is drunk every
  // morning, so the nights hold the household where it is.
  const Row rows[] = {{"clean_water", 100}, {"dirty_water", 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.water_item);
    auto hub = stocked_game(row.water_item);
    for (int night = 0; night < 10; ++night) {
      // The forecast has to be taken before the rest and anew every night, since the rest changes
      // the state it is read from.
      const Value forecast = SurvivalViewModel::build_rest_popup_view(*hub->snapshot_home());
      const Value result =
          hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
      // A refused rest stops the test here; the nights after it would only compare a state that no
      // longer moves.
      ASSERT_TRUE(get_bool(result, "success")) << get_string(result, "body");
      const int64_t health = get_int(hub->state(), "household_health");
      EXPECT_EQ(forecast["projected_household_health"], health) << "night " << night;
      EXPECT_FALSE(get_bool(forecast, "fatal_night"));
    }
    EXPECT_EQ(get_int(hub->state(), "household_health"), row.health_after_ten);
  }
}

// Each stage of illness costs the night what the settlement then takes.
TEST(HouseholdPopupViewsTest, EveryIllnessStageIsForecastAsTheNightSettlesIt) {
  for (const char* water : {"clean_water", "dirty_water"}) {
    for (int64_t stage = 0; stage <= 2; ++stage) {
      SCOPED_TRACE(std::string(water) + ", illness stage " + std::to_string(stage));
      auto hub = stocked_game(water);
      Value save = hub->to_save();
      save["state"]["illness_stage"] = stage;
      // Away from both limits: a good night reaches 88 and a costly one stays above 0, so neither
      // the cap nor the floor can hide a wrong cost.
      save["state"]["household_health"] = 80;
      ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
      const Value forecast = SurvivalViewModel::build_rest_popup_view(*hub->snapshot_home());
      const Value result =
          hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
      ASSERT_TRUE(get_bool(result, "success")) << get_string(result, "body");
      // No fixed numbers are given, only that forecast and settlement agree; a change of the
      // illness costs must be made in both.
      EXPECT_EQ(forecast["projected_household_health"], get_int(hub->state(), "household_health"));
    }
  }
}

TEST(HouseholdPopupViewsTest, TheRestIsLockedWhereTheBarLocksIt) {
  // Day 1 before the waking story is read: the bar locks the rest, and so do
  // the rest popup and the core.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  // The popup is built before the rest is tried, so the reason shown and the reason given on
  // refusal can be compared: both must be the same sentence.
  const Value locked = SurvivalViewModel::build_rest_popup_view(*hub->snapshot_home());
  EXPECT_TRUE(get_bool(locked, "rest_locked"));
  EXPECT_EQ(locked["rest_locked_reason"], "先看完眼前这段剧情，再收束今日事务。");
  const Value refused =
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_TRUE(get_bool(refused, "blocked"));
  EXPECT_EQ(refused["body"], "先看完眼前这段剧情，再收束今日事务。");
  // A refused rest must not move the clock.
  EXPECT_EQ(get_int(hub->state()["calendar_clock"], "absolute_day"), 1);

  // Once it is read the bar offers the rest, and the rest goes through.
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  // A new snapshot is needed, since the view built before the story was read keeps its lock.
  const Value open = SurvivalViewModel::build_rest_popup_view(*hub->snapshot_home());
  EXPECT_FALSE(get_bool(open, "rest_locked"));
  EXPECT_EQ(open["rest_locked_reason"], "");
  EXPECT_TRUE(get_bool(
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}), "success"));
}

TEST(HouseholdPopupViewsTest, TheLastDryNightIsNamed) {
  // The second dry night takes the household's last health.
  const Value second = SurvivalViewModel::build_rest_popup_view(games::crisis().home);
  // The crisis has 30 health and a second dry night costs 30. The first day's night is dry as well
  // but leaves 30 of 50, so it raises the shortage warning and not this one.
  EXPECT_TRUE(get_bool(second, "fatal_night"));
  EXPECT_EQ(second["fatal_warning"], "这一夜过后家人健康将归0，沈家这一梦就此断了。先补上水粮再歇。");
  const Value first = SurvivalViewModel::build_rest_popup_view(games::first_day().home);
  EXPECT_FALSE(get_bool(first, "fatal_night"));
  EXPECT_EQ(first["fatal_warning"], "");
}

// The month's rest: its forecast follows the days the rest then settles, to
// the next beat or to the day the household's health falls, where it stops.
TEST(HouseholdPopupViewsTest, TheMonthsRestSettlesTheDaysItsForecastReads) {
  struct Row {
    const char* name;
    int64_t food, clean, dirty;
  };
  // The rows cover full stocks, each kind of shortage on its own, a mixture and empty stores, so
  // the forecast has to follow stocks that run out in the middle of the stretch and not just
  // multiply one night by ten.
  const Row rows[] = {
      {"stocked", 80, 80, 0},          {"muddy water only", 80, 0, 60},
      {"the food runs out", 6, 80, 0}, {"the water runs short", 80, 6, 0},
      {"a little of each", 10, 4, 6},  {"nothing left", 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    auto hub = GameDataCenter::new_chapter1();
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
    Value save = hub->to_save();
    Value& state = save["state"];
    // Puts the game into month mode, where a rest runs over several days; the assertion on
    // monthly_advance below confirms it before the days are compared.
    state["story_flags"]["chapter1_first_hour_complete"] = true;
    state["inventory"]["sweet_potato"] = row.food;
    state["inventory"]["clean_water"] = row.clean;
    state["inventory"]["dirty_water"] = row.dirty;
    // The granary is emptied so that the row's sweet potatoes set how long the food lasts.
    state["grain_sheng"] = 0;
    ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
    const Value forecast = VM::build_rest_popup_view(*hub->snapshot_home());
    ASSERT_TRUE(get_bool(forecast, "monthly_advance"));
    // Read before the rest, because the days settled are counted as the difference between the
    // two.
    const int64_t before = get_int(hub->state(), "day");
    const Value result =
        hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
    ASSERT_TRUE(get_bool(result, "success")) << get_string(result, "body");
    // Agreement on the days matters as much as on the health: a forecast that ran past the day the
    // household falls could still end at the right 0.
    EXPECT_EQ(get_int(hub->state(), "day") - before, get_int(forecast, "forecast_days"));
    EXPECT_EQ(forecast["projected_household_health"], get_int(hub->state(), "household_health"));
  }
}

}  // namespace
}  // namespace tv
