// The packaged chapter as the hub builds it: what a piece of the data promises,
// the module that reads it delivers (the soil of the opening plots, the cotton
// packet, the purse milestones, the broker's week-2 orders, the chili sauce,
// the egg stall, the herb tea, the balance's workshop and tech entries, the demo
// pawn terms).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/Chapter1Composition.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {
namespace {

// A file that is missing and text that does not parse both come back as an empty object, so a
// broken path shows up later as a missing entry in the test that reads it, not as a failure here.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// A new chapter as the release build starts it.
std::unique_ptr<GameDataCenter> chapter() {
  // The root is set before the hub is built, so that whatever the build reads through it comes
  // from the test resources.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const auto release =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/config/release/tap_release.json");
  // The seed is fixed so that runs start from the same weather seed. The two fallbacks cover
  // different failures: an absent release file is parsed as "{}", and text that does not parse
  // becomes an empty object.
  auto hub = GameDataCenter::new_chapter1(Value{
      {"weather_seed", 7}, {"release_config", parse_json(release.value_or("{}")).value_or(Value::object())}});
  // Energy and labor are set to known figures, so the tests do not depend on what the chapter
  // grants at the start. This is an EXPECT because gtest's ASSERT macros return without a value
  // and cannot stand in a function that returns the hub.
  EXPECT_TRUE(hub->apply_effects(Value{{"resource_set", Value{{"energy", 100}, {"labor", 60}}}}));
  return hub;
}

// Looks only at the milestones one dispatch reported, so a milestone reported by an earlier
// command is not found here.
bool milestone_in(const Value& result, const char* id) {
  for (const Value& m : array_ref(result, "triggered_milestones")) {
    if (get_string(m, "id") == id) return true;
  }
  return false;
}

// The pointer returned aims into the rows passed in and is not a copy: read it only while that
// list is alive and unchanged. The first match wins, and nullptr means no row has the id.
const Value* row_with_id(const Value& rows, const std::string& id) {
  for (const Value& row : rows) {
    if (get_string(row, "id") == id) return &row;
  }
  return nullptr;
}

// The content tables a hub makes when it is built are the ones its modules
// would make on first use: each module's overview of a played state is the
// same whichever way its tables came.
TEST(PackagedChapterTest, ContentTablesMadeAtBuildMatchTheOnesMadeOnFirstUse) {
  auto hub = chapter();
  // Selecting a plot moves the state off its opening form, so the overviews below are built from a
  // state a command has touched.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
  const Value& state = hub->state();
  const auto release =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/config/release/tap_release.json");
  const Value release_config = parse_json(release.value_or("{}")).value_or(Value::object());
  Chapter1Content early_content = Chapter1ContentLoader("android_demo", release_config).load_all();
  // Each set of modules gets its own copy of the content, so nothing done to one while its tables
  // are made can reach the other.
  Chapter1Content lazy_content = early_content;
  const GameModules early = Chapter1Composition::construct_modules(early_content, 7);
  const GameModules lazy = Chapter1Composition::construct_modules(lazy_content, 7);
  // Only the early set has its tables made here. The lazy set is left to make them inside
  // build_snapshot below, which is the other way under test.
  Chapter1Composition::make_content_tables(early);
  const struct {
    const char* name;
    const GameModule* early;
    const GameModule* lazy;
  } cases[] = {{"story", early.story.get(), lazy.story.get()},
               {"tech", early.tech.get(), lazy.tech.get()},
               {"explore", early.explore.get(), lazy.explore.get()},
               {"xinhuo", early.xinhuo.get(), lazy.xinhuo.get()},
               {"squad", early.squad.get(), lazy.squad.get()},
               {"workshop", early.workshop.get(), lazy.workshop.get()}};
  for (const auto& c : cases) {
    ASSERT_NE(c.early, nullptr) << c.name;
    const Value made_early = c.early->build_snapshot(state);
    // Without this check two empty overviews would compare equal and the test would pass having
    // compared nothing.
    EXPECT_FALSE(made_early.empty()) << c.name;
    EXPECT_EQ(made_early, c.lazy->build_snapshot(state)) << c.name;
  }
}

TEST(PackagedChapterTest, TheOpeningTiredPlotsKeepTheirTiredSoil) {
  auto hub = chapter();
  for (const Value& plot : array_ref(dict_ref(hub->state(), "farm"), "plots")) {
    const int64_t id = get_int(plot, "id");
    // Plots 3 to 6 are the tired ones. Both the state's name and its figure are checked, so the
    // two cannot drift apart; a fertility of exactly 65 already fails.
    if (id < 3 || id > 6) continue;
    EXPECT_EQ(get_string(plot, "fertility_state"), "tired") << id;
    EXPECT_LT(get_int(plot, "fertility"), 65) << id;
  }
}

TEST(PackagedChapterTest, TheCottonPacketOpensIntoSeedTheFieldPlants) {
  auto hub = chapter();
  // Three ids are in play: drought_cotton_seed is the packet in the store, cotton_seed is the
  // loose seed it opens into, and drought_cotton is the crop the field plants.
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", Value{{"drought_cotton_seed", 1}}}}));
  const Value opened =
      hub->dispatch(Value{{"type", "storage.use_supply"}, {"item_id", "drought_cotton_seed"}});
  ASSERT_TRUE(get_bool(opened, "success")) << opened;
  EXPECT_EQ(get_int(dict_ref(hub->state(), "inventory"), "cotton_seed"), 12);

  // The plot is selected first because the till and plant commands carry no plot id of their own.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}}), "success"));
  bool offered = false;
  for (const Value& row : array_ref(dict_ref(*hub->snapshot(), "farm_overview"), "actions"))
    offered = offered || get_string(dict_ref(row, "command"), "crop_id") == "drought_cotton";
  EXPECT_TRUE(offered) << "the field offers the cotton the packet opened into";
  const Value planted = hub->dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", "drought_cotton"}});
  ASSERT_TRUE(get_bool(planted, "success")) << planted;
  // Planting takes one seed from the twelve in stock after the packet was opened: 12 - 1 = 11.
  EXPECT_EQ(get_int(dict_ref(hub->state(), "inventory"), "cotton_seed"), 11);
}

TEST(PackagedChapterTest, ThePurseMilestonesCountMoneyEarnedBeyondTheStartingPurse) {
  auto hub = chapter();
  // The purse is changed through apply_effects, while milestones are read from a dispatch result,
  // so this command is sent after each change just to have them reported.
  const Value probe = Value{{"type", "manor.select_building"}, {"building_id", "house"}};
  const Value first = hub->dispatch(probe);
  EXPECT_FALSE(milestone_in(first, "purse_500_wen")) << first["triggered_milestones"];
  EXPECT_FALSE(milestone_in(first, "purse_one_liang")) << first["triggered_milestones"];

  // The first 500 wen reaches the smaller milestone only. The second brings the earnings to 1000
  // and must reach purse_one_liang, so that threshold lies above 500 and no higher than 1000.
  ASSERT_TRUE(hub->apply_effects(Value{{"currency_change", Value{{"silver_wen", 500}}}}));
  const Value earned = hub->dispatch(probe);
  EXPECT_TRUE(milestone_in(earned, "purse_500_wen"));
  EXPECT_FALSE(milestone_in(earned, "purse_one_liang"));
  ASSERT_TRUE(hub->apply_effects(Value{{"currency_change", Value{{"silver_wen", 500}}}}));
  EXPECT_TRUE(milestone_in(hub->dispatch(probe), "purse_one_liang"));
}

TEST(PackagedChapterTest, TheWeekTwoIndustryOrdersWaitForTheGoodsTheyAskFor) {
  auto hub = chapter();
  // Takes a new snapshot on each call, so the answer follows the current day and stock. Calling
  // rfind from position 0 matches only at the start of the id, which makes it a prefix test.
  auto industry_offered = [&hub] {
    for (const Value& row : array_ref(dict_ref(*hub->snapshot(), "trade_overview"), "daily_orders")) {
      if (get_string(row, "id").rfind("week2_industry_", 0) == 0) return true;
    }
    return false;
  };
  for (int day = 1; day <= 10; ++day) {
    EXPECT_FALSE(industry_offered()) << "day " << day;
    ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  }
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", Value{{"soap_bar", 3}, {"salt_pack", 2}}}}));
  bool offered = false;
  // The offer is looked for before the day moves on, so one present on the day the goods arrive
  // counts. The day still advances once after a find, which is why the answer is kept in a
  // variable and not asked for again after the loop.
  for (int day = 0; day < 10 && !offered; ++day) {
    offered = industry_offered();
    ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  }
  EXPECT_TRUE(offered) << "a household holding soap and salt packs is offered an industry order";
}

TEST(PackagedChapterTest, TheKitchenCooksTheChiliSauceTheInnOrders) {
  auto hub = chapter();
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", Value{{"pepper", 2}, {"wood_bundle", 2}}}}));
  const Value* recipe =
      row_with_id(array_ref(dict_ref(*hub->snapshot(), "cooking_overview"), "recipes"), "chili_sauce");
  ASSERT_NE(recipe, nullptr);
  EXPECT_TRUE(get_bool(*recipe, "can_begin")) << *recipe;
  const Value begun = hub->dispatch(Value{
      {"type", "cooking.begin"}, {"recipe_id", "chili_sauce"}, {"batch", 1}, {"source_purpose", "free"}});
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  const Value session = get_value(begun, "session_id");
  // Prep comes before heat, and both carry the session id that cooking.begin returned. Their
  // results are not checked here; the success of cooking.complete and the sauce count are what the
  // test relies on.
  for (const char* step : {"prep", "heat"}) {
    hub->dispatch(Value{
        {"type", "cooking.advance_step"}, {"session_id", session}, {"step", step}, {"performance", 0.75}});
  }
  const Value done = hub->dispatch(Value{{"type", "cooking.complete"}, {"session_id", session}});
  ASSERT_TRUE(get_bool(done, "success")) << done;
  EXPECT_EQ(get_int(dict_ref(hub->state(), "inventory"), "chili_sauce"), 2);
}

TEST(PackagedChapterTest, TheStallStocksEggsForTheTomatoTable) {
  auto hub = chapter();
  // These effects put the story at the tomato table with one tomato harvested and the market open.
  // They must be applied before the day advances, since the stock is laid out at dawn.
  ASSERT_TRUE(
      hub->apply_effects(Value{{"mainline_flow", Value{{"revision", 1},
                                                       {"active_beat_id", "beat_tomato_table"},
                                                       {"phase", "task_active"},
                                                       {"active_quest_id", "tomato_on_table"}}},
                               {"farm_change", Value{{"harvested_crop_counts", Value{{"tomato", 1}}}}},
                               {"unlock", Value::array({"market"})}}));
  ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));  // the stall restocks at dawn
  const Value& stock = array_ref(dict_ref(*hub->snapshot(), "market_overview"), "material_stock");
  const Value* egg = nullptr;
  for (const Value& row : stock) {
    // A row may name its goods by item_id or only by id, so the second is the fallback.
    if (get_string(row, "item_id", get_string(row, "id")) == "egg") egg = &row;
  }
  ASSERT_NE(egg, nullptr) << stock;
  // The row's own command is sent back unchanged, so the test also proves that what the stall
  // shows can be bought as shown.
  const Value bought = hub->dispatch((*egg)["command"]);
  ASSERT_TRUE(get_bool(bought, "success")) << bought;
  EXPECT_GE(get_int(dict_ref(hub->state(), "inventory"), "egg"), 1);
}

