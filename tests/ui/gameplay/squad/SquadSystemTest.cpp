// The squad's rules on small fixture states: the section and its repair,
// slots by prestige, membership, positions, equipment, the change key and
// daily recovery.

#include "ui/gameplay/squad/SquadSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// a starts alone in slot 1, and with four of six slots locked the cap is 2. c stays out until the
// c_joined unlock is set. b gives no health of its own: loading fills in 60, while daily recovery
// heals it as far as 70.
Value fixture_config() {
  return Value{
      {"initial",
       {{"active_member_ids", Value::array({"a"})},
        {"positions", {{"1", "a"}}},
        {"locked_slots", Value::array({3, 4, 5, 6})}}},
      {"balance", {{"prestige_offset", 30}}},
      {"members", Value::array({Value{{"id", "a"}, {"name", "阿甲"}, {"health", 80}, {"profession", "护卫"}},
                                Value{{"id", "b"}, {"name", "阿乙"}},
                                Value{{"id", "c"}, {"name", "阿丙"}, {"story_unlock_key", "c_joined"}},
                                Value{{"id", "d"}, {"name", "阿丁"}}})},
      {"equipment",
       {{"simple_spear", {{"slot", "weapon"}, {"name", "长矛"}}},
        {"wooden_shield", {{"slot", "armor"}, {"name", "木盾"}}}}},
      {"formations", Value::array({Value{{"id", "yu_lin"}, {"name", "鱼鳞阵"}, {"description", "稳。"}}})},
      {"tasks", Value::array({Value{{"id", "t1"}}})},
  };
}

// Starts at prestige 0 with an empty store and no story unlocks, so a test adds just what its case
// depends on.
Value state_with(const SquadSystem& sys) {
  Value state{{"prestige", 0}, {"inventory", Value::object()}, {"unlocks", Value::object()}};
  state["squad"] = sys.initial_state();
  return state;
}

Value settle(const SquadSystem& sys, const Value& state, const Value& command) {
  Value rolls = Value::array();
  return sys.settle(state, command, rolls);
}

// Applies a settle's squad_change the way the hub does.
Value run(const SquadSystem& sys, Value state, const Value& command, Value* result = nullptr) {
  // state is this function's own copy, so the caller's stays as it was and can be reused.
  const Value out = settle(sys, state, command);
  if (result != nullptr) *result = out["result"];
  // Without a squad_change the state comes back unaltered. Effects outside the squad section, such
  // as manor_change, are not applied.
  if (const Value* change = find(out["effects"], "squad_change")) sys.apply_section_change(state, *change);
  return state;
}

// With nothing configured no slot is locked, and the formation, morale and first log line come
// from built-in defaults.
TEST(SquadSystemTest, EmptyConfigurationGivesAnOpenEmptySquad) {
  const SquadSystem sys;
  const Value s = sys.initial_state();
  EXPECT_TRUE(s["active_member_ids"].empty());
  // slot_cap follows the locked slots: with none locked it is 6, whatever max_active_slots says in
  // the same section.
  EXPECT_EQ(SquadSystem::slot_cap(s), 6);
  EXPECT_EQ(s["selected_formation_id"], "yu_lin");
  EXPECT_EQ(s["morale"], 60);
  EXPECT_EQ(s["max_active_slots"], 5);
  ASSERT_EQ(s["logs"].size(), 1u);
  EXPECT_EQ(s["logs"][0], SquadSystem::INITIAL_LOG);
  EXPECT_FALSE(sys.can_handle("squad.select_member"));
  EXPECT_TRUE(sys.can_handle("squad.resolve_expedition"));
}

