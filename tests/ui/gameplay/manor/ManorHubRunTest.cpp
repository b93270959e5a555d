// A hub holding the manor module with the packaged balance: a building goes up
// through the queue and a first night raid is fought to its aftermath, all
// through dispatch and the day settlement.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/manor/ManorDefenseSystem.h"
#include "ui/gameplay/survival/FamineSurvivalSystem.h"

namespace tv {
namespace {

// A file that is missing or does not parse gives an empty object instead of an error, so a wrong
// path shows up later, as a failed expectation in a test.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

std::unique_ptr<GameDataCenter> manor_hub() {
  HubConfig config;
  config.balance = load("balance_chapter1.json");
  config.item_catalog = load("item_catalog_chapter1.json");
  // The state is copied out of a temporary hub that is gone after this statement, so it must be
  // held by value and not by reference.
  Value state = GameDataCenter::new_chapter1()->state();
  GameModules modules;
  // The modules take their data from config.balance, so they have to be built before config is
  // moved into the hub at the end.
  modules.survival = std::make_unique<FamineSurvivalSystem>(load("chapter1_actions.json"), config.balance);
  auto manor = std::make_unique<ManorDefenseSystem>(get_dict(config.balance, "manor"));
  // The initial state is asked for while the local pointer still owns the module; after the move
  // into modules it would be null.
  state["manor"] = manor->initial_state();
  // The raid tests need somebody to post at the gate, so an empty roster gets one member. A roster
  // that already has members is kept.
  if (array_ref(dict_ref(state, "roster"), "owned_member_ids").empty()) {
    state["roster"]["owned_member_ids"] = Value::array({"vuz"});
  }
  modules.manor = std::move(manor);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

TEST(ManorHubRunTest, TheWorkerShedRisesThroughTheQueue) {
  auto hub = manor_hub();
  // Stocks are read before the dispatch because the hub, unlike the module alone, deducts the
  // costs from its state.
  const int64_t wood = get_int(hub->state()["inventory"], "wood_bundle");
  const int64_t labor = get_int(hub->state(), "labor");
  const Value start = hub->dispatch(Value{{"type", "manor.upgrade"}, {"building_id", "worker_shed"}});
  ASSERT_TRUE(get_bool(start, "success")) << start;
  EXPECT_EQ(start["title"], "营建开工");
  EXPECT_EQ(get_int(hub->state()["inventory"], "wood_bundle"), wood - 5);
  EXPECT_EQ(get_int(hub->state(), "labor"), labor - 6);
  const Value early =
      hub->dispatch(Value{{"type", "manor.complete_upgrade"}, {"building_id", "worker_shed"}});
  EXPECT_EQ(early["title"], "工期未到");

  // Resting runs the day settlement, which is what moves the slot on to awaiting acceptance.
  ASSERT_TRUE(get_bool(hub->execute_action("rest_conserve"), "success"));
  EXPECT_EQ(hub->state()["manor"]["queue"][0]["state"], "待验收");
  const Value done = hub->dispatch(Value{{"type", "manor.complete_upgrade"}, {"building_id", "worker_shed"}});
  ASSERT_TRUE(get_bool(done, "success")) << done;
  EXPECT_EQ(done["body"], "【工棚】修筑落成！木石稳靠，村庄又固一分。");
  // What the quest objective "building_level" reads.
  EXPECT_EQ(get_int(hub->state()["manor"]["building_levels"], "worker_shed"), 1);

  // The snapshot is held in a named variable because overview refers into it.
  const auto snap = hub->snapshot();
  const Value& overview = (*snap)["manor_overview"];
  EXPECT_EQ(overview["selected_building"]["id"], "worker_shed");
  EXPECT_EQ(overview["selected_building"]["level"], "等级 1");
}

TEST(ManorHubRunTest, AFirstRaidIsPreparedFoughtAndSettled) {
  auto hub = manor_hub();
  const Value prep = hub->dispatch(Value{{"type", "manor.prepare_defense"}});
  ASSERT_TRUE(get_bool(prep, "success")) << prep;
  EXPECT_EQ(prep["title"], "拒马落位");
  // A prepared defence is not enough to start the fight: the raid is still waiting for the night,
  // which the rest below brings.
  EXPECT_EQ(hub->dispatch(Value{{"type", "manor.begin_raid"}})["title"], "夜色未至");

  ASSERT_TRUE(get_bool(hub->execute_action("rest_conserve"), "success"));
  EXPECT_EQ(hub->state()["manor"]["night_raid"]["stage"], "deployment");
  const Value deploy = hub->dispatch(Value{{"type", "manor.auto_deploy"}});
  ASSERT_TRUE(get_bool(deploy, "success")) << deploy;
  // Automatic deployment puts the roster's member at the gate.
  EXPECT_EQ(hub->state()["manor"]["night_raid"]["defender_slots"]["gate"], "vuz");
  ASSERT_EQ(hub->dispatch(Value{{"type", "manor.begin_raid"}})["title"], "夜袭开战");

  const Value first = hub->dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}});
  EXPECT_EQ(first["title"], "第1波战报");
  // The first wave ends with a report of its own; this second one ends the raid, so its title is
  // the verdict on the whole night.
  const Value last = hub->dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "rescue_fire"}});
  EXPECT_EQ(last["title"], "夜袭守住") << last;
  const Value& raid = hub->state()["manor"]["night_raid"];
  // Winning does not close the raid. It stays pending until one of the aftermath choices is
  // settled.
  EXPECT_TRUE(get_bool(raid, "aftermath_pending"));

  const auto snap = hub->snapshot();
  const Value& choices = (*snap)["manor_overview"]["night_raid"]["aftermath_choices"];
  ASSERT_FALSE(choices.empty());
  const Value after =
      hub->dispatch(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}});
  ASSERT_TRUE(get_bool(after, "success")) << after;
  EXPECT_EQ(after["title"], "清点损失");
  // The state is read afresh here, after the dispatch that clears the flag.
  EXPECT_FALSE(get_bool(hub->state()["manor"]["night_raid"], "aftermath_pending"));
}

