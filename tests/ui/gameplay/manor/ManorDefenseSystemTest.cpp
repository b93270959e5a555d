// The manor module's construction half: selection, the upgrade refusal order,
// the two-slot queue through the day step, acceptance, repair, the section
// applier and the building read model.

#include "ui/gameplay/manor/ManorDefenseSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// A small balance: two buildings with known costs.
Value small_balance() {
  Value b = Value::object();
  // The house alone has a default level, so its next upgrade goes to level 2 while the others go
  // to level 1. The well is the one with a maximum of 1, which the full-level and capped-target
  // cases rely on.
  b["buildings"] = Value{
      {"house", Value{{"name", "民居"}, {"category", "house"}, {"default_level", 1}, {"effect", "添一户"}}},
      {"wall", Value{{"name", "篱墙"}, {"category", "defense"}, {"effect", "挡第一波"}}},
      {"well", Value{{"name", "水井"}, {"category", "livelihood"}, {"max_level", 1}}},
      {"shed", Value{{"name", "工棚"}, {"category", "house"}}}};
  // Costs are looked up under the level being built, not the current one: the wall at level 0 pays
  // the entry "1", four bundles of wood.
  b["upgrade_materials_by_level"] = Value{{"wall", Value{{"1", Value{{"wood_bundle", 4}}}}}};
  b["upgrade_labor_costs_by_level"] = Value{{"wall", Value{{"1", 5}}}, {"house", Value{{"2", 6}}}};
  // The shed has no entry for days, and a rush job on it is expected to need zero of them.
  b["upgrade_days_by_level"] = Value{{"wall", Value{{"1", 2}}}};
  // Silver is keyed by level alone, without a building. Going to level 2 costs 300, which the
  // house meets first; going to level 1 has no entry and costs 0.
  b["upgrade_silver_costs_by_level"] = Value{{"2", 300}};
  return b;
}

// The stocks cover the wall's first level with room to spare (10 wood against 4, 30 labour against
// 5), so a refusal comes from what a case changes. The manor section is left out on purpose; tests
// add it or check how its absence is handled.
Value state_on_day(int64_t day) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
  s["energy"] = 40;
  s["labor"] = 30;
  s["inventory"] = Value{{"wood_bundle", 10}};
  s["market"] = Value{{"silver_wen", 1000}};
  return s;
}

// Settles a command and applies the manor part of its effects. Energy, labour, wood and silver are
// reported in the effects but not taken from the state here, so the wood still reads 10 after a
// wall upgrade. Tests of costs must therefore look at the returned effects.
Value run(const ManorDefenseSystem& m, Value& state, const Value& command) {
  Value rolls = Value::array();
  const Value out = m.settle(state, command, rolls);
  const Value& change = dict_ref(dict_ref(out, "effects"), "manor_change");
  // A refused command returns empty effects, so the section is then left exactly as it was.
  if (!change.empty()) m.apply_section_change(state, change);
  return out;
}

// Returns a reference into the outcome, so the outcome must outlive it: keep it in a named
// variable, or finish with the result in the same expression.
const Value& result_of(const Value& out) { return dict_ref(out, "result"); }