// What the module keeps of its tasks' rewards between builds holds no game:
// one module asked for games that differ in party, store and chosen task, in
// turn and back again, answers each as a fresh module.
TEST(SquadSystemTest, OneModuleShowsEachGameItsOwnParty) {
  Value config = fixture_config();
  // t1 lists its rewards by display name and its counts by item id. The snapshot joins the two, so
  // 长矛 becomes 长矛 x2 by way of simple_spear.
  config["tasks"] =
      Value::array({Value{{"id", "t1"},
                          {"rewards", Value::array({Value{{"name", "长矛"}}, Value{{"name", "浑水一囊"}}})},
                          {"reward_items", {{"simple_spear", 2}, {"dirty_water", 3}}}},
                    Value{{"id", "t2"},
                          {"risk", 2},
                          {"rewards", Value::array({Value{{"name", "木盾"}, {"icon", "s.png"}}})}}});
  const SquadSystem sys(config);
  std::vector<Value> games{state_with(sys)};
  Value two = state_with(sys);
  two["squad"]["active_member_ids"] = Value::array({"a", "b"});
  two["squad"]["positions"] = Value{{"1", "a"}, {"2", "b"}};
  two["inventory"] = Value{{"wild_herbs", 4}};
  games.push_back(two);
  Value other = two;
  other["squad"]["selected_task_id"] = "t2";
  games.push_back(other);

  std::vector<std::string> alone;
  // The reference answers come from a new system per game, which can hold nothing from an earlier
  // build.
  for (const Value& game : games) alone.push_back(compact_json(SquadSystem(config).build_snapshot(game)));
  // The second pass goes from the last game back to the first, so anything kept from game 2 would
  // show up in game 0.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE("game " + std::to_string(i) + ", pass " + std::to_string(pass));
      EXPECT_EQ(compact_json(sys.build_snapshot(games[i])), alone[i]);
    }
  }
  // If the games looked alike, the matches above would prove nothing.
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_NE(alone[1], alone[2]);
  const Value o = sys.build_snapshot(games[2]);
  EXPECT_EQ(o["task"]["id"], "t2");
  EXPECT_EQ(o["tasks"][0]["rewards"][0]["name"], "长矛 x2");
}

// Four slots start locked and a new squad has one log line. Each opened slot adds a line, so 160,
// which passes three thresholds at once, leaves one slot locked and 1 + 3 = 4 lines.
TEST(SquadSystemTest, SlotsOpenByPrestigeAndNeverClose) {
  const SquadSystem sys(fixture_config());
  struct Row {
    const char* name;
    int64_t prestige;
    size_t locked_left;
    size_t new_logs;
  };
  const Row rows[] = {{"below first threshold", 29, 4, 0},
                      {"first threshold", 30, 3, 1},
                      {"three at once", 160, 1, 3},
                      {"all", 250, 0, 4}};
  for (const Row& row : rows) {
    Value state = state_with(sys);
    state["prestige"] = row.prestige;
    sys.refresh_slots_by_prestige(state);
    EXPECT_EQ(state["squad"]["locked_slots"].size(), row.locked_left) << row.name;
    EXPECT_EQ(state["squad"]["logs"].size(), 1 + row.new_logs) << row.name;
  }
  Value state = state_with(sys);
  // 90 opens two slots, 3 and 4, and they must stay open when prestige drops back to 0.
  state["prestige"] = 90;
  sys.refresh_slots_by_prestige(state);
  state["prestige"] = 0;
  sys.refresh_slots_by_prestige(state);
  EXPECT_EQ(state["squad"]["locked_slots"], Value::array({5, 6})) << "a fall in prestige closes nothing";

  // With no prestige entry and an attitude of -30 the prestige reads 0, so the next slot still
  // opens at 30.
  Value no_prestige = state_with(sys);
  no_prestige.erase("prestige");
  no_prestige["village_attitude"] = -30;
  EXPECT_EQ(sys.prestige(no_prestige), 0);
  EXPECT_EQ(sys.next_unlock_prestige(no_prestige), 30);
}

