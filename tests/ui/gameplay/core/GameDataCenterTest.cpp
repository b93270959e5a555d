// The command road: gates, refusals, the time protocol, the fixed effect order,
// notifications and the roads each kind of command travels.

#include "ui/gameplay/core/GameDataCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestModules.h"
#include "engine/core/Log.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/run/RunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/squad/SquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/story/StoryEventNodeEngine.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace {

using tv::Value;
using tv::test::CallLog;
using tv::test::FakeModule;

// Captures development warnings for the length of a test.
struct WarningCapture {
  // Texts of warning level, in the order they came in.
  std::vector<std::string> lines;
  // The sink that was in place before this capture, kept so that the destructor can put it back.
  tv::log::Sink old;
  // The installed sink holds this, so the capture has to stay at the address where it was built
  // until its destructor runs. Copying it would also restore the old sink twice.
  WarningCapture() {
    old = tv::log::set_sink([this](tv::log::Level level, const std::string& text) {
      // Messages of other levels are dropped here, and nothing is passed on to the old sink while
      // the capture lives.
      if (level == tv::log::Level::Warning) lines.push_back(text);
    });
  }
  // Captures that overlap must end in reverse order, which block scope gives; otherwise an older
  // capture's sink would be put back after that capture is gone.
  ~WarningCapture() { tv::log::set_sink(old); }
  // Looks for a part of a line, so a test can name the telling words and leave the rest of the
  // message free to change. With no lines captured the answer is false.
  bool any_contains(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

Value base_state() {
  // The two pieces of cloth are the number later tests count from: a gain of 5 must end at 7, a
  // cost of 1 must end at 1. The plain day and the clock's absolute_day start in agreement.
  return Value{{"day", 1},
               {"calendar_clock", Value{{"absolute_day", 1}, {"shichen", 0}}},
               {"inventory", Value{{"cloth", 2}}},
               {"story_flags", Value::object()},
               {"action_log", Value::array()}};
}

// A hub whose one module answers every type the test names with `effects`.
struct Road {
  // Declared before hub because the module inside the hub keeps a pointer to it. Members are
  // destroyed in reverse order, so the hub and its module go first.
  CallLog log;
  // Borrowed: the hub owns the module, so this pointer is good only as long as hub is.
  FakeModule* module = nullptr;
  std::unique_ptr<tv::GameDataCenter> hub;
  // Counts command_dispatched signals, while changed counts state_changed. Keeping them apart lets
  // a test show that a refusal is reported yet changes nothing.
  int dispatched = 0;
  int changed = 0;
  Value last_command_payload;
  Value last_result_payload;

  // The listeners connected below capture this, so a Road must not be copied or moved after it is
  // built. The tests make it as a local and use it in place.
  Road(Value state, std::vector<std::string> types, Value effects, tv::HubConfig config = {},
       bool with_director = false) {
    tv::GameModules modules;
    auto m = std::make_unique<FakeModule>("m", &log, std::move(types));
    // Taken before the unique_ptr is moved into modules; afterwards m is empty.
    module = m.get();
    // Captures effects by value because the function runs at dispatch time, long after the
    // constructor's parameter is gone. It gives the same answer whatever the command or state.
    module->settle_fn = [effects](const Value&, const Value&) {
      return Value{{"effects", effects}, {"result", Value{{"success", true}, {"title", "办成了"}}}};
    };
    // The farm slot is just a place to put the fake. What it answers is set by types, which is how
    // the refusal table can route tea, workshop, run and story commands through it.
    modules.farm = std::move(m);
    if (with_director) modules.action_director = std::make_unique<tv::test::FakeDirector>();
    hub = std::make_unique<tv::GameDataCenter>(std::move(modules), std::move(state), std::move(config));
    // Connected once the hub exists, so the counters start at zero for the first command and miss
    // anything signalled during construction.
    hub->command_dispatched.connect([this](const Value& c, const Value& r) {
      ++dispatched;
      last_command_payload = c;
      last_result_payload = r;
    });
    hub->state_changed.connect([this] { ++changed; });
  }
};

// Wraps from the inside out: 0 levels give an empty object, 2 give post_time_effects holding
// post_time_effects holding an empty object. The refusal table uses 16 and 17 to stand on both
// sides of the depth limit.
Value nested_post(int levels) {
  Value inner = Value::object();
  for (int i = 0; i < levels; ++i) inner = Value{{"post_time_effects", inner}};
  return inner;
}

struct RefusalCase {
  std::string name;
  // Changes the fresh base state and config before the hub is built from them, so a row describes
  // only what differs from the ordinary start.
  std::function<void(Value& state, tv::HubConfig& config)> setup;
  Value command;
  Value effects;        // what the module settles with
  std::string title;    // expected refusal title; "" = the command goes through
  std::string warning;  // expected development warning (time protocol rows)
  // Separates the two times a refusal can happen. Gates answer before the module is asked, so it
  // is false there; a bad time declaration is found in the module's effects, so those rows have
  // true.
  bool module_settles;  // the module was asked to settle
};

// One table for every refusal the hub makes itself, with the neighbouring
// cases that must pass.
TEST(GameDataCenterTest, RefusalTable) {
  // Turns on both the ads and the rewarded rewind, which makes the plain rewind command ask for an
  // advertisement first.
  auto ads_on = [](Value&, tv::HubConfig& c) {
    c.ads_config = Value{{"ads", Value{{"enabled", true}, {"rewarded_rewind_enabled", true}}}};
  };
  // Writes a run that has reached its ending. Rows using it show which commands still pass then
  // and which are turned away.
  auto ended = [](Value& s, tv::HubConfig&) { s["run_state"] = Value{{"status", "ending"}}; };
  // Makes a setup whose feature state is the argument and whose other release settings stay equal,
  // so the rows "shadow", "on" and "ON" differ in that one word.
  auto tea = [](const std::string& state) {
    // Captures state by value, since the returned function is run after the call to tea has ended.
    return [state](Value&, tv::HubConfig& c) {
      c.release_config = Value{{"channel", "tap"},
                               {"release_wave", 1},
                               {"features", Value{{"week4_tea_requests", state}}},
                               {"content_version", Value{{"week4_tea_requests", 1}}}};
    };
  };
  // Selects the recipe in the state, not in the command. The two craft rows then show that the
  // selected one counts when the command names none, and that a recipe_id present in the command
  // wins even when it is empty.
  auto industry_selected = [](Value& s, tv::HubConfig&) {
    s["workshop"] = Value{{"selected_recipe_id", "week2_industry_soap"}};
  };
  auto first_meal = [](Value& s, tv::HubConfig&) { s["story_flags"] = Value{{"first_meal_done", true}}; };
  // Sets the hour of day 1, which fixes how much time a rest to the next day has. From shichen 10
  // two of the day's twelve remain, at up to 60 processing minutes each, hence the limit of 120 in
  // the rows.
  auto at_shichen = [](int64_t sc) {
    return [sc](Value& s, tv::HubConfig&) {
      s["calendar_clock"] = Value{{"absolute_day", 1}, {"shichen", sc}};
    };
  };
  auto none = [](Value&, tv::HubConfig&) {};
  // A gain that travels with the time declarations. If a refused command leaked any part of its
  // effects, the cloth count would move from 2 to 7 and the check in the loop would see it.
  const Value grain = Value{{"inventory_change", Value{{"cloth", 5}}}};
  // Copies the grain gain and lays the given keys beside it: with({{"day_advance", 0}}) yields
  // inventory_change and day_advance in one dictionary. The time keys are under test; the gain is
  // there to show whether anything landed.
  auto with = [&grain](Value time) {
    Value e = grain;
    for (auto& [k, v] : time.items()) e[k] = v;
    return e;
  };

  // Most refusals have a neighbour that differs in one detail and passes: 120 minutes beside 121,
  // 16 levels beside 17, shichen 2.0 beside 2.5. When a limit moves, change both rows, or the edge
  // is no longer pinned.
  const std::vector<RefusalCase> cases = {
      {"rewind behind the ad",
       ads_on,
       {{"type", "run.rewind_checkpoint"}},
       {},
       "请先完成激励广告",
       "",
       false},
      {"ad gate before ending gate",
       [&](Value& s, tv::HubConfig& c) {
         // Both setups run, so either gate could refuse the command. The expected title tells
         // which one is asked first.
         ads_on(s, c);
         ended(s, c);
       },
       {{"type", "run.rewind_checkpoint"}},
       {},
       "请先完成激励广告",
       "",
       false},
      {"rewarded rewind passes an ended run",
       ended,
       {{"type", "run.rewarded_rewind_checkpoint"}},
       {},
       "",
       "",
       true},
      {"shadow feature refused",
       tea("shadow"),
       {{"type", "tea.accept_request"}},
       {},
       "玩法尚未开放",
       "",
       false},
      {"feature on reaches the module", tea("on"), {{"type", "tea.accept_request"}}, {}, "", "", true},
      {"upper-case state is off", tea("ON"), {{"type", "tea.accept_request"}}, {}, "玩法尚未开放", "", false},
      {"craft gated by the selected recipe",
       industry_selected,
       {{"type", "workshop.craft"}},
       {},
       "玩法尚未开放",
       "",
       false},
      {"present empty recipe id wins",
       industry_selected,
       {{"type", "workshop.craft"}, {"recipe_id", ""}},
       {},
       "",
       "",
       true},
      {"first water before the first hoe",
       first_meal,
       {{"type", "farm.plant_crop"}},
       {},
       "先补一口救命水",
       "",
       false},
      {"dead land found lifts the water gate",
       [](Value& s, tv::HubConfig&) {
         // Same command and same first meal as the row before, with one more flag, so that flag
         // alone accounts for the different answer.
         s["story_flags"] = Value{{"first_meal_done", true}, {"dead_land_found", true}};
       },
       {{"type", "farm.plant_crop"}},
       {},
       "",
       "",
       true},
      {"ended run refuses metadata too",
       ended,
       {{"type", "story.save_cinematic_checkpoint"}},
       {},
       "这一梦已经断了",
       "",
       false},
      {"restart passes an ended run", ended, {{"type", "run.restart_with_memory"}}, {}, "", "", true},
      {"stale stage",
       none,
       {{"type", "farm.plant_crop"}, {"expected_stage_id", "old_stage"}},
       {},
       "眼下局势已变",
       "",
       false},
      {"current stage passes",
       none,
       {{"type", "farm.plant_crop"}, {"expected_stage_id", "stage_now"}},
       {},
       "",
       "",
       true},
      {"unknown type", none, {{"type", "nobody.handles_this"}}, {}, "暂不能行动", "", false},
      {"time_change with day_advance",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"shichen", 2}}}, {"day_advance", 1}}),
       "行动未结算",
       "不能同时声明",
       true},
      {"hours named",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"hours", 3}}}}),
       "行动未结算",
       "请使用 time_change.shichen",
       true},
      {"elapsed without time",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"mode", "elapsed"}}}}),
       "行动未结算",
       "必须推进正时辰",
       true},
      {"rest to next day",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"force_next_day", true}}}}),
       "",
       "",
       true},
      {"shichen 2.0 is whole",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"shichen", 2.0}}}}),
       "",
       "",
       true},
      {"shichen 2.5",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"shichen", 2.5}}}}),
       "行动未结算",
       "shichen 必须是非负整数",
       true},
      {"shichen text",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"shichen", "2"}}}}),
       "行动未结算",
       "shichen 必须是非负整数",
       true},
      {"shichen bool",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"shichen", true}}}}),
       "行动未结算",
       "shichen 必须是非负整数",
       true},
      {"unknown mode",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"mode", "warp"}}}}),
       "行动未结算",
       "未知推进模式 warp",
       true},
      {"key outside its mode",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"mode", "daily_days"}, {"days", 1}, {"shichen", 1}}}}),
       "行动未结算",
       "time_change.shichen 不属于 daily_days 模式",
       true},
      {"day_advance dict with extra key",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"day_advance", {{"days", 1}, {"why", "x"}}}}),
       "行动未结算",
       "不支持字段 why",
       true},
      {"day_advance of zero",
       none,
       {{"type", "farm.plant_crop"}},
       with({{"day_advance", 0}}),
       "行动未结算",
       "days 必须大于 0",
       true},
      {"processing over the rest at shichen 10",
       at_shichen(10),
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"force_next_day", true}, {"processing_minutes", 121}}}}),
       "行动未结算",
       "最多 120",
       true},
      {"processing at the limit",
       at_shichen(10),
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"force_next_day", true}, {"processing_minutes", 120}}}}),
       "",
       "",
       true},
      {"seventeen nested levels",
       none,
       {{"type", "farm.plant_crop"}},
       with(nested_post(17)),
       "行动未结算",
       "嵌套过深",
       true},
      {"sixteen nested levels", none, {{"type", "farm.plant_crop"}}, with(nested_post(16)), "", "", true},
      {"nested step checked against the next day",
       at_shichen(10),
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"force_next_day", true}}},
             {"post_time_effects", {{"time_change", {{"shichen", 3}, {"processing_minutes", 180}}}}}}),
       "",
       "",
       true},
      {"nested step over its own minutes",
       at_shichen(10),
       {{"type", "farm.plant_crop"}},
       with({{"time_change", {{"force_next_day", true}}},
             {"post_time_effects", {{"time_change", {{"shichen", 3}, {"processing_minutes", 181}}}}}}),
       "行动未结算",
       "effects.post_time_effects.time_change.processing_minutes 超过",
       true},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept beside the copy given to the Road, so the clock can be compared with its starting value
    // after the dispatch.
    Value state = base_state();
    tv::HubConfig config;
    c.setup(state, config);
    // The list leaves out nobody.handles_this, so that row meets a hub with no module for it. Rows
    // without effects hand the module an empty object, because its answer must still hold a
    // dictionary of effects.
    Road road(
        state,
        {"farm.plant_crop", "run.rewarded_rewind_checkpoint", "run.restart_with_memory", "tea.accept_request",
         "workshop.craft", "run.rewind_checkpoint", "story.save_cinematic_checkpoint"},
        c.effects.is_object() ? c.effects : Value::object(), config, true);
    // Starts after the hub is built, so warnings from construction cannot satisfy a row.
    WarningCapture warnings;
    const Value result = road.hub->dispatch(c.command);

    // Listeners hear of a refused command as well as an accepted one, once per dispatch.
    EXPECT_EQ(road.dispatched, 1);
    // The fake writes "settle:m" when it is asked to settle, so this compares the moment of
    // refusal with the one the row expects.
    EXPECT_EQ(road.log.has("settle:m"), c.module_settles);
    // The base state starts with an empty log, so one entry means that passing and refused
    // commands are both written down, without a duplicate.
    EXPECT_EQ(tv::array_ref(road.hub->state(), "action_log").size(), 1u);
    if (c.title.empty()) {
      EXPECT_TRUE(tv::get_bool(result, "success")) << tv::canonical_json(result);
      // Holds for passing rows with empty effects too: a successful command announces a change
      // even when the module altered nothing.
      EXPECT_EQ(road.changed, 1);
      continue;
    }
    EXPECT_EQ(tv::get_string(result, "title"), c.title);
    // Blocked and failed go together here. A refusal by a module is marked differently, with the
    // execution status "error", as a later test shows.
    EXPECT_FALSE(tv::get_bool(result, "success"));
    EXPECT_TRUE(tv::get_bool(result, "blocked"));
    EXPECT_EQ(tv::get_string(result, "execution_status"), "blocked");
    EXPECT_EQ(tv::get_string(result, "feedback_mode"), "global");
    EXPECT_EQ(road.changed, 0);
    // Nothing of a refused command reaches the state.
    EXPECT_EQ(tv::get_int(tv::dict_ref(road.hub->state(), "inventory"), "cloth"), 2);
    // The local state was never given to the hub to write in, so it still shows the clock before
    // the command. This matters in the time rows, where a half-applied step would have moved it.
    EXPECT_EQ(road.hub->state()["calendar_clock"], state["calendar_clock"]);
    // The hub's gate refusals say "available" false; the others carry no such key.
    const bool gate = c.title != "眼下局势已变" && c.title != "暂不能行动" && c.title != "行动未结算";
    // Titles are the only thing that tells the two groups apart here, so a new refusal without the
    // key must be added to the condition above.
    EXPECT_EQ(tv::has(result, "available"), gate);
    if (!c.warning.empty()) {
      // The development warning carries the exact reason, while the player gets the same general
      // title for all bad time declarations. Without this check a row could be refused for the
      // wrong reason and still pass.
      EXPECT_TRUE(warnings.any_contains(c.warning)) << c.warning;
    }
  }
}

