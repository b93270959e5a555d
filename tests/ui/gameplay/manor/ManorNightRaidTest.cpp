// The night raid: schedule, deployment, waves, the settled outcome with its
// losses and injuries, and the aftermath — run through ManorDefenseSystem on
// small fixture states.

#include "ui/gameplay/manor/ManorNightRaid.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/gameplay/manor/ManorDefenseSystem.h"

namespace tv {
namespace {

// Drives a night raid from its warning through deployment and waves to the settlement and the
// aftermath, using a small balance with three variants. Fixture holds the defence system and one
// state; commands go through settle and days through daily_effects, and the returned manor change
// is laid back on the state before the next step. Order matters: a raid needs a defender, a
// defence node and the raid day before it can begin, and its waves must be settled before an
// aftermath choice is taken. Refusals are checked by their titles and by an unchanged state.
Value raid_balance() {
  Value b = Value::object();
  b["raid_variants"] =
      Value::array({Value{{"id", "v1"},
                          {"title", "流寇探路"},
                          {"risk", 2},
                          {"enemy_count", 18},
                          {"waves", 2},
                          {"loss", Value{{"resource_change", Value{{"labor", -1}, {"grain_sheng", -4}}},
                                         {"inventory_change", Value{{"wood_bundle", -2}, {"cloth", -2}}},
                                         {"npc_change", Value{{"vuz", -3}}}}}},
                    Value{{"id", "v2"}, {"title", "饥民"}, {"risk", 1}, {"enemy_count", 12}, {"waves", 1}},
                    Value{{"id", "v3"}, {"title", "黑风"}, {"risk", 3}, {"enemy_count", 24}, {"waves", 3}}});
  // Tally costs nothing, while feast takes 5 grain against the 3 the fixture starts with. That gap
  // lets the aftermath test see a refusal first and a payment after the grain is raised to 6.
  b["post_raid_choices"] =
      Value::array({Value{{"id", "tally"}, {"title", "清点损失"}, {"result_text", "记清楚了。"}},
                    Value{{"id", "feast"},
                          {"title", "犒劳"},
                          {"resource_cost", Value{{"grain_sheng", 5}}},
                          {"resource_change", Value{{"village_attitude", 2}}},
                          {"manor_delta", Value{{"labor_count", 1}}}}});
  return b;
}

// Keeps one system and the state it works on together. The system is declared first and so is
// built first, which lets the constructor body ask it for the initial manor section.
struct Fixture {
  ManorDefenseSystem m{raid_balance()};
  Value state;