TEST(SquadSystemTest, RecruitPicksOnlyAFreeOwnedMember) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["locked_slots"] = Value::array();
  // This leaves b as the sole candidate: a is already in, c still lacks its story unlock, and d is
  // away on station and not on the owned list. All slots are open, so no row is refused for a full
  // squad.
  state["roster"] = Value{{"owned_member_ids", Value::array({"a", "b", "c"})}};
  state["explore"] = Value{{"station", {{"active", true}, {"member_id", "d"}}}};
  struct Row {
    const char* name;
    Value command;
    const char* title;
  };
  const Row rows[] = {
      {"already in squad", Value{{"type", "squad.recruit"}, {"member_id", "a"}}, "眼下无人可编"},
      {"story locked", Value{{"type", "squad.recruit"}, {"member_id", "c"}}, "眼下无人可编"},
      {"stationed", Value{{"type", "squad.recruit"}, {"member_id", "d"}}, "眼下无人可编"},
      {"slot seven", Value{{"type", "squad.recruit"}, {"slot", "7"}}, "位置不明"},
      {"occupied slot", Value{{"type", "squad.recruit"}, {"slot", "1"}}, "阵位已有队员"},
  };
  for (const Row& row : rows) {
    const Value out = settle(sys, state, row.command);
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    // A refusal has no effects at all, so not even last_result or a log line is written.
    EXPECT_TRUE(out["effects"].empty()) << row.name;
  }
  Value result;
  // No member is named: the system picks the free one itself and stands it in the slot asked for.
  const Value after = run(sys, state, {{"type", "squad.recruit"}, {"slot", "4"}}, &result);
  EXPECT_EQ(result["title"], "编入队伍");
  EXPECT_EQ(after["squad"]["active_member_ids"], Value::array({"a", "b"}));
  EXPECT_EQ(after["squad"]["positions"]["4"], "b");
  EXPECT_EQ(after["squad"]["last_result"]["title"], "编入队伍");

  // Slots 3 to 6 are locked again here, so slot 3 is refused although the squad has room for one
  // more.
  Value locked = state_with(sys);
  locked["roster"] = Value{{"owned_member_ids", Value::array({"a", "b"})}};
  EXPECT_EQ(settle(sys, locked, {{"type", "squad.recruit"}, {"slot", "3"}})["result"]["title"], "阵位未开");
  // d becomes the second member and the cap is 6 - 4 = 2. Recruiting and auto filling both refuse
  // then, each with its own title.
  locked["squad"]["active_member_ids"].push_back("d");
  EXPECT_EQ(settle(sys, locked, {{"type", "squad.recruit"}})["result"]["title"], "队列已满");
  EXPECT_EQ(settle(sys, locked, {{"type", "squad.auto_fill"}})["result"]["title"], "人手已齐");
}

TEST(SquadSystemTest, AutoFillStopsAtTheCap) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  // b and d are both free, as the state names no owned members to limit them, but the cap of 2
  // leaves one place beside a. b comes first in the config and gets it.
  state["squad"]["locked_slots"] = Value::array({3, 4, 5, 6});
  Value result;
  const Value after = run(sys, state, {{"type", "squad.auto_fill"}}, &result);
  EXPECT_EQ(after["squad"]["active_member_ids"], Value::array({"a", "b"}))
      << "only the first free member fits";
  EXPECT_EQ(after["squad"]["positions"]["2"], "b");
  EXPECT_EQ(result["body"], "阿乙被喊到院门前，队伍短板先补上。");
}