TEST(GameDataCenterTest, RefusalBodiesAreTheHubsOwnTexts) {
  // The module answers with hours, which the time protocol turns down, so the first dispatch
  // reaches the refusal that follows settling.
  Road road(base_state(), {"farm.plant_crop"}, Value{{"time_change", Value{{"hours", 1}}}});
  const Value time = road.hub->dispatch(Value{{"type", "farm.plant_crop"}});
  EXPECT_EQ(tv::get_string(time, "body"), "这项行动生成了无效的时间结算，资源与进度均未改变。");
  EXPECT_EQ(time["emphasis"], Value::array({"时间结算"}));
  // This type is not in the Road's list, so the same hub now gives its refusal for an unknown
  // command.
  const Value unknown = road.hub->dispatch(Value{{"type", "ui.open_drawer"}});
  EXPECT_EQ(tv::get_string(unknown, "body"), "这个指令还没有接入烬原的数据中心。");
  // A refusal is never silent, even for a type that would be.
  EXPECT_EQ(tv::get_string(unknown, "feedback_mode"), "global");
}

// Every key of one effects dictionary, written in a scrambled order, lands in
// the fixed order; time moves after every key; post_time_effects and the
// narration come after the clock.
TEST(GameDataCenterTest, EffectsApplyInTheFixedKeyOrder) {
  // Outlives the hub because it is declared first; all the fakes below write into it through a
  // pointer.
  CallLog log;
  tv::GameModules modules;
  // Makes the plain fakes. Slots with an interface of their own, such as storage or calendar, need
  // the special fakes further down.
  auto add = [&log](const std::string& name) { return std::make_unique<FakeModule>(name, &log); };
  auto farm = add("farm");
  // The farm is the one module that answers the command. The others show up in the log because
  // their part of the effects is applied, not because they were asked.
  farm->handled_types = {"farm.plant_crop"};
  // Kept because the settle function can be set only after effects exists, and by then the module
  // belongs to modules.
  FakeModule* farm_raw = farm.get();
  modules.farm = std::move(farm);
  modules.trade = add("trade");
  modules.manor = add("manor");
  modules.tech = add("tech");
  modules.cooking = add("cooking");
  modules.hunting = add("hunting");
  modules.explore = add("explore");
  modules.venture = add("venture");
  modules.pawn = add("pawn");
  modules.storage = std::make_unique<tv::test::FakeStorage>("storage", &log);
  modules.xinhuo = std::make_unique<tv::test::FakeXinhuo>("xinhuo", &log);
  modules.roster = std::make_unique<tv::test::FakeRoster>("roster", &log);
  modules.squad = std::make_unique<tv::test::FakeSquad>("squad", &log);
  modules.calendar = std::make_unique<tv::test::FakeCalendar>("calendar", &log);
  modules.period = std::make_unique<tv::test::FakePeriod>("period", &log);
  modules.run_lifecycle = std::make_unique<tv::test::FakeRun>("run", &log);
  modules.household_health = std::make_unique<tv::test::FakeHealth>(&log);

  // The order of writing is far from the order expected below: pawn_change stands third yet is
  // applied last before the clock. farm_change occurs twice, once at the top and once inside
  // post_time_effects, so the farm must appear on both sides of the clock step.
  const Value effects = {
      {"narration", {{"title", "夜里落雨"}, {"body", "屋檐滴水"}, {"surface", true}}},
      {"post_time_effects", {{"farm_change", {{"late", true}}}}},
      {"pawn_change", Value::object()},
      {"squad_change", Value::object()},
      {"time_change", {{"shichen", 2}}},
      {"roster_change", Value::object()},
      {"period_result", Value::object()},
      {"calendar_change", Value::object()},
      {"venture_change", Value::object()},
      {"workshop_change", {{"level", 2}}},
      {"explore_change", Value::object()},
      {"hunting_change", Value::object()},
      {"cooking_change", Value::object()},
      {"storage_change", Value::object()},
      {"tech_change", Value::object()},
      {"farm_change", Value::object()},
      {"manor_change", Value::object()},
      {"trade_change", Value::object()},
      {"market_change", {{"silver_wen", 900}}},
      {"run_change", Value::object()},
      {"household_health_change", {{"health", 1}}},
      {"xinhuo_change", Value::object()},
      {"cinematic_change", {{"script_id", "s1"}}},
      {"story_change", {{"current_node_id", "well"}}},
      {"set_flag", "rain_seen"},
      {"unknown_key", 1},
  };
  // Captures effects by reference, which works because effects is declared before the hub and so
  // outlives it.
  farm_raw->settle_fn = [&effects](const Value&, const Value&) {
    return Value{{"effects", effects}, {"result", Value{{"success", true}}}};
  };
  Value state = base_state();
  // Starting at shichen 11 makes the step of 2 cross midnight. The day written after @ in the log
  // then tells whether a change was applied before or after the clock moved.
  state["calendar_clock"] = Value{{"absolute_day", 1}, {"shichen", 11}};
  // A leftover choice from an earlier node, there to be cleared when story_change moves to another
  // node.
  state["selected_story_choice_id"] = "old_choice";
  tv::GameDataCenter hub(std::move(modules), state);
  const Value result = hub.dispatch(Value{{"type", "farm.plant_crop"}});
  ASSERT_TRUE(tv::get_bool(result, "success"));

  // Leaves out the other calls, so this list checks the order of the appliers alone; the places of
  // the other calls are compared one pair at a time below.
  const std::vector<std::string> applies = log.with_prefix("apply:");
  const std::vector<std::string> expected = {
      "apply:xinhuo@day1", "apply:health", "apply:run@day1", "apply:trade@day1", "apply:manor@day1",
      "apply:farm@day1", "apply:tech@day1", "apply:storage@day1", "apply:cooking@day1", "apply:hunting@day1",
      "apply:explore@day1", "apply:venture@day1", "apply:calendar@day1", "apply:period@day1",
      "apply:roster@day1", "apply:squad@day1", "apply:pawn@day1",
      // post_time_effects: after the clock crossed into day 2.
      "apply:farm@day2"};
  EXPECT_EQ(applies, expected);
  // The starter items follow their xinhuo change at once.
  auto at = [&log](const std::string& entry) {
    // A missing entry gives the length of the log, which is larger than any real position. It
    // therefore fails as the left side of EXPECT_LT, and cannot pass for an early call.
    return std::find(log.calls.begin(), log.calls.end(), entry) - log.calls.begin();
  };
  // Exactly one place later, so no other module's change can come between the awakening record and
  // the items that belong to it.
  EXPECT_EQ(at("starter_items:xinhuo"), at("apply:xinhuo@day1") + 1);
  // Processing for the step runs after every key, before the post-time effects.
  EXPECT_LT(at("apply:pawn@day1"), at("processing:60"));
  // Together with the check before it, this puts processing between the last key of the set and
  // the first post-time change.
  EXPECT_LT(at("processing:60"), at("apply:farm@day2"));
  // The run's fate trace is taken once, for the command, before the clock moves.
  EXPECT_LT(at("fate:farm.plant_crop"), at("processing:60"));

  // A reference into the hub, good here because nothing is dispatched after this point.
  const Value& s = hub.state();
  EXPECT_TRUE(tv::get_bool(tv::dict_ref(s, "story_flags"), "rain_seen"));
  EXPECT_EQ(tv::get_string(s, "current_node_id"), "well");
  // Moving to the node "well" empties the choice that belonged to the old one.
  EXPECT_EQ(tv::get_string(s, "selected_story_choice_id"), "");
  EXPECT_EQ(s["cinematic_state"], (Value{{"script_id", "s1"}}));
  // The base state names neither market nor workshop, so these two checks also cover a change to a
  // section the test did not set up.
  EXPECT_EQ(tv::get_int(tv::dict_ref(s, "market"), "silver_wen"), 900);
  EXPECT_EQ(tv::get_int(tv::dict_ref(s, "workshop"), "level"), 2);
  // An effect key the hub does not know is left out of the state, while the command still
  // succeeds.
  EXPECT_FALSE(tv::has(s, "unknown_key"));
  // 11 + 2 = 13, and with twelve shichen to a day that is day 2 at shichen 1.
  EXPECT_EQ(s["calendar_clock"], (Value{{"absolute_day", 2}, {"shichen", 1}}));
  // The narration is logged after the clock moved, and surfaces with the result.
  const Value& events = tv::array_ref(s, "event_log");
  // An assertion that stops the test, because back() on an empty array has no element to give.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(tv::get_string(events.back(), "title"), "夜里落雨");
  // Checked before indexing for the same reason.
  ASSERT_TRUE(result["pending_narrations"].is_array());
  EXPECT_EQ(tv::get_string(result["pending_narrations"][0], "title"), "夜里落雨");
  // The effects payload trims the narration to what screens show.
  EXPECT_EQ(
      result["effects"]["narration"],
      (Value{{"success", true}, {"title", "夜里落雨"}, {"body", "屋檐滴水"}, {"emphasis", Value::array()}}));
  // Names the day that was entered, not the one that was left.
  EXPECT_EQ(result["day_crossed"], (Value{{"day", 2}, {"phase_text", "拂晓"}}));
}

