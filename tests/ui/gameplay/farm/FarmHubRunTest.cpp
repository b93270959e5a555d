// A hub holding the farm module, fed the packaged crops and balance, raises the
// first sweet potatoes and a tomato crop through the real command road and the
// daily settlement.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/farm/FarmSystem.h"

namespace tv {
namespace {

// A missing or unparsable file gives an empty object and no failure here, so a wrong path shows up
// later, in the assertions that read the data.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

Value merged_catalog() {
  Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  for (const Value& entry : array_ref(food, "items")) catalog["items"].push_back(entry);
  return catalog;
}

// Builds a hub around one farm module. The module is made from config before config is moved away,
// and its initial_state replaces the farm section of a fresh chapter, so the plots come from the
// packaged balance. The inventory argument sets counts for its own items and leaves the rest of
// the starting store as it was.
std::unique_ptr<GameDataCenter> farm_hub(Value inventory) {
  HubConfig config;
  config.balance = load("balance_chapter1.json");
  config.item_catalog = merged_catalog();
  Value state = GameDataCenter::new_chapter1()->state();
  auto farm = std::make_unique<FarmSystem>(
      get_dict(config.balance, "tech_effects"), load("crop_chapter1.json"), config.balance,
      load("squad_chapter1.json"), load("roster_chapter1.json"), config.item_catalog);
  state["farm"] = farm->initial_state();
  state["energy"] = 100;
  state["labor"] = 20;
  for (const auto& [item, count] : inventory.items()) state["inventory"][item] = count;
  GameModules modules;
  // The farm pointer is given up here, so the initial_state call has to come earlier.
  modules.farm = std::move(farm);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

// Looks the plot up in the hub's current state; callers ask again after a command or a new day. An
// id the farm lacks gives an empty object, on which harvest_ready reads false.
const Value& plot_of(const GameDataCenter& hub, int64_t id) {
  for (const Value& p : array_ref(dict_ref(hub.state(), "farm"), "plots")) {
    if (get_int(p, "id") == id) return p;
  }
  static const Value none = Value::object();
  return none;
}

// The text must be valid JSON, since the parse result is dereferenced unchecked.
Value dispatch(GameDataCenter& hub, const char* json) { return hub.dispatch(*parse_json(json)); }

// Tills, plants and waters one plot each day until it ripens; the days it took.
int64_t raise_crop(GameDataCenter& hub, int64_t plot_id, const std::string& crop_id) {
  // The till and water commands below carry no plot id and work on the selected plot, so the
  // selection has to come first.
  EXPECT_TRUE(get_bool(hub.dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", plot_id}}), "success"));
  const Value till = dispatch(hub, R"({"type": "farm.apply_tool", "tool_id": "till"})");
  EXPECT_EQ(till["title"], "翻开硬土") << till;
  const Value planted =
      hub.dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", crop_id}, {"plot_id", plot_id}});
  EXPECT_TRUE(get_bool(planted, "success")) << planted;
  int64_t days = 0;
  // The cap of 12 ends the loop for a crop that does not ripen. The 12 returned then breaks the
  // callers' limits of 7 and 10 days.
  while (!get_bool(plot_of(hub, plot_id), "harvest_ready") && days < 12) {
    const Value water = dispatch(hub, R"({"type": "farm.apply_tool", "tool_id": "water"})");
    EXPECT_TRUE(get_bool(water, "success")) << water;
    // Advancing the day runs the daily settlement. Watering comes before it, so the plot has had
    // water on each day that is settled.
    EXPECT_TRUE(hub.apply_effects(Value{{"day_advance", 1}}));
    ++days;
  }
  return days;
}

TEST(FarmHubRunTest, TheFirstSweetPotatoesGoFromSlipToStoreWithinTheFirstWeek) {
  auto hub = farm_hub(Value{{"sweet_potato_slips", 20}, {"dirty_water", 40}});
  // The packaged start: six unbroken strips, nothing to plant into yet.
  const Value start = hub->snapshot_for_screen("farm")->at("farm_overview");
  // Asserted, not expected, because the next line indexes into the plots.
  ASSERT_EQ(start["plots"].size(), 6u);
  EXPECT_EQ(start["plots"][0]["state"], "locked_tillable");
  EXPECT_EQ(start["crop_growth_summary"]["title"], "新垄待苗");
  // Twenty slips are in store, so the refusal comes from the unbroken soil and not from a missing
  // seed.
  EXPECT_FALSE(get_bool(
      hub->preview(*parse_json(R"({"type": "farm.plant_crop", "crop_id": "sweet_potato"})")), "available"));

  const int64_t days = raise_crop(*hub, 1, "sweet_potato");
  EXPECT_LE(days, 7);
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato_slips"), 19);
  EXPECT_EQ(hub->state()["farm"]["planted_crop_counts"]["sweet_potato"], 1);
  const Value view = hub->snapshot_for_screen("farm")->at("farm_overview");
  EXPECT_EQ(view["crop_growth_summary"]["title"], "有薯可起");
  EXPECT_EQ(view["actions"][0]["id"], "harvest_selected");

  // Read just before the harvest, so the check on the 200 holds whatever the chapter's starting
  // store contains.
  const int64_t before = get_int(hub->state()["inventory"], "sweet_potato");
  const Value harvest = dispatch(*hub, R"({"type": "farm.harvest_plot", "plot_id": 1})");
  ASSERT_TRUE(get_bool(harvest, "success")) << harvest;
  EXPECT_EQ(harvest["title"], "二百斤红薯起垄");
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), before + 200);
  // Planting left 19 slips, so reaching 20 needs at least one back from the harvest.
  EXPECT_GE(get_int(hub->state()["inventory"], "sweet_potato_slips"), 20);  // a slip back from the vines
  EXPECT_TRUE(get_bool(hub->state()["story_flags"], "first_sweet_potato_story_harvest_settled"));
  EXPECT_EQ(hub->state()["farm"]["harvested_crop_counts"]["sweet_potato"], 1);
  EXPECT_EQ(plot_of(*hub, 1)["stage"], "已收获");

  // A second harvest of the same plot is not ripe yet.
  const Value again = dispatch(*hub, R"({"type": "farm.harvest_plot", "plot_id": 1})");
  EXPECT_EQ(again["title"], "还不到起垄");
  EXPECT_TRUE(get_bool(again, "blocked"));
}

TEST(FarmHubRunTest, ATomatoCropRipensAndCountsForTheTableQuest) {
  auto hub = farm_hub(Value{{"tomato_seed", 2}, {"dirty_water", 40}});
  const int64_t days = raise_crop(*hub, 2, "tomato");
  EXPECT_LE(days, 10);
  // With no plot_id the harvest falls to the selected plot, which raise_crop set to 2.
  const Value harvest = dispatch(*hub, R"({"type": "farm.harvest_plot"})");
  ASSERT_TRUE(get_bool(harvest, "success")) << harvest;
  EXPECT_EQ(harvest["title"], "番茄摘下");
  EXPECT_GT(get_int(hub->state()["inventory"], "tomato"), 0);
  // The quest objective "crop_harvested_count_at_least" reads this counter.
  EXPECT_EQ(hub->state()["farm"]["harvested_crop_counts"]["tomato"], 1);
}

TEST(FarmHubRunTest, EveryPackagedCropRipensWithinTenDaysAndReadsItsTexts) {
  const Value crops = load("crop_chapter1.json");
  const FarmSystem farm(Value::object(), crops, load("balance_chapter1.json"));
  ASSERT_FALSE(farm.crop_order().empty());
  for (const char* id : {"sweet_potato", "millet", "radish", "drought_cotton", "tomato"}) {
    SCOPED_TRACE(id);
    const Value* crop = farm.crop(id);
    ASSERT_NE(crop, nullptr);
    // The fallback of 60 makes a crop without growth_days fail the limit of 10.
    EXPECT_LE(get_int(*crop, "growth_days", 60), 10);
    EXPECT_FALSE(get_string(*crop, "seed_item_id").empty());
    for (const Value& text : array_ref(*crop, "stage_texts"))
      EXPECT_TRUE(text["progress"].is_string()) << text;
  }
}

// Planted soil reads as rich, plain, tired or weak by its fertility at once,
// as a reload of the same save reads it (the harvest's rich-soil bonus reads it).
TEST(FarmHubRunTest, PlantedSoilKeepsItsFertilityStateAsAReloadReadsIt) {
  struct Row {
    int64_t fertility;
    const char* state;
  };
  // One fertility for each of the four names. The setup writes the number and leaves
  // fertility_state alone, so the name read at the end has to be worked out from the number.
  for (const Row& row : {Row{20, "weak"}, Row{50, "tired"}, Row{70, "plain"}, Row{85, "rich"}}) {
    SCOPED_TRACE(row.state);
    auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    Value state = hub->state();
    state["story_flags"]["first_water_secured"] = true;
    state["inventory"]["sweet_potato_slips"] = 2;
    for (Value& plot : state["farm"]["plots"]) {
      if (get_int(plot, "id") != 1) continue;
      plot["state"] = "normal";
      plot["fertility"] = row.fertility;
    }
    hub->replace_state(std::move(state));
    ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
    const Value planted = hub->dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}});
    ASSERT_TRUE(get_bool(planted, "success")) << planted;
    // A second hub takes the first one's save. Both must give the same name, which shows that
    // planting and loading read fertility by the same bounds.
    auto reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));
    EXPECT_EQ(get_string(plot_of(*hub, 1), "fertility_state"), row.state);
    EXPECT_EQ(get_string(plot_of(*reloaded, 1), "fertility_state"), row.state);
  }
}

}  // namespace
}  // namespace tv