  Fixture() {
    state = Value::object();
    state["calendar_clock"] = Value{{"absolute_day", 1}, {"shichen", 3}};
    state["energy"] = 40;
    state["grain_sheng"] = 3.0;
    state["inventory"] = Value{{"wood_bundle", 5}, {"cloth", 1}};
    // Three owned members are enough to fill the gate, the tower and the reserve, and their order
    // here is the order in which automatic deployment places them.
    state["roster"] = Value{{"owned_member_ids", Value::array({"tie_niu", "bai_susu", "lei_heng"})}};
    state["squad"] = Value{{"morale", 62}};
    state["manor"] = m.initial_state();
  }
  const Value& raid() const { return state["manor"]["night_raid"]; }
  // Settles a command with an empty roll list and applies the manor change alone. Energy, grain
  // and inventory effects come back in the result but do not touch the state, so a test that needs
  // them spent must set them by hand.
  Value run(const Value& command) {
    Value rolls = Value::array();
    Value out = m.settle(state, command, rolls);
    const Value& change = dict_ref(dict_ref(out, "effects"), "manor_change");
    // A refused command carries no manor change, so the section stays exactly as it was.
    if (!change.empty()) m.apply_section_change(state, change);
    return out;
  }
  // Sets the clock straight to the given day and runs one daily step; the days between are not
  // played. Going from day 3 to day 20 is therefore one step, not seventeen.
  Value day(int64_t d) {
    state["calendar_clock"]["absolute_day"] = d;
    Value effects = m.daily_effects(state, Value::object());
    if (has(effects, "manor_change")) m.apply_section_change(state, effects["manor_change"]);
    return effects;
  }
  std::string title(const Value& out) const { return get_string(dict_ref(out, "result"), "title"); }
  // Takes the shortest road to the first wave: one man at the gate, one caltrop line, then the
  // raid day. The clock moves after the deployment because begin_raid is refused before the night
  // is due. A failed ASSERT here leaves this helper but not the calling test.
  void deploy_and_begin(int64_t on_day) {
    run(Value{{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "gate"}});
    run(Value{{"type", "manor.assign_defense_node"}, {"node_id", "caltrop"}});
    state["calendar_clock"]["absolute_day"] = on_day;
    ASSERT_EQ(title(run(Value{{"type", "manor.begin_raid"}})), "夜袭开战");
  }
};

TEST(ManorNightRaidTest, TheScheduleWarnsThenDeploysOrComesEarlyWhenPrepared) {
  Fixture f;
  EXPECT_EQ(f.raid()["stage"], "warning");
  EXPECT_EQ(get_int(f.raid(), "next_raid_day"), 3);
  // The raid is due on day 3, so the step on day 2 has nothing to tell.
  EXPECT_FALSE(has(f.day(2), "narration"));
  const Value due = f.day(3);
  EXPECT_EQ(due["narration"]["title"], "夜袭逼近");
  EXPECT_EQ(get_string(due["narration"], "body"),
            "山道上火把已经压近。流寇探路约18人、2波，从西山小路逼来。");
  EXPECT_EQ(f.raid()["stage"], "deployment");
  // New log lines go to the front, so the latest entry is at index 0.
  EXPECT_EQ(f.state["manor"]["defense_log"][0], "夜袭已至，守夜名册和工事账摊到院门前。");

  Fixture g;
  // Preparing costs 8 energy and brings the raid forward: this second fixture gets the approach
  // narration on day 2, a day before the schedule of the first one.
  const Value prep = g.run(Value{{"type", "manor.prepare_defense"}});
  EXPECT_EQ(g.title(prep), "拒马落位");
  EXPECT_EQ(prep["effects"]["resource_change"], (Value{{"energy", -8}}));
  EXPECT_EQ(g.raid()["stage"], "prepared");
  EXPECT_EQ(g.title(g.run(Value{{"type", "manor.prepare_defense"}})), "拒马已立");
  EXPECT_EQ(get_string(g.day(2)["narration"], "title"), "夜袭逼近");
}

TEST(ManorNightRaidTest, TheDayStepWritesOnlyWhatItRewrites) {
  // Collects the names of the changed members in the order they are sent; the comparison below is
  // between arrays, so that order counts too.
  auto keys = [](const Value& change) {
    Value out = Value::array();
    for (const auto& [key, value] : change.items()) out.push_back(key);
    return out;
  };
  Fixture f;
  EXPECT_FALSE(has(f.day(2), "manor_change")) << "a quiet day writes nothing";
  // Six old entries fill the log to its limit. The new line goes in front and pushes out the
  // sixth, leaving old entries 1 to 5 behind it.
  Value log = Value::array();
  for (int i = 1; i <= 6; ++i) log.push_back("旧账" + std::to_string(i));
  f.state["manor"]["defense_log"] = log;
  // A value the system would not write itself. If the day sent back the whole section from
  // defaults, this name would be lost.
  f.state["manor"]["rank"] = "自家的名号";
  const Value due = f.day(3);
  EXPECT_EQ(keys(due["manor_change"]), Value::array({"night_raid", "defense_state", "defense_log"}));
  EXPECT_EQ(f.state["manor"]["rank"], "自家的名号");
  const Value& kept = f.state["manor"]["defense_log"];
  ASSERT_EQ(kept.size(), 6u) << "the log keeps its newest six";
  EXPECT_EQ(kept[0], "夜袭已至，守夜名册和工事账摊到院门前。");
  EXPECT_EQ(kept[1], "旧账1");
  EXPECT_EQ(kept[5], "旧账5");

  // No section yet: the change laid over a fresh record is the fresh record's day.
  Fixture g;
  // With the section gone, the day's change has to bring the untouched members as well, which the
  // rank check below shows.
  g.state.erase("manor");
  g.day(3);
  EXPECT_EQ(g.raid()["stage"], "deployment");
  EXPECT_EQ(g.state["manor"]["rank"], g.m.initial_state()["rank"]);
}

TEST(ManorNightRaidTest, EarlyDeploymentWaitsForTheNight) {
  Fixture f;
  // The outer fence line is offered while the defence text still reads "篱墙未成".
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.assign_defense_node"}, {"node_id", "wall_line"}})),
            "工事落位");
  // A single node is enough to move the raid from warning to deployment; the defender that follows
  // completes the pair and makes it ready.
  EXPECT_EQ(f.raid()["stage"], "deployment");
  const Value out =
      f.run(Value{{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "gate"}});
  EXPECT_EQ(f.title(out), "守夜点将");
  EXPECT_EQ(f.raid()["stage"], "ready");
  // Early deployment does not open the fight: the preview says so too.
  const Value early = f.m.preview(f.state, Value{{"type", "manor.begin_raid"}});
  EXPECT_FALSE(get_bool(early, "available"));
  EXPECT_EQ(early["title"], "夜色未至");
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.begin_raid"}})), "夜色未至");
  // Moving a defender empties his old slot.
  f.run(Value{{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "reserve"}});
  // The vacated slot keeps its key and holds an empty string; it is not erased.
  EXPECT_EQ(f.raid()["defender_slots"]["gate"], "");
  EXPECT_EQ(f.raid()["defender_slots"]["reserve"], "tie_niu");
  // The daily step leaves an early-deployed raid alone.
  EXPECT_FALSE(has(f.day(3), "narration"));
}

TEST(ManorNightRaidTest, DeploymentRefusals) {
  struct Case {
    const char* name;
    Value command;
    const char* title;
  };
  // The titles tell near neighbours apart: a missing slot and an unknown slot give different
  // refusals, and so do an item unfit for defence and a fit one that is out of stock.
  const Case cases[] = {
      {"stranger",
       {{"type", "manor.assign_defender"}, {"member_id", "nobody"}, {"slot_id", "gate"}},
       "人手不在"},
      {"no slot", {{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}}, "位置未定"},
      {"odd slot",
       {{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "roof"}},
       "无此守位"},
      {"nobody to remove", {{"type", "manor.remove_defender"}, {"slot_id", "gate"}}, "未在防线"},
      {"node not offered", {{"type", "manor.assign_defense_node"}, {"node_id", "watchtower"}}, "工事未备"},
      {"third node slot",
       {{"type", "manor.assign_defense_node"}, {"node_id", "caltrop"}, {"slot_id", "node_3"}},
       "无此节点"},
      {"not a defence item", {{"type", "manor.commit_defense_item"}, {"item_id", "wood_bundle"}}, "物资不合"},
      {"no spear in stock", {{"type", "manor.commit_defense_item"}, {"item_id", "simple_spear"}}, "库存不足"},
      {"nothing committed", {{"type", "manor.remove_defense_item"}, {"item_id", "charcoal"}}, "物资未提交"},
      {"no wave yet", {{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}}, "未到波次"},
      {"no aftermath yet", {{"type", "manor.resolve_aftermath"}, {"choice_id", "tally"}}, "战后未定"},
      {"no trial pack", {{"type", "manor.start_raid_trial"}, {"trial_id", "t1"}}, "试炼暂不可开"},
  };
  for (const Case& c : cases) {
    // A new fixture for every case keeps one command from preparing the ground for the next.
    Fixture f;
    // The copy is compared with the state after preview and settle, so a refusal that changed even
    // one member would be seen.
    const Value before = f.state;
    // The preview greys out what the settle refuses.
    EXPECT_FALSE(get_bool(f.m.preview(f.state, c.command), "available")) << c.name;
    const Value out = f.run(c.command);
    EXPECT_EQ(f.title(out), c.title) << c.name;
    EXPECT_TRUE(get_bool(out["result"], "blocked")) << c.name;
    EXPECT_EQ(out["effects"], Value::object()) << c.name;
    EXPECT_EQ(f.state, before) << c.name;
  }
  // A second caltrop line is refused, and its preview no longer offers it.
  Fixture g;
  g.run(Value{{"type", "manor.prepare_defense"}});
  EXPECT_FALSE(get_bool(g.m.preview(g.state, Value{{"type", "manor.prepare_defense"}}), "available"));
  EXPECT_EQ(g.title(g.run(Value{{"type", "manor.prepare_defense"}})), "拒马已立");
}

TEST(ManorNightRaidTest, SquadGearCommittedElsewhereIsNotFree) {
  Fixture f;
  // The one spear in stock is the one tie_niu carries: 1 - 1 leaves none to commit. With 2 in
  // stock one is free, and once it is committed the further amount is 2 - 1 - 1 = 0.
  f.state["inventory"]["simple_spear"] = 1;
  f.state["squad"]["equipment"] = Value{{"tie_niu", Value{{"weapon", "simple_spear"}}}};
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.commit_defense_item"}, {"item_id", "simple_spear"}})),
            "库存不足");
  f.state["inventory"]["simple_spear"] = 2;
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.commit_defense_item"}, {"item_id", "simple_spear"}})),
            "消耗物备妥");
  EXPECT_EQ(f.m.raid_rules().additional_commit(f.state, f.raid(), "simple_spear"), 0);
}