// Only the clock writes time: a state key that names a clock field is skipped,
// so the step the time protocol accepted is the step the clock takes, from the
// clock it was judged against.
TEST(GameDataCenterTest, NoEffectKeyWritesTheClockBehindTheProtocol) {
  // The two state keys try to move the clock before the rest is taken. At shichen 11 only 60
  // minutes would remain, so the 600 asked for fit only if the rest still starts at shichen 0,
  // where twelve times 60 gives 720.
  const Value effects = {
      {"inventory_change", {{"cloth", 5}}},
      {"household_health_state",
       {{"calendar_clock", {{"absolute_day", 1}, {"shichen", 11}}}, {"gut_risk", 3}}},
      {"chapter1_longform_change", {{"day", 9}}},
      {"time_change", {{"force_next_day", true}, {"processing_minutes", 600}}},
  };
  Road road(base_state(), {"farm.plant_crop"}, effects);
  WarningCapture warnings;
  const Value result = road.hub->dispatch(Value{{"type", "farm.plant_crop"}});
  EXPECT_TRUE(tv::get_bool(result, "success"));
  // 2 + 5 = 7: the ordinary goods of the same set land as usual.
  EXPECT_EQ(tv::get_int(tv::dict_ref(road.hub->state(), "inventory"), "cloth"), 7);
  // Just the clock field of that dictionary is skipped. Its neighbour gut_risk is still stored, so
  // one forbidden key does not cost the whole change.
  EXPECT_EQ(tv::get_int(road.hub->state(), "gut_risk"), 3);
  // A rest to the next day ends at the start of day 2, whatever hour the skipped key named.
  EXPECT_EQ(road.hub->state()["calendar_clock"], (Value{{"absolute_day", 2}, {"shichen", 0}}));
  // Follows the clock to 2 and not the 9 that the long-form change asked for.
  EXPECT_EQ(tv::get_int(road.hub->state(), "day"), 2);
  // The warning names both the effect key and the field, so whoever wrote the effect can find it.
  EXPECT_TRUE(warnings.any_contains("忽略 household_health_state.calendar_clock"));
  EXPECT_TRUE(warnings.any_contains("忽略 chapter1_longform_change.day"));
  EXPECT_EQ(road.changed, 1);
}

