#include "ui/gameplay/core/GameSaveCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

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
  EXPECT_EQ(get_int(record, "version"), 14);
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

// Whether a loaded game still fits its file is judged on what it prints, not
// on its size in memory: texts that print larger than they are (escaped
// control bytes, quotes, bad bytes replaced) and long reals are refused once
// the print passes the cap, and a game just under it loads.
TEST(GameSaveCodecTest, ALoadPastTheCapIsRefusedHoweverItsTextsAndNumbersPrint) {
  const int64_t cap = GameSaveCodec::MAX_RECORD_BYTES;
  const int64_t spare = 64 << 10;
  auto text_of = [](int64_t n, char c) { return Value(std::string(static_cast<size_t>(n), c)); };
  // Lists of a thousand (longer ones are cut on load) of a real printed in 23 bytes.
  auto reals = [](int64_t count) {
    Value rows = Value::array();
    while (count > 0) {
      Value row = Value::array();
      for (int64_t i = 0; i < std::min<int64_t>(count, 1000); ++i) row.push_back(1.2345678901234567e-300);
      count -= static_cast<int64_t>(row.size());
      rows.push_back(std::move(row));
    }
    return rows;
  };
  struct Row {
    const char* name;
    Value notes;
    bool loads;
  };
  const Row rows[] = {
      {"control bytes, six bytes each once escaped", text_of(cap / 6 + spare, '\x01'), false},
      {"quotes, two bytes each", text_of(cap / 2 + spare, '"'), false},
      {"bad bytes, three each as U+FFFD", text_of(cap / 3 + spare, '\xff'), false},
      {"long reals", reals(cap / 24 + spare), false},
      {"plain text just under the cap", text_of(cap - spare, 'x'), true},
  };
  for (const Row& row : rows) {
    auto hub = fresh_hub();
    Value record = GameSaveCodec::to_save(*hub);
    record["state"]["household_notes"] = row.notes;
    const Value result = GameSaveCodec::load_save(*hub, record);
    EXPECT_EQ(get_bool(result, "success"), row.loads) << row.name;
    if (!row.loads) {
      EXPECT_EQ(get_string(result, "title"), GameSaveCodec::REFUSED_SIZE_TITLE) << row.name;
    }
  }
}

// A save the game wrote before the hired hands had ids of their own: the boy
// ("zu", then 阿祖) hired on day 1, put on the farm and into slot 2 beside the
// wife; the old hunter ("doz") on the guest book's page.
Value save_before_the_people_had_their_ids() {
  const auto text = files::read_text(std::string(TOLVASH_TEST_DATA_DIR) + "/saves/hired_hands_v13.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// Everything a player reads, in one text.
std::string all_texts(const Value& v) {
  if (v.is_string()) return contains_cjk(v.get<std::string>()) ? v.get<std::string>() + "\n" : "";
  std::string out;
  if (v.is_array() || v.is_object())
    for (const Value& e : v) out += all_texts(e);
  return out;
}

TEST(GameSaveCodecTest, ASaveFromBeforeThePeopleHadTheirIdsLoadsWithTheSamePeople) {
  PlayerFacingNames::reset_for_testing();
  const Value save = save_before_the_people_had_their_ids();
  ASSERT_EQ(get_int(save, "version"), 13);
  // Copies, so a member the load failed to keep reads as null, not out of bounds.
  Value old_state = save["state"];
  auto hub = fresh_hub();
  const Value result = GameSaveCodec::load_save(*hub, save);
  ASSERT_TRUE(get_bool(result, "success")) << canonical_json(result);
  Value state = hub->state();

  // The boy is the same hand under his own id: contract, job, slot, health.
  Value roster = state["roster"];
  EXPECT_EQ(roster["owned_member_ids"], (Value{"vuz", "shi_tou"}));
  EXPECT_EQ(roster["contracts"]["shi_tou"], old_state["roster"]["contracts"]["zu"]);
  EXPECT_EQ(roster["assignments"]["shi_tou"], "farm");
  EXPECT_EQ(roster["candidate_ids"], (Value{"lao_dou"}));
  EXPECT_EQ(roster["member_states"]["lao_dou"], "recruitable");
  for (const char* old_id : {"zu", "doz"}) {
    EXPECT_FALSE(has(roster["member_states"], old_id)) << old_id;
    EXPECT_FALSE(has(state["squad"]["member_health"], old_id)) << old_id;
  }
  EXPECT_EQ(state["squad"]["active_member_ids"], (Value{"vuz", "shi_tou"}));
  EXPECT_EQ(state["squad"]["positions"]["2"], "shi_tou");
  EXPECT_EQ(state["squad"]["member_health"]["shi_tou"], old_state["squad"]["member_health"]["zu"]);
  EXPECT_EQ(get_int(roster["job_effects"], "daily_grain_output"),
            get_int(old_state["roster"]["job_effects"], "daily_grain_output"))
      << "his farm work still counts";
  // The family's ids stay what they were: the sister's regard is still hers.
  EXPECT_EQ(state["npc_affections"], old_state["npc_affections"]);

  // What was written of them reads with their names.
  const std::string texts = all_texts(state);
  EXPECT_NE(texts.find("青漪看着叶尖发绿"), std::string::npos);
  EXPECT_NE(texts.find("石头背起小包站进队伍"), std::string::npos);
  EXPECT_EQ(texts.find("阿祖背起小包"), std::string::npos) << "阿祖 is the player now";
  EXPECT_EQ(texts.find("vuz"), std::string::npos);

  Value snap = *hub->snapshot();
  EXPECT_EQ(snap["squad_overview"]["active_member_names"], (Value{"青漪", "石头"}));
  ASSERT_EQ(snap["roster_overview"]["owned_members"].size(), 2u);
  EXPECT_EQ(snap["roster_overview"]["owned_members"][1]["name"], "石头");
  EXPECT_EQ(snap["roster_overview"]["owned_members"][1]["assignment_text"], "农田");

  // It plays on and saves at today's version; loading that again changes nothing.
  EXPECT_TRUE(get_bool(hub->dispatch(Value{{"type", "squad.bench"}, {"member_id", "shi_tou"}}), "success"));
  const Value resaved = hub->to_save();
  EXPECT_EQ(get_int(resaved, "version"), GameSaveCodec::SAVE_VERSION);
  auto again = fresh_hub();
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*again, resaved), "success"));
  EXPECT_EQ(canonical_json(again->to_save()["state"]), canonical_json(resaved["state"]));
}