// Each case starts with the livelihood tab open on the well. A building the
// catalogue lacks opens the house; any category is stored, and one whose tab
// holds no building opens the house too.
TEST(ManorDefenseSystemTest, SelectionsFallBackToTheHouse) {
  const ManorDefenseSystem m(small_balance());
  struct Case {
    const char* name;
    Value command;
    const char* selected;
    const char* category;
  };
  // Taking a Value rather than a string lets the cases pass numbers and records as ids.
  auto building = [](Value id) {
    return Value{{"type", "manor.select_building"}, {"building_id", std::move(id)}};
  };
  auto category = [](Value id) {
    return Value{{"type", "manor.select_category"}, {"category_id", std::move(id)}};
  };
  const Case cases[] = {
      {"known building opens its category", building("wall"), "wall", "defense"},
      {"no building named opens the house", Value{{"type", "manor.select_building"}}, "house", "house"},
      {"unknown building", building("castle"), "house", "house"},
      {"a number for a building", building(-5), "house", "house"},
      {"category picks its first building", category("defense"), "wall", "defense"},
      {"empty category keeps itself and selects the house", category("wonder"), "house", "wonder"},
      {"unknown category is stored", category("castles"), "house", "castles"},
      {"a number for a category is stored as its text", category(7), "house", "7"},
      {"a record for a category opens the default tab", category(Value{{"id", "defense"}}), "house", "house"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = state_on_day(1);
    state["manor"] = m.initial_state();
    // Moving to the well first makes a fall back to the house visible as a real change of
    // selection, not a leftover of the starting state.
    ASSERT_TRUE(get_bool(result_of(run(m, state, category("livelihood"))), "success"));
    ASSERT_EQ(get_string(state["manor"], "selected_building_id"), "well");
    // The preview runs before the command, on the same state, and must offer the selection even
    // when its id is unknown.
    EXPECT_TRUE(get_bool(m.preview(state, c.command), "available"));
    const Value out = run(m, state, c.command);
    EXPECT_TRUE(get_bool(result_of(out), "success"));
    EXPECT_EQ(get_string(state["manor"], "selected_building_id"), c.selected);
    EXPECT_EQ(get_string(state["manor"], "active_category"), c.category);
  }
}

TEST(ManorDefenseSystemTest, UpgradeRefusalsComeInTheirOrder) {
  const ManorDefenseSystem m(small_balance());
  struct Case {
    const char* name;
    std::function<void(Value&)> setup;
    Value command;
    const char* title;
    const char* body_part;
  };
  // Fills both slots. It serves two cases: asking for the house must report it as already queued,
  // although the queue is full too; asking for the wall, which is not queued, passes the level,
  // material, labour and silver tests and then meets the full queue.
  auto busy_queue = [&m](Value& s) {
    s["manor"]["queue"] =
        Value::array({Value{{"id", "upgrade_house"}, {"building_id", "house"}, {"state", "进行中"}},
                      Value{{"id", "upgrade_shed"}, {"building_id", "shed"}, {"state", "进行中"}}});
    (void)m;
  };
  // A case breaks one condition and leaves the others met, apart from the busy queue with the
  // house, which breaks two to show which answer wins. In the rush case six labourers would cover
  // the normal price of 5 but not the rush price of 8; in the silver case the house goes from
  // level 1 to 2 and needs 300 against 100.
  const Case cases[] = {
      {"unknown building",
       [](Value&) {},
       {{"type", "manor.upgrade"}, {"building_id", "castle"}},
       "地基未明",
       "账图"},
      {"already queued wins over a full queue",
       busy_queue,
       {{"type", "manor.upgrade"}, {"building_id", "house"}},
       "工事已排上",
       "收尾"},
      {"maximum level names the level",
       [](Value& s) { s["manor"]["building_levels"]["well"] = 1; },
       {{"type", "manor.upgrade"}, {"building_id", "well"}},
       "本章已达满级",
       "最高等级 1 级"},
      {"materials short lists the shortage",
       [](Value& s) { s["inventory"]["wood_bundle"] = 1; },
       {{"type", "manor.upgrade"}, {"building_id", "wall"}},
       "营建物资未齐",
       "需4、现有1、还差3（后山采木或粮市材料摊）"},
      {"labour short",
       [](Value& s) { s["labor"] = 3; },
       {{"type", "manor.upgrade"}, {"building_id", "wall"}},
       "人手未齐",
       "开工需5点劳力，当前只有3点，还差2点。"},
      {"rush needs more labour",
       [](Value& s) { s["labor"] = 6; },
       {{"type", "manor.upgrade"}, {"building_id", "wall"}, {"method", "rush"}},
       "人手未齐",
       "开工需8点劳力"},
      {"silver short",
       [](Value& s) { s["market"]["silver_wen"] = 100; },
       {{"type", "manor.upgrade"}, {"building_id", "house"}},
       "银钱不够",
       "还需300文，眼下账上只够100文"},
      {"queue full only after the other tests",
       busy_queue,
       {{"type", "manor.upgrade"}, {"building_id", "wall"}},
       "队列已满",
       "先等一处工事收尾"},
  };
  for (const Case& c : cases) {
    Value state = state_on_day(1);
    // The fresh section has to exist before the setup runs, since setups write into its queue and
    // building levels.
    state["manor"] = m.initial_state();
    c.setup(state);
    // The copy is taken after the setup, so the comparison at the end measures the command alone.
    const Value before = state;
    const Value out = run(m, state, c.command);
    const Value& r = result_of(out);
    EXPECT_TRUE(get_bool(r, "blocked")) << c.name;
    EXPECT_EQ(get_string(r, "title"), c.title) << c.name;
    EXPECT_NE(get_string(r, "body").find(c.body_part), std::string::npos) << c.name << ": " << r["body"];
    EXPECT_TRUE(dict_ref(out, "effects").empty()) << c.name;
    // run applies any manor change it finds, so an equal state also shows that the refusal carried
    // none.
    EXPECT_EQ(state, before) << c.name;
  }
}

TEST(ManorDefenseSystemTest, AnUpgradePaysAtOnceAndRisesOnlyWhenAccepted) {
  const ManorDefenseSystem m(small_balance());
  // Day 4 matters: the wall takes two days, so it is due on day 6.
  Value state = state_on_day(4);
  state["manor"] = m.initial_state();
  const Value start = run(m, state, Value{{"type", "manor.upgrade"}, {"building_id", "wall"}});
  const Value& effects = start["effects"];
  // Costs are reported as negative changes, and the hub or test that applies them adds them up.
  EXPECT_EQ(effects["resource_change"], (Value{{"labor", -5}}));
  // The silver entry is present even when the cost is 0, as it is for level 1.
  EXPECT_EQ(effects["currency_change"], (Value{{"silver_wen", 0}}));
  EXPECT_EQ(effects["inventory_change"], (Value{{"wood_bundle", -4}}));
  EXPECT_EQ(result_of(start)["title"], "营建开工");
  EXPECT_EQ(get_string(result_of(start), "body"),
            "你按稳扎稳打把人手和木料排上账页，篱墙终于不再只是纸上的念想。");
  const Value& slot = state["manor"]["queue"][0];
  EXPECT_EQ(slot["id"], "upgrade_wall");
  EXPECT_EQ(slot["state"], "进行中");
  EXPECT_EQ(get_int(slot, "days_required"), 2);
  EXPECT_EQ(state["manor"]["rank"], "修缮中的小院");
  EXPECT_EQ(state["manor"]["defense_state"], "篱墙拒马正在加固");

  // The clock still stands on day 4, so none of the two days has passed and the acceptance is
  // refused.
  const Value early = run(m, state, Value{{"type", "manor.complete_upgrade"}, {"building_id", "wall"}});
  EXPECT_EQ(result_of(early)["title"], "工期未到");

  // A second building in the other slot; both reach their days together.
  run(m, state, Value{{"type", "manor.upgrade"}, {"building_id", "shed"}});
  // The clock jumps from 4 to 6 with one day step after it, so progress has to follow from the
  // days elapsed and not from the number of steps run.
  state["calendar_clock"]["absolute_day"] = 6;
  // The day step reports its changes and leaves the section to the caller; without the next call
  // the slots would stay in progress.
  Value day = m.daily_effects(state, Value::object());
  m.apply_section_change(state, day["manor_change"]);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(state["manor"]["queue"][i]["state"], "待验收") << i;
    EXPECT_EQ(get_float(state["manor"]["queue"][i], "progress"), 1.0) << i;
  }
  // Reaching the end of the work readies the slot but does not raise the building. The level waits
  // for the acceptance below.
  EXPECT_EQ(get_int(state["manor"]["building_levels"], "wall", 0), 0);

  const Value done = run(m, state, Value{{"type", "manor.complete_upgrade"}, {"building_id", "wall"}});
  EXPECT_EQ(result_of(done)["title"], "营建落成");
  EXPECT_EQ(get_string(result_of(done), "body"), "【篱墙】修筑落成！木石稳靠，村庄又固一分。");
  EXPECT_EQ(get_int(state["manor"]["building_levels"], "wall"), 1);
  // An accepted slot turns into an idle placeholder instead of being removed, so the shed keeps
  // its index 1.
  EXPECT_EQ(state["manor"]["queue"][0]["id"], "idle_slot");
  EXPECT_EQ(state["manor"]["queue"][1]["building_id"], "shed");
}