TEST(GameDataCenterTest, ModuleRefusalAppliesItsEffectsButRunsNoObserver) {
  CallLog log;
  tv::GameModules modules;
  // The module refuses the harvest but still charges one cloth, which is the case under test: a
  // failed action that has a price.
  auto farm = std::make_unique<FakeModule>("farm", &log, std::vector<std::string>{"farm.harvest_plot"});
  farm->settle_fn = [](const Value&, const Value&) {
    return Value{{"effects", Value{{"inventory_change", Value{{"cloth", -1}}}}},
                 {"result", Value{{"success", false}, {"title", "还没熟"}}}};
  };
  modules.farm = std::move(farm);
  // The quest module is here as an observer; it is given no types, and its call must be missing
  // from the log after the failure.
  modules.quest = std::make_unique<FakeModule>("quest", &log);
  auto squad = std::make_unique<tv::test::FakeSquad>("squad", &log);
  modules.squad = std::move(squad);
  tv::GameDataCenter hub(std::move(modules), base_state());
  int changed = 0;
  hub.state_changed.connect([&] { ++changed; });
  const Value result = hub.dispatch(Value{{"type", "farm.harvest_plot"}});
  // 2 - 1 = 1: effects are applied whatever the module says about success.
  EXPECT_EQ(tv::get_int(tv::dict_ref(hub.state(), "inventory"), "cloth"), 1);
  // Observers react to successes, so a failed harvest must not count toward a quest. The squad's
  // slots are refreshed all the same, since the state they depend on may have changed.
  EXPECT_FALSE(log.has("observe:quest"));
  EXPECT_TRUE(log.has("refresh_slots:squad"));
  // The cloth it cost is a change the player made: announced, so it is saved.
  EXPECT_EQ(changed, 1);
  // A refusal by a module ends as "error", while the hub's own refusals end as "blocked".
  EXPECT_EQ(tv::get_string(result, "execution_status"), "error");
  EXPECT_TRUE(tv::has(result, "changes"));
  // The effects moved no time, so there is no new day to report.
  EXPECT_FALSE(tv::has(result, "day_crossed"));

  // "advanced" without "success": logged as a success, yet nothing observes it.
  CallLog log2;
  tv::GameModules m2;
  auto story = std::make_unique<FakeModule>("mainline", &log2, std::vector<std::string>{"story.advance"});
  // The result has no success key at all, only advanced. The two words are read for different
  // purposes, and this answer tells them apart.
  story->settle_fn = [](const Value&, const Value&) {
    return Value{{"effects", Value::object()}, {"result", Value{{"advanced", true}}}};
  };
  m2.mainline = std::move(story);
  m2.quest = std::make_unique<FakeModule>("quest", &log2);
  tv::GameDataCenter hub2(std::move(m2), base_state());
  int changed2 = 0;
  hub2.state_changed.connect([&] { ++changed2; });
  // Reaches the module that answers story.advance without the test building the command itself.
  hub2.advance_story();
  // The log takes advanced as a success, while the observers below look for success alone.
  EXPECT_TRUE(tv::get_bool(tv::array_ref(hub2.state(), "action_log").back(), "success"));
  EXPECT_FALSE(log2.has("observe:quest"));
  EXPECT_EQ(changed2, 0) << "no effects, nothing to save";
}

