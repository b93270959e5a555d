#include "ui/gameplay/core/GameSaveCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

std::unique_ptr<GameDataCenter> fresh_hub() { return GameDataCenter::new_chapter1(); }

Value record_with(Value version, Value state) {
  Value record = Value::object();
  if (!version.is_null()) record["version"] = std::move(version);
  record["state"] = std::move(state);
  return record;
}

TEST(GameSaveCodecTest, RoundTripKeepsStateAndMovesCheckpointsOut) {
  auto hub = fresh_hub();
  Value state = hub->state();
  state["day"] = 7;
  state["release_config"] = Value{{"features", Value::object()}};
  state["release_overview"] = Value::object();
  state["run_state"] =
      Value{{"checkpoints", Value{{"cp_day5", Value{{"day", 5}}}}}, {"last_checkpoint_id", "cp_day5"}};
  state["calendar_clock"] = Value{{"absolute_day", 7}, {"shichen", 3}};
  GameDataCenter source(GameModules{}, state);

  const Value record = GameSaveCodec::to_save(source, Value{"first_harvest", 5, "night_watch"});
  EXPECT_EQ(get_int(record, "version"), 13);
  EXPECT_FALSE(has(dict_ref(record, "state"), "release_config"));
  EXPECT_FALSE(has(dict_ref(record, "state"), "release_overview"));
  EXPECT_TRUE(dict_ref(dict_ref(record, "state"), "run_state")["checkpoints"].empty());
  EXPECT_EQ(record["run_checkpoints"], (Value{{"cp_day5", Value{{"day", 5}}}}));
  EXPECT_EQ(record["achieved_milestones"], (Value{"first_harvest", "night_watch"}));
  EXPECT_TRUE(source.state().contains("release_config")) << "to_save must not touch the live state";
  EXPECT_FALSE(source.state()["run_state"]["checkpoints"].empty());

  auto target = fresh_hub();
  Value milestones = Value::array();
  const Value result = GameSaveCodec::load_save(*target, record, &milestones);
  EXPECT_TRUE(get_bool(result, "success"));
  EXPECT_EQ(get_string(result, "title"), "账本续上");
  EXPECT_EQ(get_int(target->state(), "day"), 7);
  EXPECT_EQ(get_int(target->state()["calendar_clock"], "shichen"), 3);
  EXPECT_EQ(target->state()["run_state"]["checkpoints"], record["run_checkpoints"]);
  EXPECT_EQ(get_string(target->state()["run_state"], "last_checkpoint_id"), "cp_day5");
  EXPECT_EQ(milestones, (Value{"first_harvest", "night_watch"}));

  // Saved again, the loaded game gives the same record.
  const Value again = GameSaveCodec::to_save(*target, milestones);
  EXPECT_EQ(canonical_json(again["state"]),
            canonical_json(GameSaveCodec::to_save(*target, milestones)["state"]));
  EXPECT_EQ(again["run_checkpoints"], record["run_checkpoints"]);
}

