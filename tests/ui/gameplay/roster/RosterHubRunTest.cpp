// A hub holding the packaged roster: the guest book, a hire, a job and the day
// settlements of wages, arrears, contract ends and grain through the real
// command road and clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/roster/RosterSystem.h"

namespace tv {
namespace {

// Sets up a game hub with the roster data from the packaged JSON and plays short stretches of it:
// commands go in as JSON text through dispatch, days pass through a day_advance effect, and the
// results are read back from the hub's state. The roster config, the starting silver and the
// inventory are fixed when the hub is built, so wages and rations can be followed to the last coin
// and grain. A hand must be hired before a job can be given, and the settlement checks follow the
// days one by one.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  // An unreadable file, like one that does not parse, gives an empty object, so the trouble shows
  // up later as a failed expectation rather than here.
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

Value packaged_roster() {
  return Chapter1ContentLoader::apply_character_catalog_to_roster(load("roster_chapter1.json"),
                                                                  load("character_catalog_chapter1.json"));
}

// Built once and shared by the tests as const, as a whole new game is needed to make it. Users
// must copy it before changing anything, as roster_hub does.
const Value& base_state() {
  static const Value state = GameDataCenter::new_chapter1()->state();
  return state;
}

// The one config goes both to the hub and to the roster system, so the two agree on members and
// terms. The inventory replaces the whole starting stock, while only the silver is changed in the
// market.
std::unique_ptr<GameDataCenter> roster_hub(int64_t silver, Value inventory,
                                           Value roster_config = packaged_roster()) {
  HubConfig config;
  // Copied rather than moved, because the roster system on the next line needs it too.
  config.roster_config = roster_config;
  auto roster = std::make_unique<RosterSystem>(roster_config);
  Value state = base_state();
  // Has to run before the roster system is moved into the modules below, as the pointer is empty
  // after that.
  state["roster"] = roster->initial_state_with_squad(state["squad"], true);
  state["market"]["silver_wen"] = silver;
  state["inventory"] = std::move(inventory);
  GameModules modules;
  modules.roster = std::move(roster);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

// The text must be well-formed JSON, for the parsed value is taken without a check.
Value dispatch(GameDataCenter& hub, const char* json) { return hub.dispatch(*parse_json(json)); }

// Gives a reference into the hub's state, so the tests ask for it again after a command or a day
// instead of holding on to it.
const Value& roster_of(const GameDataCenter& hub) { return dict_ref(hub.state(), "roster"); }

TEST(RosterHubRunTest, ANewGameOwnsTheHouseholdsCompanionForTheFirstRaid) {
  auto hub = roster_hub(500, Value::object());
  const Value& owned = array_ref(roster_of(*hub), "owned_member_ids");
  // An assert, because the next line reads the first element.
  ASSERT_FALSE(owned.empty());
  EXPECT_EQ(owned[0], "vuz");
  const Value overview = hub->snapshot()->at("roster_overview");
  EXPECT_EQ(overview["owned_members"][0]["name"], "青漪");
  // Both packaged hands call on the first page.
  ASSERT_EQ(overview["candidates"].size(), 2u);
  EXPECT_EQ(overview["candidates"][0]["hire_items_text"], "耐放干粮1份");
  EXPECT_EQ(overview["candidates"][0]["contract_text"], "短工十日，管饭管水。");
}

// Follows one farm hand from hiring to the end of a seven-day contract. Hiring costs 150, so 1000
// silver becomes 850, and six days at 20 leave 730.
TEST(RosterHubRunTest, HireAJobAndPaidDaysUntilTheContractEnds) {
  auto hub = roster_hub(1000, Value{{"sweet_potato", 30}});
  const Value opened = dispatch(*hub, R"({"type": "roster.view_guest_book"})");
  ASSERT_TRUE(get_bool(opened, "success")) << opened;
  const Value hired = dispatch(*hub, R"({"type": "roster.hire_candidate", "candidate_id": "shi_tou"})");
  ASSERT_TRUE(get_bool(hired, "success")) << hired;
  EXPECT_EQ(hired["title"], "茶馆招贤");
  EXPECT_EQ(get_int(hub->state()["market"], "silver_wen"), 850);
  const Value job =
      dispatch(*hub, R"({"type": "roster.assign_job", "member_id": "shi_tou", "job_id": "farm"})");
  ASSERT_TRUE(get_bool(job, "success")) << job;
  EXPECT_EQ(job["body"], "石头被安排到农田（添粮2·增产+5%），往后每日都会把本事落在庄里的账页上。");
  EXPECT_EQ(get_int(roster_of(*hub)["job_effects"], "farm_yield_bonus"), 5);

  // Seven-day contract: six paid days, the sixth warns, the seventh ends it.
  for (int day = 1; day <= 6; ++day) {
    // Days are advanced one at a time so that the countdown can be checked after each settlement,
    // from 6 down to 1.
    ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
    EXPECT_EQ(get_int(roster_of(*hub)["contracts"]["shi_tou"], "remaining_days"), 7 - day) << day;
  }
  EXPECT_EQ(get_int(hub->state()["market"], "silver_wen"), 850 - 6 * 20);
  // One ration out and two grain in each day: a net of +1 sweet potato.
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), 36);
  ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  const Value& roster = roster_of(*hub);
  EXPECT_FALSE(has(roster["contracts"], "shi_tou"));
  EXPECT_EQ(roster["member_states"]["shi_tou"], "known");
  // The default of -1 tells a bonus set back to 0 from a key that is missing.
  EXPECT_EQ(get_int(roster["job_effects"], "farm_yield_bonus", -1), 0);
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), 35);  // paid 1, leaving brings none
}