TEST(GameDataCenterTest, ObserversRunInOrderAfterASuccess) {
  CallLog log;
  tv::GameModules modules;
  auto add = [&log](const std::string& name) { return std::make_unique<FakeModule>(name, &log); };
  // The calendar must itself answer the command with success, since the observers and the resuming
  // of the period both depend on it.
  auto cal = std::make_unique<tv::test::FakeCalendar>(
      "calendar", &log, std::vector<std::string>{"calendar.resolve_interruption"});
  modules.calendar = std::move(cal);
  modules.period = std::make_unique<tv::test::FakePeriod>("period", &log);
  modules.longform = std::make_unique<tv::test::FakeLongform>("longform", &log);
  auto quest = add("quest");
  // The quest's answer is not wrapped in effects and result, unlike the mainline's below.
  quest->observe_fn = [](const Value&) {
    return Value{{"quest_progress", Value::array({Value{{"id", "q1"}}})}};
  };
  modules.quest = std::move(quest);
  modules.evidence = add("evidence");
  auto mainline = add("mainline");
  // Effects from an observer are applied too: beat_done must be in the flags at the end. They can
  // alter what quests depend on, which is why the quests are reconciled again after this call.
  mainline->observe_fn = [](const Value&) {
    return Value{{"effects", Value{{"set_flag", "beat_done"}}}, {"result", Value{{"advanced", true}}}};
  };
  modules.mainline = std::move(mainline);
  modules.venture = add("venture");
  modules.run_lifecycle = std::make_unique<tv::test::FakeRun>("run", &log);
  // Held under its own type until observe_answer is set; once it is moved into the slot it is
  // reached through the interface.
  auto xinhuo = std::make_unique<tv::test::FakeXinhuo>("xinhuo", &log);
  xinhuo->observe_answer = Value{{"xinhuo_change", Value{{"earned_milestones_data", Value::array({"m1"})}}}};
  modules.xinhuo = std::move(xinhuo);
  Value state = base_state();
  // Marks a period settlement that was interrupted. The empty object is enough for the hub to ask
  // the period module to resume.
  state["pending_period_resume"] = Value::object();
  tv::GameDataCenter hub(std::move(modules), state);
  const Value result = hub.dispatch(Value{{"type", "calendar.resolve_interruption"}});

  // The resume comes first, so observers see the finished period. The quest is reconciled twice,
  // after its own observation and after the mainline's, and xinhuo is last, after everything that
  // could earn a milestone.
  const std::vector<std::string> expected = {"resume:period",   "observe:longform",   "observe:quest",
                                             "reconcile:quest", "observe:evidence",   "observe:mainline",
                                             "reconcile:quest", "reconcile:mainline", "observe:venture",
                                             "observe:run",     "observe:xinhuo"};
  std::vector<std::string> seen;
  // Picks out three kinds of call by their prefix. Settle and apply calls also land in the log and
  // would make the comparison depend on things this test does not fix.
  for (const auto& c : log.calls) {
    if (c.rfind("observe:", 0) == 0 || c.rfind("reconcile:", 0) == 0 || c.rfind("resume:", 0) == 0)
      seen.push_back(c);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(tv::get_bool(result, "period_resumed"));
  // The command's own result says nothing of this; it comes from the mainline's answer, folded
  // into what the caller receives.
  EXPECT_TRUE(tv::get_bool(result, "advanced"));
  // Milestones found inside the observer's effects are lifted into the result under a name of
  // their own, so a screen need not search the effects.
  EXPECT_EQ(tv::get_value(result, "xinhuo_milestones"), Value::array({"m1"}));
  EXPECT_EQ(tv::get_string(result, "severity"), "critical");
  EXPECT_TRUE(tv::get_bool(tv::dict_ref(hub.state(), "story_flags"), "beat_done"));
}

TEST(GameDataCenterTest, InternalMetadataCommandsKeepNoLogAndNotifyTwice) {
  CallLog log;
  tv::GameModules modules;
  // The story module accepts both types, so the missing settle call checked below means the hub
  // handled them itself and not that nobody could.
  modules.story = std::make_unique<FakeModule>(
      "story", &log,
      std::vector<std::string>{"story.save_cinematic_checkpoint", "story.clear_cinematic_checkpoint"});
  tv::GameDataCenter hub(std::move(modules), base_state());
  // One list for both signals, because their order relative to each other is part of what is
  // tested.
  std::vector<std::string> order;
  hub.command_dispatched.connect([&](const Value&, const Value&) { order.push_back("dispatched"); });
  hub.state_changed.connect([&] { order.push_back("changed"); });

  // Two values are not in their stored form: the script id is a number and the page is negative.
  // The checkpoint must hold the text "12" and page 0.
  const Value saved = hub.dispatch(Value{
      {"type", "story.save_cinematic_checkpoint"}, {"script_id", 12}, {"node_id", "n2"}, {"page_index", -3}});
  const Value checkpoint = {{"script_id", "12"}, {"node_id", "n2"}, {"page_index", 0}};
  EXPECT_EQ(saved["checkpoint"], checkpoint);
  // The base state has no cinematic_state, and the report gives an empty object as the value
  // before it.
  EXPECT_EQ(saved["changes"],
            (Value{{"cinematic_state", Value{{"before", Value::object()}, {"after", checkpoint}}}}));
  EXPECT_EQ(hub.state()["cinematic_state"], checkpoint);
  // Clearing leaves an empty object under the key and does not remove it, so readers find a
  // dictionary in either case.
  const Value cleared = hub.dispatch(Value{{"type", "story.clear_cinematic_checkpoint"}});
  EXPECT_EQ(hub.state()["cinematic_state"], Value::object());
  EXPECT_EQ(tv::get_string(cleared, "feedback_mode"), "silent");
  // Each command sends its result first and the change of state second, also when nothing is
  // written to the action log.
  EXPECT_EQ(order, (std::vector<std::string>{"dispatched", "changed", "dispatched", "changed"}));
  EXPECT_TRUE(tv::array_ref(hub.state(), "action_log").empty());
  EXPECT_FALSE(log.has("settle:story"));
  // Preview skips the internal branch and asks the story engine.
  hub.preview(Value{{"type", "story.save_cinematic_checkpoint"}});
  EXPECT_TRUE(log.has("preview:story"));
}

TEST(GameDataCenterTest, NotificationPayloadsAreCutCopies) {
  // Four dictionaries deep, so that both cuts, at depth 3 for the command and at depth 4 for the
  // result, fall inside it.
  Value deep = Value{{"a", Value{{"b", Value{{"c", Value{{"d", 1}}}}}}}};
  CallLog log;
  tv::GameModules modules;
  auto cooking = std::make_unique<FakeModule>("cooking", &log, std::vector<std::string>{"cooking.begin"});
  // The result mixes an internal key, an over-deep value and a node with a spare field, one for
  // each way in which the payload is trimmed.
  cooking->settle_fn = [deep](const Value&, const Value&) {
    return Value{{"effects", Value::object()},
                 {"result", Value{{"success", true},
                                  {"title", "开火"},
                                  {"checkpoint", "internal"},
                                  {"quest_progress", Value::array({deep})},
                                  {"node", Value{{"id", "n1"}, {"body", "灶上"}, {"extra", 1}}}}}};
  };
  modules.cooking = std::move(cooking);
  tv::GameDataCenter hub(std::move(modules), base_state());
  Value command_payload, result_payload;
  // Copies both payloads, since the references are used again after the signal has returned.
  hub.command_dispatched.connect([&](const Value& c, const Value& r) {
    command_payload = c;
    result_payload = r;
  });
  // Asks for silent feedback in the command itself, which a command may do for its own result.
  const Value result =
      hub.dispatch(Value{{"type", "cooking.begin"}, {"feedback_mode", "silent"}, {"deep", deep}});
  EXPECT_EQ(tv::get_string(result, "feedback_mode"), "silent");
  // The caller's result stays silent, while listeners are told page_custom. The two must be
  // checked apart, because a listener does not see the caller's copy.
  EXPECT_EQ(tv::get_string(result_payload, "feedback_mode"), "page_custom");
  // The internal key is taken out of the copy that is sent round and stays in the one returned.
  EXPECT_FALSE(tv::has(result_payload, "checkpoint"));
  EXPECT_TRUE(tv::has(result, "checkpoint"));
  // Command depth 3: command > deep > a survive; deep.a.b is cut to an empty dictionary.
  EXPECT_EQ(command_payload["deep"]["a"], (Value{{"b", Value::object()}}));
  // Result depth 4: quest_progress[0].a.b.c is cut to an empty dictionary.
  EXPECT_EQ(result_payload["quest_progress"][0]["a"]["b"], (Value{{"c", Value::object()}}));
  // The node is rebuilt to a fixed form: body arrives as text, the missing title and
  // scene_asset_id become empty strings, and extra is dropped.
  EXPECT_EQ(result_payload["node"],
            (Value{{"id", "n1"}, {"title", ""}, {"text", "灶上"}, {"scene_asset_id", ""}}));
}

// The payloads are built only while someone listens: whatever the listeners
// before it (none, gone, one-shot spent), each dispatch reaches every live
// listener with the whole cut copy, the same as a hub always listened to.
TEST(GameDataCenterTest, EveryDispatchReachesTheListenersLiveAtItsTime) {
  // Deriving from Trackable ties a connection to this object's life, so destroying the owner is
  // how the test ends that connection.
  struct Owner : tv::Trackable {};
  struct Step {
    const char* name;
    // Sets up or removes listeners just before the step's dispatch. It receives the round's own
    // list of heard payloads and the owner shared by all the steps.
    std::function<void(tv::GameDataCenter&, std::vector<Value>&, std::unique_ptr<Owner>&)> before;
    size_t heard;  // payloads the listeners of this step take
  };
  const Value command = Value{{"type", "cooking.begin"}, {"feedback_mode", "silent"}};
  // The listener writes into the heard list of the round that connected it, and that list ends
  // with the round. No listener may therefore live to hear a later dispatch: the owner is reset in
  // the next step, the one-shot spends itself, and the plain pair comes last.
  auto listen = [](std::vector<Value>& heard) {
    return [&heard](const Value& c, const Value& r) { heard.push_back(Value{{"c", c}, {"r", r}}); };
  };
  // The steps build on one another and their order matters. Each state without listeners follows
  // one that had some, apart from the first, so a hub that remembered an old answer to "is anyone
  // listening" would fail at one of the changes.
  const Step steps[] = {
      {"nobody listens", [](auto&, auto&, auto&) {}, 0},
      {"an owned listener",
       [&](auto& hub, auto& heard, auto& owner) {
         owner = std::make_unique<Owner>();
         hub.command_dispatched.connect(owner.get(), listen(heard));
       },
       1},
      {"its owner gone", [](auto&, auto&, auto& owner) { owner.reset(); }, 0},
      {"a one-shot listener",
       [&](auto& hub, auto& heard, auto&) {
         hub.command_dispatched.connect(listen(heard), tv::CONNECT_ONE_SHOT);
       },
       1},
      {"the one-shot spent", [](auto&, auto&, auto&) {}, 0},
      {"two listeners",
       [&](auto& hub, auto& heard, auto&) {
         hub.command_dispatched.connect(listen(heard));
         hub.command_dispatched.connect(listen(heard));
       },
       2},
  };
  // What a hub listened to from its start hears of the same command.
  Value expected;
  {
    CallLog log;
    tv::GameModules modules;
    modules.cooking =
        std::make_unique<FakeModule>("cooking", &log, std::vector<std::string>{"cooking.begin"});
    tv::GameDataCenter hub(std::move(modules), base_state());
    hub.command_dispatched.connect([&](const Value& c, const Value& r) {
      expected = Value{{"c", c}, {"r", r}};
    });
    hub.dispatch(command);
  }
  // Without this an empty expected value could hide a reference hub that never sent anything.
  ASSERT_TRUE(tv::has(expected["r"], "success"));
  CallLog log;
  tv::GameModules modules;
  modules.cooking = std::make_unique<FakeModule>("cooking", &log, std::vector<std::string>{"cooking.begin"});
  // One hub for all the steps, unlike the reference hub, so that it carries the history of its
  // earlier listeners.
  tv::GameDataCenter hub(std::move(modules), base_state());
  std::unique_ptr<Owner> owner;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    std::vector<Value> heard;
    step.before(hub, heard, owner);
    hub.dispatch(command);
    // Stops at a wrong count: a missing payload would otherwise leave the loop below with nothing
    // to compare.
    ASSERT_EQ(heard.size(), step.heard);
    for (const Value& payload : heard) EXPECT_EQ(payload, expected);
  }
}

TEST(GameDataCenterTest, MilestonesListedEveryTimeButGossipAndRewardsOnce) {
  CallLog log;
  tv::GameModules modules;
  modules.farm = std::make_unique<FakeModule>("farm", &log, std::vector<std::string>{"farm.select_plot"});
  auto detector = std::make_unique<tv::test::FakeMilestones>();
  // Reports the same milestone whenever it is asked, leaving it to the hub to notice that the
  // milestone is not new.
  detector->answer =
      Value::array({Value{{"id", "first_field"}, {"on_reach", Value{{"set_flag", "praised"}}}}});
  modules.milestone_detector = std::move(detector);
  Value state = base_state();
  state["recent_milestone_gossip"] = Value::array();
  // Fills the list to ten, so the new entry has room only if an old one leaves.
  for (int i = 0; i < 10; ++i)
    state["recent_milestone_gossip"].push_back(
        Value{{"milestone_id", "old" + std::to_string(i)}, {"trigger_day", 1}});
  tv::GameDataCenter hub(std::move(modules), state);
  Value first = hub.dispatch(Value{{"type", "farm.select_plot"}});
  // The milestone is named in the result of the command that triggered it.
  EXPECT_EQ(first["triggered_milestones"].size(), 1u);
  const Value& gossip = tv::array_ref(hub.state(), "recent_milestone_gossip");
  EXPECT_EQ(gossip.size(), 10u);  // the oldest dropped
  EXPECT_EQ(tv::get_string(gossip.back(), "milestone_id"), "first_field");
  // The on_reach effects were applied on this first occasion.
  EXPECT_TRUE(tv::get_bool(tv::dict_ref(hub.state(), "story_flags"), "praised"));

  // Carries the gossip list over but clears the flags. The hub can then know the milestone only
  // from the list, and a reward given again would show as the flag coming back.
  Value state2 = hub.state();
  state2["story_flags"] = Value::object();
  tv::GameModules again;
  again.farm = std::make_unique<FakeModule>("farm", &log, std::vector<std::string>{"farm.select_plot"});
  auto detector2 = std::make_unique<tv::test::FakeMilestones>();
  detector2->answer =
      Value::array({Value{{"id", "first_field"}, {"on_reach", Value{{"set_flag", "praised"}}}}});
  again.milestone_detector = std::move(detector2);
  tv::GameDataCenter hub2(std::move(again), state2);
  Value second = hub2.dispatch(Value{{"type", "farm.select_plot"}});
  // The result lists it again, because the detector reported it again.
  EXPECT_EQ(second["triggered_milestones"].size(), 1u);
  // The count alone would also be 10 if one entry had pushed out another; the flag checked next
  // shows that the reward was not repeated.
  EXPECT_EQ(tv::array_ref(hub2.state(), "recent_milestone_gossip").size(), 10u);
  EXPECT_FALSE(tv::get_bool(tv::dict_ref(hub2.state(), "story_flags"), "praised"));
}