// The construction previews answer exactly as the settles: a card the preview
// offers is never refused, one it greys out never goes through.
TEST(ManorDefenseSystemTest, ConstructionPreviewsAgreeWithTheSettle) {
  const ManorDefenseSystem m(small_balance());
  struct Case {
    const char* name;
    Value command;
    // Strength and wood are the stocks a case varies; the rest come from state_on_day.
    int64_t energy;
    int64_t wood;
    bool queued_wall;
    const char* refused;  // nullptr: accepted
  };
  const Case cases[] = {
      {"nothing to accept",
       {{"type", "manor.complete_upgrade"}, {"building_id", "wall"}},
       40,
       10,
       false,
       "无工可验"},
      {"accepting too early",
       {{"type", "manor.complete_upgrade"}, {"building_id", "wall"}},
       40,
       10,
       true,
       "工期未到"},
      {"upgrade short of wood",
       {{"type", "manor.upgrade"}, {"building_id", "wall"}},
       40,
       1,
       false,
       "营建物资未齐"},
      {"upgrade already queued",
       {{"type", "manor.upgrade"}, {"building_id", "wall"}},
       40,
       10,
       true,
       "工事已排上"},
      {"upgrade of nothing",
       {{"type", "manor.upgrade"}, {"building_id", "castle"}},
       40,
       10,
       false,
       "地基未明"},
      {"upgrade with wood", {{"type", "manor.upgrade"}, {"building_id", "wall"}}, 40, 10, false, nullptr},
      {"repair without strength", {{"type", "manor.repair"}}, 0, 10, false, "气力不足"},
      {"repair", {{"type", "manor.repair"}}, 40, 10, false, nullptr},
  };
  for (const Case& c : cases) {
    Value state = state_on_day(3);
    state["manor"] = m.initial_state();
    state["inventory"]["wood_bundle"] = c.wood;
    // The wall is queued with wood at 10, which passes the material test, and run does not deduct
    // it. The second upgrade is thus refused for being queued, not for want of wood.
    if (c.queued_wall) run(m, state, Value{{"type", "manor.upgrade"}, {"building_id", "wall"}});
    state["energy"] = c.energy;
    const Value preview = m.preview(state, c.command);
    // A null refused title means the command must be accepted, so preview and settle are both
    // compared with the same condition.
    EXPECT_EQ(get_bool(preview, "available"), c.refused == nullptr) << c.name << preview;
    Value rolls = Value::array();
    // settle is called directly, not through run, because the outcome is what counts and no change
    // needs to land.
    const Value out = m.settle(state, c.command, rolls);
    EXPECT_EQ(get_bool(result_of(out), "success"), c.refused == nullptr) << c.name;
    if (c.refused != nullptr) {
      EXPECT_EQ(result_of(out)["title"], c.refused) << c.name;
      EXPECT_EQ(out["effects"], Value::object()) << c.name;
    }
  }
}