// The post-raid questioning charges the energy its card shows, and only once.
TEST(ManorHubRunTest, TheAftermathQuestioningCostsTheEnergyItsCardShows) {
  auto hub = manor_hub();
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.prepare_defense"}}), "success"));
  ASSERT_TRUE(get_bool(hub->execute_action("rest_conserve"), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.auto_deploy"}}), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.begin_raid"}}), "success"));
  // The wave results are not checked one by one; the pending aftermath asserted next shows that
  // the raid ran to its end.
  for (const char* tactic : {"hold_wall", "rescue_fire"})
    hub->dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", tactic}});
  ASSERT_TRUE(get_bool(hub->state()["manor"]["night_raid"], "aftermath_pending"));

  const auto snap = hub->snapshot();
  // The pointer will refer to an element inside the snapshot, so snap must stay alive as long as
  // card is used.
  const Value* card = nullptr;
  for (const Value& c : (*snap)["manor_overview"]["night_raid"]["aftermath_choices"]) {
    if (get_string(c, "id") == "question_captive") card = &c;
  }
  // This has to stop the test when the choice is not offered, because the next line dereferences
  // the pointer.
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(get_string(*card, "cost"), "体力6");
  // Energy is read after the raid and just before the choice, so what the rest and the fight did
  // to it does not enter the sum.
  const int64_t before = get_int(hub->state(), "energy");
  const Value asked =
      hub->dispatch(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "question_captive"}});
  ASSERT_TRUE(get_bool(asked, "success")) << asked;
  // The exact difference matters: a charge made twice would give 12 and a missing one 0, where the
  // card promises 6.
  EXPECT_EQ(get_int(hub->state(), "energy"), before - 6);
}

}  // namespace
}  // namespace tv