TEST(ManorNightRaidTest, AutoDeploymentFollowsTableOrder) {
  Fixture f;
  // Ten charcoal are in stock and three end up committed, so the deployment stops at a limit of
  // its own and does not empty the stores.
  f.state["inventory"]["charcoal"] = 10;
  f.state["manor"]["building_levels"]["watchtower"] = 1;
  f.state["unlocks"] = Value{{"tech_black_powder", true}};
  f.state["inventory"]["rough_black_powder"] = 1;
  // One command fills the slots, the nodes and the items and leaves the raid ready and prepared,
  // with the same sections the single commands write.
  const Value out = f.run(Value{{"type", "manor.auto_deploy"}});
  EXPECT_EQ(f.title(out), "一键布阵");
  EXPECT_EQ(f.raid()["defender_slots"],
            (Value{{"gate", "tie_niu"}, {"tower", "bai_susu"}, {"reserve", "lei_heng"}}));
  EXPECT_EQ(f.raid()["defense_nodes"], (Value{{"node_1", "caltrop"}, {"node_2", "granary_shift"}}));
  EXPECT_EQ(f.raid()["committed_items"], (Value{{"rough_black_powder", 1}, {"charcoal", 3}}));
  EXPECT_EQ(f.raid()["stage"], "ready");
  EXPECT_TRUE(get_bool(f.raid(), "prepared"));
  // The report uses the names shown to the player, not the member and node ids.
  EXPECT_NE(get_string(out["result"], "body").find("人手铁牛、白素素、石坚；工事拒马、粮仓转移"),
            std::string::npos)
      << out["result"];
}

