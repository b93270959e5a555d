// The run lifecycle: a household that starves into a warning, a bad ending and
// a locked run, then wakes at a checkpoint and plays on; the crisis rules; the
// resolve, rewind, rewarded rewind and restart commands; the run overview.

#include "ui/gameplay/run/RunLifecycleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/run/RunCheckpoints.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// Drives the run's life at two levels: through a hub with a few real modules, where each dispatch
// settles a day, and by calling RunLifecycleSystem directly on built states. In both, the system
// returns effects and the state changes only once those are applied, so a test that calls it
// directly must apply a run_change before asking about the next step. Run status, the pending
// crisis, the warned and resolved lists and the checkpoints all live in run_state and carry over
// from step to step. Packaged endings check the shipped table; the small rule table isolates the
// rules.
Value J(const char* text) { return *parse_json(text); }

// A table that cannot be read fails the expectation and yields an empty object, so the calling
// test goes on and reports its own failures instead of dereferencing nothing.
Value packaged_endings() {
  const auto text =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/endings_chapter1.json");
  EXPECT_TRUE(text.has_value());
  return text ? *parse_json(*text) : Value::object();
}

// The run commands tested here have no use for random rolls, so the list the interface demands is
// made here and thrown away.
Value settle(const RunLifecycleSystem& run, const Value& state, const Value& command) {
  Value rolls = Value::array();
  return run.settle(state, command, rolls);
}

// Writes the day both in the calendar clock and in the plain day member. A test that moves the
// date by hand changes the clock in any case, as that is what the crisis rules compare. The
// default run_state is built afresh for each call, so tests share nothing.
Value state_on_day(int64_t day, Value run_state = RunLifecycleSystem::initial_run_state()) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  s["day"] = day;
  s["run_state"] = std::move(run_state);
  return s;
}

// "test.wait" sleeps through to the next morning, so every dispatch runs one
// daily settlement.
class WaitModule : public GameModule {
 public:
  const std::vector<std::string>& handled() const override {
    static const std::vector<std::string> types = {"test.wait"};
    return types;
  }
  Value preview(const Value&, const Value&) const override { return Value{{"available", true}}; }
  Value settle(const Value&, const Value&, Value&) const override {
    // No cost and no gain besides the time, so any change in health comes from the daily
    // settlement that follows.
    return Value{{"effects", Value{{"time_change", Value{{"mode", "elapsed"}, {"force_next_day", true}}}}},
                 {"result", Value{{"success", true}, {"title", "歇到天亮"}}}};
  }
};

// "test.rest_days" rests `days` whole days at once, as the month's rest does.
class RestDaysModule : public GameModule {
 public:
  const std::vector<std::string>& handled() const override {
    static const std::vector<std::string> types = {"test.rest_days"};
    return types;
  }
  Value preview(const Value&, const Value&) const override { return Value{{"available", true}}; }
  Value settle(const Value&, const Value& command, Value&) const override {
    // The body is the text for an uninterrupted rest. The hub replaces it when the rest is cut
    // short, and a test below tells the two cases apart by it.
    return Value{
        {"effects", Value{{"time_change", Value{{"mode", "daily_days"}, {"days", command["days"]}}}}},
        {"result", Value{{"success", true}, {"title", "推进一旬"}, {"body", "歇到下一旬。"}}}};
  }
};

// Puts the two test modules into the farm and market slots, next to the real run and health
// systems. The pointer given through run_out is only borrowed: the hub owns the system, so it may
// be used no longer than the hub lives.
std::unique_ptr<GameDataCenter> household_hub(Value state, RunLifecycleSystem** run_out = nullptr) {
  GameModules m;
  m.farm = std::make_unique<WaitModule>();
  m.market = std::make_unique<RestDaysModule>();
  auto run = std::make_unique<RunLifecycleSystem>(packaged_endings());
  if (run_out != nullptr) *run_out = run.get();
  m.run_lifecycle = std::move(run);
  m.household_health = std::make_unique<HouseholdHealthSystem>();
  return std::make_unique<GameDataCenter>(std::move(m), std::move(state));
}

Value household_state(int64_t health, int64_t satiety, int64_t water) {
  Value s = state_on_day(1);
  s["household_health"] = health;
  s["household_satiety"] = satiety;
  s["inventory"] = Value{{"clean_water", water}};
  // One unlock named like an ending's memory and one ordinary tool. A restart should drop both,
  // while a disabled run should keep both.
  s["unlocks"] = Value{{"memory_warning_black_wind_burned_manor", true}, {"farm_tools", true}};
  return s;
}

TEST(RunLifecycleSystemTest, PackagedEndingsCoverTheKnownEndingsWithChineseTexts) {
  RunLifecycleSystem run(packaged_endings());
  for (const char* id : {"starved_house", "black_wind_burned_manor", "grain_market_case", "debt_sold_manor",
                         "family_scattered"}) {
    const Value ending = run.ending_for(id);
    ASSERT_FALSE(ending.empty()) << id;
    // An ending without a kind counts as bad, the same default a reader of the table has to use.
    EXPECT_EQ(get_string(ending, "kind", "bad"), "bad") << id;
    EXPECT_FALSE(ending["warning_conditions"].empty()) << id;
    EXPECT_FALSE(ending["ending_conditions"].empty()) << id;
    for (const char* key : {"title", "body"}) {
      EXPECT_TRUE(contains_cjk(get_string(ending["warning"], key))) << id << " warning " << key;
    }
    for (const char* key : {"title", "body", "memory"})
      EXPECT_TRUE(contains_cjk(get_string(ending, key))) << id;
    ASSERT_FALSE(ending["resolve_choices"].empty()) << id;
    for (const Value& choice : ending["resolve_choices"]) {
      EXPECT_TRUE(contains_cjk(get_string(choice, "title"))) << id;
      // A choice that sends the player to a screen needs a route. One that settles on the spot
      // needs a text for success and one for a cost that cannot be paid, since the player sees one
      // or the other.
      if (get_string(choice, "mode") == "navigate") {
        EXPECT_FALSE(get_string(choice, "target_route").empty()) << id;
      } else {
        EXPECT_TRUE(contains_cjk(get_string(choice, "result_text"))) << id;
        EXPECT_TRUE(contains_cjk(get_string(choice, "missing_text"))) << id;
      }
    }
  }
  int success = 0;
  for (const Value& e : run.endings()) success += get_string(e, "kind") == "success" ? 1 : 0;
  EXPECT_GE(success, 1);
  // A fresh household on day 1 is under no pressure at all.
  Value fresh = state_on_day(1);
  fresh["household_health"] = 50;
  fresh["household_satiety"] = 45;
  fresh["npc_affections"] = Value{{"vuz", 5}};
  // Empty effects mean no warning, no ending and no reset. A null payload function is accepted
  // when no checkpoint falls due.
  EXPECT_TRUE(run.daily_effects_with_checkpoints(fresh, nullptr).empty());
}

// ============================================================================
// A whole bad run through the hub
// ============================================================================