// Leaves a hired hand without wages and checks on which day he goes. In these rows he stays 3 days
// on a short contract, 4 on a long one and 2 with loyalty 54, and a tolerance given in the record
// sets the number itself.
TEST(RosterHubRunTest, UnpaidDaysSendHandsToReserveAndAwayByTheirTolerance) {
  struct Row {
    const char* name;
    const char* patch;  // over zu's packaged record
    int days_to_leave;
  };
  const std::vector<Row> rows = {
      {"short hand", R"({"loyalty": 60, "contract_days": 30})", 3},
      {"long hand", R"({"loyalty": 60, "contract_type": "long"})", 4},
      {"loyalty 54", R"({"loyalty": 54, "contract_days": 30})", 2},
      {"tolerance 1", R"({"loyalty": 60, "contract_days": 30, "unpaid_tolerance_days": 1})", 1},
      {"tolerance met on the contract's last day leaves once", R"({"loyalty": 60, "contract_days": 3})", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value config = load("roster_chapter1.json");
    for (Value& m : config["members"]) {
      // A merge patch changes just the keys it names and keeps the rest of the record. It works
      // through a reference, so the change lands in `config`, and it comes before the character
      // catalog is applied.
      if (m["id"] == "shi_tou") m.merge_patch(*parse_json(row.patch));
    }
    config = Chapter1ContentLoader::apply_character_catalog_to_roster(
        config, load("character_catalog_chapter1.json"));
    // Hiring takes exactly 150, so silver is at 0 when the first day is settled, and there is no
    // grain either.
    auto hub = roster_hub(150, Value{{"sweet_potato", 0}}, config);  // hire money, nothing for wages
    ASSERT_TRUE(get_bool(dispatch(*hub, R"({"type": "roster.hire_candidate", "candidate_id": "shi_tou"})"),
                         "success"));
    ASSERT_TRUE(get_bool(
        dispatch(*hub, R"({"type": "roster.assign_job", "member_id": "shi_tou", "job_id": "patrol"})"),
        "success"));
    // Read after hiring and the job, so that the drop measured below comes from the days alone.
    const int64_t attitude = get_int(hub->state(), "village_attitude");
    for (int day = 1; day <= row.days_to_leave; ++day) {
      ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
      const bool gone = !has(roster_of(*hub)["contracts"], "shi_tou");
      // Checked daily, so leaving too early fails as well as leaving too late.
      EXPECT_EQ(gone, day == row.days_to_leave) << day;
      if (!gone) {
        EXPECT_EQ(roster_of(*hub)["assignments"]["shi_tou"], "reserve");
        EXPECT_EQ(get_int(roster_of(*hub)["unpaid_days"], "shi_tou"), day);
      }
      // One point is lost per unpaid day, the day of leaving included. In the last row the
      // tolerance and the contract run out together on day 3, and the total must still be 3.
      EXPECT_EQ(get_int(hub->state(), "village_attitude"), attitude - day);
    }
    EXPECT_EQ(roster_of(*hub)["member_states"]["shi_tou"], "known");
  }
}

// Raises one hand's ration to 3 to see how it is gathered from mixed stock. The dried sweet potato
// goes on hiring, so the day takes the 1 millet first and then 2 of the 5 sweet potatoes, leaving
// 3.
TEST(RosterHubRunTest, RationsComeFromAvailableStockInOrder) {
  Value config = load("roster_chapter1.json");
  for (Value& m : config["members"]) {
    if (m["id"] == "lao_dou") m["daily_ration"] = 3;
  }
  config = Chapter1ContentLoader::apply_character_catalog_to_roster(config,
                                                                    load("character_catalog_chapter1.json"));
  auto hub =
      roster_hub(1000, Value{{"dried_sweet_potato", 1}, {"millet_grain", 1}, {"sweet_potato", 5}}, config);
  ASSERT_TRUE(
      get_bool(dispatch(*hub, R"({"type": "roster.hire_candidate", "candidate_id": "lao_dou"})"), "success"));
  EXPECT_EQ(get_int(hub->state()["inventory"], "dried_sweet_potato"), 0);  // the hiring item
  ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  EXPECT_EQ(get_int(hub->state()["inventory"], "millet_grain"), 0);
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), 3);
  // 300 for hiring and 30 for one day's wage leave 670.
  EXPECT_EQ(get_int(hub->state()["market"], "silver_wen"), 1000 - 300 - 30);
  // A ration put together from two kinds of grain counts as paid in full, so no arrears begin.
  EXPECT_EQ(get_int(roster_of(*hub)["unpaid_days"], "lao_dou"), 0);
}

}  // namespace
}  // namespace tv