// The session hands the record it read over to the load, which moves its
// state and checkpoints in: the game is the one a copy of the record loads,
// for a save of today, an old one whose upgrade runs, and one refused.
TEST(GameSaveCodecTest, AHandedOverRecordLoadsTheGameItsCopyLoads) {
  PlayerFacingNames::reset_for_testing();
  auto source = fresh_hub();
  Value state = source->state();
  state["run_state"]["checkpoints"] =
      Value{{"day_7_recap", Value{{"id", "day_7_recap"}, {"day", 7}, {"state", source->state()}}}};
  state["run_state"]["last_checkpoint_id"] = "day_7_recap";
  GameDataCenter played(GameModules{}, state);
  Value oversize = GameSaveCodec::to_save(*source);
  oversize["state"]["household_notes"] = std::string(GameSaveCodec::MAX_RECORD_BYTES, 'x');
  struct Row {
    const char* name;
    Value record;
  };
  const Row rows[] = {
      {"today's save with a checkpoint", GameSaveCodec::to_save(played, Value{"first_harvest"})},
      {"a save from before the people had their ids", save_before_the_people_had_their_ids()},
      {"a save past the cap", oversize},
  };
  for (const Row& row : rows) {
    auto by_copy = fresh_hub();
    auto handed = fresh_hub();
    Value milestones_copy = Value::array(), milestones_handed = Value::array();
    const Value copied = GameSaveCodec::load_save(*by_copy, row.record, &milestones_copy);
    const Value moved = GameSaveCodec::load_save(*handed, Value(row.record), &milestones_handed);
    EXPECT_EQ(moved, copied) << row.name;
    EXPECT_EQ(milestones_handed, milestones_copy) << row.name;
    EXPECT_TRUE(handed->state() == by_copy->state()) << row.name << ": the loaded games differ";
  }
}