TEST(ManorDefenseSystemTest, RushCostsAndDaysFollowTheRules) {
  Value balance = small_balance();
  // An explicit zero is set here, so the shed shows that a rush has a minimum price of two even
  // when the normal price is nothing.
  balance["upgrade_labor_costs_by_level"]["shed"] = Value{{"1", 0}};
  const ManorDefenseSystem m(balance);
  struct Case {
    const char* name;
    const char* building;
    int64_t workers;
    int64_t labor;
    int64_t days;
  };
  // For the wall, rush raises labour from 5 to 8 and cuts two days to one; with two workers the
  // remaining day goes as well. Workers shorten the time but leave the price at 8.
  const Case cases[] = {
      {"no labour cost still costs two", "shed", 0, 2, 0},
      {"five labour costs eight", "wall", 0, 8, 1},
      {"two workers cut a two-day job to one then zero", "wall", 2, 8, 0},
  };
  for (const Case& c : cases) {
    Value state = state_on_day(3);
    state["manor"] = m.initial_state();
    state["population"] = Value{{"workers", c.workers}};
    const Value out =
        run(m, state, Value{{"type", "manor.upgrade"}, {"building_id", c.building}, {"method", "rush"}});
    ASSERT_TRUE(get_bool(result_of(out), "success")) << c.name << result_of(out);
    // The table holds costs as positive numbers while the effect is a deduction, hence the sign.
    EXPECT_EQ(get_int(out["effects"]["resource_change"], "labor"), -c.labor) << c.name;
    EXPECT_EQ(get_int(state["manor"]["queue"][0], "days_required"), c.days) << c.name;
    // A job of zero days enters the queue ready for acceptance, so it can be accepted on the day
    // it starts without a day step in between.
    if (c.days == 0) {
      EXPECT_EQ(state["manor"]["queue"][0]["state"], "待验收") << c.name;
      const Value done =
          run(m, state, Value{{"type", "manor.complete_upgrade"}, {"building_id", c.building}});
      EXPECT_EQ(result_of(done)["title"], "营建落成") << c.name;
    }
  }
}