TEST(ManorNightRaidTest, PressureAndScoreFollowTheFormula) {
  Fixture f;
  // Fills in what the stored raid leaves open: wall strength 58 for a wall not yet built, and
  // guard morale 62 taken from the squad.
  const Value raid = f.m.raid_rules().with_defaults(f.state, f.state["manor"], f.raid());
  EXPECT_EQ(f.m.raid_rules().enemy_pressure(raid, 100), 33);
  EXPECT_EQ(get_int(raid, "wall_hp"), 58);
  EXPECT_EQ(get_int(raid, "guard_morale"), 62);
  // The deployment is made on a copy, so the raid with its defaults stays undeployed.
  Value deployed = raid;
  deployed["defender_slots"]["gate"] = "tie_niu";  // 18 power at health 70, +5 fit
  deployed["defense_nodes"]["node_1"] = "caltrop";
  f.state["weather"] = "storm_coming";
  // The sum is 59, of which the man at the gate brings 18 + 5 = 23.
  EXPECT_EQ(f.m.raid_rules().defense_score(f.state, f.state["manor"], deployed), 32 + 18 + 5 + 10 - 6);
}

TEST(ManorNightRaidTest, CounterPushInjuresAndHerbsSoftenIt) {
  struct Case {
    const char* name;
    bool herbs;
    int64_t damage;
  };
  // The same blow costs 20 health without herbs and 14 with a committed pack, a saving of 6.
  for (const Case& c : {Case{"bare", false, 20}, Case{"herbal pack", true, 14}}) {
    Fixture f;
    // The pack is committed before the fight begins, since it must already be among the committed
    // items when the wave is settled.
    if (c.herbs) {
      f.state["inventory"]["herbal_pack"] = 1;
      f.run(Value{{"type", "manor.commit_defense_item"}, {"item_id", "herbal_pack"}});
    }
    f.deploy_and_begin(3);
    const Value out = f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "counter_push"}});
    EXPECT_EQ(f.title(out), "第1波战报") << c.name;
    EXPECT_EQ(f.raid()["injured_member_ids"], Value::array({"tie_niu"})) << c.name;
    EXPECT_EQ(get_int(f.raid()["injury_damage_by_member"], "tie_niu"), c.damage) << c.name;
    EXPECT_EQ(get_int(f.raid(), "wave_index"), 1) << c.name;
    // The counter push belongs to the first wave. Asking for it again in the second is refused,
    // and the wave is still open for the tactic that follows.
    EXPECT_EQ(f.title(f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "counter_push"}})),
              "无此战术")
        << c.name;
    // The last wave settles; the herb used in the fight leaves the stores.
    const Value last = f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "rescue_fire"}});
    EXPECT_EQ(f.raid()["stage"], "settled") << c.name;
    // Injury damage is gathered in the raid while the waves run and reaches the squad at
    // settlement, as a negative health change.
    EXPECT_EQ(get_int(last["effects"]["squad_change"]["member_health_delta"], "tie_niu"), -c.damage)
        << c.name;
    // An absent inventory change or key reads as 0, which is what the case without herbs expects.
    EXPECT_EQ(get_int(dict_ref(last["effects"], "inventory_change"), "herbal_pack"), c.herbs ? -1 : 0)
        << c.name;
    EXPECT_TRUE(f.raid()["committed_items"].empty()) << c.name;
  }
}