TEST(SquadSystemTest, PositionsSwapAndMove) {
  const SquadSystem sys(fixture_config());
  struct Row {
    const char* name;
    Value positions;
    Value command;
    Value expected;
  };
  // The first row separates the two quick swap rules: by order alone 1 and 2 would trade, but with
  // 2 and 5 both filled those two trade instead. Assigning onto a taken slot is a swap as well, so
  // nobody loses a place. A slot left behind keeps its key with an empty string.
  const Row rows[] = {
      {"quick swap takes 2 and 5", Value{{"1", "a"}, {"2", "b"}, {"5", "d"}},
       Value{{"type", "squad.change_position"}}, Value{{"1", "a"}, {"2", "d"}, {"5", "b"}}},
      {"quick swap takes the first two", Value{{"1", "a"}, {"3", "b"}},
       Value{{"type", "squad.change_position"}}, Value{{"1", "b"}, {"3", "a"}}},
      {"assign onto occupant swaps", Value{{"1", "a"}, {"4", "b"}},
       Value{{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "4"}},
       Value{{"1", "b"}, {"4", "a"}}},
      {"assign onto empty leaves the old slot empty", Value{{"1", "a"}, {"2", "b"}},
       Value{{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "4"}},
       Value{{"1", ""}, {"2", "b"}, {"4", "a"}}},
  };
  for (const Row& row : rows) {
    Value state = state_with(sys);
    state["squad"]["locked_slots"] = Value::array();
    // All three are active in every row, even where positions leaves one out; a swap does not put
    // such a member on the grid.
    state["squad"]["active_member_ids"] = Value::array({"a", "b", "d"});
    state["squad"]["positions"] = row.positions;
    Value result;
    const Value after = run(sys, state, row.command, &result);
    EXPECT_TRUE(get_bool(result, "success")) << row.name << result;
    EXPECT_EQ(after["squad"]["positions"], row.expected) << row.name;
  }
  // Back to one member with slots 3 to 6 locked, which gives three refusals: a locked target, the
  // member's own slot, and nobody to trade with.
  Value state = state_with(sys);
  EXPECT_EQ(settle(sys, state,
                   {{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "3"}})["result"]["body"],
            "3号位还得等庄园扩建才能站人。");
  EXPECT_EQ(settle(sys, state,
                   {{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "1"}})["result"]["title"],
            "已在此位");
  EXPECT_EQ(settle(sys, state, {{"type", "squad.change_position"}})["result"]["title"], "阵位未成");
}

// The formation page greys out what would be refused: a slot off the grid, the
// slot the member already holds, a quick swap with one member standing.
TEST(SquadSystemTest, PositionPreviewsRefuseWhatTheSettleRefuses) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["locked_slots"] = Value::array();
  // b belongs to the party but stands nowhere, so the quick swap finds one occupied slot and is
  // refused.
  state["squad"]["active_member_ids"] = Value::array({"a", "b"});
  state["squad"]["positions"] = Value{{"1", "a"}};
  const struct {
    const char* name;
    Value command;
    const char* title;
  } rows[] = {
      {"off the grid", Value{{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "7"}},
       "位置不明"},
      {"no slot", Value{{"type", "squad.assign_position"}, {"member_id", "a"}}, "位置不明"},
      {"where it stands", Value{{"type", "squad.assign_position"}, {"member_id", "a"}, {"slot", "1"}},
       "已在此位"},
      {"one standing", Value{{"type", "squad.change_position"}}, "阵位未成"},
  };
  for (const auto& row : rows) {
    // preview and settle are asked about the same state. If they disagreed, the page would offer a
    // move that is then refused.
    EXPECT_FALSE(get_bool(sys.preview(state, row.command), "available")) << row.name;
    EXPECT_EQ(settle(sys, state, row.command)["result"]["title"], row.title) << row.name;
  }
}