TEST(RunLifecycleSystemTest, StarvingHouseholdIsWarnedThenEndsThenLocksThenRewindsAndPlaysOn) {
  // The healthy morning of day 1 is a checkpoint the run can return to.
  Value start = household_state(50, 0, 0);
  // The stored game differs from the starting one (health 60 against 50, with food and water), so
  // after the rewind the numbers show that the stored game was loaded and not the start.
  Value healthy = household_state(60, 60, 10);
  ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(
      start, Value{{"id", "first_meal"}, {"label", "第一餐热糊"}, {"day", 1}, {"state", healthy}}));

  RunLifecycleSystem* run = nullptr;
  auto hub = household_hub(start, &run);

  // Day 2: no food and no water cost 30 health; the starving house is warned about.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}}), "success"));
  // Taken by value on purpose: the next dispatch changes the hub's state, and this variable is
  // assigned anew after each one.
  Value rs = hub->state()["run_state"];
  // 50 - 30 = 20: low enough for the warning, still above the 0 that ends the run.
  EXPECT_EQ(hub->state()["household_health"], 20);
  EXPECT_EQ(rs["status"], "crisis");
  EXPECT_EQ(rs["pending_crisis_id"], "starved_house");
  EXPECT_EQ(rs["pending_crisis_day"], 2);
  EXPECT_EQ(rs["pending_crisis_evidence"]["trigger"]["title"], "家人健康归零");
  ASSERT_EQ(rs["pending_crisis_evidence"]["recovery_options"].size(), 2u);
  EXPECT_EQ(hub->state()["event_log"].back()["title"], "破屋告急");

  // Day 3: health reaches 0 a day after the warning; the bad ending is declared.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}}), "success"));
  rs = hub->state()["run_state"];
  EXPECT_EQ(hub->state()["household_health"], 0);
  EXPECT_EQ(rs["status"], "ending");
  EXPECT_EQ(rs["current_ending_id"], "starved_house");
  // Declaring the ending also empties the warning slot, so no crisis card is left standing beside
  // the ending page.
  EXPECT_EQ(rs["pending_crisis_id"], "");
  ASSERT_EQ(rs["ending_history"].size(), 1u);
  // The body joins the cause given by the last health settlement to the ending's own sentence,
  // hence the day counts in front.
  EXPECT_EQ(rs["ending_history"][0]["body"],
            "断粮第2/3天、缺水第2/3天。家人健康降至0，沈家这一梦在破屋里断了。");
  EXPECT_EQ(rs["ending_collection"]["starved_house"]["title"], "破屋饿殍");
  EXPECT_EQ(rs["ending_collection"]["starved_house"]["first_day"], 3);
  const Value& evidence = rs["current_ending_evidence"];
  // Day 2 must survive the clearing of the pending crisis: the evidence takes over the day of the
  // warning before the slot is emptied.
  EXPECT_EQ(evidence["warning_day"], 2);
  EXPECT_EQ(evidence["ended_day"], 3);
  EXPECT_EQ(evidence["recovery_options"].size(), 2u);
  // The health settlement ran under a fate context: both drops are in the trace.
  ASSERT_EQ(evidence["recent_trace"].size(), 2u);
  EXPECT_EQ(evidence["recent_trace"][0]["changes"][0]["before"], 20);
  EXPECT_EQ(evidence["recent_trace"][0]["changes"][0]["after"], 0);
  EXPECT_EQ(evidence["trigger"]["body"], "断粮第2/3天、缺水第2/3天；家人健康 20→0。");

  // The run is locked: ordinary commands are refused, the run overview offers the way back.
  const Value refused = hub->dispatch(Value{{"type", "test.wait"}});
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_EQ(refused["title"], "这一梦已经断了");
  // The refusal comes before any time passes; a settled day would have changed the hunger count
  // and the log even with health already at 0.
  EXPECT_EQ(hub->state()["household_health"], 0);
  const Value overview = run->build_snapshot(hub->state());
  ASSERT_EQ(overview["actions"].size(), 2u);
  // The rewind already names its checkpoint, so the page can send the command just as it stands.
  // The test does exactly that below.
  EXPECT_EQ(overview["actions"][0]["command"],
            J(R"({"type":"run.rewind_checkpoint","checkpoint_id":"first_meal"})"));
  EXPECT_EQ(overview["actions"][1]["command"]["type"], "run.restart_with_memory");
  EXPECT_EQ(overview["current_ending"]["vertical_tag"], "断炊");

  // The rewind goes through the hub: the checkpoint's state is swapped in and play goes on.
  const Value rewind = hub->dispatch(overview["actions"][0]["command"]);
  ASSERT_TRUE(get_bool(rewind, "success")) << rewind.dump();
  EXPECT_EQ(rewind["body"], "你从第一餐热糊重新睁眼，坏结局仍记在心里。");
  // Both values come from the stored healthy morning, not from day 3 and not from the starting
  // state.
  EXPECT_EQ(hub->state()["day"], 1);
  EXPECT_EQ(hub->state()["household_health"], 60);

  // The same hub object goes on: the rewind replaced the state inside it, so pointers to the hub
  // remain valid while references into the old state must not be relied on.
  GameDataCenter* again = hub.get();
  const Value played = again->dispatch(Value{{"type", "test.wait"}});
  ASSERT_TRUE(get_bool(played, "success")) << played.dump();
  rs = again->state()["run_state"];
  EXPECT_EQ(again->state()["day"], 2);
  EXPECT_EQ(again->state()["household_health"], 68);  // a safe day recovers
  EXPECT_EQ(rs["status"], "playing");
  // Each wake counts as a new run, 1 to 2, although the calendar went back to day 1.
  EXPECT_EQ(rs["run_id"], 2);
  EXPECT_TRUE(has(rs["ending_collection"], "starved_house"));
  // Two lines in order: the ending's own memory, added when it was declared, then the line of the
  // rewind. The stored game knew neither, so they were carried over from the ended run.
  EXPECT_EQ(rs["memory_fragments"], J(R"(["记住：先找水，再找能入口的东西，断炊之前就要动手。",
                                            "你从第一餐热糊重新睁眼，坏结局仍记在心里。"])"));
  EXPECT_EQ(rs["last_checkpoint_id"], "first_meal");
}

TEST(RunLifecycleSystemTest, AResolvedCrisisWhoseRemedyDidNotHoldEndsAtTheNextDaySettlement) {
  // Warned on day 2, then "resolved" by the remedy that only points at a
  // screen: nothing is eaten or drunk, and health keeps falling.
  auto hub = household_hub(household_state(50, 0, 0));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}}), "success"));
  ASSERT_EQ(hub->state()["run_state"]["pending_crisis_id"], "starved_house");
  // This remedy has no effects on food or water. It only closes the card, which is what leaves the
  // danger in place.
  const Value resolved = hub->dispatch(
      J(R"({"type":"run.resolve_crisis","crisis_id":"starved_house","choice_id":"go_gather_water"})"));
  ASSERT_TRUE(get_bool(resolved, "success")) << resolved.dump();
  EXPECT_EQ(hub->state()["run_state"]["status"], "playing");

  // Day 3: health is 0 and the resolved crisis's ending conditions hold.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}}), "success"));
  const Value& rs = hub->state()["run_state"];
  // The remaining 20 health is gone after a second day without food and water. Having been
  // resolved does not shield the household, because this ending strikes at health 0 whether or not
  // a warning stands.
  EXPECT_EQ(hub->state()["household_health"], 0);
  EXPECT_EQ(rs["status"], "ending");
  EXPECT_EQ(rs["current_ending_id"], "starved_house");
  ASSERT_EQ(rs["ending_history"].size(), 1u);
  EXPECT_EQ(rs["ending_history"][0]["day"], 3);
}

TEST(RunLifecycleSystemTest, AHouseholdAtHealthZeroEndsEvenWhileAnotherCrisisIsPending) {
  // The market crisis holds the only warning slot, so the starving house is
  // never warned about; health 0 must end the run all the same.
  RunLifecycleSystem run(packaged_endings());
  // Built by hand to have the slot taken since day 27 and starved_house absent from
  // warned_endings, the state in which a rule that insisted on a warning would let a household at
  // health 0 live on.
  Value rs = RunLifecycleSystem::initial_run_state();
  rs["status"] = "crisis";
  rs["pending_crisis_id"] = "grain_market_case";
  rs["pending_crisis_day"] = 27;
  rs["warned_endings"] = Value::array({"grain_market_case"});
  Value s = state_on_day(31, rs);
  s["household_health"] = 0;
  s["threat"] = Value{{"official_attention", 55}};
  const Value effects = run.daily_effects_with_checkpoints(s, nullptr);
  const Value& change = dict_ref(effects, "run_change");
  EXPECT_EQ(get_string(change, "status"), "ending");
  EXPECT_EQ(get_string(change, "current_ending_id"), "starved_house");
}

