// The store inside a real hub fed the packaged data: commands go through
// dispatch, a batch dries overnight through the clock, and the storage page's
// snapshot shows the result.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/storage/StorageSystem.h"
#include "ui/gameplay/survival/FamineSurvivalSystem.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// A file that can't be read and text that doesn't parse both come back as an empty object. The
// helper itself never fails a test, so a wrong path or broken JSON first shows up as a failed
// expectation further on.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// Food chain entries are appended after the chapter's own items with no check for a repeated id.
// Aliases are written by key, so where both files define one, the food chain's value wins.
Value merged_catalog() {
  Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  for (const Value& entry : array_ref(food, "items")) catalog["items"].push_back(entry);
  for (const auto& [alias, id] : dict_ref(food, "legacy_aliases").items())
    catalog["legacy_aliases"][alias] = id;
  return catalog;
}

std::unique_ptr<GameDataCenter> storage_hub() {
  HubConfig config;
  config.balance = load("balance_chapter1.json");
  config.item_catalog = merged_catalog();
  // The chapter hub is a temporary that is gone after this statement, so its state is taken into a
  // local value that the lines below can edit.
  Value state = GameDataCenter::new_chapter1()->state();
  GameModules modules;
  modules.survival = std::make_unique<FamineSurvivalSystem>(load("chapter1_actions.json"), config.balance);
  modules.household_health = std::make_unique<HouseholdHealthSystem>();
  // Health defaults have to go into the state here, because further down the state is moved into
  // the hub.
  modules.household_health->ensure_state_defaults(state);
  // The store is built from config while config is still whole; it is moved away only in the
  // return. For the same reason initial_state() is asked for before the store itself moves into
  // modules.
  auto storage = std::make_unique<StorageSystem>(config.item_catalog, get_dict(config.balance, "storage"),
                                                 load("drying_recipes_chapter1.json"),
                                                 load("cooking_recipes_chapter1.json"));
  state["storage"] = storage->initial_state();
  // Thirty covers two batches of 15. After the first batch 15 are left, so the second request in
  // the test is refused for the full rack and not for want of potatoes.
  state["inventory"]["sweet_potato"] = 30;
  state["inventory"]["potato"] = 0;
  state["weather"] = "drought_heat";
  modules.storage = std::move(storage);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

// The steps share one hub and build on each other: the rack must stand before a batch can start,
// and the batch must be queued before the night can finish it. The ASSERTs stop the run where a
// failed step would make the later checks meaningless.
TEST(StorageHubRunTest, RackBatchAndMealThroughTheHub) {
  auto hub = storage_hub();
  // Read before the first command, so the cost is checked as a difference of 6 and the chapter's
  // starting labor may change freely.
  const int64_t labor = get_int(hub->state(), "labor");

  const Value rack = hub->dispatch({{"type", "storage.build_drying_rack"}});
  ASSERT_TRUE(get_bool(rack, "success")) << rack;
  EXPECT_EQ(rack["title"], "晒棚迎风立起");
  EXPECT_EQ(hub->state()["storage"]["drying_rack_level"], 1);
  EXPECT_EQ(get_int(hub->state(), "labor"), labor - 6);
  EXPECT_EQ(rack["changes"]["storage"]["drying_rack_level"]["after"], 1) << rack["changes"];

  const Value start = hub->dispatch({{"type", "storage.start_processing"},
                                     {"recipe_id", "dry_sweet_potato"},
                                     {"item_id", "sweet_potato"},
                                     {"source_purpose", "free"}});
  ASSERT_TRUE(get_bool(start, "success")) << start;
  EXPECT_EQ(hub->state()["inventory"]["sweet_potato"], 15);
  ASSERT_EQ(hub->state()["storage"]["processing_queue"].size(), 1u);
  // At rack level 1 a single batch fills the rack, so this request is turned down and the stock
  // stays at 15.
  const Value full = hub->dispatch({{"type", "storage.start_processing"}, {"recipe_id", "dry_sweet_potato"}});
  EXPECT_EQ(full["title"], "晒棚已经满了");
  EXPECT_EQ(hub->state()["inventory"]["sweet_potato"], 15) << "a refusal takes nothing";

  // The meal adds 12 and the result is capped at 100: from 80 it would reach 92, from 95 only 100.
  const int64_t satiety = get_int(hub->state(), "household_satiety");
  const Value meal = hub->dispatch({{"type", "storage.distribute_ration"}, {"item_id", "sweet_potato"}});
  ASSERT_TRUE(get_bool(meal, "success")) << meal;
  EXPECT_EQ(meal["body"], "2斤红薯端上桌，沈家人的饱腹终于稳了一截。");
  EXPECT_EQ(get_int(hub->state(), "household_satiety"), std::min<int64_t>(100, satiety + 12));
  EXPECT_EQ(hub->state()["storage"]["storage_log"][0], "2斤红薯端上桌，屋里终于少了一点慌。");
  EXPECT_TRUE(get_bool(hub->state()["story_flags"], "first_meal_served_by_storage"));

  // The snapshot stays in a local because overview is a reference into it.
  const auto screen = hub->snapshot_for_screen("storage");
  const Value& overview = (*screen)["storage_overview"];
  ASSERT_EQ(overview["processing_queue"].size(), 1u);
  EXPECT_EQ(overview["top"]["chips"][1]["sub"], "晒架正忙");

  // Resting carries the clock into day 2 or later, and the batch finishes on the way: the 15
  // potatoes taken earlier become 5 dried ones and the queue empties.
  const Value rest = hub->execute_action("rest_conserve");
  ASSERT_TRUE(get_bool(rest, "success")) << rest;
  EXPECT_GE(get_int(hub->state()["calendar_clock"], "absolute_day"), 2);
  EXPECT_EQ(hub->state()["inventory"]["dried_sweet_potato"], 5);
  EXPECT_TRUE(hub->state()["storage"]["processing_queue"].empty());
  // The whole log is searched, since other events of the night may stand before or after the
  // announcement.
  bool announced = false;
  for (const Value& entry : hub->state()["event_log"])
    announced = announced || entry["title"] == "仓储加工落成";
  EXPECT_TRUE(announced);
  const Value& overload = hub->state()["storage_overload"];
  EXPECT_EQ(get_int(overload, "capacity"), 8);
  // A fresh snapshot is needed, as the one above was taken while the batch was still on the rack.
  const auto after = hub->snapshot();
  bool dried_card = false;
  for (const Value& card : (*after)["storage_overview"]["categories"]["粮食"]) {
    dried_card = dried_card || card["id"] == "dried_sweet_potato";
  }
  EXPECT_TRUE(dried_card);
}

TEST(StorageHubRunTest, PackagedContentHoldsWhatTheStoreOffers) {
  const Value catalog = merged_catalog();
  const StorageSystem store(catalog, get_dict(load("balance_chapter1.json"), "storage"),
                            load("drying_recipes_chapter1.json"), load("cooking_recipes_chapter1.json"));
  for (const char* id :
       {"sweet_potato", "sweet_potato_seed", "tomato", "tomato_seed", "wild_greens", "dried_sweet_potato",
        "earth", "fired_brick", "bone_meal", "grain", "wheat", "clean_water", "dirty_water"}) {
    EXPECT_TRUE(store.can_handle_item(id)) << id;
  }
  for (const char* key : {"wood", "stone", "lime", "rope"}) {
    // These are short keys and not necessarily catalog ids, so each is resolved to an id first.
    EXPECT_TRUE(store.can_handle_item(store.item_id_for_key(key))) << key;
  }
  // Every drying recipe pays and yields catalog items, and the offered one exists.
  ASSERT_TRUE(store.recipes().contains("dry_sweet_potato"));
  // A drying file that failed to load would leave nothing to loop over and pass unnoticed; the
  // check for dry_sweet_potato above rules that out.
  for (const auto& [id, recipe] : store.recipes().items()) {
    for (const char* side : {"input", "output"}) {
      for (const auto& [item, amount] : recipe[side].items()) {
        // Fuel may appear in a recipe without being an item the store handles; other names must be
        // known to it.
        EXPECT_TRUE(item == "fuel" || store.can_handle_item(item)) << id << " " << item;
        EXPECT_GT(as_int(amount), 0) << id;
      }
    }
  }
  // Every ration in the fallback order is a ration item; every cooked output carries its effect.
  const Value flags = {{"story_flags", {{"roots_processed", true}}}};
  for (const std::string& id : StorageSystem::RATION_FALLBACK_ORDER()) {
    EXPECT_TRUE(store.is_ration_item(flags, id)) << id;
  }
  const Value cooking = load("cooking_recipes_chapter1.json");
  for (const Value& recipe : array_ref(cooking, "recipes")) {
    for (const auto& [out, amount] : dict_ref(recipe, "output").items()) {
      EXPECT_TRUE(store.item_record(out).contains("meal_effect")) << out;
    }
  }
}

}  // namespace
}  // namespace tv