TEST(SquadSystemTest, BenchFreesGearAndDefenderSlots) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["active_member_ids"] = Value::array({"a", "b"});
  state["squad"]["positions"] = Value{{"1", "a"}, {"2", "b"}};
  state["squad"]["equipment"] = Value{{"b", {{"weapon", "simple_spear"}, {"armor", "wooden_shield"}}}};
  // The status says out but there is no pending_expedition, and that does not stop the benching.
  state["squad"]["expedition_status"] = "out";
  state["inventory"] = Value{{"simple_spear", 1}, {"wooden_shield", 1}};
  state["manor"] = Value{
      {"night_raid", {{"stage", "idle"}, {"defender_slots", {{"gate", "b"}, {"wall", "b"}, {"yard", "a"}}}}}};
  const Value out = settle(sys, state, {{"type", "squad.bench"}, {"member_id", "b"}});
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  // b is cleared from both posts it held while a keeps the yard. The keys stay, with empty
  // strings.
  EXPECT_EQ(out["effects"]["manor_change"]["night_raid"]["defender_slots"],
            (Value{{"gate", ""}, {"wall", ""}, {"yard", "a"}}));
  Value after = state;
  sys.apply_section_change(after, out["effects"]["squad_change"]);
  // Worn gear stays counted in the inventory, so dropping b's entry is all it takes to free both
  // pieces.
  EXPECT_FALSE(has(after["squad"]["equipment"], "b"));
  EXPECT_EQ(after["squad"]["positions"]["2"], "");
  EXPECT_EQ(after["inventory"]["simple_spear"], 1) << "benching never touches the stock";
  // With b gone a is the sole member, and the bench command will not empty the squad.
  EXPECT_EQ(settle(sys, after, {{"type", "squad.bench"}, {"member_id", "a"}})["result"]["title"], "最后一人");
}

TEST(SquadSystemTest, EquipAndAutoSupplyUseOnlyFreeStock) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["locked_slots"] = Value::array();
  state["squad"]["active_member_ids"] = Value::array({"a", "b", "d"});
  state["squad"]["equipment"] = Value{{"a", {{"weapon", "simple_spear"}}}};
  // Stock includes what is worn: two spears less the one a carries leaves one to hand out.
  state["inventory"] = Value{{"simple_spear", 2}};
  Value result;
  Value after = run(sys, state,
                    {{"type", "squad.equip"}, {"member_id", "a"}, {"equipment_id", "simple_spear"}}, &result);
  EXPECT_EQ(after["squad"]["equipment"]["b"]["weapon"], "simple_spear")
      << "a full slot passes to the next member";
  EXPECT_EQ(result["body"], "阿乙分到长矛，队伍走路更有底了。");
  EXPECT_EQ(
      settle(sys, after, {{"type", "squad.equip"}, {"equipment_id", "simple_spear"}})["result"]["title"],
      "工坊还没交活")
      << "both spears are worn";

  Value fresh = state_with(sys);
  fresh["squad"]["locked_slots"] = Value::array();
  fresh["squad"]["active_member_ids"] = Value::array({"a", "b", "d"});
  fresh["inventory"] = Value{{"simple_spear", 3}};
  // Three spears less one committed to the raid leaves two, handed out in member order to a and b.
  // No shield is in stock, so no armor is given.
  fresh["manor"] = Value{{"night_raid", {{"stage", "prepared"}, {"committed_items", {{"simple_spear", 1}}}}}};
  after = run(sys, fresh, {{"type", "squad.auto_supply"}}, &result);
  EXPECT_EQ(result["body"], "一键补给已落定：阿甲·长矛、阿乙·长矛。");
  EXPECT_FALSE(has(after["squad"]["equipment"], "d")) << "the raid holds the third spear";
  // The same supply again finds 3 - 1 - 2 = 0 spears free.
  EXPECT_EQ(settle(sys, after, {{"type", "squad.auto_supply"}})["result"]["title"], "暂无器物可补");
}