TEST(GameSaveCodecTest, VersionRulesTable) {
  struct Row {
    const char* name;
    Value save;
    bool success;
    const char* flag;  // "blocked", "reset" or "" (loaded)
    const char* title;
    const char* body;
  };
  const Value state = Value{{"day", 9}};
  const std::vector<Row> rows = {
      {"missing version is refused, never reset", Value{{"state", state}}, false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"text version is not a whole number", record_with("12", state), false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"fractional version", record_with(11.5, state), false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"version 0", record_with(0, state), false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"negative version", record_with(-3, state), false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"future version", record_with(14, state), false, "blocked", "旧档不可用",
       "这份账本的年代对不上，不能直接续写。"},
      {"oldest reset version", record_with(1, state), true, "reset", "粮账量纲已经升级",
       "旧章节使用批次粮账，已为你重开本章；成就与局外记录仍然保留。"},
      {"version 10 resets", record_with(10, state), true, "reset", "粮账量纲已经升级",
       "旧章节使用批次粮账，已为你重开本章；成就与局外记录仍然保留。"},
      {"version 12 with a list state", record_with(12, Value::array()), false, "blocked", "账本损坏",
       "存档里缺了沈家的主账页，无法恢复。"},
      {"version 11 without state", Value{{"version", 11}}, false, "blocked", "账本损坏",
       "存档里缺了沈家的主账页，无法恢复。"},
      {"oldest loadable version", record_with(11, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
      {"the version sealed by the state alone", record_with(12, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
      {"current version", record_with(13, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
      {"whole real version", record_with(13.0, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hub = fresh_hub();
    const Value before = hub->state();
    const Value result = GameSaveCodec::load_save(*hub, row.save);
    EXPECT_EQ(get_bool(result, "success"), row.success);
    EXPECT_EQ(get_string(result, "title"), row.title);
    EXPECT_EQ(get_string(result, "body"), row.body);
    EXPECT_TRUE(get_value(result, "emphasis").is_array());
    const std::string flag = row.flag;
    EXPECT_EQ(get_bool(result, "blocked"), flag == "blocked");
    EXPECT_EQ(get_bool(result, "reset"), flag == "reset");
    if (flag.empty()) {
      EXPECT_EQ(get_int(hub->state(), "day"), 9);
    } else {
      EXPECT_EQ(hub->state(), before) << "a reset or refusal leaves the state as it was";
    }
  }
}

TEST(GameSaveCodecTest, ResetKeepsStateAndTakesTheMilestones) {
  auto hub = fresh_hub();
  const Value before = hub->state();
  Value milestones = Value{"kept_from_before"};
  Value save = record_with(10, Value{{"day", 40}});
  save["achieved_milestones"] = Value{"first_water"};
  const Value result = GameSaveCodec::load_save(*hub, save, &milestones);
  EXPECT_TRUE(get_bool(result, "reset"));
  EXPECT_EQ(hub->state(), before);
  EXPECT_EQ(milestones, (Value{"first_water"}));

  // An empty list keeps what the holder had; a refusal never touches it.
  save["achieved_milestones"] = Value::array();
  GameSaveCodec::load_save(*hub, save, &milestones);
  EXPECT_EQ(milestones, (Value{"first_water"}));
  Value future = record_with(14, Value::object());
  future["achieved_milestones"] = Value{"from_the_future"};
  GameSaveCodec::load_save(*hub, future, &milestones);
  EXPECT_EQ(milestones, (Value{"first_water"}));
}

TEST(GameSaveCodecTest, DefaultsPassMigratesOldShapes) {
  auto hub = fresh_hub();
  Value state = Value::object();
  state["family_trust"] = 7;
  state["threat"] = Value{{"family_strain", 3}, {"bandits", 2}};
  state["inventory"] = Value{{"cloth", 2}, {"fuel", 0}, {"charcoal", -1}};
  state["feature_progress"] = Value{{"tea_commission", Value{{"x", 1}}},
                                    {"week4_tea_requests", Value{{"content_version", 5}, {"runtime", "x"}}},
                                    {"custom_feature", Value{{"kept", true}}}};
  state["manor"] = Value{{"challenge_raid", Value::object()}, {"level", 2}};
  state["rewarded_ad_state"] = Value{{"run_rewind_once_used", 1}, {"processed_transactions", "bad"}};
  state["labor"] = 180;
  state["labor_max"] = 100;
  state["calendar_clock"] = Value{{"absolute_day", 12}, {"shichen", 5}};
  state["guide_state"] = "not a record";

  auto loaded = GameSaveCodec::load_save(*hub, record_with(11, state));
  ASSERT_TRUE(get_bool(loaded, "success"));
  const Value& s = hub->state();
  EXPECT_EQ(s["npc_affections"], (Value{{"vuz", 7}}));
  EXPECT_FALSE(s.contains("family_trust"));
  EXPECT_EQ(s["threat"], (Value{{"bandits", 2}}));
  EXPECT_EQ(s["inventory"], (Value{{"cloth", 2}}));
  const Value& progress = s["feature_progress"];
  EXPECT_FALSE(progress.contains("tea_commission"));
  EXPECT_EQ(progress["week4_tea_requests"],
            (Value{{"content_version", 5}, {"runtime", Value::object()}, {"intro_claimed", false}}));
  EXPECT_EQ(get_int(progress["week2_industry_orders"], "content_version"), 1);
  EXPECT_TRUE(progress.contains("custom_feature"));
  EXPECT_EQ(s["manor"], (Value{{"level", 2}}));
  EXPECT_EQ(s["rewarded_ad_state"],
            (Value{{"run_rewind_once_used", true}, {"processed_transactions", Value::array()}}));
  EXPECT_EQ(get_int(s, "labor"), 100);
  EXPECT_EQ(get_int(s, "day"), 12);
  EXPECT_EQ(get_int(s, "hours_passed"), 5);
  EXPECT_EQ(get_string(s["guide_state"], "guide_id"), "chapter1_first_session");
  EXPECT_EQ(get_string(s, "build_profile"), "android_demo");
  EXPECT_EQ(get_string(s, "current_node_id"), "wake");
  EXPECT_TRUE(s["random_state"].is_object());
  EXPECT_GE(hub->roll_array().size(), 32u) << "the roll buffer is restored and topped up";
}

TEST(GameSaveCodecTest, ActionDirectorFixIsApplied) {
  Value state = Value{{"current_node_id", "wake"}, {"story_cursor", 1}};
  GameSaveCodec::apply_action_director_migration(state, Value::object());
  EXPECT_EQ(get_string(state, "current_node_id"), "wake");
  GameSaveCodec::apply_action_director_migration(state, Value{{"current_node_id", "well_found"},
                                                              {"story_cursor", 4.0},
                                                              {"migration_log", Value{{"from", "wake"}}}});
  EXPECT_EQ(get_string(state, "current_node_id"), "well_found");
  EXPECT_TRUE(state["story_cursor"].is_number_integer());
  EXPECT_EQ(get_int(state, "story_cursor"), 4);
  EXPECT_EQ(state["migration_log"], (Value{Value{{"from", "wake"}}}));
}

// Found by attack: loading added `xinhuo_buffs`, dropped the new game's zero
// inventory counts and kept the session's wall-clock stamps in the state (and
// so in every checkpoint taken after a reload). A new game and its reload hold
// the same state.
TEST(GameSaveCodecTest, ANewGameAndItsReloadHoldTheSameState) {
  auto hub = fresh_hub();
  const Value live = GameSaveCodec::to_save(*hub);
  Value record = live;
  record["state"]["playtime_seconds"] = 42;  // what the session stamps on the file
  record["state"]["updated_at"] = 1700000000;
  record["run_checkpoints"] =
      Value{{"cp_day1", Value{{"day", 1}, {"state", Value{{"day", 1}, {"updated_at", 1699999999}}}}}};
  auto again = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(record));
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*again, record), "success"));

  const Value reloaded = GameSaveCodec::to_save(*again);
  EXPECT_EQ(canonical_json(reloaded["state"]), canonical_json(live["state"]));
  EXPECT_EQ(reloaded["run_checkpoints"]["cp_day1"]["state"], (Value{{"day", 1}}))
      << "a checkpoint keeps no clock of a save";
}

// Found in play: a save with no `mainline_flow` (or no `quest_state`) section
// at all was given a fresh section instead of going through the modules'
// migration, so the story restarted at its first beat. A missing section
// migrates like an empty one.
TEST(GameSaveCodecTest, AMissingStorySectionMigratesLikeAnEmptyOne) {
  struct Row {
    const char* name;
    const char* section;
    const char* flag;
    std::function<void(const Value& state)> check;
  };
  const std::vector<Row> rows = {
      {"no mainline flow after the first sale", "mainline_flow", "first_trade_sale",
       [](const Value& state) {
         EXPECT_EQ(get_string(dict_ref(state, "mainline_flow"), "active_beat_id"), "beat_first_order");
       }},
      {"no quest state after the first order", "quest_state", "first_order_done",
       [](const Value& state) {
         const Value& done = array_ref(dict_ref(state, "quest_state"), "completed_ids");
         EXPECT_NE(std::find(done.begin(), done.end(), Value("complete_first_order")), done.end()) << done;
       }},
  };
  for (const Row& row : rows) {
    for (const bool present_but_empty : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (present_but_empty ? ", as {}" : ", missing"));
      auto hub = fresh_hub();
      Value record = GameSaveCodec::to_save(*hub);
      record["state"].erase("mainline_flow");
      record["state"].erase("quest_state");
      if (present_but_empty) record["state"][row.section] = Value::object();
      record["state"]["story_flags"][row.flag] = true;
      auto target = fresh_hub();
      ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*target, record), "success"));
      row.check(target->state());
    }
  }
}