TEST(RunLifecycleSystemTest, AnEndingThatNeedsNoWarningIsWarnedOfOverALesserCrisis) {
  // Hunger ends a run the day health reaches 0, warned or not: while the
  // county's case holds the card, the starving house must still be warned of
  // first. An ending that waits for its own warning leaves the card alone.
  RunLifecycleSystem run(packaged_endings());
  struct Row {
    const char* name;
    const char* pending;
    int64_t health;
    int64_t wife;
    bool starving_resolved;
    const char* warned;  // the crisis standing after the day
  };
  // Health 38 is low enough to warn and far from ending. The third row keeps the county's card
  // because a resolved crisis is not raised again; the fourth does because a relation of -25
  // belongs to an ending that waits for its own warning; the last because the card already shows
  // the right crisis.
  const Row rows[] = {
      {"starving while the county watches", "grain_market_case", 38, 0, false, "starved_house"},
      {"starving, nothing pending", "", 38, 0, false, "starved_house"},
      {"starving, its remedy already taken", "grain_market_case", 38, 0, true, "grain_market_case"},
      {"the wife cooling while the county watches", "grain_market_case", 80, -25, false, "grain_market_case"},
      {"starving while the house starves already", "starved_house", 38, 0, false, "starved_house"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value rs = RunLifecycleSystem::initial_run_state();
    // The pointer is never null, so the test is for an empty text: a row without a pending crisis
    // keeps the initial status and an empty slot.
    if (*row.pending) {
      rs["status"] = "crisis";
      rs["pending_crisis_id"] = row.pending;
      rs["pending_crisis_day"] = 27;
      rs["warned_endings"] = Value::array({row.pending});
    }
    if (row.starving_resolved) rs["resolved_crises"] = Value::array({"starved_house"});
    Value s = state_on_day(28, rs);
    s["household_health"] = row.health;
    s["npc_affections"] = Value{{"vuz", row.wife}};
    s["threat"] = Value{{"official_attention", 55}};
    s["chapter1_phase"] = Value{{"pending_event", Value{{"id", "official_audit"}}}};
    const Value effects = run.daily_effects_with_checkpoints(s, nullptr);
    Value after = s;
    // In the rows where nothing changes there may be no run_change at all, and the state is then
    // compared as it was.
    if (has(effects, "run_change")) run.apply_run_change(after, effects["run_change"]);
    const Value& out = after["run_state"];
    EXPECT_EQ(out["pending_crisis_id"], row.warned);
    EXPECT_EQ(out["status"], "crisis");
    // Made into a string so that the texts are compared and not the addresses of two literals.
    if (std::string(row.warned) != row.pending) {
      // Taking over the card starts the count anew: the day becomes 28, and the evidence is that
      // of the new crisis.
      EXPECT_EQ(out["pending_crisis_day"], 28);
      EXPECT_EQ(get_string(dict_ref(out["pending_crisis_evidence"], "trigger"), "title"), "家人健康归零");
      if (*row.pending) {
        EXPECT_TRUE(std::find(out["warned_endings"].begin(), out["warned_endings"].end(),
                              Value(row.pending)) != out["warned_endings"].end())
            << "the lesser crisis stays warned";
      }
    } else {
      // A crisis left standing keeps its first day. Moving it to 28 would push the ending back
      // each time the rules were run.
      EXPECT_EQ(out["pending_crisis_day"], 27);
    }
  }
}

TEST(RunLifecycleSystemTest, AManyDayRestStopsOnTheDayTroubleComes) {
  // A rest of several days settles day by day and stops on the day the
  // household's health falls, a warning comes or the run ends: never past it.
  struct Row {
    const char* name;
    int64_t health, satiety, water;
    int64_t ends_on_day;
    const char* status;
    const char* crisis;
  };
  // Each row starts on day 1 and asks for three days. The fed household reaches day 4. With no
  // food the fall in health raises the warning on day 2. With 10 health left the first night ends
  // the run outright, so no crisis is pending and the status is already "ending".
  const Row rows[] = {
      {"fed and watered", 60, 60, 50, 4, "playing", ""},
      {"hunger begins", 80, 0, 50, 2, "crisis", "starved_house"},
      {"the last of it", 10, 0, 0, 2, "ending", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hub = household_hub(household_state(row.health, row.satiety, row.water));
    const Value result = hub->dispatch(Value{{"type", "test.rest_days"}, {"days", 3}});
    ASSERT_TRUE(get_bool(result, "success")) << result.dump();
    const Value& rs = hub->state()["run_state"];
    EXPECT_EQ(get_int(hub->state()["calendar_clock"], "absolute_day"), row.ends_on_day);
    EXPECT_EQ(rs["status"], row.status);
    EXPECT_EQ(rs["pending_crisis_id"], row.crisis);
    if (row.ends_on_day < 4) {
      // The day of the stop is reported as a number for the caller and in the body for the player.
      // An uninterrupted rest has no such key, so its mere presence marks a cut.
      EXPECT_EQ(result["days_cut_on"], row.ends_on_day);
      EXPECT_EQ(result["body"],
                "日子过到第" + std::to_string(row.ends_on_day) + "日，家里出了急事，余下的日子先不往下翻。");
    } else {
      EXPECT_FALSE(has(result, "days_cut_on"));
      EXPECT_EQ(result["body"], "歇到下一旬。");
    }
  }
}

TEST(RunLifecycleSystemTest, NoCheckpointIsTakenOnceTheRunHasEnded) {
  // The seventh day's recap, and a raid's aftermath, are taken while the run
  // plays; in the pass that declares a bad ending, or once one stands, a
  // rewind must not land at the death.
  RunLifecycleSystem run(packaged_endings());
  int built = 0;
  // Stands in for the copy of the whole game and counts how often it is asked for.
  const IRunLifecycleSystem::CheckpointPayloadFn payload = [&built] {
    ++built;
    return Value{{"saved", true}};
  };
  const Value ok = Value{{"success", true}};
  const Value aftermath = Value{{"type", "manor.resolve_aftermath"}};
  struct Row {
    const char* name;
    const char* status;
    int64_t health;
    bool taken;
  };
  // The middle row is the delicate one: the status still says "playing" when the pass begins, and
  // only the health of 0 shows that this very pass will end the run. Looking at the stored status
  // alone would save the moment of death.
  const Row rows[] = {
      {"playing", "playing", 80, true},
      {"the pass that ends the run", "playing", 0, false},
      {"ended", "ending", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value rs = RunLifecycleSystem::initial_run_state();
    rs["status"] = row.status;
    Value s = state_on_day(7, rs);
    s["household_health"] = row.health;
    built = 0;
    EXPECT_EQ(has(run.daily_effects_with_checkpoints(s, payload), "checkpoint_save"), row.taken);
    // Before and after are the same state here; the aftermath command earns its node by type, so
    // no difference between them is needed.
    EXPECT_EQ(has(run.observe_command(s, s, aftermath, ok, payload), "checkpoint_save"), row.taken);
    // Two entry points are tried for each row, the day's pass and the command, so a playing run
    // builds two payloads and the others none.
    EXPECT_EQ(built, row.taken ? 2 : 0) << "the game is copied only for a checkpoint kept";
  }
}

// The black wind's warning follows the bandits' pressure, a value the day's
// settlement keeps; it does not wait on a stored score no raid writes.
TEST(RunLifecycleSystemTest, TheBlackWindIsWarnedOfWhenTheBanditsPress) {
  RunLifecycleSystem run(packaged_endings());
  struct Row {
    const char* name;
    int64_t bandits;
    Value manor;
    bool warned;
  };
  // The first two rows differ only in the manor's score, 40 or none, and must give the same
  // answer. The third shows that a low pressure raises nothing even when the score is missing.
  const Row rows[] = {
      {"pressing, no score kept", 65, Value::object(), true},
      {"pressing, a score written once", 65, Value{{"defense_score", 40}}, true},
      {"quiet", 30, Value::object(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value s = state_on_day(20);
    s["household_health"] = 80;
    s["threat"] = Value{{"bandit_threat", row.bandits}};
    s["manor"] = row.manor;
    const Value effects = run.daily_effects_with_checkpoints(s, nullptr);
    // With no run_change the lookup falls through to an empty text, so the quiet row needs no
    // branch of its own.
    EXPECT_EQ(get_string(dict_ref(effects, "run_change"), "pending_crisis_id"),
              row.warned ? "black_wind_burned_manor" : "");
  }
}

TEST(RunLifecycleSystemTest, RestartWithMemoryKeepsTheCollectionAndStartsAFreshRun) {
  RunLifecycleSystem run(packaged_endings());
  Value ended = household_state(0, 0, 0);
  ended["calendar_clock"]["absolute_day"] = 9;
  ended["rebirth_count"] = 1;
  ended["rebirth_history"] = Value::array();
  // Ten entries, days 0 to 9, fill the history to its limit, so the restart has to drop one to add
  // its own.
  for (int i = 0; i < 10; ++i) ended["rebirth_history"].push_back(Value{{"day", i}});
  // The ending is put in place through the same run change that play uses, which fills history,
  // collection and memory consistently.
  run.apply_run_change(ended, J(R"({"status":"ending","current_ending_id":"starved_house",
      "append_history":{"id":"starved_house","title":"破屋饿殍"},"mark_collection":"starved_house",
      "append_memory":"旧的一梦"})"));
  // Stored only so that the restart has something to throw away: the new run must begin without
  // nodes.
  ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(
      ended,
      Value{
          {"id", "day_7_recap"}, {"label", "第7日复盘"}, {"day", 7}, {"state", household_state(40, 10, 1)}}));

  const Value restart = settle(run, ended, Value{{"type", "run.restart_with_memory"}});
  ASSERT_TRUE(get_bool(restart["result"], "success"));
  EXPECT_EQ(restart["result"]["title"], "梦醒第一日");
  const std::string memory = "记住：先找水，再找能入口的东西，断炊之前就要动手。";
  // Settling a restart changes nothing yet. It hands out a reason and the ending's memory, and the
  // reset further down builds the new state from them.
  EXPECT_EQ(restart["effects"]["rebirth_reset"],
            Value({{"reason", "run_restart_with_memory"}, {"memory", memory}}));

  RebirthSetup setup;
  setup.fresh_state = household_state(50, 45, 0);
  // A deliberately wrong value: if the tech tree were taken from the fresh state and not computed
  // from the unlocks, 99 points would show up below.
  setup.fresh_state["tech_tree"] = Value{{"knowledge_points", 99}};
  setup.tech_tree_from_unlocks = [](const Value& unlocks) { return Value{{"from_unlocks", unlocks.size()}}; };
  setup.calendar_initial = Value{{"month", 1}};
  Value seen_by_setup;
  // Keeps a copy of the state as the set-up step receives it, then changes it. The copy proves
  // that the run_state was already rebuilt at that point, and the water shows that the step's own
  // changes reach the result.
  setup.finish_new_game_setup = [&seen_by_setup](Value& s) {
    seen_by_setup = s;
    s["water"] = 0;  // what a new game's live water pool step writes
  };
  const Value next = run.rebirth_reset_state(ended, restart["effects"]["rebirth_reset"], setup);
  ASSERT_TRUE(next.is_object());

  const Value& rs = next["run_state"];
  EXPECT_EQ(rs["status"], "playing");
  EXPECT_EQ(rs["run_id"], 2);
  EXPECT_EQ(rs["ending_collection"], ended["run_state"]["ending_collection"]);
  EXPECT_EQ(rs["ending_history"], ended["run_state"]["ending_history"]);
  // The older fragment stays first and the new one is appended, so the list reads in the order
  // things were learned.
  EXPECT_EQ(rs["memory_fragments"], Value::array({"旧的一梦", memory}));
  EXPECT_TRUE(rs["checkpoints"].empty());
  EXPECT_EQ(rs["last_checkpoint_id"], "");
  EXPECT_EQ(rs["current_ending_id"], "");
  // Only the two memory unlocks of the ending survive; the tech tree follows them.
  EXPECT_EQ(next["unlocks"],
            J(R"({"memory_warning_starved_house":true,"memory_discount_starved_house":true})"));
  EXPECT_EQ(next["tech_tree"], J(R"({"from_unlocks":2})"));
  EXPECT_EQ(next["calendar"], J(R"({"month":1})"));
  // The count goes on from the ended game, 1 + 1, while almost everything else starts from the
  // fresh state.
  EXPECT_EQ(next["rebirth_count"], 2);
  ASSERT_EQ(next["rebirth_history"].size(), 10u);
  EXPECT_EQ(next["rebirth_history"][0]["day"], 1);  // the oldest gave way
  // Day 9 is taken from the ended game's calendar clock; its plain day member still says 1.
  EXPECT_EQ(next["rebirth_history"][9],
            Value({{"day", 9}, {"reason", "run_restart_with_memory"}, {"memory", memory}}));
  // Here a restart differs from a rewind: the rewarded rewind is available again, since the used
  // flag goes back to its default.
  EXPECT_EQ(next["rewarded_ad_state"], RunCheckpoints::default_rewarded_ad_state());
  // The new game's set-up ran last, on the rebuilt state.
  EXPECT_EQ(seen_by_setup["run_state"]["run_id"], 2);
  EXPECT_EQ(next["water"], 0);

  // A second restart keeps every fragment and adds its line only once.
  Value second = next;
  // The second restart passes the identical memory line. The fragments stay at two while run_id
  // still advances to 3, so the line is kept unique without stopping the restart.
  const Value again = run.rebirth_reset_state(second, restart["effects"]["rebirth_reset"], setup);
  EXPECT_EQ(again["run_state"]["memory_fragments"], Value::array({"旧的一梦", memory}));
  EXPECT_EQ(again["run_state"]["run_id"], 3);
  EXPECT_TRUE(has(again["run_state"]["ending_collection"], "starved_house"));
}

TEST(RunLifecycleSystemTest, RestartWithoutEndingUsesTheDefaultMemoryAndDisabledRunKeepsUnlocks) {
  RunLifecycleSystem run(packaged_endings());
  Value state = household_state(50, 10, 1);
  // With the run system disabled no memory unlocks replace the old ones, so the ordinary ones must
  // come through the restart.
  state["run_state"]["enabled"] = false;
  const Value restart = settle(run, state, Value{{"type", "run.restart_with_memory"}});
  EXPECT_EQ(restart["result"]["body"], "这一梦走坏了，但你记住了哪一步会把沈家推下去。");
  // The hooks for the tech tree and the new game's set-up are left unset; a reset has to work
  // without them.
  RebirthSetup setup;
  setup.fresh_state = household_state(50, 45, 0);
  const Value next = run.rebirth_reset_state(state, restart["effects"]["rebirth_reset"], setup);
  EXPECT_EQ(next["unlocks"], state["unlocks"]);
  // A reset that is not a record gives a null Value instead of a half-built state.
  EXPECT_EQ(run.rebirth_reset_state(state, Value("bad"), setup), Value());
}

// ============================================================================
// Crisis rules
// ============================================================================

// Two bad endings keyed on story flags, so a test switches them on and off.
Value rule_endings() {
  // The first choice carries a status of "x" and a narration of its own to show that settling
  // overrides both. The quick ending's warning flag is never set by a test, so it can only strike
  // unwarned. The text entry and the ending of another kind, which has the highest priority, must
  // not disturb the rules.
  return J(R"({"endings":[
    {"id":"family_scattered","priority":5,
     "warning_conditions":{"story_flag_present":"family_warn"},
     "ending_conditions":{"story_flag_present":"family_end"},
     "resolve_choices":[{"id":"talk","title":"谈一谈","costs":{"silver_wen":100},"missing_text":"钱不够。",
                         "effects":{"currency_change":{"silver_wen":-100},"run_change":{"status":"x"},
                                    "narration":{"title":"丢掉"}}},
                        {"id":"go","mode":"navigate","target_route":"village_home"}]},
    {"id":"starved_house","priority":1,
     "warning_conditions":{"story_flag_present":"hunger_warn"},
     "ending_conditions":{"story_flag_present":"hunger_end"}},
    {"id":"quick_end","priority":9,"immediate_when_conditions_met":true,
     "warning_conditions":{"story_flag_present":"never"},
     "ending_conditions":{"story_flag_present":"quick"}},
    {"id":"chapter_done","kind":"success","priority":3,"title":"功成",
     "ending_conditions":{"story_flag_present":"done"}},
    "not a record",
    {"id":"ignored","kind":"other","priority":50}
  ]})");
}

// Works on its own copy, so the state passed in keeps its flags and can be reused.
Value with_flags(Value state, std::initializer_list<const char*> flags) {
  for (const char* f : flags) state["story_flags"][f] = true;
  return state;
}

// Applies the effects' run change the way the hub does.
Value applied(const RunLifecycleSystem& run, Value state, const Value& effects) {
  // Effects without a run change leave the state as it was, which lets a test chain steps without
  // checking each for emptiness.
  if (const Value* change = find(effects, "run_change")) run.apply_run_change(state, *change);
  return state;
}

// Each condition reads its own section of the state, alone and among others.
TEST(RunLifecycleSystemTest, ConditionsReadTheSectionsTheyName) {
  const Value state = J(R"({"threat": {"bandit_threat": 60, "public_unrest": 20},
    "pawn": {"forfeiture_history": [1, 2]}, "story_flags": {"met_liu": true},
    "manor": {"defense_score": 30, "night_raid": {"outcome": "held"}},
    "market": {"silver_wen": 90}, "village_attitude": -40})");
  struct Row {
    const char* conditions;
    bool holds;
  };
  // Bounds are met exactly in the true rows (60 for 60, 30 for 30) and missed by one in many false
  // ones. The row with the lone `any` holds although its second key would fail, 30 against 10;
  // once the `any` is not a list, the key beside it counts again and fails at 29.
  const Row rows[] = {
      {R"({"threat_min": {"bandit_threat": 60}})", true},
      {R"({"threat_min": {"bandit_threat": 60, "public_unrest": 21}})", false},
      {R"({"forfeiture_history_min": 2})", true},
      {R"({"forfeiture_history_min": 3})", false},
      {R"({"night_raid_outcome_equals": "held"})", true},
      {R"({"night_raid_outcome_equals": "fell"})", false},
      {R"({"defense_score_max": 30})", true},
      {R"({"defense_score_max": 29})", false},
      {R"({"story_flag_present": "met_liu", "story_flag_absent": ["sold_land"]})", true},
      {R"({"story_flag_absent": "met_liu"})", false},
      {R"({"all": [{"silver_wen_max": 90}, {"village_attitude_max": -40}], "defense_score_max": 40})", true},
      {R"({"any": [{"threat_min": {"bandit_threat": 61}}, {"story_flag_present": ["met_liu"]}]})", true},
      {R"({"any": [{"threat_min": {"bandit_threat": 61}}, {"defense_score_max": 10}]})", false},
      // An `any` list is read alone; a non-record entry, a non-list `any` and
      // an unknown key each hold.
      {R"({"any": [{"defense_score_max": 30}], "defense_score_max": 10})", true},
      {R"({"all": [5, {"defense_score_max": 30}], "mystery_key": 1})", true},
      {R"({"any": "x", "defense_score_max": 29})", false},
      {R"({"all": [{"any": [{"defense_score_max": 29}, 7]}]})", true},
      {R"({"all": [{"defense_score_max": 30}, {"silver_wen_max": 89}]})", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RunLifecycleSystem::conditions_met(state, J(row.conditions)), row.holds) << row.conditions;
    // The day's pass reads an ending's sets as taken apart when the table was
    // loaded: its warning stands exactly when the set holds.
    Value table = Value::object();
    // The ending conditions ask for day 9999, so the run cannot end here and a status of "crisis"
    // can come only from the warning set. This ties the form prepared at load to the direct
    // reading: the two must agree on each row.
    table["endings"] = Value::array({Value{{"id", "test_ending"},
                                           {"kind", "bad"},
                                           {"warning_conditions", J(row.conditions)},
                                           {"ending_conditions", J(R"({"min_day": 9999})")}}});
    const RunLifecycleSystem run(std::move(table));
    EXPECT_EQ(get_string(dict_ref(run.evaluate_period_result(state), "run_change"), "status") == "crisis",
              row.holds)
        << "the day's pass: " << row.conditions;
    // Compares the two readings with each other, not with a fixed answer, as some conditions hold
    // on defaults and others do not.
    EXPECT_EQ(RunLifecycleSystem::conditions_met(Value::object(), J(row.conditions)),
              RunLifecycleSystem::conditions_met(J(R"({"threat": {}, "pawn": {}, "manor": {}})"),
                                                 J(row.conditions)))
        << "a missing section reads as an empty one: " << row.conditions;
  }
}

// Every bounded condition holds at its bound and not one step past it: an
// ending's "at most" or "at least" is inclusive.
TEST(RunLifecycleSystemTest, EveryBoundedConditionHoldsAtItsBoundAndNotOnePast) {
  struct Row {
    const char* condition;  // the bound is 5
    std::function<void(Value&, int64_t)> set;
    int64_t past;  // one step on the wrong side of the bound
  };
  // The setters capture the key pointers by value. They point at literals, which outlive the
  // lambdas, so keeping them in the rows is sound.
  auto top = [](const char* key) { return [key](Value& s, int64_t v) { s[key] = v; }; };
  auto in = [](const char* section, const char* key) {
    return [section, key](Value& s, int64_t v) { s[section][key] = v; };
  };
  // Adds a redeemed ticket after the n wanted ones. With n at 4 the list has five entries, so a
  // condition that counted all tickets would wrongly hold one short of the bound.
  auto tickets = [](const char* status) {
    return [status](Value& s, int64_t n) {
      Value list = Value::array();
      for (int64_t i = 0; i < n; ++i) list.push_back(Value{{"status", status}});
      list.push_back(Value{{"status", "redeemed"}});
      s["pawn"]["tickets"] = std::move(list);
    };
  };
  // "Past" is 4 for a minimum and 6 for a maximum. A comparison written as strict fails at 5, and
  // one loosened by a step fails at the past value, so each row pins its bound from both sides.
  const Row rows[] = {
      {R"({"min_day": 5})", in("calendar_clock", "absolute_day"), 4},
      {R"({"critical_days_min": 5})", top("critical_days"), 4},
      {R"({"child_starvation_days_min": 5})", top("child_starvation_days"), 4},
      {R"({"household_health_max": 5})", top("household_health"), 6},
      {R"({"household_starvation_days_min": 5})", top("household_starvation_days"), 4},
      {R"({"dehydration_days_min": 5})", top("dehydration_days"), 4},
      {R"({"illness_stage_min": 5})", top("illness_stage"), 4},
      {R"({"npc_affection_max": {"qingyi": 5}})", in("npc_affections", "qingyi"), 6},
      {R"({"village_attitude_max": 5})", top("village_attitude"), 6},
      {R"({"silver_wen_max": 5})", in("market", "silver_wen"), 6},
      {R"({"threat_min": {"bandit_threat": 5}})", in("threat", "bandit_threat"), 4},
      {R"({"defense_score_max": 5})", in("manor", "defense_score"), 6},
      {R"({"forfeited_ticket_min": 5})", tickets("forfeited"), 4},
      {R"({"open_ticket_min": 5})", tickets("open"), 4},
      {R"({"forfeiture_history_min": 5})",
       [](Value& s, int64_t n) {
         Value history = Value::array();
         for (int64_t i = 0; i < n; ++i) history.push_back(i);
         s["pawn"]["forfeiture_history"] = std::move(history);
       },
       4},
  };
  for (const Row& row : rows) {
    // Both start from the same plain day 1 state, and the setter touches a single value, so the
    // difference in outcome comes from that value alone.
    Value at = state_on_day(1), past = state_on_day(1);
    row.set(at, 5);
    row.set(past, row.past);
    EXPECT_TRUE(RunLifecycleSystem::conditions_met(at, J(row.condition))) << row.condition << " at its bound";
    EXPECT_FALSE(RunLifecycleSystem::conditions_met(past, J(row.condition))) << row.condition << " one past";
  }
}

TEST(RunLifecycleSystemTest, EndingsAreSortedAndNonRecordsSkipped) {
  RunLifecycleSystem run(rule_endings());
  // All six entries remain in the table, ordered by priority: 50, 9, 5, 3, 1, then the text entry,
  // which has none. Kinds are not filtered here, so code that walks the table has to look at kind
  // and type itself.
  ASSERT_EQ(run.endings().size(), 6u);
  EXPECT_EQ(run.endings()[0]["id"], "ignored");
  EXPECT_EQ(run.endings()[1]["id"], "quick_end");
  EXPECT_EQ(run.endings()[5], "not a record");
  // An unknown id gives an empty object, never null, so callers can read members with defaults.
  EXPECT_EQ(run.ending_for("nobody"), Value::object());
}

// Each packaged ending that waits for its warning, struck on the very day it is
// first warned of: the card comes, the ending waits for a later day. (Hunger
// strikes warned or not; it is warned of as health falls, tested above.)
TEST(RunLifecycleSystemTest, APackagedEndingStruckOnItsWarningDayEndsTheRunOnlyTheNextDay) {
  RunLifecycleSystem run(packaged_endings());
  struct Row {
    const char* ending;
    const char* state;
  };
  // Each state satisfies the warning and the ending conditions of its row at once, the case in
  // which a missing wait would end the run without the player ever seeing the card.
  const Row rows[] = {
      {"black_wind_burned_manor",
       R"({"threat":{"bandit_threat":70},"manor":{"defense_score":12,"night_raid":{"outcome":"breach"}}})"},
      {"grain_market_case",
       R"({"threat":{"official_attention":70},"chapter1_phase":{"pending_event":{"id":"official_audit"}}})"},
      {"debt_sold_manor",
       R"({"threat":{"liu_pressure":90},"pawn":{"forfeiture_history":[1,2]},"market":{"silver_wen":100}})"},
      {"family_scattered", R"({"npc_affections":{"vuz":-40}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ending);
    Value s = state_on_day(20);
    const Value sections = J(row.state);
    for (const auto& [key, value] : sections.items()) s[key] = value;
    // Keeps hunger out of the test: a household at health 0 would end at once and cover up the
    // ending under test.
    s["household_health"] = 80;

    // The run change has to be applied before the next question, because the day of the warning is
    // remembered in run_state and nowhere else.
    s = applied(run, s, run.daily_effects_with_checkpoints(s, nullptr));
    ASSERT_EQ(s["run_state"]["pending_crisis_id"], row.ending);
    ASSERT_EQ(s["run_state"]["status"], "crisis");
    // Later the same day (a command, the month's settlement): still only warned.
    EXPECT_EQ(get_string(dict_ref(run.evaluate_period_result(s), "run_change"), "status"), "")
        << "ended on the day of its warning";

    // Only the date moves; the danger itself is unchanged. What turns the warning into an ending
    // is that day 21 is later than pending_crisis_day 20.
    s["calendar_clock"]["absolute_day"] = 21;
    s["day"] = 21;
    const Value next_day = run.daily_effects_with_checkpoints(s, nullptr);
    const Value& change = dict_ref(next_day, "run_change");
    EXPECT_EQ(get_string(change, "status"), "ending");
    EXPECT_EQ(get_string(change, "current_ending_id"), row.ending);
    // The evidence reports the day of the warning, 20, and not the day of the ending.
    EXPECT_EQ(get_int(dict_ref(change, "current_ending_evidence"), "warning_day"), 20);
  }
}

TEST(RunLifecycleSystemTest, AWarnedEndingWaitsForALaterDayUnlessImmediate) {
  RunLifecycleSystem run(rule_endings());
  // Day 4: both condition sets hold, the warning comes first, no ending today.
  Value s = with_flags(state_on_day(4), {"family_warn", "family_end"});
  Value effects = run.daily_effects_with_checkpoints(s, nullptr);
  EXPECT_EQ(effects["run_change"]["status"], "crisis");
  EXPECT_EQ(effects["run_change"]["pending_crisis_day"], 4);
  s = applied(run, s, effects);
  EXPECT_TRUE(run.evaluate_period_result(s).empty()) << "declared on the day of its warning";
  // Day 5: declared.
  s["calendar_clock"]["absolute_day"] = 5;
  effects = run.evaluate_period_result(s);
  EXPECT_EQ(effects["run_change"]["status"], "ending");
  EXPECT_EQ(effects["run_change"]["current_ending_id"], "family_scattered");
  EXPECT_EQ(effects["narration"]["title"], "坏结局");
  // An ending without a warning of its own has no recovery options.
  Value quick = with_flags(state_on_day(2), {"quick"});
  effects = run.evaluate_period_result(quick);
  EXPECT_EQ(effects["run_change"]["current_ending_id"], "quick_end");
  // An empty array rather than a missing key, so the ending page can loop over it. The warning day
  // of 0 likewise stands for "none".
  EXPECT_EQ(effects["run_change"]["current_ending_evidence"]["recovery_options"], Value::array());
  EXPECT_EQ(effects["run_change"]["current_ending_evidence"]["warning_day"], 0);
  EXPECT_EQ(effects["run_change"]["current_ending_evidence"]["trigger"]["title"], "命线失守");
}

TEST(RunLifecycleSystemTest, StarvedHouseOutranksOthersDueAtOnce) {
  // By priority family_scattered comes first, 5 against 1, and it also holds the card.
  // starved_house winning therefore shows a rule of its own that stands above the priorities.
  RunLifecycleSystem run(rule_endings());
  Value rs = RunLifecycleSystem::initial_run_state();
  rs["status"] = "crisis";
  rs["pending_crisis_id"] = "family_scattered";
  rs["pending_crisis_day"] = 3;
  rs["warned_endings"] = Value::array({"family_scattered", "starved_house"});
  const Value s = with_flags(state_on_day(6, rs), {"family_end", "hunger_end"});
  const Value effects = run.evaluate_period_result(s);
  EXPECT_EQ(effects["run_change"]["current_ending_id"], "starved_house");
  // With no health settlement in the state there is no cause to quote, and a general sentence
  // takes its place before the ending's own.
  EXPECT_EQ(effects["narration"]["body"], "家人健康已经归零。家人健康降至0，沈家这一梦在破屋里断了。");
}

TEST(RunLifecycleSystemTest, ResetClearsACrisisOnceItsDangerPassesAndSuccessNeedsCalm) {
  RunLifecycleSystem run(rule_endings());
  // The success flag is set together with the warning flag, so the pass has a choice to make and
  // must prefer the danger.
  Value s = with_flags(state_on_day(3), {"family_warn", "done"});
  // Pressure blocks the success ending.
  Value effects = run.daily_effects_with_checkpoints(s, nullptr);
  EXPECT_EQ(effects["run_change"]["status"], "crisis");
  EXPECT_FALSE(has(effects["run_change"], "current_ending_id"));
  s = applied(run, s, effects);
  // The danger passes: the reset clears the crisis and, with no pressure
  // left, the success evaluation of the same pass declares the ending (the
  // later part wins the merged run change).
  s["story_flags"]["family_warn"] = false;
  effects = run.daily_effects_with_checkpoints(s, nullptr);
  EXPECT_EQ(effects["run_change"]["warned_endings"], Value::array());
  EXPECT_EQ(effects["run_change"]["pending_crisis_id"], "");
  // The reset alone would leave the run playing. The success part comes later in the same pass and
  // its status is the one that remains, while the emptied lists of the reset are kept beside it.
  EXPECT_EQ(effects["run_change"]["status"], "completed");
  EXPECT_EQ(effects["run_change"]["current_ending_id"], "chapter_done");
  EXPECT_EQ(effects["narration"]["title"], "功成");
  s = applied(run, s, effects);
  EXPECT_EQ(s["run_state"]["status"], "completed");
  EXPECT_EQ(s["run_state"]["ending_collection"]["chapter_done"]["title"], "功成");
  // A collected success ending is never declared again, even after a restart.
  Value next = state_on_day(1, RunLifecycleSystem::state_after_restart(s, Value::object()));
  next = with_flags(next, {"done"});
  EXPECT_TRUE(run.daily_effects_with_checkpoints(next, nullptr).empty());
}

TEST(RunLifecycleSystemTest, ResolveCrisisRefusesAndSettles) {
  RunLifecycleSystem run(rule_endings());
  Value rs = RunLifecycleSystem::initial_run_state();
  rs["status"] = "crisis";
  rs["pending_crisis_id"] = "family_scattered";
  rs["pending_crisis_day"] = 2;
  Value s = with_flags(state_on_day(3, rs), {"family_warn"});
  // Half of the 100 that the "talk" choice costs, so the third row fails on money and on nothing
  // else.
  s["market"] = Value{{"silver_wen", 50}};

  // The refusals are told apart by their titles. The first names a crisis that is not pending; the
  // other two leave crisis_id out, which means the one that is.
  struct Row {
    const char* name;
    Value command;
    const char* title;
    const char* body;
  } rows[] = {
      {"other crisis", J(R"({"type":"run.resolve_crisis","crisis_id":"starved_house","choice_id":"talk"})"),
       "没有这场危局", "眼下没有这条命线要补救。"},
      {"unknown choice", J(R"({"type":"run.resolve_crisis","choice_id":"pray"})"), "补救方案不明",
       "这条补救路还没有写进命簿。"},
      {"too poor", J(R"({"type":"run.resolve_crisis","choice_id":"talk"})"), "补救代价不够", "钱不够。"},
  };
  for (const Row& row : rows) {
    const Value out = settle(run, s, row.command);
    EXPECT_FALSE(get_bool(out["result"], "success")) << row.name;
    EXPECT_TRUE(get_bool(out["result"], "blocked")) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_EQ(out["result"]["body"], row.body) << row.name;
    // A refusal carries no effects, so nothing is paid and the crisis stays pending for another
    // try.
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    // A crisis other than the pending one is not offered either.
    EXPECT_FALSE(get_bool(run.preview(s, row.command), "available")) << row.name;
  }

  // Exactly the price. The cost check is inclusive: having 100 for a cost of 100 is enough.
  s["market"]["silver_wen"] = 100;
  const Value out = settle(run, s, J(R"({"type":"run.resolve_crisis","choice_id":"talk"})"));
  ASSERT_TRUE(get_bool(out["result"], "success"));
  EXPECT_EQ(out["result"]["title"], "谈一谈");
  // The choice has no result_text of its own, so the general one appears.
  EXPECT_EQ(out["result"]["body"], "你抓住了最后一线，把局势从悬崖边拉回半步。");
  EXPECT_EQ(out["effects"]["currency_change"], J(R"({"silver_wen":-100})"));
  // The status "x" in the choice's own run change is gone: settling writes the closing of the
  // crisis itself, so a table cannot leave the run in an unknown status. The narration is replaced
  // by the result in the same way.
  EXPECT_EQ(out["effects"]["run_change"],
            J(R"({"pending_crisis_id":"","pending_crisis_day":0,"status":"playing",
                                                "append_resolved":"family_scattered"})"));
  EXPECT_EQ(out["effects"]["narration"], out["result"]);

  // Resolved: not warned again while the danger stands, and the overview shows no crisis.
  s = applied(run, s, out["effects"]);
  // The warning flag is still set. What prevents a second card is the entry in resolved_crises,
  // which the applied run change has just written.
  EXPECT_TRUE(run.daily_effects_with_checkpoints(s, nullptr).empty());
  EXPECT_EQ(run.build_snapshot(s)["pending_crisis"], Value::object());

  // Its ending conditions come to hold: a resolved crisis carries no warning
  // day, so neither a command nor a day settlement ends the run, and it is not
  // warned about again.
  s = with_flags(s, {"family_end"});
  const Value ok = Value{{"success", true}};
  EXPECT_TRUE(run.observe_command(s, s, Value{{"type", "x.y"}}, ok, nullptr).empty());
  EXPECT_TRUE(run.daily_effects_with_checkpoints(s, nullptr).empty());
  EXPECT_TRUE(run.evaluate_period_result(s).empty());

  // While a crisis warned on an earlier day stands, it ends the run.
  s = with_flags(s, {"hunger_warn"});
  // Puts another crisis in the slot by hand, warned on day 1 with the state on day 3, and lists
  // both endings as warned. The ending declared is the one whose conditions hold,
  // family_scattered, and not the one on the card.
  s["run_state"]["status"] = "crisis";
  s["run_state"]["pending_crisis_id"] = "starved_house";
  s["run_state"]["pending_crisis_day"] = 1;
  s["run_state"]["warned_endings"] = Value::array({"family_scattered", "starved_house"});
  const Value later = run.daily_effects_with_checkpoints(s, nullptr);
  EXPECT_EQ(later["run_change"]["status"], "ending");
  EXPECT_EQ(later["run_change"]["current_ending_id"], "family_scattered");
}

TEST(RunLifecycleSystemTest, CrisisViewReadsCostsNowWhileEvidenceKeepsTheWarningMoment) {
  RunLifecycleSystem run(rule_endings());
  Value s = with_flags(state_on_day(2), {"family_warn"});
  // Rich at the moment of the warning, penniless just after it: the evidence is written in
  // between, so the two readings must disagree.
  s["market"] = Value{{"silver_wen", 500}};
  s = applied(run, s, run.daily_effects_with_checkpoints(s, nullptr));
  s["market"]["silver_wen"] = 0;
  const Value view = run.build_snapshot(s)["pending_crisis"];
  ASSERT_EQ(view["choices"].size(), 2u);
  EXPECT_EQ(view["title"], "命线将断");
  // The rule table gives this ending no warning texts, so a default title appears, and the body is
  // an empty first line followed by the current numbers. The relation reads 0 because the state
  // has no affections.
  EXPECT_EQ(view["body"], "\n当前：青漪关系 0（离散线 -35）。");
  // The choice is locked on today's empty purse, but its command is still filled in; the view only
  // marks it and the settle is what refuses.
  EXPECT_EQ(view["choices"][0]["type"], "disabled");
  EXPECT_EQ(view["choices"][0]["state"], "locked");
  EXPECT_EQ(view["choices"][0]["command"],
            J(R"({"type":"run.resolve_crisis","crisis_id":"family_scattered","choice_id":"talk"})"));
  EXPECT_EQ(view["choices"][1]["type"], "primary");
  EXPECT_EQ(view["choices"][1]["execute_mode"], "navigate");
  // Navigation is done by the page, so there is no command to send and no cost that could lock the
  // choice.
  EXPECT_EQ(view["choices"][1]["command"], Value::object());
  const Value& options = s["run_state"]["pending_crisis_evidence"]["recovery_options"];
  // Still available in the evidence, because 500 covered the price of 100 on the day of the
  // warning. A record of the past must not be recomputed.
  EXPECT_TRUE(get_bool(options[0], "available"));
  EXPECT_EQ(options[1]["mode"], "navigate");
  // The ways back, rewind and restart, belong to an ended run; a crisis offers only its choices.
  EXPECT_TRUE(run.build_snapshot(s)["actions"].empty());
}

// ============================================================================
// Run change
// ============================================================================

// A kept overview made over for another state is that state's overview, key
// for key: the ledger grown, capped (its oldest dropped), rewritten after a
// rewind, emptied or mistyped; the collections changed or not; a kept record
// of another run or none at all.
TEST(RunLifecycleSystemTest, AKeptOverviewMadeOverIsTheStatesOwn) {
  const RunLifecycleSystem run(packaged_endings());
  // Entries depend on nothing but their day and metric, so equal days give equal entries. That
  // lets a refresh recognise what it already holds, and lets the cases below provoke false
  // matches.
  auto trace = [](int64_t day, const char* metric) {
    return Value{{"day", day}, {"metric", metric}, {"delta", day % 3}};
  };
  auto ledger = [&](std::initializer_list<int64_t> days) {
    Value list = Value::array();
    for (int64_t d : days) list.push_back(trace(d, d % 2 == 0 ? "food" : "water"));
    return list;
  };
  // Both states are on day 12 with otherwise initial run records, so a difference between
  // overviews comes from the ledger or the collection alone.
  auto with = [](Value ledger_value, Value collection = Value::object()) {
    Value r = RunLifecycleSystem::initial_run_state();
    r["fate_ledger"] = std::move(ledger_value);
    r["ending_collection"] = std::move(collection);
    return state_on_day(12, std::move(r));
  };
  const Value seen = Value{{"starved_house", Value{{"count", 1}}}};
  struct Case {
    const char* name;
    Value before, after;
  };
  // The hard cases are those where the start seems to match. From 1, 2, 3 to 2, 5, 6 the 2 is
  // found again but what follows is different, and from 1, 1, 2 to 1, 2, 3 the first entry matches
  // in two places. Reusing by the first match alone would leave stale or misplaced entries.
  const std::vector<Case> cases = {
      {"a trace added", with(ledger({1, 2})), with(ledger({1, 2, 3}))},
      {"the oldest dropped for a new one", with(ledger({1, 2, 3})), with(ledger({2, 3, 4}))},
      {"two dropped, none added", with(ledger({1, 2, 3, 4})), with(ledger({3, 4}))},
      {"unchanged", with(ledger({1, 2}), seen), with(ledger({1, 2}), seen)},
      {"rewritten after the first kept one", with(ledger({1, 2, 3})), with(ledger({2, 5, 6}))},
      {"rewound to a shorter one", with(ledger({1, 2, 3})), with(ledger({1, 5}))},
      {"a repeated entry", with(ledger({1, 1, 2})), with(ledger({1, 2, 3}))},
      {"emptied", with(ledger({1, 2})), with(ledger({}))},
      {"mistyped", with(ledger({1})), with(Value("broken"))},
      {"a collection filled", with(ledger({1}), Value::object()), with(ledger({1}), seen)},
      {"another run's record", with(ledger({7, 8}), seen), with(ledger({1}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text is built from scratch and the kept overview is refreshed in place.
    // Comparing the serialised texts covers the order of the keys too, which an ordinary
    // comparison might overlook.
    const std::string expected = compact_json(run.build_snapshot(c.after));
    Value kept = run.build_snapshot(c.before);
    run.refresh_snapshot(kept, c.after);
    EXPECT_EQ(compact_json(kept), expected);
  }
  // A cache that has never been filled, or holds something of the wrong shape, must end up as a
  // complete overview and not as a partly patched one.
  for (Value kept : {Value(), Value::object(), Value::array()}) {
    run.refresh_snapshot(kept, cases[0].after);
    EXPECT_EQ(compact_json(kept), compact_json(run.build_snapshot(cases[0].after)));
  }
}

TEST(RunLifecycleSystemTest, RunChangeKeepsItsCapsAndRepairsTheSection) {
  RunLifecycleSystem run(packaged_endings());
  // Starts from a damaged section: a text for the history, an array for the checkpoints and most
  // fields missing. Applying any change has to put the section in order, while the valid enabled
  // flag of false must not fall back to its default.
  Value s = state_on_day(4, J(R"({"ending_history":"broken","checkpoints":[],"enabled":false})"));
  // One more than the limit of 20. New endings go to the front, so n = 20 is first, n = 1 is last
  // and n = 0 has dropped out.
  for (int i = 0; i < 21; ++i) run.apply_run_change(s, Value{{"append_history", Value{{"n", i}}}});
  // One more than the limit of 40. The ledger grows at the end, the opposite of the history, so
  // its first entry is now n = 1.
  for (int i = 0; i < 41; ++i) run.apply_run_change(s, Value{{"append_fate_trace", Value{{"n", i}}}});
  run.apply_run_change(s, J(R"({"append_warned":"a","append_resolved":"b","mark_collection":"starved_house",
                                "append_memory":"m","custom":[1]})"));
  // The same warning and the same memory once more: both lists keep a single copy, so a repeated
  // change does no harm.
  run.apply_run_change(s, J(R"({"append_warned":"a","append_memory":"m"})"));
  const Value& rs = s["run_state"];
  // The append and mark keys are instructions and must not end up as fields; an unknown key such
  // as custom is stored as it is.
  EXPECT_EQ(rs.size(), 17u);  // sixteen fields and the custom key
  EXPECT_FALSE(get_bool(rs, "enabled", true));
  ASSERT_EQ(rs["ending_history"].size(), 20u);
  EXPECT_EQ(rs["ending_history"][0]["n"], 20);
  EXPECT_EQ(rs["ending_history"][19]["n"], 1);
  ASSERT_EQ(rs["fate_ledger"].size(), 40u);
  EXPECT_EQ(rs["fate_ledger"][0]["n"], 1);
  EXPECT_EQ(rs["warned_endings"], Value::array({"a"}));
  EXPECT_EQ(rs["memory_fragments"], Value::array({"m"}));
  // The title is looked up in the endings table and first_day is the state's day 4; the change
  // itself gave only the id.
  EXPECT_EQ(rs["ending_collection"]["starved_house"], J(R"({"seen":true,"first_day":4,"title":"破屋饿殍"})"));
  EXPECT_TRUE(rs["checkpoints"].is_object());
  EXPECT_EQ(rs["custom"], Value::array({1}));
}

// ============================================================================
// Rewind and the rewarded rewind
// ============================================================================

struct RewindFixture : ::testing::Test {
  RunLifecycleSystem run{packaged_endings()};
  std::vector<std::string> asked;
  std::vector<std::string> completed = {"tx-1", "tx-2"};
  Value state;

  void SetUp() override {
    // The check captures the fixture, which owns the run system as well, so both end together. It
    // records each id it is asked about, which shows what reaches it and in what form.
    run.set_reward_check([this](const std::string& id) {
      asked.push_back(id);
      return std::find(completed.begin(), completed.end(), id) != completed.end();
    });
    Value rs = RunLifecycleSystem::initial_run_state();
    rs["status"] = "ending";
    rs["current_ending_id"] = "starved_house";
    state = state_on_day(5, rs);
    // One transaction has already been honoured, and yet the rewind counts as unused, so the two
    // refusals can be tested separately.
    state["rewarded_ad_state"] = J(R"({"run_rewind_once_used":false,"processed_transactions":["tx-old"]})");
    ASSERT_TRUE(RunCheckpoints::apply_checkpoint_save(
        state, Value{{"id", "day_4_node"}, {"label", "第四日"}, {"day", 4}, {"state", state_on_day(4)}}));
  }
  static Value command(const std::string& transaction, const std::string& checkpoint = "") {
    Value c = Value{{"type", "run.rewarded_rewind_checkpoint"}, {"transaction_id", transaction}};
    // The member is left out and not sent empty, as a page would do when it names no particular
    // node.
    if (!checkpoint.empty()) c["checkpoint_id"] = checkpoint;
    return c;
  }
  Value rewarded(const std::string& transaction, const std::string& checkpoint = "") {
    return settle(run, state, command(transaction, checkpoint));
  }
};

TEST_F(RewindFixture, RewardedRewindRefusals) {
  struct Row {
    const char* name;
    std::function<void(Value&)> prepare;
    std::string transaction;
    std::string checkpoint;
    const char* title;
  };
  // The rows follow the order of the refusals. The blank id is only whitespace and "tx-old" comes
  // with spaces around it, so both depend on the id being trimmed first. The last row has a valid
  // id and fails solely for its checkpoint.
  const std::vector<Row> rows = {
      {"outside an ending", [](Value& s) { s["run_state"]["status"] = "crisis"; }, "tx-1", "",
       "当前不能回梦"},
      {"blank id", nullptr, " \t ", "", "广告凭据缺失"},
      {"already honoured", nullptr, " tx-old ", "", "奖励已经发放"},
      {"used this run", [](Value& s) { s["rewarded_ad_state"]["run_rewind_once_used"] = true; }, "tx-1", "",
       "本局回梦已用"},
      {"unknown to the ad service", nullptr, "tx-forged", "", "广告凭据无效"},
      {"missing checkpoint", nullptr, "tx-1", "nowhere", "命运节点缺页"},
  };
  const Value original = state;
  for (const Row& row : rows) {
    // Rows change the state through prepare, so each one starts again from the untouched copy.
    state = original;
    if (row.prepare) row.prepare(state);
    const Value out = rewarded(row.transaction, row.checkpoint);
    EXPECT_FALSE(get_bool(out["result"], "success")) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    // The ending page offers only what the settle grants.
    EXPECT_FALSE(get_bool(run.preview(state, command(row.transaction, row.checkpoint)), "available"))
        << row.name;
  }
  state = original;
  // Without an id the preview refuses, with a completed one it accepts, so the refusals above are
  // not simply a preview that always says no.
  EXPECT_FALSE(get_bool(run.preview(state, Value{{"type", "run.rewarded_rewind_checkpoint"}}), "available"));
  EXPECT_TRUE(get_bool(run.preview(state, command("tx-1")), "available"));
}

TEST_F(RewindFixture, RewardedRewindRefusedWithoutAnAdService) {
  RunLifecycleSystem bare(packaged_endings());
  Value rolls = Value::array();
  // No check has been set on this system. The absence of a service counts as "not completed", so
  // the command is refused instead of being granted unseen.
  const Value out = bare.settle(
      state, Value{{"type", "run.rewarded_rewind_checkpoint"}, {"transaction_id", "tx-1"}}, rolls);
  EXPECT_EQ(out["result"]["title"], "广告凭据无效");
}

TEST_F(RewindFixture, RewardedRewindAcceptsACompletedIdOnceTrimmed) {
  const Value out = rewarded("  tx-1\n");
  ASSERT_TRUE(get_bool(out["result"], "success")) << out.dump();
  // Asked once, with the trimmed id. The same trimmed form is what gets stored below, otherwise
  // "tx-1" with other spaces would count as a new transaction.
  EXPECT_EQ(asked, std::vector<std::string>({"tx-1"}));
  const Value& restore = out["effects"]["checkpoint_restore"];
  EXPECT_EQ(restore["checkpoint_id"], "day_4_node");
  // The updated record travels inside the restore effect. The stored game from day 4 knows nothing
  // of this rewind, so restoring it alone would lose the used flag.
  EXPECT_EQ(restore["rewarded_ad_state"],
            J(R"({"run_rewind_once_used":true,"processed_transactions":["tx-old","tx-1"]})"));

  // Once restored, the record travels with the new state: neither the same id
  // nor a fresh one is honoured again in this run.
  Value after = run.restore_checkpoint_state(state, restore);
  // The restore has set the run playing again, and outside an ending the command is refused at
  // once. A second ending is needed to reach the later checks.
  after["run_state"]["status"] = "ending";
  state = after;
  // "tx-1" meets both grounds for refusal, and the transaction check comes first; "tx-2" is new
  // and so reaches the check for the one use per run.
  EXPECT_EQ(rewarded("tx-1")["result"]["title"], "奖励已经发放");
  EXPECT_EQ(rewarded("tx-2")["result"]["title"], "本局回梦已用");
  // The free rewind carries the used flag along.
  const Value free = settle(run, state, Value{{"type", "run.rewind_checkpoint"}});
  ASSERT_TRUE(get_bool(free["result"], "success"));
  EXPECT_TRUE(get_bool(
      run.restore_checkpoint_state(state, free["effects"]["checkpoint_restore"])["rewarded_ad_state"],
      "run_rewind_once_used"));
}

TEST_F(RewindFixture, FreeRewindRefusalsAndAPlayingRewind) {
  EXPECT_EQ(settle(run, state,
                   J(R"({"type":"run.rewind_checkpoint","checkpoint_id":"nowhere"})"))["result"]["title"],
            "命运节点缺页");
  Value broken = state;
  // The node is still listed but its game is empty, which is reported as damaged, unlike an id
  // that is not there at all.
  broken["run_state"]["checkpoints"]["day_4_node"]["state"] = Value::object();
  EXPECT_EQ(settle(run, broken, J(R"({"type":"run.rewind_checkpoint"})"))["result"]["title"], "命运节点损坏");
  Value playing = state;
  playing["run_state"]["status"] = "playing";
  // The free rewind does not require an ending, in contrast to the rewarded one, which refuses
  // outside it.
  const Value out = settle(run, playing, J(R"({"type":"run.rewind_checkpoint"})"));
  ASSERT_TRUE(get_bool(out["result"], "success"));
  EXPECT_EQ(out["result"]["emphasis"], Value::array({"回梦", "第四日"}));
  // Leaving a run that was still going also counts as starting another, so run_id goes from 1 to
  // 2.
  EXPECT_EQ(
      run.restore_checkpoint_state(playing, out["effects"]["checkpoint_restore"])["run_state"]["run_id"], 2);
}

}  // namespace
}  // namespace tv