TEST(ManorNightRaidTest, ABrokenWallEndsTheRaidAsABreach) {
  Fixture f;
  f.deploy_and_begin(3);
  // Lowering the wall to 3 makes the first blow break it, so the raid ends after one wave although
  // the variant has two.
  f.state["manor"]["night_raid"]["wall_hp"] = 3;
  const Value out = f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}});
  EXPECT_EQ(f.title(out), "夜袭险破");
  EXPECT_EQ(f.raid()["outcome"], "breach");
  EXPECT_EQ(f.raid()["wave_history"].size(), 1u);
  const Value& e = out["effects"];
  // Ratio 1.0: -1 stays -1, -4 stays -4; npc change applies on a breach.
  EXPECT_EQ(e["resource_change"], (Value{{"labor", -1}, {"grain_sheng", -4}}));
  EXPECT_EQ(e["inventory_change"], (Value{{"wood_bundle", -2}, {"cloth", -2}}));
  EXPECT_EQ(e["npc_change"], (Value{{"vuz", -3}}));
  EXPECT_TRUE(get_bool(f.raid(), "aftermath_pending"));
  // A settled raid offers the choices of the balance in their order there; both ids stay on offer,
  // whether or not they can be paid.
  EXPECT_EQ(f.raid()["aftermath_choice_ids"], Value::array({"tally", "feast"}));
}