// Ids move wherever members are kept, checkpoints included; the names go only
// where a person stands alone in a text a player reads.
TEST(GameSaveCodecTest, MovingTheMemberIdsTouchesMembersAndTextsOnly) {
  PlayerFacingNames::reset_for_testing();
  Value state = *parse_json(R"({
    "npc_affections": {"vuz": 5, "doz": -10},
    "manor": {"night_raid": {"defender_slots": {"gate": "doz", "tower": "vuz"}}},
    "explore": {"station": {"active": true, "member_id": "zu", "member_name": "阿祖"}},
    "farm": {"holdings": [{"id": "holding_1", "manager_id": "doz"}], "roster_settlement_days": {"zu": 2}},
    "workshop": {"logs": [{"text": "zu安排制作了砖坯"}]},
    "event_log": [{"body": "安抚vuz之后，doz不哭了。"}, {"body": "zuo、vuzz与TapTap照旧"}],
    "run_state": {"checkpoints": {"cp_day3": {"state": {"roster": {"owned_member_ids": ["vuz", "doz"]},
                                                        "event_log": [{"body": "阿祖扛着锄头回来。"}]}}}}
  })");
  GameSaveCodec::move_member_ids(state);
  EXPECT_EQ(state["npc_affections"], (Value{{"vuz", 5}, {"doz", -10}}))
      << "the family's ids are keys of their own";
  EXPECT_EQ(state["manor"]["night_raid"]["defender_slots"], (Value{{"gate", "lao_dou"}, {"tower", "vuz"}}));
  EXPECT_EQ(state["explore"]["station"]["member_id"], "shi_tou");
  EXPECT_EQ(state["explore"]["station"]["member_name"], "石头");
  EXPECT_EQ(state["farm"]["holdings"][0]["manager_id"], "lao_dou");
  EXPECT_EQ(state["farm"]["roster_settlement_days"], (Value{{"shi_tou", 2}}));
  EXPECT_EQ(state["workshop"]["logs"][0]["text"], "阿祖安排制作了砖坯") << "the player, named";
  EXPECT_EQ(state["event_log"][0]["body"], "安抚青漪之后，丫丫不哭了。");
  EXPECT_EQ(state["event_log"][1]["body"], "zuo、vuzz与TapTap照旧") << "ids inside other words stay";
  const Value& checkpoint = state["run_state"]["checkpoints"]["cp_day3"]["state"];
  EXPECT_EQ(checkpoint["roster"]["owned_member_ids"], (Value{"vuz", "lao_dou"}));
  EXPECT_EQ(checkpoint["event_log"][0]["body"], "石头扛着锄头回来。");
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
      {"future version", record_with(GameSaveCodec::SAVE_VERSION + 1, state), false, "blocked", "旧档不可用",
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
      {"the version before the hired hands had their own ids", record_with(13, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
      {"current version", record_with(14, state), true, "", "账本续上",
       "沈家的旧账重新摊开，荒年的日子接着往下走。"},
      {"whole real version", record_with(14.0, state), true, "", "账本续上",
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
  Value future = record_with(GameSaveCodec::SAVE_VERSION + 1, Value::object());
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

// A water plan whose roll missed still spends the day's energy and hours, so
// the story sections are rebuilt as a reload of its save would have them: the
// quest section that stands as its rebuild is left where it lies, and the
// quests are looked at again whenever the mainline or the evidence moved.
TEST(GameSaveCodecTest, AFailedAttemptLeavesTheStorySectionsAReloadHas) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  struct Case {
    const char* name;
    std::function<void(Value&)> edit;
  };
  const Case cases[] = {
      {"a new game", [](Value&) {}},
      {"the mainline lost with the first field's quests done by their flags",
       [](Value& s) {
         for (const char* id : {"find_roots", "process_roots", "first_meal", "plant_sweet_potato"})
           s["story_flags"][std::string("quest_completed_") + id] = true;
         s["story_flags"]["first_water_secured"] = true;
         s.erase("mainline_flow");
       }},
      {"the mainline at the table's tomato",
       [](Value& s) {
         s["mainline_flow"]["active_beat_id"] = "beat_tomato_table";
         s["mainline_flow"]["active_quest_id"] = "tomato_on_table";
         s["mainline_flow"]["phase"] = "task_active";
       }},
      {"the evidence lost", [](Value& s) { s.erase("gameplay_evidence"); }},
      {"the quest section cut to its completed list",
       [](Value& s) {
         s["quest_state"] = Value{{"completed_ids", Value::array({"find_roots"})}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first seed whose first water plan misses.
    std::unique_ptr<GameDataCenter> hub;
    int64_t seed = 1;
    for (; seed <= 200; ++seed) {
      hub = GameDataCenter::new_chapter1(Value{{"weather_seed", seed}});
      Value state = hub->state();
      c.edit(state);
      hub->replace_state(std::move(state));
      const Value result =
          hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "daily_water_plan"}});
      if (!get_bool(result, "success") && has(result, "effects")) break;
    }
    ASSERT_LE(seed, 200) << "no seed misses the roll";
    auto reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", seed}});
    ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));
    for (const char* key : {"quest_state", "mainline_flow", "gameplay_evidence", "story_flags", "unlocks"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(dict_ref(hub->state(), key), dict_ref(reloaded->state(), key));
    }
  }
}

// A save whose mainline has to be rebuilt from its flags loads with the quests
// picked against the rebuilt mainline: loading the loaded game's save again
// changes nothing.
TEST(GameSaveCodecTest, ALoadWhoseMainlineMigratesPicksTheQuestsAgainstIt) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  Value state = hub->state();
  for (const char* id : {"find_roots", "process_roots", "first_meal", "plant_sweet_potato"})
    state["story_flags"][std::string("quest_completed_") + id] = true;
  state["story_flags"]["first_water_secured"] = true;
  state.erase("mainline_flow");
  hub->replace_state(std::move(state));
  auto loaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(loaded->load_save(hub->to_save()), "success"));
  auto again = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(again->load_save(loaded->to_save()), "success"));
  EXPECT_NE(get_string(dict_ref(loaded->state(), "mainline_flow"), "active_beat_id"), "");
  for (const char* key : {"quest_state", "mainline_flow", "story_flags"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dict_ref(loaded->state(), key), dict_ref(again->state(), key));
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