TEST(ManorDefenseSystemTest, DayStepCompletesOldSlotsAndCapsTheTarget) {
  const ManorDefenseSystem m(small_balance());
  Value state = state_on_day(5);
  state["manor"] = m.initial_state();
  // A slot of an older save: no started day, half progress, zero days, target above the maximum.
  state["manor"]["queue"][0] =
      Value{{"id", "well_task"}, {"state", "进行中"}, {"days_required", 0}, {"to_level", 4}};
  // The slot names no building_id, so the building must be recovered from the id "well_task". With
  // zero days required the work also has to count as finished without dividing by the days.
  const Value day = m.daily_effects(state, Value::object());
  m.apply_section_change(state, day["manor_change"]);
  const Value& slot = state["manor"]["queue"][0];
  // The day step rewrites the old id into the current form, built from "upgrade_" and the
  // building.
  EXPECT_EQ(slot["id"], "upgrade_well");
  EXPECT_EQ(get_float(slot, "progress"), 1.0);
  // The stored target of 4 is cut to the well's maximum of 1 before it can be accepted.
  EXPECT_EQ(get_int(slot, "to_level"), 1);
  // Accepting by building id works here because the day step has already filled in what the old
  // slot lacked.
  run(m, state, Value{{"type", "manor.complete_upgrade"}, {"building_id", "well"}});
  EXPECT_EQ(get_int(state["manor"]["building_levels"], "well"), 1);
}