TEST(SquadSystemTest, ChangeKeyClampsHealthAndKeepsTenLogs) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["member_health"]["a"] = 80;
  // 80 + 50 is held to 100, and a drop of 200 stops at 1. The log lines go in one by one with the
  // newest on top, so 二 ends above 一.
  sys.apply_section_change(state, {{"member_health_delta", {{"a", 50}, {"b", -200}}},
                                   {"append_logs", Value::array({"一", "二"})}});
  EXPECT_EQ(state["squad"]["member_health"]["a"], 100);
  EXPECT_EQ(state["squad"]["member_health"]["b"], 1);
  EXPECT_EQ(state["squad"]["logs"][0], "二");
  EXPECT_EQ(state["squad"]["logs"][1], "一");
  // The initial line, the two above and these eleven make 14; the oldest four fall off.
  for (int i = 0; i < 11; ++i) sys.apply_section_change(state, {{"append_log", "行" + std::to_string(i)}});
  ASSERT_EQ(state["squad"]["logs"].size(), 10u);
  EXPECT_EQ(state["squad"]["logs"][0], "行10");

  Value replaced = state_with(sys);
  // replace_state wins over remove_member_id in the same change: a is still there afterwards, from
  // the fresh defaults.
  sys.apply_section_change(replaced, {{"replace_state", {{"morale", 12}}}, {"remove_member_id", "a"}});
  EXPECT_EQ(replaced["squad"]["morale"], 12);
  EXPECT_EQ(replaced["squad"]["active_member_ids"], Value::array({"a"}))
      << "missing fields take fresh values";
  EXPECT_EQ(replaced["squad"]["expedition_status"], "idle") << "missing fields are filled";

  Value removed = state_with(sys);
  removed["squad"]["equipment"] = Value{{"a", {{"weapon", "simple_spear"}}}};
  // A removal comes before the plain fields, so the morale of 1 beside it is ignored. It also
  // takes out the last member, which the bench command refuses.
  sys.apply_section_change(removed, {{"remove_member_id", "a"}, {"morale", 1}});
  EXPECT_TRUE(removed["squad"]["active_member_ids"].empty());
  EXPECT_EQ(removed["squad"]["positions"]["1"], "");
  EXPECT_FALSE(has(removed["squad"]["equipment"], "a"));
  EXPECT_EQ(removed["squad"]["morale"], 60) << "a removal writes nothing else";
}

TEST(SquadSystemTest, StoryLockedMembersLeaveOnRead) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  state["squad"]["active_member_ids"] = Value::array({"a", "c"});
  state["squad"]["positions"] = Value{{"1", "a"}, {"2", "c"}};
  state["squad"]["equipment"] = Value{{"c", {{"weapon", "simple_spear"}}}};
  // squad_state returns a repaired view and leaves the stored section as it is. c is hidden and
  // loses its place in that view while c_joined is unset.
  const Value squad = sys.squad_state(state);
  EXPECT_EQ(squad["active_member_ids"], Value::array({"a"}));
  EXPECT_EQ(squad["positions"]["2"], "");
  EXPECT_TRUE(has(squad["equipment"], "c")) << "its gear stays reserved";
  // c returns without being recruited, because the stored list never lost it.
  state["unlocks"]["c_joined"] = true;
  EXPECT_EQ(sys.squad_state(state)["active_member_ids"], Value::array({"a", "c"}));

  // Loading fills entries for members added since the save, keeps old ones.
  const Value loaded = sys.ensure_state_defaults(
      Value{{"member_health", {{"gone", 30}}}, {"locked_slots", Value::array({"3", 4.0})}}, Value::object());
  EXPECT_EQ(loaded["member_health"]["gone"], 30);
  EXPECT_EQ(loaded["member_health"]["b"], 60);
  EXPECT_EQ(loaded["member_injuries"]["d"], "healthy");
  // Slot numbers in a save may be text or floating point; both are brought to whole numbers.
  EXPECT_EQ(loaded["locked_slots"], Value::array({3, 4}));
}

