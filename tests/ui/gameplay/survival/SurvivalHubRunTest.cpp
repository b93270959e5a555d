// A hub holding the household modules, fed the packaged data, runs commands and
// whole days through the real command road.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"
#include "ui/gameplay/survival/FamineSurvivalSystem.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// The tests here run a hub built from the packaged balance, item and action data, with the
// survival, longform and household health modules installed. The loading helpers feed
// household_hub, which prepares the start state and hands modules, state and config over to the
// hub. Each test then issues commands with execute_action and reads the outcome back from
// hub->state(). A data file that cannot be read or parsed loads as an empty object, so the loader
// itself reports nothing.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// Food entries are appended after the main catalog's own, with no check for an id that appears in
// both files.
Value merged_catalog() {
  Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  for (const Value& entry : array_ref(food, "items")) {
    catalog["items"].push_back(entry);
  }
  return catalog;
}

std::unique_ptr<GameDataCenter> household_hub() {
  HubConfig config;
  config.balance = load("balance_chapter1.json");
  config.item_catalog = merged_catalog();
  // The state is copied out because the hub it comes from is a temporary that dies at the end of
  // this statement.
  const Value start = GameDataCenter::new_chapter1()->state();

  GameModules modules;
  modules.survival = std::make_unique<FamineSurvivalSystem>(load("chapter1_actions.json"), config.balance);
  auto longform = std::make_unique<Chapter1LongformSystem>(get_dict(config.balance, "chapter1_longform"),
                                                           config.item_catalog, Value::object());
  modules.household_health = std::make_unique<HouseholdHealthSystem>();
  Value state = start;
  // The sections are computed while longform is still a local pointer, before it moves into
  // modules. The loop below writes each one over the start state's key of the same name, and the
  // health defaults then run on the merged state.
  const Value sections = longform->initial_sections(state);
  for (const auto& [key, section] : sections.items()) state[key] = section;
  modules.household_health->ensure_state_defaults(state);
  modules.longform = std::move(longform);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

TEST(SurvivalHubRunTest, ActionsSettleThroughTheHub) {
  auto hub = household_hub();
  const Value water = hub->execute_action("daily_water_plan");
  // Only the presence of the key is required here; whether the action was refused is read from
  // blocked.
  ASSERT_TRUE(water.contains("success")) << water;
  EXPECT_FALSE(get_bool(water, "blocked")) << water;
  EXPECT_EQ(get_int(hub->state(), "hours_passed"), 2);
  EXPECT_EQ(get_int(hub->state(), "energy"), 34 - 8);
  EXPECT_EQ(hub->state()["today_actions"], Value::array({"daily_water_plan"}));
  // Two trips to the well a day; the third is refused.
  EXPECT_FALSE(get_bool(hub->execute_action("daily_water_plan"), "blocked"));
  const Value again = hub->execute_action("daily_water_plan");
  EXPECT_EQ(again["title"], "暂不能行动");
  EXPECT_EQ(again["body"], "今日已经仔细翻过，等明日再看看。");
}

// A household that only rests runs out of food and water and dies of it within
// the days its balance gives: the opening satiety lasts satiety_initial /
// satiety_daily_decay days, then the need counters run to 3.
TEST(SurvivalHubRunTest, AHouseholdThatOnlyRestsStarves) {
  auto hub = household_hub();
  const Value& survival = dict_ref(hub->balance(), "survival");
  // Whole-number division drops a part day: an initial satiety of 50 falling by 20 a day would
  // give 1 + 2 + 3 = 6.
  const int64_t bound =
      1 + get_int(survival, "satiety_initial") / get_int(survival, "satiety_daily_decay") + 3;
  int64_t previous = get_int(hub->state(), "household_health");
  int64_t days = 0;
  bool fatal = false;
  // The two extra days let a late death show as a broken bound, while a household that never dies
  // still ends the loop and fails the fatal check.
  while (!fatal && days < bound + 2) {
    const Value result = hub->execute_action("rest_conserve");
    ASSERT_TRUE(get_bool(result, "success")) << result;
    ++days;
    const Value& state = hub->state();
    // The calendar starts at day 1, so after the third rest it must read 4. The settlement's log
    // line carries that new day too.
    EXPECT_EQ(get_int(state["calendar_clock"], "absolute_day"), 1 + days);
    const Value& record = state["last_health_settlement"];
    EXPECT_LT(get_int(record, "health_after"), previous) << "day " << days << ": " << record;
    previous = get_int(record, "health_after");
    EXPECT_EQ(state["economy"]["daily_summaries"].size(), static_cast<size_t>(days));
    int64_t health_lines = 0;
    for (const Value& entry : state["event_log"]) {
      if (get_string(entry, "title") == "家人健康结算" && get_int(entry, "day") == 1 + days) ++health_lines;
    }
    EXPECT_EQ(health_lines, 1) << "day " << days;
    fatal = get_bool(record, "fatal");
  }
  EXPECT_TRUE(fatal);
  EXPECT_LE(days, bound);
  EXPECT_EQ(get_int(hub->state(), "household_health"), 0);
}

}  // namespace
}  // namespace tv