TEST(GameDataCenterTest, RefusedCommandsKeepTheSnapshotCache) {
  // One cloth per accepted command, enough to tell the later record from the earlier one.
  Road road(base_state(), {"farm.plant_crop"}, Value{{"inventory_change", Value{{"cloth", 1}}}});
  // Holding this pointer keeps the first record alive, which the last check relies on.
  auto before = road.hub->snapshot();
  road.hub->dispatch(Value{{"type", "nobody.handles_this"}});
  EXPECT_EQ(road.hub->snapshot(), before);  // same record, earlier action log
  // The refusal did write a log entry into the state, as the refusal table shows, but the cached
  // record still has the log from before it. A snapshot is thus not the place to look for refused
  // commands.
  EXPECT_TRUE(tv::array_ref(*before, "action_log").empty());
  road.hub->dispatch(Value{{"type", "farm.plant_crop"}});
  auto after = road.hub->snapshot();
  EXPECT_NE(after, before);
  // 2 + 1 = 3, read from a record that was built after the accepted command.
  EXPECT_EQ(tv::get_int(tv::dict_ref(*after, "inventory"), "cloth"), 3);
  EXPECT_EQ(tv::get_int(tv::dict_ref(*before, "inventory"), "cloth"), 2);  // a holder keeps its copy
}

TEST(GameDataCenterTest, NewChapterStartsAtDayOneWithSanitisedProfile) {
  struct Case {
    Value options;
    std::string profile;
  };
  // No profile and an unknown one both end as android_demo; a known one is kept.
  for (const auto& c : std::vector<Case>{{Value::object(), "android_demo"},
                                         {Value{{"build_profile", "standard"}}, "standard"},
                                         {Value{{"build_profile", "turbo"}}, "android_demo"}}) {
    auto hub = tv::GameDataCenter::new_chapter1(c.options);
    EXPECT_EQ(hub->build_profile(), c.profile);
    const Value& s = hub->state();
    // The profile is written into the state as well as held by the hub, and both must show the
    // cleaned value.
    EXPECT_EQ(tv::get_string(s, "build_profile"), c.profile);
    EXPECT_EQ(s["calendar_clock"], (Value{{"absolute_day", 1}, {"shichen", 0}}));
    EXPECT_EQ(tv::get_int(s, "day"), 1);
    EXPECT_EQ(tv::get_string(s, "day_phase"), "dawn");
    EXPECT_EQ(tv::get_int(s, "prestige"), 0);
  }
  // Reading the options out of a save passes "turbo" on as it is. The fallback happens later, in
  // new_chapter1, so a caller of this function must not take its answer for a checked profile.
  EXPECT_EQ(tv::get_string(tv::GameDataCenter::chapter1_options_from_save(
                               Value{{"state", Value{{"build_profile", "turbo"}}}}),
                           "build_profile"),
            "turbo");
  // The input names just two settings and gives one of them a negative count, so the answer shows
  // both the filling in and the correcting.
  const Value ads = tv::GameDataCenter::_normalize_ads_config(
      Value{{"ads", Value{{"rewarded_rewind_max_per_run", -4}, {"provider", "x"}}}});
  // The missing settings are added, so a reader can count on the full set of keys whatever the
  // file held.
  EXPECT_EQ(ads["ads"].size(), 18u);
  // The count of -4 is replaced by 1; it is not carried over and does not become 0.
  EXPECT_EQ(tv::get_int(ads["ads"], "rewarded_rewind_max_per_run"), 1);
  EXPECT_EQ(tv::get_string(ads["ads"], "rewarded_placement_id"), "run_rewind_once");
}

// The night's rest is gated by the home bar's card: through the record a
// screen holds, through the cards alone when no screen holds one, or through
// what an earlier home record kept (stale once its reads were written), with
// the same answer and the same reason.
TEST(GameDataCenterTest, TheRestGateReadsTheBarWhetherOrNotAScreenHoldsTheHomeRecord) {
  // The same command goes to all the hubs below, so their answers can be compared word for word.
  const Value rest = Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
  // Returns a copy of the card, which therefore outlives the record it was found in, and an empty
  // object when the bar has no such card.
  auto rest_card = [](const Value& home) {
    for (const Value& card : tv::array_ref(home, "actions"))
      if (tv::get_string(card, "id") == "rest_conserve") return card;
    return Value::object();
  };
  // Serves only to produce real states: one before the waking story is read and one after. The
  // moments below are then written into other hubs.
  auto start = tv::GameDataCenter::new_chapter1();
  const Value waking = start->state();
  start->dispatch(Value{{"type", "mainline.consume_story"}});
  const Value read = start->state();
  // The event and the raid take the bar once no beat is playing.
  Value event = read;
  // Clearing the flow removes the beat that would otherwise hold the bar ahead of the event.
  event["mainline_flow"] = Value::object();
  event["chapter1_phase"]["pending_event"] = Value{{"id", "refugee_arrival"}};
  Value raid = read;
  raid["mainline_flow"] = Value::object();
  // The other way to close the rest: a raid at its deployment, with no event pending from this
  // test.
  raid["manor"]["night_raid"]["stage"] = "deployment";
  struct Moment {
    const char* name;
    Value state;
    // Whether the rest must be refused at this moment; the card's state and the command's answer
    // are both held against it.
    bool locked;
  };
  const Moment moments[] = {{"a new game, the waking story unread", waking, true},
                            {"the story read", read, false},
                            {"a household event open", event, true},
                            {"a night raid at its deployment", raid, true}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    // The three hubs differ in what they know of the home record: this one builds it for the
    // moment under test, unseen never builds one, and earlier has one that no longer fits.
    auto shown = tv::GameDataCenter::new_chapter1();
    auto unseen = tv::GameDataCenter::new_chapter1();
    // Read its home record on the waking morning (a screen still holds it),
    // then the moment was written in.
    auto earlier = tv::GameDataCenter::new_chapter1();
    // The pointer stays in scope for the whole round, as it would with a screen left open, so the
    // old record is still alive when the state is replaced.
    const auto morning = earlier->snapshot_home();
    shown->replace_state(m.state);
    unseen->replace_state(m.state);
    earlier->replace_state(m.state);
    const Value card = rest_card(*shown->snapshot_home());
    // An empty card has no state and would count as not locked, so a missing card could slip
    // through the unlocked row.
    ASSERT_FALSE(card.empty());
    EXPECT_EQ(tv::get_string(card, "state") == "locked", m.locked);
    // Guards the premise of the comparison: were a current home record present in either hub, all
    // three would take the same road.
    ASSERT_FALSE(unseen->home_snapshot_cached());
    ASSERT_FALSE(earlier->home_snapshot_cached());
    // Its answer is the standard for the other two, so this hub must dispatch first and just once.
    const Value held = shown->dispatch(rest);
    EXPECT_EQ(tv::get_bool(held, "success"), !m.locked) << held;
    if (m.locked) {
      // The player reads the same reason in the refusal as on the card.
      EXPECT_EQ(tv::get_string(held, "body"), tv::get_string(card, "disabled_reason"));
    }
    for (auto* hub : {unseen.get(), earlier.get()}) {
      EXPECT_EQ(tv::canonical_json(hub->dispatch(rest)), tv::canonical_json(held));
      // Compares the states too, since equal answers could still hide a different settlement of
      // the night.
      EXPECT_EQ(tv::canonical_json(hub->state()), tv::canonical_json(shown->state()));
    }
  }
  // A home record a screen still holds, then a write that opens the rest: its cards no longer hold.
  auto kept = tv::GameDataCenter::new_chapter1();
  const auto shown_before = kept->snapshot_home();
  // Makes sure that the held record really refuses the rest; otherwise the success at the end
  // would prove nothing about stale cards.
  ASSERT_EQ(tv::get_string(rest_card(*shown_before), "state"), "locked");
  kept->dispatch(Value{{"type", "mainline.consume_story"}});
  EXPECT_TRUE(tv::get_bool(kept->dispatch(rest), "success"));
}