TEST(PackagedChapterTest, HerbTeaTreatsTheGutIllnessFromTheFirstDay) {
  auto hub = chapter();
  ASSERT_TRUE(hub->apply_effects(
      Value{{"household_health_change", Value{{"illness_stage_set", 1}, {"gut_risk", 60}}}}));
  // Tea that does not succeed is followed by a rest and another try, up to five times. A blocked
  // tea is different: it means the action was refused outright, and that fails the test at once.
  for (int day = 0; day < 5 && get_int(hub->state(), "illness_stage") > 0; ++day) {
    const Value tea = hub->execute_action("brew_herb_tea");
    ASSERT_FALSE(get_bool(tea, "blocked")) << tea;
    if (get_bool(tea, "success")) break;
    hub->execute_action("rest_conserve");
  }
  EXPECT_EQ(get_int(hub->state(), "illness_stage"), 0);
  // The gut risk was set to 60, so the cure must take at least 15 off it as well as end the
  // illness.
  EXPECT_LE(get_int(hub->state(), "gut_risk"), 45);
}

TEST(PackagedChapterTest, TheBalanceHoldsTheWorkshopAndTechEntriesTheirReadersRead) {
  const Value balance = load("balance_chapter1.json");
  struct Row {
    const char* section;
    const char* entry;
    const char* field;
    bool text;  // else a whole number
  };
  const Row rows[] = {
      {"workshop_output_effects", "field_kit", "till_text", true},
      {"workshop_output_effects", "field_kit", "harvest_text", true},
      {"workshop_output_effects", "field_kit", "harvest_bonus_yield", false},
      {"workshop_output_effects", "field_kit", "drought_growth_grace", false},
      {"workshop_output_effects", "simple_spear", "raid_loss_reduction", false},
      {"workshop_output_effects", "simple_spear", "defense_text", true},
      {"workshop_output_effects", "wooden_shield", "raid_loss_reduction", false},
      {"workshop_output_effects", "wooden_shield", "defense_text", true},
      {"workshop_output_effects", "water_bag", "travel_energy_discount", false},
      {"workshop_output_effects", "water_bag", "travel_text", true},
      {"workshop_output_effects", "simple_bow", "high_risk_travel_energy_discount", false},
      {"workshop_output_effects", "simple_bow", "travel_text", true},
      {"tech_effects", "farm_yield_bonus", "farm_record", true},
      {"tech_effects", "farm_yield_bonus", "crop_tag", true},
      {"tech_effects", "contract_risk_reading", "market_hint", true},
      {"tech_effects", "contract_risk_reading", "news", true},
      {"tech_effects", "first_raid_resistance", "raid_result", true},
      {"tech_effects", "first_raid_resistance", "state_text", true},
      {"tech_effects", "first_raid_resistance", "resource_absorb_bonus", false},
      {"tech_effects", "first_raid_resistance", "inventory_absorb_bonus", false},
  };
  for (const Row& row : rows) {
    // The table is checked against the raw balance file, so a renamed or dropped entry fails here
    // under its full section, entry and field name.
    const Value* v = find(dict_ref(dict_ref(balance, row.section), row.entry), row.field);
    ASSERT_NE(v, nullptr) << row.section << "." << row.entry << "." << row.field;
    if (row.text) {
      EXPECT_TRUE(v->is_string() && !v->get<std::string>().empty()) << row.entry << "." << row.field;
    } else {
      // A figure written as a real, such as 2.0, fails even though its value is whole; zero is
      // allowed.
      EXPECT_TRUE(v->is_number_integer() && v->get<int64_t>() >= 0) << row.entry << "." << row.field;
    }
  }

  // The market shows the counting-book news the balance gives it.
  auto hub = chapter();
  ASSERT_TRUE(hub->apply_effects(Value{
      {"market_change", Value{{"tech_effects", Value{{"contract_risk_reading", Value{{"value", 1}}}}}}}}));
  // The expected line is read from the balance and not typed here, so rewording the news in the
  // data does not break the test.
  const std::string news = get_string(dict_ref(balance["tech_effects"], "contract_risk_reading"), "news");
  bool shown = false;
  for (const Value& line : array_ref(dict_ref(*hub->snapshot(), "market_overview"), "news"))
    shown = shown || get_string(line, "content") == news;
  EXPECT_TRUE(shown) << dict_ref(*hub->snapshot(), "market_overview")["news"];
}

TEST(PackagedChapterTest, TheDemoPawnTermsAreShorterAndDearer) {
  auto hub = chapter();  // the default build profile is the demo's
  const Value* cloth =
      row_with_id(array_ref(dict_ref(*hub->snapshot(), "pawn_overview"), "pledgeable_items"), "cloth");
  ASSERT_NE(cloth, nullptr);
  EXPECT_EQ(get_int(*cloth, "due_days"), 7);
  const int64_t loan = get_int(*cloth, "loan_wen");
  // The redeem price is the loan times 1.28, rounded up to a whole wen: a loan of 30 gives 38.4,
  // so 39 is asked. Rounding down or to the nearest would fail for such loans.
  EXPECT_EQ(get_int(*cloth, "redeem_wen"), static_cast<int64_t>(std::ceil(static_cast<double>(loan) * 1.28)));
}

}  // namespace
}  // namespace tv
