// Expeditions on fixture states: the task gate, the supply charge, departure,
// and resolution with its rolls, rewards, injury and growth.

#include "ui/gameplay/squad/SquadExpeditions.h"

#include <gtest/gtest.h>

#include "engine/core/Value.h"
#include "ui/gameplay/squad/SquadReadModel.h"
#include "ui/gameplay/squad/SquadSystem.h"

namespace tv {
namespace {

// A departure through the squad's own rows (takes no roll).
Value start_of(const SquadSystem& sys, const Value& state, const Value& command) {
  // settle removes the rolls it uses from the caller's list, so it needs a writable Value of its
  // own even when that list is empty.
  Value rolls = Value::array();
  return sys.settle(state, command, rolls);
}

// Roots are counted by the jin, each worth 0.3 of ration, so they can cover missing grain.
// scrap_iron is the item that the scout's rare roll adds to in the resolution test.
Value catalog() {
  return Value{{"items", Value::array({Value{{"id", "wild_roots"},
                                             {"name", "苦黑草根"},
                                             {"inventory_unit", "jin"},
                                             {"ration_value_per_jin", 0.3}},
                                       Value{{"id", "dirty_water"}, {"name", "黄土浑水"}},
                                       Value{{"id", "scrap_iron"}, {"name", "废铁"}}})}};
}

// Slots 1 and 3 are filled and 2 stays empty, which the read model test relies on. walk is the
// task that is carried through; far is there to be refused, since day 1 is before its unlock_day
// of 4 and two members are fewer than its min_members of 3.
Value config() {
  return Value{
      {"initial", {{"active_member_ids", Value::array({"a", "b"})}, {"positions", {{"1", "a"}, {"3", "b"}}}}},
      {"members",
       Value::array({Value{{"id", "a"}, {"name", "阿甲"}, {"health", 80}, {"power", 60}},
                     Value{{"id", "b"}, {"name", "阿乙"}, {"health", 70}, {"profession", "斥候"}}})},
      {"equipment",
       {{"water_bag", {{"slot", "bag"}, {"name", "水囊"}, {"energy_discount", 1}, {"load", 2}}}}},
      {"formations",
       Value::array({Value{{"id", "yu_lin"}, {"name", "鱼鳞阵"}, {"injury_front_weight", 1.0}}})},
      {"tasks", Value::array({Value{{"id", "walk"},
                                    {"destination", "干河床"},
                                    {"risk", 1},
                                    {"duration_hours", 6},
                                    {"cooldown_hours", 12},
                                    {"supply_cost", {{"energy", 3}, {"grain_sheng", 0.5}}},
                                    {"first_completion_guaranteed", true},
                                    {"reward_items", {{"dirty_water", 2}, {"scrap_iron", 0}}},
                                    {"reward_item_ranges", {{"dirty_water", {{"min", 1}, {"max", 3}}}}},
                                    {"failure_reward_items", Value::object()},
                                    {"target_node_id", "dry_riverbed"}},
                              Value{{"id", "far"}, {"unlock_day", 4}, {"min_members", 3}}})},
  };
}

// The 0.3 sheng of grain is less than the 0.5 that walk costs, so a departure has to draw on the
// roots. Day 1, shichen 2 is moment 2 on the running count used by return_at and cooldown_until:
// (day - 1) * 12 + shichen.
Value base_state(const SquadSystem& sys) {
  Value state{{"energy", 20},
              {"grain_sheng", 0.3},
              {"inventory", {{"wild_roots", 5}}},
              {"calendar_clock", {{"absolute_day", 1}, {"shichen", 2}}}};
  state["squad"] = sys.initial_state();
  return state;
}

void apply_squad(const SquadSystem& sys, Value& state, const Value& out) {
  // Only the squad section is written back. Energy, grain, roots and the clock keep their old
  // values, so a test that needs time to pass sets calendar_clock itself.
  if (const Value* change = find(out["effects"], "squad_change")) sys.apply_section_change(state, *change);
}

TEST(SquadExpeditionsTest, GateRefusesInOrder) {
  const SquadSystem sys(config(), catalog());
  struct Row {
    const char* name;
    void (*edit)(Value&);
    const char* task;
    const char* title;
  };
  // The numbers sit against the fixture: health 39 is refused where 70 and 80 pass, energy 2 is
  // one short of walk's cost of 3, and an empty inventory leaves 0.3 sheng against the 0.5 needed.
  const Row rows[] = {
      {"no such task", [](Value&) {}, "nope", "去处未定"},
      {"pending",
       [](Value& s) {
         s["squad"]["pending_expedition"] = Value{{"task_id", "walk"}};
       },
       "walk", "队伍尚在途中"},
      {"stationed",
       [](Value& s) {
         s["explore"] = Value{{"station", {{"active", true}, {"member_id", "b"}, {"node_name", "旧烽台"}}}};
       },
       "walk", "队员正在驻守"},
      {"not yet open", [](Value&) {}, "far", "任务尚未开放"},
      {"cooling down",
       [](Value& s) {
         s["squad"]["task_usage"]["walk"] = Value{{"cooldown_until", 15}};
       },
       "walk", "任务冷却中"},
      {"badly hurt", [](Value& s) { s["squad"]["member_health"]["b"] = 39; }, "walk", "伤势未稳"},
      {"unpaid",
       [](Value& s) {
         s["roster"] = Value{{"unpaid_days", {{"a", 2}}}};
       },
       "walk", "欠薪压心"},
      {"on raid duty",
       [](Value& s) {
         s["manor"] = Value{{"night_raid", {{"stage", "ready"}, {"defender_slots", {{"gate", "a"}}}}}};
       },
       "walk", "有人正在守夜"},
      {"tired", [](Value& s) { s["energy"] = 2; }, "walk", "脚下发虚"},
      {"no grain", [](Value& s) { s["inventory"] = Value::object(); }, "walk", "口粮不够"},
  };
  for (const Row& row : rows) {
    Value state = base_state(sys);
    row.edit(state);
    const Value reason =
        SquadExpeditions::block_reason(sys, state, sys.squad_state(state), sys.task(row.task));
    EXPECT_EQ(get_string(reason, "title"), row.title) << row.name;
  }
  Value state = base_state(sys);
  state["squad"]["task_usage"]["walk"] = Value{{"cooldown_until", 2}};
  EXPECT_TRUE(SquadExpeditions::block_reason(sys, state, sys.squad_state(state), sys.task("walk")).empty())
      << "departing exactly at the cooldown end is allowed";
  const Value cooling = [&] {
    Value s = base_state(sys);
    s["squad"]["task_usage"]["walk"] = Value{{"cooldown_until", 15}};
    return SquadExpeditions::block_reason(sys, s, sys.squad_state(s), sys.task("walk"));
  }();
  // 15 - 2 = 13 shichen remain, and 15 = 12 + 3 reads as day 2, shichen 3.
  EXPECT_EQ(cooling["body"], "这条路线还需休整13时辰，第2日第3时辰后可再出发。");
}

TEST(SquadExpeditionsTest, DepartureChargesSuppliesAndMovesTheClock) {
  const SquadSystem sys(config(), catalog());
  Value state = base_state(sys);
  state["squad"]["equipment"] = Value{{"a", {{"bag", "water_bag"}}}};
  state["inventory"]["water_bag"] = 1;
  // 3 energy less 1 for the bag less 9 for the meal would be -7, so the charge is held at 1.
  state["cooking"] = Value{{"next_expedition_energy_bonus", 9}};
  // The command names no task_id, so the squad's selected task is used, which in this fixture is
  // walk.
  const Value out = start_of(sys, state, {{"type", "squad.start_expedition"}});
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  const Value& fx = out["effects"];
  EXPECT_EQ(fx["resource_change"]["energy"], -1) << "3 less the bag and the meal, never below 1";
  // All 0.3 sheng in store goes first; the missing 0.2 is paid in roots, rounded up to a whole
  // jin.
  EXPECT_DOUBLE_EQ(as_float(fx["resource_change"]["grain_sheng"]), -0.3);
  EXPECT_EQ(fx["inventory_change"]["wild_roots"], -1) << "0.2 sheng left takes one jin of roots";
  EXPECT_EQ(fx["cooking_change"]["next_expedition_energy_bonus"], 0);
  EXPECT_EQ(fx["time_change"]["shichen"], 2);
  EXPECT_EQ(fx["explore_change"]["current_node_id"], "dry_riverbed");
  EXPECT_EQ(out["result"]["navigate_to"], "wasteland_map");
  const Value& pending = fx["squad_change"]["pending_expedition"];
  // departed_at is the clock before the 2 shichen of leaving are added, so the return falls at 2 +
  // 6 = 8, not 10.
  EXPECT_EQ(pending["departed_at"], 2);
  EXPECT_EQ(pending["return_at"], 8);
  EXPECT_EQ(fx["squad_change"]["expedition_status"], "out");
  EXPECT_EQ(fx["squad_change"]["morale"], 62);
  EXPECT_EQ(fx["storage_change"]["append_storage_log"], "薄粮随队出门，仓簿上先少了一笔。");
}

// One state is carried through a trip: refused while early, settled on the first return, then
// copied for the repeat trips. The order matters, since those start from the morale and usage that
// the first return left behind.
TEST(SquadExpeditionsTest, ResolutionRollsRewardsAndGrowth) {
  const SquadSystem sys(config(), catalog());
  Value state = base_state(sys);
  apply_squad(sys, state, start_of(sys, state, {{"type", "squad.start_expedition"}}));
  state["calendar_clock"]["shichen"] = 7;
  Value rolls = Value::array({0.1});
  Value early = sys.settle(state, {{"type", "squad.resolve_expedition"}}, rolls);
  EXPECT_EQ(early["result"]["body"], "预计第1日第8时辰归来，还需1时辰，不能提前结算。");
  state["calendar_clock"]["shichen"] = 8;

  // First completion: guaranteed, only the rare roll is taken (a scout, and a rare key present).
  rolls = Value::array({0.1, 0.9});
  const Value first = sys.settle(state, {{"type", "squad.resolve_expedition"}}, rolls);
  ASSERT_TRUE(get_bool(first["result"], "success")) << first;
  EXPECT_EQ(first["result"]["outcome"], "success");
  // The 0.1 went from the front of the list to the scout's roll; a guaranteed success draws
  // nothing for its outcome or for the water range.
  EXPECT_EQ(rolls, Value::array({0.9}));
  // Water is the flat reward_items count of 2, though the range allows 1 to 3. The scout's roll
  // lifts scrap_iron from its configured 0 to 1.
  EXPECT_EQ(first["effects"]["inventory_change"], (Value{{"dirty_water", 2}, {"scrap_iron", 1}}));
  EXPECT_FALSE(get_bool(first["effects"]["squad_change"]["last_result"], "scout_rare_triggered"))
      << "the rare item held no count before the bonus";
  EXPECT_EQ(first["effects"]["squad_change"]["member_experience"]["a"], 10);
  EXPECT_EQ(first["effects"]["squad_change"]["cooldown_state"]["walk"]["cooldown_until"], 20);
  // Without this the repeat trips would still count as a first completion and take no outcome
  // roll.
  apply_squad(sys, state, first);
  EXPECT_EQ(state["squad"]["expedition_status"], "returned");

  struct Row {
    const char* name;
    Value rolls;
    const char* force;
    const char* outcome;
    int64_t water;  // -1: no inventory change
  };
  // Low outcome rolls are good: 0.0 succeeds, 0.8 is partial and 0.99 fails. In the first row the
  // high rolls behind the 0.0 bring water to the range's maximum of 3. walk has no partial rewards
  // and an empty failure table, so those outcomes change no inventory.
  const Row rows[] = {
      {"roll success then range roll", Value::array({0.0, 0.99, 0.9}), "", "success", 3},
      {"roll partial", Value::array({0.8}), "", "partial", -1},
      {"roll failure", Value::array({0.99}), "", "failure", -1},
      {"forced failure takes no roll", Value::array(), "failure", "failure", -1},
  };
  for (const Row& row : rows) {
    Value later = state;
    // The first return closed the route until 8 + 12 = 20 and the clock still stands at 8, so a
    // new departure would be refused.
    later["squad"]["task_usage"]["walk"]["cooldown_until"] = 0;
    apply_squad(sys, later, start_of(sys, later, {{"type", "squad.start_expedition"}}));
    later["calendar_clock"] = Value{{"absolute_day", 2}, {"shichen", 2}};  // due at 8 + 6
    // settle eats the rolls it uses, so the row's constant list is copied first.
    Value r = row.rolls;
    Value command{{"type", "squad.resolve_expedition"}};
    if (*row.force) command["force_outcome"] = row.force;
    Value out = sys.settle(later, command, r);
    ASSERT_TRUE(get_bool(out["result"], "success")) << row.name << out["result"];
    EXPECT_EQ(out["result"]["outcome"], row.outcome) << row.name;
    if (row.water < 0) {
      EXPECT_FALSE(has(out["effects"], "inventory_change")) << row.name;
    } else {
      EXPECT_EQ(out["effects"]["inventory_change"]["dirty_water"], row.water) << row.name;
    }
    if (std::string(row.outcome) == "failure") {
      // The front weight of 1.0 always strikes slot 1.
      EXPECT_EQ(out["effects"]["squad_change"]["member_health"]["a"], 66) << row.name;
      EXPECT_EQ(out["effects"]["squad_change"]["member_injuries"]["a"], "injured") << row.name;
      // The 67 is 60 at the start, 2 for the first departure and 5 for the first success.
      EXPECT_EQ(out["effects"]["squad_change"]["morale"], 60) << row.name << ": 67 + 2 on leaving - 9";
      EXPECT_EQ(out["result"]["title"], "险路折回") << row.name;
    }
  }
}

TEST(SquadExpeditionsTest, HealerAndSutureCutTheInjuryToFour) {
  Value cfg = config();
  cfg["members"][0]["profession"] = "医师";
  const SquadSystem sys(cfg, catalog());
  Value state = base_state(sys);
  state["xinhuo_buffs"] = Value{{"steel_suture_needle", 1}};
  state["squad"]["member_health"]["a"] = 3;
  // return_at 0 is already past at moment 2, so the party can be settled without a departure
  // first.
  state["squad"]["pending_expedition"] = Value{{"task_id", "walk"}, {"return_at", 0}};
  state["squad"]["member_experience"] = Value{{"a", 45}};
  Value rolls = Value::array();
  const Value out =
      sys.settle(state, {{"type", "squad.resolve_expedition"}, {"force_outcome", "failure"}}, rolls);
  // From 3 health a loss of 4 would end at -1; health is held at 1.
  EXPECT_EQ(out["effects"]["squad_change"]["member_health"]["a"], 1);
  const Value& growth = out["effects"]["squad_change"]["last_result"]["progression"][0];
  // A failed trip still teaches: 45 + 5 = 50 reaches the first carry step, and the next lies
  // another 50 on.
  EXPECT_EQ(growth["experience_after"], 50);
  EXPECT_EQ(growth["carry_bonus_after"], 1);
  EXPECT_EQ(growth["experience_to_next_carry"], 50);
}

// The level shown is risk + 1, held to 5: risk 0 gives one skull, while 6 and 9 both give five.
TEST(SquadExpeditionsTest, TheRiskTextShowsTheLevelOfTheSkulls) {
  struct Row {
    int64_t risk;
    const char* text;
    int64_t skulls;
  };
  const Row rows[] = {{0, "风险1｜稳妥", 1}, {1, "风险2｜谨慎", 2}, {2, "风险3｜险中求", 3},
                      {3, "风险4｜危险", 4}, {6, "风险5｜极险", 5}, {9, "风险5｜极险", 5}};
  for (const Row& row : rows) {
    Value cfg = config();
    cfg["tasks"][0]["risk"] = row.risk;
    // This configured text must lose to the computed one. It matches the wording of level 3 alone,
    // so the other rows would expose it.
    cfg["tasks"][0]["risk_text"] = "险中求";
    const SquadSystem sys(cfg, catalog());
    const Value task = SquadReadModel::build(sys, base_state(sys))["task"];
    EXPECT_EQ(task["risk_text"], row.text) << row.risk;
    EXPECT_EQ(task["risk_skulls"], row.skulls) << row.risk;
  }
}

TEST(SquadExpeditionsTest, ReadModelShowsTasksAndParty) {
  const SquadSystem sys(config(), catalog());
  Value state = base_state(sys);
  const Value view = SquadReadModel::build(sys, state);
  EXPECT_EQ(view["task"]["id"], "walk");
  EXPECT_EQ(view["task"]["supply_text"], "补给 粮0.50升、体力3｜别空手上路");
  EXPECT_EQ(view["task"]["risk_text"], "风险2｜谨慎");  // the level the skulls show
  EXPECT_EQ(view["task"]["risk_skulls"], 2);
  EXPECT_TRUE(get_bool(view["task"], "available"));
  EXPECT_EQ(view["tasks"][1]["status_text"], "任务尚未开放");
  // The average of the two members: (80 + 70) / 2 = 75.
  EXPECT_EQ(view["status_overview"]["health"], "75/100");
  EXPECT_EQ(view["resource_bar"]["people"], "2/6");
  // Slot 3 opens the back row. front_row[1] is slot 2, which is empty and shown with a null
  // member.
  EXPECT_EQ(view["positions"]["back_row"][0]["member"]["name"], "阿乙");
  EXPECT_TRUE(view["positions"]["front_row"][1]["member"].is_null());
  EXPECT_TRUE(get_bool(view, "bench_enabled"));

  // With no members there is no count to average over; health falls back to 0 and there is nobody
  // to bench.
  state["squad"]["active_member_ids"] = Value::array();
  const Value empty = SquadReadModel::build(sys, state);
  EXPECT_EQ(empty["status_overview"]["health"], "0/100");
  EXPECT_EQ(empty["status_overview"]["health_hint"], "不宜远行");
  EXPECT_EQ(empty["status_overview"]["loyalty_hint"], "还在观望");
  EXPECT_FALSE(get_bool(empty, "bench_enabled"));

  // Neither config nor squad section exists here, and the view must still come out with fallback
  // texts for the page.
  const SquadSystem bare;
  const Value none = SquadReadModel::build(bare, Value::object());
  EXPECT_EQ(none["task"]["id"], "");
  EXPECT_EQ(none["task"]["distance"], "0.5日｜可回");
  EXPECT_EQ(none["task"]["blocked_title"], "去处未定");
}

}  // namespace
}  // namespace tv