// The set-up moves every slice no later reader needs into its module: what the
// hub and its modules read afterwards must still be whole, equal to a fresh load.
TEST(GameDataCenterTest, NewChapterKeepsEverySliceItReadsLater) {
  for (const std::string profile : {"android_demo", "standard"}) {
    SCOPED_TRACE(profile);
    // Loaded apart from the hub, so moves made while the hub is set up cannot empty the side it is
    // compared with.
    const tv::Chapter1Content c = tv::Chapter1ContentLoader(profile, Value::object()).load_all();
    // Two empty catalogues would be equal as well, so the loaded one must have items for the
    // comparison to mean anything.
    ASSERT_FALSE(tv::array_ref(c.item_catalog, "items").empty());
    auto hub = tv::GameDataCenter::new_chapter1(Value{{"build_profile", profile}});
    EXPECT_EQ(hub->balance(), c.balance);
    EXPECT_EQ(hub->item_catalog(), c.item_catalog);
    EXPECT_EQ(hub->food_items(), c.food_items);
    EXPECT_EQ(hub->roster_config(), c.roster_config);

    const tv::GameModules& m = hub->modules();
    // The number of endings is read from the concrete class, hence the cast. It gives nullptr if
    // the slot holds another type, and the next line stops the test then.
    const auto* run = dynamic_cast<const tv::RunLifecycleSystem*>(m.run_lifecycle.get());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->endings().size(), tv::array_ref(c.endings, "endings").size());
    const auto* story = dynamic_cast<const tv::StoryEventNodeEngine*>(m.story.get());
    ASSERT_NE(story, nullptr);
    // at(0) throws when the list is empty, so missing scripts fail here and not as an unexplained
    // lookup.
    const Value& first_script = tv::array_ref(c.scripts, "scripts").at(0);
    EXPECT_FALSE(story->script_for_id(tv::get_string(first_script, "script_id")).empty());
    ASSERT_FALSE(tv::array_ref(c.story_nodes, "nodes").empty());
    // Needs the story nodes to be in the engine and the opening state to point at one of them.
    EXPECT_FALSE(story->current_node(hub->state()).empty());
    const auto* squad = dynamic_cast<const tv::SquadSystem*>(m.squad.get());
    ASSERT_NE(squad, nullptr);
    // Compares counts, which is enough to show a member list that was moved away before the squad
    // received it.
    EXPECT_EQ(squad->members().size(), tv::array_ref(c.squad_config, "members").size());
  }
}

// A traced set is looked at only when it wrote a member the fate metrics read:
// each set that moves one takes its entry, one that moves none adds nothing.
TEST(GameDataCenterTest, ATracedSetTakesAnEntryWhenItMovesAFateMetric) {
  struct Case {
    const char* name;
    Value effects;
    const char* metric;  // nullptr: no entry
  };
  // The metric need not carry the name of the key that was written: npc_affections in the
  // long-form change shows up as qingyi_relation. The last row writes a real resource that no
  // metric reads.
  const std::vector<Case> cases = {
      {"the purse", Value{{"currency_change", Value{{"silver_wen", 30}}}}, "silver_wen"},
      {"the household's health", Value{{"resource_change", Value{{"household_health", -5}}}},
       "household_health"},
      {"the pressure, through the long form",
       Value{{"chapter1_longform_change", Value{{"threat", Value{{"liu_pressure", 7}}}}}}, "liu_pressure"},
      {"the wife's regard, through the long form",
       Value{{"chapter1_longform_change", Value{{"npc_affections", Value{{"vuz", 9}}}}}}, "qingyi_relation"},
      {"the manor's defence", Value{{"manor_change", Value{{"defense_score", 33}}}}, "defense_score"},
      {"nothing the metrics read", Value{{"resource_change", Value{{"prestige", 2}}}}, nullptr},
  };
  // Passing this as the second argument makes the set a traced one. The plain apply_effects calls
  // elsewhere in these tests leave it out.
  const Value context = Value{{"source_type", "daily"}, {"source_id", "test"}, {"title", "日结"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = tv::GameDataCenter::new_chapter1();
    // Counted and not assumed to be zero, so entries from the start of a chapter do not disturb
    // the check.
    const size_t before = tv::array_ref(tv::dict_ref(hub->state(), "run_state"), "fate_ledger").size();
    ASSERT_TRUE(hub->apply_effects(c.effects, context));
    // Fetched again after the set, because the state may have been rebuilt in the meantime.
    const Value& ledger = tv::array_ref(tv::dict_ref(hub->state(), "run_state"), "fate_ledger");
    if (c.metric == nullptr) {
      EXPECT_EQ(ledger.size(), before);
      continue;
    }
    // One entry for the whole set, however many metrics it moved.
    ASSERT_EQ(ledger.size(), before + 1);
    const Value& changes = tv::array_ref(ledger.back(), "changes");
    // Looks for the metric among the changes without demanding that it be the only one, since one
    // set may move several.
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&c](const Value& change) {
      return tv::get_string(change, "metric") == c.metric;
    }));
  }
}