TEST(ManorNightRaidTest, LossesScaleRoundAndAbsorb) {
  // The absorption rules are added to a copy of the balance, so this test needs its own system;
  // the fixture lends its state alone.
  Value balance = raid_balance();
  balance["building_effects"] = Value{{"wall", Value{{"resource_absorb_per_level", 0},
                                                     {"inventory_absorb_per_level", 3},
                                                     {"text", "篱墙挡了一阵。"}}}};
  Fixture f;
  ManorDefenseSystem m(balance);
  f.state["manor"] = m.initial_state();
  // At level 1 the wall takes up 3 units of inventory loss and none of the resource loss.
  f.state["manor"]["building_levels"]["wall"] = 1;
  Value rolls = Value::array();
  // Does what Fixture::run does, but through the local system. Fixture::run and deploy_and_begin
  // would settle with the balance that has no wall effects.
  auto run = [&](const Value& c) {
    Value out = m.settle(f.state, c, rolls);
    if (has(out["effects"], "manor_change")) m.apply_section_change(f.state, out["effects"]["manor_change"]);
    return out;
  };
  run(Value{{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "gate"}});
  run(Value{{"type", "manor.assign_defense_node"}, {"node_id", "caltrop"}});
  f.state["calendar_clock"]["absolute_day"] = 3;
  run(Value{{"type", "manor.begin_raid"}});
  // A wall that ends at 40 with good morale: a costly win, ratio 0.25.
  f.state["manor"]["night_raid"]["wall_hp"] = 56;
  run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}});
  // The strength is set again before the last wave, so the final figure depends on this wave and
  // not on what the first one cost.
  f.state["manor"]["night_raid"]["wall_hp"] = 50;
  const Value out = run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "rescue_fire"}});
  ASSERT_EQ(f.state["manor"]["night_raid"]["outcome"], "costly_win") << f.state["manor"]["night_raid"];
  // -1 x 0.25 stays -1; -4 x 0.25 = -1; inventory -2,-2 -> -1,-1 then 3 absorbed: first to 0, second to -0...
  // all gone.
  EXPECT_EQ(out["effects"]["resource_change"], (Value{{"labor", -1}, {"grain_sheng", -1}}));
  EXPECT_FALSE(has(out["effects"], "inventory_change"));
  // The npc change that a breach sends is left out when the raid is won, even at a cost.
  EXPECT_FALSE(has(out["effects"], "npc_change"));
  EXPECT_NE(get_string(out["result"], "body").find("篱墙挡了一阵。"), std::string::npos);
}

TEST(ManorNightRaidTest, AftermathBlocksTheNextWarningUntilResolved) {
  Fixture f;
  f.deploy_and_begin(3);
  f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}});
  f.run(Value{{"type", "manor.resolve_wave"}, {"tactic_id", "rescue_fire"}});
  ASSERT_TRUE(get_bool(f.raid(), "aftermath_pending"));
  // The raid was fought on day 3 and the next one is set three days later.
  EXPECT_EQ(get_int(f.raid(), "next_raid_day"), 6);
  // Day 20 is long past the scheduled day 6, yet the raid stays settled while the choice is open.
  f.day(20);
  EXPECT_EQ(f.raid()["stage"], "settled");
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "nope"}})), "无此抉择");
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "feast"}})), "余粮不足");
  const Value overview = f.m.build_snapshot(f.state)["night_raid"];
  ASSERT_EQ(overview["aftermath_choices"].size(), 2u);
  // The feast is still listed when it cannot be paid for, but as a disabled row; the order of the
  // choices does not change.
  EXPECT_EQ(overview["aftermath_choices"][1]["type"], "disabled");
  f.state["grain_sheng"] = 6.0;
  const Value out = f.run(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "feast"}});
  EXPECT_EQ(f.title(out), "犒劳");
  // Cost and reward travel in one resource change: 5 grain out and 2 village attitude in.
  EXPECT_EQ(get_float(out["effects"]["resource_change"], "grain_sheng"), -5.0);
  EXPECT_EQ(get_int(out["effects"]["resource_change"], "village_attitude"), 2);
  // The choice also adds one hand to the manor, which brings the count to 2.
  EXPECT_EQ(get_int(f.state["manor"], "labor_count"), 2);
  EXPECT_FALSE(get_bool(f.raid(), "aftermath_pending"));
  // The next warning comes with the next variant, keeping the count.
  f.day(21);
  EXPECT_EQ(f.raid()["stage"], "warning");
  EXPECT_EQ(f.raid()["variant_id"], "v2");
  EXPECT_EQ(get_int(f.raid(), "raid_count"), 1);
  EXPECT_FALSE(get_bool(f.raid(), "requires_player_action"));
}