// Found by attack: a sealed save with `market.silver_wen` as a list, a text, a
// dictionary, a fraction or a huge debt loaded and played on with it. Every
// section's values of the wrong kind are put back from a new game's.
TEST(GameSaveCodecTest, ValuesOfTheWrongKindArePutBackInEverySection) {
  struct Row {
    const char* section;  // "" for a top-level key
    const char* key;
    Value hostile;
  };
  const std::vector<Row> rows = {
      {"market", "silver_wen", Value::array({1, "a", nullptr})},
      {"market", "silver_wen", "9000"},
      {"market", "silver_wen", Value::object()},
      {"market", "silver_wen", 0.5},
      {"market", "silver_wen", -1e15},
      {"market", "contracts", "none"},
      {"farm", "plots", 7},
      {"calendar_clock", "absolute_day", "ten"},
      {"", "energy", "full"},
      {"", "story_flags", Value::array({1})},
      {"", "weather_forecast", Value::object()},
      {"", "inventory", "all of it"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.section) + "." + row.key + " = " + row.hostile.dump());
    auto hub = fresh_hub();
    Value record = GameSaveCodec::to_save(*hub);
    Value& section = row.section[0] == '\0' ? record["state"] : record["state"][row.section];
    const Value fresh = section[row.key];
    section[row.key] = row.hostile;
    auto target = fresh_hub();
    ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*target, record), "success"));
    const Value& state = target->state();
    const Value& loaded = row.section[0] == '\0' ? state[row.key] : state[row.section][row.key];
    EXPECT_EQ(loaded.type_name(), fresh.type_name()) << loaded;
    if (std::string(row.key) == "silver_wen") {
      EXPECT_TRUE(loaded.is_number_integer() && loaded.get<int64_t>() >= 0) << loaded;
    }
    EXPECT_NO_THROW(
        target->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}));
  }
}