TEST(ManorDefenseSystemTest, RepairCostsOnlyEnergyAndMarksTheGap) {
  const ManorDefenseSystem m(small_balance());
  Value state = state_on_day(2);
  state["manor"] = m.initial_state();
  const Value ok = run(m, state, Value{{"type", "manor.repair"}, {"building_id", "house"}});
  EXPECT_EQ(result_of(ok)["title"], "补牢修隙");
  // The change holds energy and nothing else: a repair takes no labour.
  EXPECT_EQ(ok["effects"]["resource_change"], (Value{{"energy", -4}}));
  EXPECT_EQ(state["manor"]["defense_state"], "篱墙缝隙已补");
  // One below the price of 4. It is set by hand because run does not deduct energy.
  state["energy"] = 3;
  EXPECT_EQ(result_of(run(m, state, Value{{"type", "manor.repair"}}))["title"], "气力不足");
  // Energy is still 3 here, yet the answer concerns the building: an unknown building is refused
  // before the strength is tested.
  EXPECT_EQ(result_of(run(m, state, Value{{"type", "manor.repair"}, {"building_id", "castle"}}))["title"],
            "无处可修");
}

TEST(ManorDefenseSystemTest, ChangesReplaceWholeValuesAndAMissingSectionIsFresh) {
  const ManorDefenseSystem m(small_balance());
  Value state = state_on_day(1);
  // The one-item queue replaces both slots of the fresh section, since lists are not merged by
  // index or id.
  m.apply_section_change(state, Value{{"queue", Value::array({Value{{"id", "only"}}})}, {"rank", "x"}});
  EXPECT_EQ(state["manor"]["queue"].size(), 1u);
  EXPECT_EQ(state["manor"]["rank"], "x");

  Value bare = state_on_day(1);
  const Value overview = m.build_snapshot(bare);
  // The state has no manor section, so the two slots and the warning stage come from the defaults
  // the snapshot fills in.
  EXPECT_EQ(overview["queue"]["items"].size(), 2u);
  EXPECT_EQ(overview["night_raid"]["stage"], "warning");
  Value rolls = Value::array();
  const Value guide = m.settle(bare, Value{{"type", "manor.mark_build_guide_seen"}}, rolls);
  // The change carries the flag alone. Sending a whole fresh section would replace values the
  // command has no business with.
  EXPECT_EQ(guide["effects"]["manor_change"], (Value{{"build_guide_seen", true}}));
  EXPECT_EQ(guide["result"]["feedback_mode"], "silent");
}