// The snapshot asks every source row's gate in one batch; each answer must be
// the one the hub's own preview gives for that command, gates included.
TEST(GameDataCenterTest, PreviewEachAnswersAsPreviewDoesOneByOne) {
  auto hub = tv::GameDataCenter::new_chapter1();
  // A copy taken before any case, so that each case can begin from the same new game.
  const Value start = hub->state();

  // Every source row's command, then the edges the modules answer by themselves.
  std::vector<Value> commands;
  // Copied out of the shared record, so the loops below walk over a value the test owns while the
  // hub works on.
  const Value snap = *hub->snapshot();
  for (const auto& [item_id, item] :
       tv::dict_ref(tv::dict_ref(snap, "resource_source_overview"), "items").items()) {
    for (const Value& source : tv::array_ref(item, "sources"))
      commands.push_back(tv::get_value(source, "command"));
  }
  // A floor for the number of real rows. If the overview lost its layout the loop would collect
  // nothing, and the extra commands alone would still pass.
  ASSERT_GE(commands.size(), 20u);
  // Amounts of zero and far too many, ids that are unknown or absent, a type without a module, and
  // a value that is not a command at all. The batch must give the same answer as a single preview
  // for these too.
  for (const Value& extra : std::vector<Value>{
           Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 0}},
           Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 99999}},
           Value{{"type", "market.buy_material"}, {"item_id", "no_such_item"}},
           Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 2}},
           Value{{"type", "farm.harvest_plot"}, {"plot_id", 1}},
           Value{{"type", "farm.harvest_plot"}, {"plot_id", 99}},
           Value{{"type", "farm.harvest_plot"}},
           Value{{"type", "farm.select_plot"}, {"plot_id", 2}},
           Value{{"type", "resource.collect"}, {"source_id", "no_such_source"}},
           Value{{"type", "resource.collect"}},
           Value{{"type", "resource.prepare_household_compost"}},
           Value{{"type", "squad.start_expedition"}, {"task_id", "riverbed_water"}},
           Value{{"type", "squad.start_expedition"}},
           Value{{"type", "squad.select_task"}, {"task_id", "riverbed_water"}},
           Value{{"type", "squad.select_task"}, {"task_id", "no_such_task"}},
           Value{{"type", "squad.resolve_expedition"}},
           Value{{"type", "nobody.handles_this"}},
           Value(7),
       }) {
    commands.push_back(extra);
  }

  struct Case {
    const char* name;
    // Alters a copy of the starting state; the hub receives it only after the function has run.
    std::function<void(Value&)> change;
  };
  const std::vector<Case> cases = {
      {"new game", [](Value&) {}},
      {"no silver", [](Value& s) { s["market"]["silver_wen"] = 0; }},
      {"later day, sources used",
       [](Value& s) {
         // Moves only the clock, so the case also covers a state whose plain day still says 1 when
         // it is put into the hub.
         s["calendar_clock"] = Value{{"absolute_day", 9}, {"shichen", 3}};
         s["resource_economy"]["collected_once"] = Value::array({"wild_roots"});
       }},
      {"ripe plots, farm gated",
       [](Value& s) {
         // Ripe plots would allow the harvest by themselves. The three flags below then close the
         // farm at the water gate, so both ways must agree that the gate comes first.
         for (Value& plot : s["farm"]["plots"]) plot["harvest_ready"] = true;
         s["story_flags"]["first_meal_done"] = true;
         s["story_flags"]["first_water_secured"] = false;
         s["story_flags"]["dead_land_found"] = false;
       }},
      {"empty farm section", [](Value& s) { s["farm"] = Value::object(); }},
      {"run ended", [](Value& s) { s["run_state"]["status"] = "ending"; }},
      {"squad out",
       [](Value& s) {
         // An expedition that is still out, which affects what the squad commands may answer.
         s["squad"]["pending_expedition"] = Value{{"task_id", "riverbed_water"}};
       }},
      {"no squad section", [](Value& s) { s.erase("squad"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting again from the same copy keeps one case's changes out of the next.
    Value state = start;
    c.change(state);
    hub->replace_state(state);
    std::vector<const Value*> asked;
    // The batch takes pointers into commands, so that vector must not grow between here and the
    // call.
    for (const Value& command : commands) asked.push_back(&command);
    // Asked before the single previews and on the same state. The comparison relies on a preview
    // leaving the state as it was.
    const std::vector<Value> answers = hub->preview_each(asked);
    ASSERT_EQ(answers.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
      // Answers come back in the order of the questions, which is how index i joins the two.
      EXPECT_EQ(answers[i], hub->preview(commands[i])) << commands[i].dump();
    }
  }
  // No questions give no answers, without needing any particular state.
  EXPECT_TRUE(hub->preview_each({}).empty());
}

// The household's mirrored numbers are synced only in a set that moved what
// they are made from: after every set they must be what syncing gives now
// (after a long-form row, which comes after the sync, from the next set on),
// and every section a set changed must have moved.
// The calendar's date mirror is synced again only for another day or a calendar
// written since the last sync: after every clock step it is what a sync of the
// state gives, even when the calendar was written between two steps of one day.
TEST(GameDataCenterTest, TheCalendarsDateMirrorFollowsTheDayAndEveryWriteOfTheCalendar) {
  struct Set {
    const char* name;
    Value effects;
    // Whether the set contains a clock step, after which the mirror must be in order again.
    bool clock_moves;
  };
  // The sets run in sequence on one hub. An ordinary hour comes first so that the day is already
  // synced when the mirror is written over; the next hour stays on that day and must still repair
  // it.
  const Set sets[] = {
      {"an hour passes", Value{{"time_change", {{"shichen", 1}}}}, true},
      {"another hour of the same day", Value{{"time_change", {{"shichen", 1}}}}, true},
      {"the mirror written over", Value{{"calendar_change", {{"turn_index", 999}, {"day_of_month", 77}}}},
       false},
      {"an hour after the write", Value{{"time_change", {{"shichen", 1}}}}, true},
      {"written over and an hour in one set",
       Value{{"calendar_change", {{"turn_index", 555}}}, {"time_change", {{"shichen", 1}}}}, true},
      {"to the next day", Value{{"time_change", {{"force_next_day", true}}}}, true},
      {"an hour of the new day", Value{{"time_change", {{"shichen", 1}}}}, true},
  };
  auto hub = tv::GameDataCenter::new_chapter1();
  ASSERT_NE(hub->modules().calendar, nullptr);
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    ASSERT_TRUE(hub->apply_effects(set.effects));
    // Syncing is done on a copy. Doing it on the hub's own state would repair the very thing that
    // is being checked.
    Value synced = hub->state();
    hub->modules().calendar->sync_clock_mirror(synced);
    const Value& calendar = tv::dict_ref(hub->state(), "calendar");
    if (set.clock_moves) {
      EXPECT_EQ(tv::compact_json(calendar), tv::compact_json(synced["calendar"]));
    } else {
      // The written 999 stays until the clock next moves, so a reader between the two sees the
      // written value.
      EXPECT_EQ(tv::get_int(calendar, "turn_index"), 999);  // nothing syncs it without a clock step
    }
  }
  // Four single hours stay within day 1 and the forced rest leads to day 2, so both numbers end at
  // 2, with nothing left of 999 or 555.
  EXPECT_EQ(tv::get_int(tv::dict_ref(hub->state(), "calendar"), "turn_index"),
            tv::get_int(tv::dict_ref(hub->state(), "calendar_clock"), "absolute_day"));
}

TEST(GameDataCenterTest, HouseholdMirrorsFollowEverySetThatMovesWhatTheyRead) {
  struct Set {
    const char* name;
    Value effects;
    bool synced = true;  // the mirrors are in step once the set is applied
  };
  // The order carries the story: thirst is counted, then ended by water, and hunger is set before
  // the long-form close feeds the household. Each set after an unsynced one shows that the sync
  // was only put off.
  const Set sets[] = {
      {"thirst days counted with no water", Value{{"resource_set", {{"dehydration_days", 3}}}}},
      {"an unrelated set", Value{{"energy_gain", 1}}},
      // Water held ends the thirst days: a write of the goods alone.
      {"water comes in", Value{{"inventory_change", {{"clean_water", 2}}}}},
      {"the household goes hungry", Value{{"resource_change", {{"household_satiety", -100}}}}},
      {"starvation days counted", Value{{"resource_set", {{"household_starvation_days", 2}}}}},
      // The long-form row comes after the sync: the next set must sync it.
      {"a long-form close feeds the household",
       Value{{"chapter1_longform_change", {{"household_satiety", 20}}}}, false},
      {"an unrelated set after it", Value{{"energy_gain", 1}}},
      {"a long-form close names the older satiety", Value{{"chapter1_longform_change", {{"satiety", 0}}}},
       false},
      {"the clock moves", Value{{"time_change", {{"shichen", 1}}}}},
  };
  auto hub = tv::GameDataCenter::new_chapter1();
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    const Value before = hub->state();
    // Marks the point before the set, so that changed_since can be asked about this set alone.
    const uint64_t revision = hub->section_revisions().now();
    ASSERT_TRUE(hub->apply_effects(set.effects));
    Value synced = hub->state();
    // Applied to a copy, as a second sync: if the mirrors were already in step it changes nothing,
    // and any difference shows one that lagged behind.
    hub->modules().household_health->sync_legacy_mirrors(synced);
    // Rows marked false are left out here but not below: their sections must still be recorded as
    // moved.
    if (set.synced) {
      // Takes the list of sections from the applier itself, so a section added there is compared
      // here without editing the test.
      for (std::string_view section : tv::CommonEffectAppliers::mirror_reads())
        EXPECT_EQ(tv::compact_json(tv::get_value(hub->state(), section)),
                  tv::compact_json(tv::get_value(synced, section)))
            << section;
    }
    for (const auto& [section, value] : hub->state().items()) {
      // A null pointer means that the set created the section, which counts as a change and is
      // checked like the others.
      const Value* was = tv::find(before, section);
      if (was != nullptr && tv::compact_json(*was) == tv::compact_json(value)) continue;
      // The check goes one way. A section may be marked as moved without differing, but a
      // difference without a mark would let a cached record go on showing old values.
      EXPECT_TRUE(hub->section_revisions().changed_since(tv::HubSnapshotBuilder::Inputs{section}, revision))
          << section << " changed without moving";
    }
  }
  // The first set wrote 3, and the water that came in later brought it back to 0.
  EXPECT_EQ(tv::get_int(hub->state(), "dehydration_days"), 0);
  // The older satiety was written as 0 by a long-form close, and the sync in the following clock
  // set put the household's 20 back over it, for the child's number as well.
  EXPECT_EQ(tv::get_int(hub->state(), "satiety"), 20);
  EXPECT_EQ(tv::get_int(hub->state(), "child_satiety"), 20);
}

// A change of the fire's record writes the goods only through the starter
// items' top-up: a section the set changed must have moved, and the goods must
// stay put while nothing is short (they feed the home record's costly parts).
TEST(GameDataCenterTest, TheFiresRecordMovesTheGoodsOnlyWhenAStarterItemIsShort) {
  struct Set {
    const char* name;
    Value effects;
    // Whether the inventory section must be marked as moved by this set, in both directions: a
    // needless mark fails as well as a missing one.
    bool goods_move;
  };
  // Two kinds of row leave the goods alone: the fire still asleep, and the fire awake with the
  // bottle in hand. Emptying the bottle in between lets the same kind of change, a day's practice,
  // be seen once with a top-up and once without.
  const Set sets[] = {
      {"asleep: points only", Value{{"xinhuo_change", {{"points_delta", 1}}}}, false},
      {"woken with the bottle missing", Value{{"xinhuo_change", {{"activated", true}}}}, true},
      {"awake, the bottle held", Value{{"xinhuo_change", {{"points_delta", 1}}}}, false},
      {"the bottle taken away", Value{{"inventory_set", {{"suihua_bottle", 0}}}}, true},
      {"the day's practice, the bottle gone", Value{{"xinhuo_change", {{"daily_practice_day", 3}}}}, true},
      {"the day's practice, the bottle back", Value{{"xinhuo_change", {{"daily_practice_day", 4}}}}, false},
  };
  auto hub = tv::GameDataCenter::new_chapter1();
  ASSERT_NE(hub->modules().xinhuo, nullptr);
  // The second row expects the bottle to be missing when the fire wakes, so the chapter has to
  // begin without one.
  ASSERT_EQ(tv::get_int(tv::dict_ref(hub->state(), "inventory"), "suihua_bottle"), 0);
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    const Value before = hub->state();
    // Taken before the set for the comparison below; the same number serves for the goods and for
    // all the other sections.
    const uint64_t revision = hub->section_revisions().now();
    ASSERT_TRUE(hub->apply_effects(set.effects));
    const bool goods_moved =
        hub->section_revisions().changed_since(tv::HubSnapshotBuilder::Inputs{"inventory"}, revision);
    EXPECT_EQ(goods_moved, set.goods_move);
    for (const auto& [section, value] : hub->state().items()) {
      const Value* was = tv::find(before, section);
      if (was != nullptr && tv::compact_json(*was) == tv::compact_json(value)) continue;
      // The goods are covered here too, so a top-up that wrote the bottle without marking the
      // section would be caught even if the row expected no move.
      EXPECT_TRUE(hub->section_revisions().changed_since(tv::HubSnapshotBuilder::Inputs{section}, revision))
          << section << " changed without moving";
    }
  }
  // One bottle after two top-ups: the item is brought back to its starting count and does not pile
  // up with each change of the record.
  EXPECT_EQ(tv::get_int(tv::dict_ref(hub->state(), "inventory"), "suihua_bottle"), 1);
}

}  // namespace