// Every member of a whole new game (what the set-up adds after the builder
// included: population, threat, the long-form phase, the interruption stack,
// the economy, the last health settlement, ...) given a value of another kind
// loads back with the kind a plain reload of the same save has.
TEST(GameSaveCodecTest, KindsAreRepairedAgainstAWholeNewGame) {
  auto hub = fresh_hub();
  const Value record = GameSaveCodec::to_save(*hub);
  auto loaded_state = [](const Value& r) {
    auto target = fresh_hub();
    EXPECT_TRUE(get_bool(GameSaveCodec::load_save(*target, r), "success"));
    return target->state();
  };
  const Value plain = loaded_state(record);
  auto kind = [](const Value& v) -> std::string {
    if (v.is_number()) return "number";
    return v.type_name();
  };
  auto wrong_kind = [](const Value& v) -> Value {
    if (v.is_number()) return "9000";
    if (v.is_string()) return 9000;
    if (v.is_boolean()) return "yes";
    if (v.is_array()) return Value{{"x", 1}};
    return "9000";
  };
  int64_t paths = 0;
  for (const auto& [key, section] : record["state"].items()) {
    if (section.is_null() || key == "random_state" || key == "build_profile") continue;
    // The section itself, then all its members at once.
    std::vector<std::pair<Value, std::vector<std::string>>> poisoned;
    Value whole = record;
    whole["state"][key] = wrong_kind(section);
    poisoned.push_back({whole, {}});
    if (section.is_object() && !section.empty()) {
      Value members = record;
      std::vector<std::string> names;
      for (const auto& [name, value] : section.items()) {
        if (value.is_null()) continue;
        members["state"][key][name] = wrong_kind(value);
        names.push_back(name);
      }
      poisoned.push_back({members, names});
    }
    for (const auto& [bad, names] : poisoned) {
      const Value state = loaded_state(bad);
      const Value& got = value_ref(state, key);
      const Value& want = value_ref(plain, key);
      EXPECT_EQ(kind(got), kind(want)) << key << " = " << canonical_json(got).substr(0, 200);
      ++paths;
      for (const std::string& name : names) {
        const Value& member = value_ref(got, name);
        const Value& expected = value_ref(want, name);
        if (expected.is_null()) continue;
        EXPECT_EQ(kind(member), kind(expected))
            << key << "." << name << " = " << canonical_json(member).substr(0, 200);
        ++paths;
      }
    }
  }
  EXPECT_GT(paths, 300) << "the whole new game was covered";

  // The red team's case: a household of "9000" plays on as the new game's household.
  Value record9000 = record;
  record9000["state"]["population"] = "9000";
  auto target = fresh_hub();
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*target, record9000), "success"));
  for (int i = 0; i < 10; ++i)
    target->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  const Value& household = target->state()["population"];
  ASSERT_TRUE(household.is_object()) << household;
  for (const auto& [member, count] : plain["population"].items()) {
    EXPECT_EQ(kind(value_ref(household, member)), kind(count)) << "population." << member;
  }
}

}  // namespace
}  // namespace tv

// An older save that records a completed quest but lacks what completing it set
// gets the quest's flags back on load.
TEST(GameSaveCodecQuestTest, LoadingRestoresTheFlagsOfCompletedQuests) {
  auto first = tv::GameDataCenter::new_chapter1();
  tv::Value save = first->to_save();
  save["state"]["quest_state"]["completed_ids"] = tv::Value::array({"find_roots"});
  save["state"]["story_flags"].erase("first_roots_found");
  save["state"]["story_flags"].erase("quest_completed_find_roots");

  auto second = tv::GameDataCenter::new_chapter1();
  const tv::Value result = second->load_save(save);
  ASSERT_TRUE(tv::get_bool(result, "success")) << result.dump();
  const tv::Value& flags = second->state()["story_flags"];
  EXPECT_TRUE(tv::get_bool(flags, "first_roots_found"));
  EXPECT_TRUE(tv::get_bool(flags, "quest_completed_find_roots"));
}