// A change handed over lands as the same change applied from a copy: whole
// values replaced, a missing or empty section made fresh first.
TEST(ManorDefenseSystemTest, AChangeHandedOverLandsAsTheSameChangeApplied) {
  const ManorDefenseSystem m(small_balance());
  struct Case {
    const char* what;
    Value manor;  // null: no section
    Value change;
  };
  const Case cases[] = {
      {"no section", Value(), Value{{"rank", "x"}}},
      {"an empty section", Value::object(), Value{{"build_guide_seen", true}}},
      {"a nested record replaced whole",
       Value{{"night_raid", Value{{"stage", "warning"}, {"wave_history", Value::array({1, 2})}}},
             {"rank", "a"}},
       Value{{"night_raid",
              Value{{"stage", "deployment"}, {"wave_actions", Value::array({Value{{"id", "w"}}})}}},
             {"defense_state", "夜袭将至"}}},
      {"a list shortened, a new key", Value{{"queue", Value::array({1, 2, 3})}, {"rank", "a"}},
       Value{{"queue", Value::array({4})}, {"defense_log", Value::array({"夜袭"})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value applied = state_on_day(1);
    // A null manor leaves the key absent, which is a different case from the empty section in the
    // next row.
    if (!c.manor.is_null()) applied["manor"] = c.manor;
    // Both states must be copied from the same start before either change lands.
    Value taken = applied;
    m.apply_section_change(applied, c.change);
    // The case is const and the hand-over consumes its argument, so a copy is made to be moved
    // from.
    Value handed = c.change;
    m.take_section_change(taken, std::move(handed));
    // The whole states are compared, so a stray write outside the manor section would fail the
    // case too.
    EXPECT_EQ(taken, applied);
  }
}

TEST(ManorDefenseSystemTest, FallbackCatalogueReadModel) {
  const ManorDefenseSystem m;  // no balance: the built-in ten buildings, all at level 0
  Value state = state_on_day(1);
  state["manor"] = m.initial_state();
  const Value overview = m.build_snapshot(state);
  const Value& nodes = overview["scene"]["buildings"];
  // Ten buildings plus the two empty plots, empty_1 and empty_2, which the loop skips because they
  // have no building level to check.
  ASSERT_EQ(nodes.size(), 12u);
  for (const Value& n : nodes) {
    const std::string id = get_string(n, "id");
    if (id == "empty_1" || id == "empty_2") continue;
    // All levels are 0, so the label must come from more than the level: the workshop shows as
    // buildable and the wall as under construction, with the matching image state.
    const char* expected = id == "workshop" ? "可建造" : id == "wall" ? "修筑中" : "尚未建成";
    EXPECT_EQ(get_string(n, "level"), expected) << id;
    const char* visual = id == "wall" ? "building" : "start";
    EXPECT_EQ(get_string(n, "image_state"), visual) << id;
  }
  const Value& card = overview["selected_building"];
  EXPECT_EQ(card["id"], "house");
  // The card offers the next level, here 0 + 1.
  EXPECT_EQ(get_int(card, "target_level"), 1);
  EXPECT_EQ(card["methods"].size(), 2u);
  EXPECT_EQ(card["requirements"][0]["name"], "官署");
  EXPECT_EQ(overview["actions"].size(), 3u);
  EXPECT_EQ(overview["education"]["auto_show"], true);
  EXPECT_EQ(overview["category_tabs"][0]["active"], true);

  // At the maximum level: no costs, no methods and one disabled card.
  state["manor"]["building_levels"]["house"] = 3;
  const Value top = m.build_snapshot(state);
  EXPECT_TRUE(top["selected_building"]["costs"].empty());
  EXPECT_TRUE(top["selected_building"]["methods"].empty());
  ASSERT_EQ(top["actions"].size(), 1u);
  EXPECT_EQ(top["actions"][0]["type"], "disabled");
  EXPECT_EQ(top["actions"][0]["disabled_reason"], "这处工事已达到本章最高等级 3 级。");
}

TEST(ManorDefenseSystemTest, CostItemsAndCompactCounts) {
  const ManorDefenseSystem m(small_balance());
  Value state = state_on_day(1);
  state["manor"] = m.initial_state();
  // The selection is written straight into the section, so the category has to be set along with
  // it to keep the two in agreement.
  state["manor"]["selected_building_id"] = "wall";
  state["manor"]["active_category"] = "defense";
  state["inventory"]["wood_bundle"] = 2;
  const Value card = m.build_snapshot(state)["selected_building"];
  // Wood and labour, in that order. The silver for level 1 is 0 and gets no line.
  ASSERT_EQ(card["costs"].size(), 2u);
  EXPECT_EQ(card["costs"][0]["item_id"], "wood_bundle");
  // Two bundles are held against four needed, which marks the shortage; labour at 30 against 5 is
  // covered.
  EXPECT_EQ(card["costs"][0]["status"], "danger");
  EXPECT_EQ(card["costs"][1]["item_id"], "labor");
  EXPECT_EQ(card["costs"][1]["status"], "positive");
  struct Case {
    double value;
    const char* text;
  };
  // Numbers stay plain below 10000 and are shown in units of ten thousand with one decimal from
  // there on: 25000 / 10000 gives 2.5. The limit goes by size without the sign, so -12345 becomes
  // -1.2 and keeps its minus.
  for (const Case& c :
       {Case{9999, "9999"}, Case{10000, "1.0万"}, Case{-12345, "-1.2万"}, Case{25000, "2.5万"}}) {
    EXPECT_EQ(ManorBuildingCatalog::compact_count(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace tv