TEST(ManorNightRaidTest, PrepareIsRefusedOnceTheFightHasBegun) {
  Fixture f;
  f.deploy_and_begin(3);
  EXPECT_EQ(f.title(f.run(Value{{"type", "manor.prepare_defense"}})), "战线已动");
  // The refusal leaves the fight where it was, waiting for a tactic.
  EXPECT_EQ(f.raid()["stage"], "wave_choice");
}

TEST(ManorNightRaidTest, TrialsRunTheOrdinaryCourse) {
  // The trial has one wave where the first variant of the balance has two, so the count read later
  // shows which of them was used.
  const Value pack{{"trial_templates",
                    Value::array({Value{{"id", "t1"}, {"title", "试炼甲"}, {"risk", 1}, {"waves", 1}}})}};
  // The pack is the fourth argument; the fixture's own system has none and refuses to start a
  // trial.
  ManorDefenseSystem m(raid_balance(), Value::object(), Value::object(), pack);
  Fixture f;
  f.state["manor"] = m.initial_state();
  Value rolls = Value::array();
  const Value out = m.settle(f.state, Value{{"type", "manor.start_raid_trial"}, {"trial_id", "t1"}}, rolls);
  EXPECT_EQ(out["result"]["title"], "试炼甲");
  m.apply_section_change(f.state, out["effects"]["manor_change"]);
  EXPECT_TRUE(get_bool(f.raid(), "is_trial"));
  EXPECT_EQ(get_int(f.raid(), "waves"), 1);
  const Value views = m.build_snapshot(f.state)["trial_templates"];
  ASSERT_EQ(views.size(), 1u);
  // The template stores the risk as a number and the overview shows it as a word.
  EXPECT_EQ(views[0]["risk"], "中");
}

// A wave row is open exactly when its command would be taken: before the first
// wave and after the last every row is shut with the command's own reason;
// during a wave each row follows what the command answers.
TEST(ManorNightRaidTest, WaveRowsAreOpenOnlyWhenTheirCommandWouldBeTaken) {
  Fixture f;
  // Builds a new snapshot on each call, so the rows belong to the state as it is at that moment.
  auto rows = [&f] { return f.m.build_snapshot(f.state)["night_raid"]["wave_actions"]; };
  // Asks the preview for each row's own command and requires the row to agree with it. The final
  // check on whether any row was open keeps the test from passing when every row is locked.
  auto expect_rows_follow_the_command = [&f](const Value& actions, bool any_open) {
    ASSERT_FALSE(actions.empty());
    bool open = false;
    for (const Value& a : actions) {
      SCOPED_TRACE(get_string(a, "id"));
      const Value preview = f.m.preview(f.state, a["command"]);
      const bool taken = get_bool(preview, "available");
      open = open || taken;
      EXPECT_EQ(get_bool(a, "enabled"), taken);
      EXPECT_EQ(a["state"], taken ? "available" : "locked");
      if (!taken) {
        EXPECT_EQ(a["type"], "disabled");
        EXPECT_EQ(a["disabled_reason"], preview["body"]);
      }
    }
    EXPECT_EQ(open, any_open);
  };
  {
    SCOPED_TRACE("the warning");
    expect_rows_follow_the_command(rows(), false);
    EXPECT_EQ(rows()[0]["disabled_reason"], "现在还没有可结算的夜袭波次。");
  }
  // The steps of deploy_and_begin are written out here because the rows are also checked between
  // the deployment and the night.
  f.run(Value{{"type", "manor.assign_defender"}, {"member_id", "tie_niu"}, {"slot_id", "gate"}});
  f.run(Value{{"type", "manor.assign_defense_node"}, {"node_id", "caltrop"}});
  {
    SCOPED_TRACE("deployed, before the night");
    expect_rows_follow_the_command(rows(), false);
  }
  f.state["calendar_clock"]["absolute_day"] = 3;
  ASSERT_EQ(f.title(f.run(Value{{"type", "manor.begin_raid"}})), "夜袭开战");
  {
    SCOPED_TRACE("the first wave");
    expect_rows_follow_the_command(rows(), true);
  }
}

}  // namespace
}  // namespace tv