TEST(SquadSystemTest, DailyRecoveryHealsUpToBaseHealth) {
  const SquadSystem sys(fixture_config());
  Value state = state_with(sys);
  // a, c and d have no entry here and count as unhurt; otherwise the effects would not run empty
  // once b is well.
  state["squad"]["member_health"] = Value{{"b", 60}};
  state["squad"]["member_injuries"] = Value{{"b", "injured"}};
  // Each day heals 4: 60 goes to 64, then 68, and then 72 is cut to b's base of 70.
  const int64_t expected[] = {64, 68, 70};
  for (int64_t health : expected) {
    const Value effects = sys.daily_effects(state, Value::object());
    ASSERT_TRUE(has(effects, "narration"));
    EXPECT_EQ(effects["narration"]["title"], "伤势恢复");
    sys.apply_section_change(state, effects["squad_change"]);
    EXPECT_EQ(state["squad"]["member_health"]["b"], health);
  }
  EXPECT_EQ(state["squad"]["member_injuries"]["b"], "healthy");
  EXPECT_EQ(state["squad"]["logs"][0], "阿乙的伤势又稳了一截。");
  EXPECT_TRUE(sys.daily_effects(state, Value::object()).empty()) << "at base health nothing happens";

  state["squad"]["member_health"] = Value{{"b", 50}, {"a", 95}};
  // The bonus of 5 lifts the day's step from 4 to 6, so 50 becomes 56.
  state["roster"] = Value{{"job_effects", {{"medical_recovery_bonus", 5}}}};
  const Value effects = sys.daily_effects(state, Value::object());
  EXPECT_EQ(effects["squad_change"]["member_health"]["b"], 56);
  EXPECT_EQ(effects["squad_change"]["member_health"]["a"], 95) << "above base is left alone";
}

// The day's recovery reads the two tables where they lie; it must heal as it
// would over the section brought to form, whatever shape the tables are in.
TEST(SquadSystemTest, DailyRecoveryReadsTheTablesAsTheSectionInForm) {
  const SquadSystem sys(fixture_config());
  // No healed numbers are written here: each odd shape has to give the same effects as its
  // repaired twin.
  const struct {
    const char* name;
    Value health;  // null: the key left out
    Value injuries;
  } rows[] = {
      {"one hurt, one above base", Value{{"b", 50}, {"a", 95}}, Value{{"b", "injured"}}},
      {"a count as text reads as base", Value{{"b", "60"}, {"d", 10}}, Value{{"d", "injured"}}},
      {"injuries as a list", Value{{"b", 40}}, Value::array({"b"})},
      {"injuries left out", Value{{"c", 1}}, Value()},
      {"health as a list", Value::array({1, 2}), Value{{"b", "injured"}}},
      {"health left out", Value(), Value{{"b", "injured"}}},
      {"nobody hurt", Value{{"a", 80}, {"b", 100}}, Value{{"b", "injured"}}},
  };
  for (const auto& row : rows) {
    Value state = state_with(sys);
    state["roster"] = Value{{"job_effects", {{"medical_recovery_bonus", 9}}}};
    // Both tables are dropped first, so a null in the row really leaves the key out instead of
    // keeping the new squad's entries.
    state["squad"].erase("member_health");
    state["squad"].erase("member_injuries");
    if (!row.health.is_null()) state["squad"]["member_health"] = row.health;
    if (!row.injuries.is_null()) state["squad"]["member_injuries"] = row.injuries;
    // The twin differs from state in the squad section alone, brought to form by squad_state; the
    // medical bonus is the same on both sides.
    Value in_form = state;
    in_form["squad"] = sys.squad_state(state);
    EXPECT_EQ(sys.daily_effects(state, Value::object()), sys.daily_effects(in_form, Value::object()))
        << row.name;
  }
  // No section at all, or one that is not a record: the fresh squad's tables.
  for (const Value& squad : {Value::object(), Value::array({1}), Value("x")}) {
    Value state = state_with(sys);
    state["squad"] = squad;
    Value in_form = state;
    in_form["squad"] = sys.squad_state(state);
    EXPECT_EQ(sys.daily_effects(state, Value::object()), sys.daily_effects(in_form, Value::object()))
        << squad.dump();
  }
}

}  // namespace
}  // namespace tv
