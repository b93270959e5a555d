// Snapshots through the hub: the caches and exactly when they drop, the keys
// the hub adds, the light, home, story and atmosphere read models, the monthly
// stories, and no id in any player-facing text.

#include "ui/gameplay/core/HubSnapshotBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "TestModules.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "support/PlayedGame.h"
#include "ui/gameplay/action/Chapter1ActionDirector.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/ResourceSourceOverview.h"
#include "ui/gameplay/core/StoryLogAppliers.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/objective/ActiveObjectiveResolver.h"
#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/resource/IResourceEconomySystem.h"
#include "ui/gameplay/resource/ResourceEconomySystem.h"
#include "ui/gameplay/run/RunLifecycleSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {
namespace {

using test::CallLog;

// A module double that also answers `build_snapshot` and counts the calls.
template <class Base>
class Overviewed : public Base {
 public:
  Overviewed(std::string name, CallLog* log, std::vector<std::string> handled = {})
      : Base(std::move(name), log, std::move(handled)) {}
  Value build_snapshot(const Value&) const override {
    ++built;
    return overview;
  }
  Value overview = Value::object();
  mutable int built = 0;
};

class FakeSurvival : public test::FakeModuleT<IFamineSurvivalSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  Value preview_action(const Value&, const std::string&) const override { return Value::object(); }
  Value get_available_actions(const Value&) const override { return Value::array(); }
};

class ReadingLongform : public test::FakeLongform {
 public:
  using FakeLongform::FakeLongform;
  Value preview_water_settlement(const Value&) const override { return water_preview; }
  Value water_ledger(const Value&) const override { return Value{{"daily_need", 3}}; }
  Value spoilage_forecast(const Value&) const override {
    return Value::array({Value{{"item_id", "radish"}, {"name", "萝卜"}, {"days_left", 2}}});
  }
  Value water_preview = Value::object();
};

using Module = Overviewed<test::FakeModule>;

class FakeStack : public IMainlineInterruptionStack {
 public:
  Value initial_state() const override {
    return Value{{"revision", 2}, {"entries", Value::array()}, {"completed", Value::array()}};
  }
  Value sync_pending_event(const Value& state) const override {
    return get_dict(state, "mainline_interruption_stack");
  }
  Value complete_event(const Value& state, const std::string&) const override {
    return get_dict(state, "mainline_interruption_stack");
  }
  Value ensure_state_defaults(const Value& raw) const override {
    Value out = raw.is_object() ? raw : initial_state();
    out["repaired"] = true;
    return out;
  }
};

Value base_state() {
  return Value{{"day", 4},
               {"calendar_clock", {{"absolute_day", 4}, {"shichen", 6}}},
               {"energy", 30},
               {"grain_sheng", 1.5},
               {"weather", "drought_dry"},
               {"inventory", {{"clean_water", 6}, {"dirty_water", 4}, {"radish", 4}}},
               {"economy", {{"daily_water_need", 4}, {"daily_food_need", 2.0}}},
               {"story_flags", Value::object()},
               {"action_log", Value::array()},
               {"village_attitude", -10}};
}

HubConfig items_config() {
  HubConfig config;
  config.item_catalog =
      Value{{"items", Value::array({
                          Value{{"id", "radish"},
                                {"name", "萝卜"},
                                {"inventory_unit", "jin"},
                                {"ration_value_per_jin", 0.5},
                                {"icon", "res://assets/items/radish.png"}},
                          Value{{"id", "clean_water"}, {"name", "干净井水"}, {"inventory_unit", "unit"}},
                      })}};
  return config;
}

// A hub with a farm module (handles "farm.plant_crop"), the given extras, and counters.
struct Hub {
  CallLog log;
  Module* farm = nullptr;
  std::unique_ptr<GameDataCenter> hub;

  explicit Hub(Value state = base_state(), std::function<void(GameModules&, CallLog&)> extra = nullptr,
               HubConfig config = items_config()) {
    GameModules modules;
    auto f = std::make_unique<Module>("farm", &log, std::vector<std::string>{"farm.plant_crop", "farm.fail"});
    f->overview = Value{{"plots", Value::array()}};
    f->settle_fn = [](const Value&, const Value& command) {
      const bool ok = get_string(command, "type") == "farm.plant_crop";
      return Value{{"effects", ok ? Value{{"inventory_change", {{"radish", 1}}}} : Value::object()},
                   {"result", Value{{"success", ok}, {"title", ok ? "种下了" : "种不下"}}}};
    };
    farm = f.get();
    modules.farm = std::move(f);
    if (extra) extra(modules, log);
    hub = std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
  }

  struct Cached {
    std::shared_ptr<const Value> full, farm, home;
  };
  Cached take() { return {hub->snapshot(), hub->snapshot_for_screen("farm"), hub->snapshot_home()}; }
};

// --- Caches -------------------------------------------------------------------

TEST(HubSnapshotBuilderTest, CachesHoldUntilTheStateChanges) {
  Hub h;
  const auto first = h.take();
  const auto again = h.take();
  EXPECT_EQ(first.full, again.full);
  EXPECT_EQ(first.farm, again.farm);
  EXPECT_EQ(first.home, again.home);
  EXPECT_EQ(h.farm->built, 2);  // once for the full snapshot, once for the farm screen
  EXPECT_EQ(h.hub->snapshot_for_screen("village"), first.full);  // any other name: the full snapshot
  EXPECT_NE(first.farm, first.full);
}

TEST(HubSnapshotBuilderTest, RefusalsBeforeTheModuleKeepEveryCache) {
  struct Row {
    const char* name;
    std::function<void(Value&)> setup;
    Value command;
    bool with_director;
  };
  const std::vector<Row> rows = {
      {"gate: the run has ended",
       [](Value& s) {
         s["run_state"] = Value{{"status", "ending"}};
       },
       Value{{"type", "farm.plant_crop"}}, false},
      {"gate: first water before the first hoe",
       [](Value& s) {
         s["story_flags"] = Value{{"first_meal_done", true}};
       },
       Value{{"type", "farm.plant_crop"}}, false},
      {"unknown type", [](Value&) {}, Value{{"type", "nobody.handles_this"}}, false},
      {"stale action context", [](Value&) {},
       Value{{"type", "farm.plant_crop"}, {"expected_stage_id", "stage_old"}}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value state = base_state();
    r.setup(state);
    Hub h(state, [&](GameModules& m, CallLog&) {
      if (r.with_director) m.action_director = std::make_unique<test::FakeDirector>();
    });
    const auto before = h.take();
    const Value result = h.hub->dispatch(r.command);
    EXPECT_FALSE(get_bool(result, "success"));
    const auto after = h.take();
    EXPECT_EQ(after.full, before.full);
    EXPECT_EQ(after.farm, before.farm);
    EXPECT_EQ(after.home, before.home);
    // The refusal is in the live action log, not yet in the cached snapshot.
    EXPECT_EQ(array_ref(h.hub->state(), "action_log").size(), 1u);
    EXPECT_TRUE(array_ref(*after.full, "action_log").empty());
  }
}

TEST(HubSnapshotBuilderTest, SettledCommandsAndOtherWritesDropEveryCache) {
  struct Row {
    const char* name;
    std::function<void(GameDataCenter&)> act;
  };
  const std::vector<Row> rows = {
      {"a successful command",
       [](GameDataCenter& hub) {
         hub.dispatch(Value{{"type", "farm.plant_crop"}});
       }},
      {"a refusal by the module itself",
       [](GameDataCenter& hub) {
         hub.dispatch(Value{{"type", "farm.fail"}});
       }},
      {"an internal metadata command",
       [](GameDataCenter& hub) {
         hub.dispatch(Value{{"type", "story.clear_cinematic_checkpoint"}});
       }},
      {"effects applied directly",
       [](GameDataCenter& hub) {
         hub.apply_effects(Value{{"set_flag", "well_found"}});
       }},
      {"a whole new state", [](GameDataCenter& hub) { hub.replace_state(base_state()); }},
      {"a monthly story read",
       [](GameDataCenter& hub) { hub.mark_monthly_story_read("ch1_act19_month2_grain"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Hub h;
    const auto before = h.take();
    r.act(*h.hub);
    EXPECT_FALSE(h.hub->snapshot_cached());
    EXPECT_FALSE(h.hub->home_snapshot_cached());
    const auto after = h.take();
    EXPECT_NE(after.full, before.full);
    EXPECT_NE(after.farm, before.farm);
    EXPECT_NE(after.home, before.home);
  }
  // Empty effects change nothing and keep the caches.
  Hub h;
  const auto before = h.take();
  h.hub->apply_effects(Value::object());
  EXPECT_EQ(h.hub->snapshot(), before.full);
}

TEST(HubSnapshotBuilderTest, CachesAreFilledIndependently) {
  Hub h;
  h.hub->snapshot_home();
  EXPECT_FALSE(h.hub->snapshot_cached());
  EXPECT_TRUE(h.hub->home_snapshot_cached());
  const auto held = h.hub->snapshot();
  h.hub->dispatch(Value{{"type", "farm.plant_crop"}});
  // A holder keeps its record; the new one shows the change.
  EXPECT_EQ(get_int(dict_ref(*held, "inventory"), "radish"), 4);
  EXPECT_EQ(get_int(dict_ref(*h.hub->snapshot(), "inventory"), "radish"), 5);
}

TEST(HubSnapshotBuilderTest, MonthlyStoryReadShowsInTheNextSnapshot) {
  Hub h;
  h.hub->snapshot();
  h.hub->mark_monthly_story_read("ch1_act19_month2_grain");
  EXPECT_TRUE(
      get_bool(dict_ref(*h.hub->snapshot(), "story_flags"), "monthly_story_read_ch1_act19_month2_grain"));
}

// --- The full snapshot --------------------------------------------------------------

const std::vector<std::string>& added_keys() {
  static const std::vector<std::string> keys = {"item_icons",
                                                "economy",
                                                "water",
                                                "food_overview",
                                                "ad_policy_overview",
                                                "release_overview",
                                                "survival_overview",
                                                "household_health_overview",
                                                "squad_overview",
                                                "trade_overview",
                                                "roster_overview",
                                                "pawn_overview",
                                                "run_overview",
                                                "venture_overview",
                                                "calendar_overview",
                                                "period_overview",
                                                "gameplay_evidence",
                                                "mainline_interruption_stack",
                                                "mainline",
                                                "action_context",
                                                "active_objective",
                                                "tracked_side_objective",
                                                "actions",
                                                "objective_action_ids",
                                                "quest_state",
                                                "active_home_objective",
                                                "active_village_objective",
                                                "story",
                                                "chapter1_replay_summary",
                                                "reputation",
                                                "gossip",
                                                "prestige",
                                                "farm_overview",
                                                "weather_overview",
                                                "market_overview",
                                                "resource_source_overview",
                                                "local_collection_overview",
                                                "manor_overview",
                                                "explore_overview",
                                                "storage_overview",
                                                "cooking_overview",
                                                "hunting_overview",
                                                "xinhuo_overview",
                                                "xinhuo_buffs",
                                                "clock_overview",
                                                "character_overview"};
  return keys;
}

TEST(HubSnapshotBuilderTest, FullSnapshotAddsItsKeysInOrderWithDefaultsForAbsentModules) {
  Hub h;
  const Value& snap = *h.hub->snapshot();
  ASSERT_EQ(added_keys().size(), 46u);
  std::vector<std::string> order;
  for (const auto& [key, value] : snap.items()) {
    if (std::find(added_keys().begin(), added_keys().end(), key) != added_keys().end()) order.push_back(key);
  }
  // "day", "energy", ... come first as the state holds them; "economy" and "water"
  // keep the state's place, so compare the added keys that the state lacks.
  std::vector<std::string> expected;
  for (const auto& key : added_keys()) {
    if (!has(base_state(), key)) expected.push_back(key);
  }
  std::vector<std::string> new_only;
  for (const auto& key : order) {
    if (!has(base_state(), key)) new_only.push_back(key);
  }
  EXPECT_EQ(new_only, expected);
  for (const auto& key : added_keys()) EXPECT_TRUE(has(snap, key)) << key;

  EXPECT_EQ(snap["farm_overview"], h.farm->overview);
  EXPECT_EQ(snap["market_overview"], Value::object());
  EXPECT_EQ(snap["gossip"], Value({{"title", "村里闲话"}, {"entries", Value::array()}}));
  EXPECT_EQ(snap["prestige"], 0);
  EXPECT_EQ(snap["storage_overview"], Value({{"spoilage_forecast", Value::array()}}));
  EXPECT_EQ(snap["chapter1_replay_summary"], Value({{"available", false}}));
  EXPECT_EQ(snap["story"]["chapter1_replay_summary"], snap["chapter1_replay_summary"]);
  EXPECT_EQ(snap["mainline_interruption_stack"], Value::object());
  EXPECT_EQ(snap["item_icons"], Value({{"radish", "res://assets/items/radish.png"}}));
  EXPECT_EQ(snap["water"], 10);
  EXPECT_EQ(snap["release_overview"]["channel"], "tap");
  EXPECT_EQ(snap["clock_overview"]["header_text"], "第4日 · 午后");
  // The local-collection panel always ends with hunting.
  EXPECT_EQ(snap["local_collection_overview"]["actions"].back()["id"], "hunting");
}

TEST(HubSnapshotBuilderTest, CheckpointStatesAndTheMigrationLogStayOut) {
  Value state = base_state();
  state["migration_log"] = Value::array({"old"});
  state["run_state"] =
      Value{{"status", "playing"},
            {"checkpoints", {{"cp_day3", {{"id", "cp_day3"}, {"day", 3}, {"state", base_state()}}}}}};
  Hub h(state);
  const Value& snap = *h.hub->snapshot();
  EXPECT_FALSE(has(snap, "migration_log"));
  const Value& cp = snap["run_state"]["checkpoints"]["cp_day3"];
  EXPECT_EQ(cp, Value({{"id", "cp_day3"}, {"day", 3}, {"state", {{"omitted", true}}}}));
  // The live state is untouched.
  EXPECT_TRUE(has(h.hub->state(), "migration_log"));
  EXPECT_TRUE(has(h.hub->state()["run_state"]["checkpoints"]["cp_day3"]["state"], "inventory"));

  Value listed = base_state();
  listed["run_state"] = Value{{"checkpoints", Value::array({Value{{"id", "a"}, {"state", base_state()}}})}};
  Hub l(listed);
  EXPECT_EQ((*l.hub->snapshot())["run_state"]["checkpoints"][0]["state"], Value({{"omitted", true}}));
}

// Sections stored under keys the hub sets (an old save, a stray write) keep their
// place in the record, but what is there is the hub's own record.
TEST(HubSnapshotBuilderTest, StoredSectionsUnderTheHubsKeysGiveWayInPlace) {
  Value state = Value::object();
  state["farm_overview"] = Value{{"stale", true}};
  state["day"] = 4;
  state["story"] = Value{{"stale", true}, {"chapter1_replay_summary", "old"}};
  state["inventory"] = Value{{"radish", 4}};
  state["xinhuo_buffs"] = "not a table";
  state["economy"] = Value{{"daily_water_need", 4}};
  state["character_overview"] = Value{{"stale", true}};
  state["village_attitude"] = -10;
  Hub h(state);
  const Value& snap = *h.hub->snapshot();
  std::vector<std::string> first;
  for (const auto& [key, value] : snap.items()) {
    if (first.size() == state.size()) break;
    first.push_back(key);
  }
  const std::vector<std::string> stored = {
      "farm_overview",   "day", "story", "inventory", "xinhuo_buffs", "economy", "character_overview",
      "village_attitude"};
  EXPECT_EQ(first, stored);
  EXPECT_EQ(snap["farm_overview"], h.farm->overview);
  EXPECT_FALSE(has(snap["story"], "stale"));
  EXPECT_EQ(snap["story"]["chapter1_replay_summary"], snap["chapter1_replay_summary"]);
  EXPECT_EQ(snap["xinhuo_buffs"], Value::object());
  EXPECT_FALSE(has(snap["character_overview"], "stale"));
  EXPECT_TRUE(has(snap["character_overview"], "player"));
  // The live economy is built from the stored section.
  EXPECT_EQ(snap["economy"]["daily_water_need"], 4);
  EXPECT_EQ(snap["economy"]["camp_water"], 0);
  // The live state keeps what it holds.
  EXPECT_EQ(h.hub->state()["story"]["stale"], true);
}

// The record's own keys are written into the places the state left them, the
// rest appended: whatever the state holds of them (and around them), each key
// holds its own value, first built and kept after a write, and the order is
// the state's, then the remaining own keys in the order screens expect.
TEST(HubSnapshotBuilderTest, OwnKeysLandInTheirPlacesWhateverTheStateHolds) {
  // The module-less hub's keys with the two enriched overviews, which it leaves out.
  std::vector<std::string> own_order = added_keys();
  own_order.insert(std::find(own_order.begin(), own_order.end(), "household_health_overview") + 1,
                   "workshop_overview");
  own_order.insert(std::find(own_order.begin(), own_order.end(), "manor_overview") + 1, "tech_overview");
  struct Row {
    const char* name;
    std::vector<std::string> stored;  // own keys the state holds, spread among its own
  };
  const std::vector<Row> rows = {
      {"none", {}},
      {"the first and the last", {"item_icons", "character_overview"}},
      {"the overviews built from the copied sources", {"tech_overview", "workshop_overview"}},
      {"a run of neighbours",
       {"clock_overview", "market_overview", "xinhuo_overview", "actions", "farm_overview"}},
  };
  auto keys_of = [](const Value& v) {
    std::vector<std::string> out;
    for (const auto& [key, value] : v.items()) out.push_back(key);
    return out;
  };
  auto write = [](GameDataCenter& hub) { hub.apply_effects(Value{{"set_flag", "well_found"}}); };
  Hub plain;
  const Value fresh = *plain.hub->snapshot();
  write(*plain.hub);
  const Value written = *plain.hub->snapshot();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value state = Value::object();
    size_t i = 0;
    const Value base = base_state();
    for (const auto& [key, value] : base.items()) {
      if (key == "economy") continue;  // a stored economy feeds the live one
      state[key] = value;
      if (i < r.stored.size()) state[r.stored[i++]] = Value{{"stale", true}};
    }
    for (; i < r.stored.size(); ++i) state[r.stored[i]] = Value{{"stale", true}};
    state["zz_note"] = "kept";  // no key of the record's own
    std::vector<std::string> expected = keys_of(state);
    for (const auto& key : own_order) {
      if (!has(state, key)) expected.push_back(key);
    }
    Value plain_state = state;
    for (const auto& key : r.stored) plain_state.erase(key);
    Hub plain_hub(plain_state);
    Hub h(state);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "first record" : "kept after a write");
      if (pass == 1) {
        write(*plain_hub.hub);
        write(*h.hub);
      }
      // The last record let go, so kept parts are moved out of it.
      const Value snap = *h.hub->snapshot();
      const Value want = *plain_hub.hub->snapshot();
      EXPECT_EQ(keys_of(snap), expected);
      for (const auto& key : own_order) EXPECT_EQ(snap[key], want[key]) << key;
      EXPECT_EQ(snap["zz_note"], "kept");
    }
  }
  // The home record: the fields the state holds in their order, then its own
  // keys (the water the state lacks among them), the two filled last where
  // they were placed.
  Hub home_hub;
  const Value& home = *home_hub.hub->snapshot_home();
  const std::vector<std::string> home_order = {"day",
                                               "calendar_clock",
                                               "economy",
                                               "energy",
                                               "grain_sheng",
                                               "story_flags",
                                               "village_attitude",
                                               "weather",
                                               "water",
                                               "food_overview",
                                               "survival_overview",
                                               "household_health_overview",
                                               "story",
                                               "story_overview",
                                               "chapter1_replay_summary",
                                               "reputation",
                                               "gossip",
                                               "prestige",
                                               "weather_overview",
                                               "clock_overview",
                                               "calendar_overview",
                                               "run_overview",
                                               "actions",
                                               "action_context",
                                               "quest_state",
                                               "mainline",
                                               "active_objective",
                                               "tracked_side_objective",
                                               "objective_action_ids",
                                               "active_home_objective",
                                               "active_village_objective",
                                               "local_collection_overview"};
  EXPECT_EQ(keys_of(home), home_order);
  EXPECT_EQ(home["clock_overview"], fresh["clock_overview"]);
  EXPECT_EQ(home["survival_overview"], fresh["survival_overview"]);
}

TEST(HubSnapshotBuilderTest, LiveEconomyWaterAndFood) {
  struct Row {
    const char* name;
    int64_t need;
    Value preview;
    double water_days;
    Value settlement;
  };
  const std::vector<Row> rows = {
      {"no water need", 0, Value::object(), 999.0, Value::object()},
      {"ten units over a need of four", 4, Value::object(), 2.5, Value::object()},
      {"the economy's water preview, six fields", 3,
       Value{{"daily_water_need", 3},
             {"daily_water_supply", 3.0},
             {"camp_water", -2},
             {"supply_source", "well"},
             {"summary", "井水够用"}},
       3.3,
       Value{{"daily_water_need", 3},
             {"daily_water_supply", 3},
             {"shortage", 0},
             {"dirty_water_used", 0},
             {"camp_water", 0},
             {"summary", "井水够用"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Value state = base_state();
    state["economy"]["daily_water_need"] = r.need;
    Hub h(state, [&](GameModules& m, CallLog& log) {
      auto lf = std::make_unique<ReadingLongform>("longform", &log);
      lf->water_preview = r.preview;
      m.longform = std::move(lf);
    });
    const Value& economy = (*h.hub->snapshot())["economy"];
    EXPECT_EQ(economy["camp_water"], 10);
    EXPECT_DOUBLE_EQ(economy["water_days"].get<double>(), r.water_days);
    EXPECT_EQ(economy["water_settlement_preview"], r.settlement);
    // 1.5 sheng + 4 jin of radish at 0.5 over a need of 2.0.
    EXPECT_DOUBLE_EQ(economy["food_days"].get<double>(), 1.8);
    EXPECT_EQ((*h.hub->snapshot())["storage_overview"]["spoilage_forecast"][0]["item_id"], "radish");
  }
}

TEST(HubSnapshotBuilderTest, AdPolicyNeedsTheMasterSwitch) {
  const Value off = HubSnapshotBuilder::ad_policy_overview(
      Value{{"ads", {{"enabled", false}, {"farm_labor_enabled", true}, {"rewarded_rewind_max_per_run", 0}}}});
  for (const auto& [key, value] : off.items()) {
    if (key.size() > 8 && key.substr(key.size() - 8) == "_enabled") {
      EXPECT_FALSE(value.get<bool>()) << key;
    }
  }
  EXPECT_EQ(off["rewarded_rewind_max_per_run"], 1);
  EXPECT_EQ(off["rewarded_placement_id"], "run_rewind_once");
  const Value on = HubSnapshotBuilder::ad_policy_overview(
      Value{{"ads", {{"enabled", true}, {"farm_labor_enabled", true}, {"rewarded_rewind_max_per_run", 3}}}});
  EXPECT_TRUE(on["farm_labor_enabled"].get<bool>());
  EXPECT_FALSE(on["hunting_refresh_enabled"].get<bool>());
  EXPECT_EQ(on["rewarded_rewind_max_per_run"], 3);
}

TEST(HubSnapshotBuilderTest, ModuleOverviewsFeedTheHubsOwnKeys) {
  Module* rep = nullptr;
  Module* manor = nullptr;
  Module* quest = nullptr;
  Hub h(base_state(), [&](GameModules& m, CallLog& log) {
    auto r = std::make_unique<Module>("reputation", &log);
    r->overview = Value{{"prestige", 12},
                        {"stage", "落魄人家"},
                        {"gossip", {{"title", "村里闲话"}, {"entries", Value::array({"李婶说你种红薯"})}}}};
    rep = r.get();
    m.reputation = std::move(r);
    auto mn = std::make_unique<Module>("manor", &log);
    mn->overview = Value{{"selected_building", {{"id", "well"}, {"current_level", 1}}}};
    manor = mn.get();
    m.manor = std::move(mn);
    auto q = std::make_unique<Module>("quest", &log);
    q->overview =
        Value{{"active_main", Value::object()}, {"active_home", {{"id", "q_home"}, {"scope", "home"}}}};
    quest = q.get();
    m.quest = std::move(q);
    auto s = std::make_unique<Overviewed<FakeSurvival>>("survival", &log);
    s->overview = Value{{"actions", Value::array({Value{{"id", "rest"}}})}};
    m.survival = std::move(s);
  });
  const Value& snap = *h.hub->snapshot();
  EXPECT_EQ(snap["prestige"], 12);
  EXPECT_EQ(snap["gossip"]["entries"][0], "李婶说你种红薯");
  EXPECT_EQ(snap["character_overview"]["player"]["prestige_stage"], "落魄人家");
  // Without the level-effects service the rows are empty lists.
  EXPECT_EQ(snap["manor_overview"]["selected_building"]["effect_rows"],
            Value({{"current", Value::array()}, {"next", Value::array()}}));
  // Without a director the survival actions are the home actions; without a
  // resolver the quest's first active objective is the objective.
  EXPECT_EQ(snap["actions"][0]["id"], "rest");
  EXPECT_EQ(snap["active_objective"]["id"], "q_home");
  EXPECT_EQ(snap["active_home_objective"]["id"], "q_home");
  EXPECT_EQ(snap["active_village_objective"], Value::object());
  EXPECT_EQ(rep->built, 1);
  EXPECT_EQ(manor->built, 1);
  EXPECT_EQ(quest->built, 1);
}

TEST(HubSnapshotBuilderTest, ReadServicesReplaceTheDefaults) {
  Value seen_gate;
  Hub h(base_state(), [](GameModules& m, CallLog& log) {
    auto main = std::make_unique<Module>("mainline", &log);
    main->preview_fn = [](const Value&, const Value& c) {
      return Value{{"available", false}, {"type", get_string(c, "type")}};
    };
    main->overview = Value{{"active_beat_id", "beat_1"}};
    m.mainline = std::move(main);
    auto mn = std::make_unique<Module>("manor", &log);
    mn->overview = Value{{"selected_building", {{"id", "well"}, {"current_level", 1}, {"target_level", 2}}}};
    m.manor = std::move(mn);
    m.interruption_stack = nullptr;
  });
  HubSnapshotBuilder::Services services;
  services.action_context = [](const Value&, const Value*) { return Value{{"stage_id", "stage_now"}}; };
  services.home_actions = [&](const Value&, const Value&, const Value& gate) {
    seen_gate = gate;
    return Value::array({Value{{"id", "story_card"}}});
  };
  services.active_objective = [](const Value&, const Value&, const Value& context, const Value& mainline,
                                 const Value&) {
    return Value{
        {"id", get_string(mainline, "active_beat_id")}, {"source", "side"}, {"stage", context["stage_id"]}};
  };
  services.objective_action_ids = [](const Value&) { return Value::array({"story_card"}); };
  services.level_effect_comparison = [](const Value&, const Value&, const std::string& id, int64_t from,
                                        int64_t to) {
    return Value{{"current", Value::array({id + std::to_string(from)})},
                 {"next", Value::array({id + std::to_string(to)})}};
  };
  const auto before = h.hub->snapshot();
  h.hub->set_read_services(services);
  const auto snap = h.hub->snapshot();
  EXPECT_NE(snap, before);
  EXPECT_EQ(seen_gate["type"], "mainline.consume_story");
  EXPECT_EQ((*snap)["actions"][0]["id"], "story_card");
  EXPECT_EQ((*snap)["action_context"]["stage_id"], "stage_now");
  EXPECT_EQ((*snap)["active_objective"]["id"], "beat_1");
  EXPECT_EQ((*snap)["active_village_objective"]["stage"], "stage_now");
  EXPECT_EQ((*snap)["objective_action_ids"], Value::array({"story_card"}));
  EXPECT_EQ((*snap)["manor_overview"]["selected_building"]["effect_rows"]["next"][0], "well2");
  // The home snapshot resolves the same way.
  EXPECT_EQ((*h.hub->snapshot_home())["actions"][0]["id"], "story_card");
}

// The action context is worked out once per build and handed to the bar and
// the objective's ids; the bar also gets those ids. Every home read is handed
// the quest overview of the same build, so none rebuilds the quest section.
TEST(HubSnapshotBuilderTest, ContextReadsAreHandedTheWorkedOutContext) {
  Hub h(base_state(), [](GameModules&, CallLog&) {});
  HubSnapshotBuilder::Services services;
  int contexts = 0;
  std::vector<Value> quest_seen;
  auto seen = [&quest_seen](const Value* quest) {
    quest_seen.push_back(quest != nullptr ? *quest : Value());
  };
  services.action_context = [&](const Value&, const Value* quest) {
    ++contexts;
    seen(quest);
    return Value{{"stage_id", "stage_now"}};
  };
  services.objective_action_ids_in_context = [&](const Value&, const Value& context, const Value* quest) {
    seen(quest);
    return Value::array({get_string(context, "stage_id") + "_goal"});
  };
  services.home_actions_in_context = [&](const Value&, const Value& context, const Value* ids, const Value&,
                                         const Value&, const Value* quest) {
    seen(quest);
    return Value::array(
        {Value{{"id", get_string(context, "stage_id")}, {"ids", ids != nullptr ? *ids : Value()}}});
  };
  h.hub->set_read_services(services);
  for (const bool home : {false, true}) {
    SCOPED_TRACE(home ? "home" : "full");
    quest_seen.clear();
    contexts = 0;
    const auto snap = home ? h.hub->snapshot_home() : h.hub->snapshot();
    EXPECT_EQ(contexts, 1);
    EXPECT_EQ((*snap)["objective_action_ids"], Value::array({"stage_now_goal"}));
    EXPECT_EQ((*snap)["actions"][0]["id"], "stage_now");
    EXPECT_EQ((*snap)["actions"][0]["ids"], Value::array({"stage_now_goal"}));
    ASSERT_EQ(quest_seen.size(), 3u);
    for (const Value& q : quest_seen) EXPECT_EQ(q, (*snap)["quest_state"]);
  }
}

TEST(HubSnapshotBuilderTest, InterruptionStackPassesThroughItsDefaults) {
  Value state = base_state();
  state["mainline_interruption_stack"] = Value{{"entries", "junk"}};
  Hub h(state, [](GameModules& m, CallLog&) { m.interruption_stack = std::make_unique<FakeStack>(); });
  EXPECT_EQ((*h.hub->snapshot())["mainline_interruption_stack"],
            Value({{"entries", "junk"}, {"repaired", true}}));
  EXPECT_FALSE(has(h.hub->state()["mainline_interruption_stack"], "repaired"));  // read only
}

// The packaged resource sources through the real module: every source gets a
// state, and the near-home ones reach the home panel.
TEST(HubSnapshotBuilderTest, PackagedResourceSourcesReachTheHomePanel) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  const auto text = files::read_text("res://ui/gameplay/data/resource_sources_chapter1.json");
  ASSERT_TRUE(text.has_value());
  const Value sources = parse_json(*text).value_or(Value::object());
  Value state = base_state();
  {
    ResourceEconomySystem probe(sources, Value::object());
    state["resource_economy"] = probe.initial_state();
  }
  state["resource_economy"]["last_reset_day"] = 4;
  Hub h(state, [&](GameModules& m, CallLog&) {
    m.resource_economy = std::make_unique<ResourceEconomySystem>(sources, Value::object());
  });
  const Value& snap = *h.hub->snapshot();
  const Value& items = snap["resource_source_overview"]["items"];
  ASSERT_FALSE(items.empty());
  for (const auto& [item_id, item] : items.items()) {
    for (const Value& source : item["sources"]) {
      EXPECT_FALSE(get_string(source, "acquisition_state_text").empty()) << item_id;
      EXPECT_TRUE(source["navigable"].is_boolean());
    }
  }
  const Value& actions = snap["local_collection_overview"]["actions"];
  EXPECT_GT(actions.size(), 2u);  // compost, at least one gathering, hunting
  const std::regex id_like("[a-z]+_[a-z0-9_]+");
  for (const Value& action : actions) {
    for (const Value& line : action["yield_lines"])
      EXPECT_FALSE(std::regex_search(line.get<std::string>(), id_like)) << line;
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(action, "title"))) << action["id"];
  }
  EXPECT_EQ(*h.hub->snapshot_home(), *h.hub->snapshot_home());
  EXPECT_EQ((*h.hub->snapshot_home())["local_collection_overview"], snap["local_collection_overview"]);
  PlayerFacingNames::reset_for_testing();
}

// --- Light, home, story and atmosphere ----------------------------------------------

TEST(HubSnapshotBuilderTest, LightScreensCopyOnlyTheirFields) {
  Hub h(base_state(), [](GameModules& m, CallLog& log) {
    m.storage = std::make_unique<Overviewed<test::FakeStorage>>("storage", &log);
  });
  const Value& farm = *h.hub->snapshot_for_screen("farm");
  EXPECT_EQ(farm["prestige"], 20);  // no prestige in the state: -10 + 30
  EXPECT_EQ(farm["farm_overview"], h.farm->overview);
  EXPECT_EQ(farm["energy"], 30);
  EXPECT_FALSE(has(farm, "action_log"));
  EXPECT_FALSE(has(farm, "storage_overview"));
  EXPECT_TRUE(has(farm, "ad_policy_overview"));

  const Value& storage = *h.hub->snapshot_for_screen("storage");
  EXPECT_TRUE(storage["storage_overview"]["spoilage_forecast"].is_array());
  EXPECT_EQ(storage["market"], Value::object());
  EXPECT_FALSE(has(storage, "farm_overview"));

  const Value& hunting = *h.hub->snapshot_for_screen("hunting");
  EXPECT_EQ(hunting["clock_overview"]["current_day"], 4);
  EXPECT_EQ(hunting["hunting"], Value::object());
  EXPECT_FALSE(has(hunting, "farm_overview"));

  Value with_prestige = base_state();
  with_prestige["prestige"] = 7;
  HubConfig offset = items_config();
  offset.balance = Value{{"reputation", {{"prestige_offset", 50}}}};
  Hub p(with_prestige, nullptr, offset);
  EXPECT_EQ((*p.hub->snapshot_for_screen("farm"))["prestige"], 7);
  Hub q(base_state(), nullptr, offset);
  EXPECT_EQ((*q.hub->snapshot_for_screen("farm"))["prestige"], 40);
}

TEST(HubSnapshotBuilderTest, HomeSnapshotHoldsItsFieldsAndThePanel) {
  Value state = base_state();
  state["chapter1_phase"] = Value{{"latest_summary", {{"available", true}, {"summary_day", 4}}}};
  Hub plain(state);
  const Value& home = *plain.hub->snapshot_home();
  EXPECT_EQ(home["day"], 4);
  EXPECT_FALSE(has(home, "inventory"));     // not one of its fields
  EXPECT_FALSE(has(home, "satiety"));       // the state holds none
  EXPECT_FALSE(has(home, "water_ledger"));  // no household economy
  EXPECT_FALSE(has(home, "resource_source_overview"));
  EXPECT_EQ(home["water"], 10);
  EXPECT_EQ(home["story"], home["story_overview"]);
  EXPECT_EQ(home["story"]["chapter1_replay_summary"]["summary_day"], 4);
  EXPECT_EQ(home["chapter1_replay_summary"]["summary_day"], 4);
  EXPECT_EQ(home["local_collection_overview"]["remaining_hours"], 6);

  Hub with_economy(state, [](GameModules& m, CallLog& log) {
    m.longform = std::make_unique<ReadingLongform>("longform", &log);
  });
  const Value& rich = *with_economy.hub->snapshot_home();
  EXPECT_EQ(rich["water_ledger"], Value({{"daily_need", 3}}));
  EXPECT_EQ(rich["food_need_breakdown"], Value::object());
  EXPECT_TRUE(has(rich, "hired_rations"));
}

TEST(HubSnapshotBuilderTest, StorySnapshotAndAtmosphere) {
  Value state = base_state();
  state["chapter1_phase"] = Value{{"latest_summary", {{"available", true}}}};
  state["cinematic_state"] = Value{{"script_id", "s1"}};
  state.erase("weather");
  Hub h(state, [](GameModules& m, CallLog& log) {
    auto story = std::make_unique<Module>("story", &log);
    story->overview = Value{{"current_node_id", "wake"}};
    m.story = std::move(story);
  });
  const Value story = h.hub->snapshot_story();
  EXPECT_EQ(story["story"], Value({{"current_node_id", "wake"}}));  // no replay summary here
  EXPECT_EQ(story["story_overview"], story["story"]);
  EXPECT_EQ(story["mainline"], Value::object());
  EXPECT_EQ(story["cinematic_state"]["script_id"], "s1");

  const Value air = h.hub->atmosphere_context();
  EXPECT_EQ(air["weather"], "drought_heat");
  EXPECT_EQ(air["hours_passed"], 6);
  EXPECT_EQ(air["calendar_overview"]["current_day"], 4);  // the clock overview
  EXPECT_EQ(air["calendar_overview"]["day_phase"], "afternoon");
  EXPECT_FALSE(h.hub->snapshot_cached());  // neither is cached nor fills a cache
}

TEST(HubSnapshotBuilderTest, MonthlyStoryToPlay) {
  auto at = [](int64_t day, bool summary_done, std::vector<std::string> read = {}) {
    Value flags =
        Value{{"chapter1_first_hour_complete", true}, {"chapter1_day30_summary_completed", summary_done}};
    for (const auto& id : read) flags["monthly_story_read_" + id] = true;
    return Value{{"calendar_clock", {{"absolute_day", day}, {"shichen", 0}}}, {"story_flags", flags}};
  };
  struct Row {
    const char* name;
    Value state;
    const char* script;
  };
  const std::vector<Row> rows = {
      {"month 4 with month 2 unread", at(95, true), "ch1_act19_month2_grain"},
      {"month 4 with months 2 and 3 read",
       at(95, true, {"ch1_act19_month2_grain", "ch1_act20_month3_grain_road"}),
       "ch1_act21_month4_short_linan"},
      {"everything up to now read", at(40, true, {"ch1_act19_month2_grain"}), ""},
      {"month 1 of the second year", at(361, true), ""},
      {"before the day-30 summary", at(95, false), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(HubSnapshotBuilder::monthly_story_to_play(r.state), r.script);
  }
  EXPECT_EQ(HubSnapshotBuilder::run_status(Value::object()), "playing");
  EXPECT_FALSE(HubSnapshotBuilder::xinhuo_is_activated(Value{{"xinhuo", "junk"}}));
}

// --- No id reaches a player-facing text ------------------------------------------

void collect_texts(const Value& v, std::vector<std::string>& out) {
  if (v.is_string()) {
    out.push_back(v.get<std::string>());
  } else if (v.is_structured()) {
    for (const auto& item : v) collect_texts(item, out);
  }
}

TEST(HubSnapshotBuilderTest, PlayerFacingTextsNeverHoldAnId) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  Value state = base_state();
  state["inventory"]["mystery_mash"] = 2;  // a food without a name of its own
  HubConfig config = items_config();
  config.item_catalog["items"].push_back(Value{{"id", "mystery_mash"},
                                               {"name", "mystery_mash"},
                                               {"inventory_unit", "jin"},
                                               {"ration_value_per_jin", 1.0}});
  Hub h(
      state,
      [](GameModules& m, CallLog& log) {
        auto sources = std::make_unique<Module>("resource_economy", &log);
        auto source = [](const char* id, const char* title) {
          return Value{{"source_id", id},
                       {"item_id", "clean_water"},
                       {"title", title},
                       {"yield_text", "2份"},
                       {"discovered", true},
                       {"unlocked", true},
                       {"remaining_today", 1},
                       {"target_route", "village_home"},
                       {"command", {{"type", "resource.collect"}, {"source_id", id}}}};
        };
        // Source titles that are ids themselves must not reach the panel.
        sources->overview =
            Value{{"items",
                   {{"clean_water",
                     {{"item_id", "clean_water"},
                      {"sources",
                       Value::array({source("well_water", "well_water"), source("river_scoop", "")})}}}}}};
        m.resource_economy = std::move(sources);
      },
      config);
  const std::regex id_like("[a-z]+_[a-z0-9_]+");
  std::vector<std::string> texts;
  collect_texts(*h.hub->snapshot(), texts);
  collect_texts(*h.hub->snapshot_home(), texts);
  int chinese = 0;
  for (const auto& text : texts) {
    if (!PlayerFacingNames::contains_chinese(text)) continue;
    ++chinese;
    EXPECT_FALSE(std::regex_search(text, id_like)) << text;
  }
  EXPECT_GT(chinese, 20);
  // A name that is only its id falls back to the food word.
  for (const Value& row : (*h.hub->snapshot())["food_overview"]["items"]) {
    if (row["item_id"] == "mystery_mash") {
      EXPECT_EQ(row["name"], "口粮");
    }
  }
  const Value& panel = (*h.hub->snapshot())["local_collection_overview"]["actions"];
  bool saw_well = false;
  for (const Value& action : panel) saw_well = saw_well || get_string(action, "id") == "well_water";
  EXPECT_TRUE(saw_well);
  PlayerFacingNames::reset_for_testing();
}

// A new game from the packaged data: every read model a screen gets.
TEST(HubSnapshotBuilderTest, ANewGamesReadModelsNeverShowAnId) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1();
  const std::regex id_like("[a-z]+_[a-z0-9_]+");
  std::vector<std::string> texts;
  collect_texts(*hub->snapshot(), texts);
  collect_texts(*hub->snapshot_home(), texts);
  for (const char* screen : {"farm", "storage", "hunting", "tech", "workshop"})
    collect_texts(*hub->snapshot_for_screen(screen), texts);
  size_t chinese = 0;
  for (const auto& text : texts) {
    if (!PlayerFacingNames::contains_chinese(text)) continue;
    ++chinese;
    EXPECT_FALSE(std::regex_search(text, id_like)) << text;
  }
  EXPECT_GT(chinese, 50u);
  EXPECT_EQ((*hub->snapshot())["clock_overview"]["header_text"], "第1日 · 拂晓");
  // The monthly scripts the home hub opens are found by id; "" finds nothing.
  EXPECT_FALSE(array_ref(hub->story_script_for_id("ch1_act19_month2_grain"), "node_ids").empty());
  EXPECT_EQ(hub->story_script_for_id(""), Value::object());
  EXPECT_EQ(GameDataCenter().story_script_for_id("ch1_act19_month2_grain"), Value::object());
  PlayerFacingNames::reset_for_testing();
}

// --- Revisions and the parts a rebuild takes over -------------------------------------

TEST(HubSnapshotBuilderTest, RevisionsMoveOnlyTheSectionsWritten) {
  using Revisions = HubSnapshotBuilder::Revisions;
  struct Case {
    const char* name;
    std::function<void(Revisions&)> write;
    std::vector<std::string_view> moved, kept;
  };
  const Value state = Value{{"roster", {{"members", Value::array()}}}, {"gut_risk", 3}};
  // Two of the sections the hub rewrites after every set, mostly to what they held.
  static const HubSnapshotBuilder::Inputs refreshed = {"roster", "gut_risk"};
  const std::vector<Case> cases = {
      {"one section", [](Revisions& r) { r.bump("farm"); }, {"farm", "*"}, {"market", "inventory"}},
      {"the whole state", [](Revisions& r) { r.bump_all(); }, {"farm", "market", "anything"}, {}},
      {"goods",
       [](Revisions& r) {
         r.bump_effects(Value{{"inventory_change", {{"radish", 1}}}});
       },
       {"inventory", "economy", "water"},
       {"farm", "calendar_clock"}},
      {"time",
       [](Revisions& r) {
         r.bump_effects(Value{{"time_change", {{"shichen", 2}}}});
       },
       // The calendar's date mirror moves with the clock's write, where it moved.
       {"calendar_clock", "day", "hours_passed"},
       {"inventory", "farm", "calendar"}},
      {"named household numbers",
       [](Revisions& r) {
         r.bump_effects(Value{{"resource_change", {{"energy", -2}, {"water", 3}}}});
       },
       {"energy", "water", "inventory", "economy"},
       {"farm", "household_health"}},
      // Only the household numbers' appliers refresh the live food and water days.
      {"a long-form change",
       [](Revisions& r) {
         r.bump_effects(Value{{"chapter1_longform_change", {{"threat", {{"official_attention", 40}}}}}});
         r.bump_effects(Value{{"chapter1_longform_delta", {{"population", {{"refugees", 2}}}}}});
       },
       {"threat", "population"},
       {"economy", "water", "inventory"}},
      {"a long-form change naming the economy",
       [](Revisions& r) {
         r.bump_effects(Value{{"chapter1_longform_change", {{"economy", {{"daily_food_need", 9}}}}}});
       },
       {"economy"},
       {"water", "threat"}},
      {"a key no table knows",
       [](Revisions& r) {
         r.bump_effects(Value{{"brand_new_change", {{"a", 1}}}});
       },
       {"farm", "market"},
       {}},
      {"a restored checkpoint",
       [](Revisions& r) {
         r.bump_effects(Value{{"checkpoint_restore", {{"id", "d7"}}}});
       },
       {"farm", "inventory"},
       {}},
      {"a refresh to the same value",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         r.bump_if_changed(state, refreshed);
       },
       {},
       {"roster", "gut_risk", "*"}},
      {"a refresh to another value",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         Value changed = state;
         changed["gut_risk"] = 4;
         r.bump_if_changed(changed, refreshed);
       },
       {"gut_risk"},
       {"roster"}},
      // Each section is found where it stands, wherever it stood when last seen.
      {"a refresh with the sections in another order",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         r.bump_if_changed(Value{{"gut_risk", 3}, {"roster", {{"members", Value::array()}}}}, refreshed);
       },
       {},
       {"roster", "gut_risk"}},
      {"another order and another value",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         r.bump_if_changed(Value{{"gut_risk", 4}, {"roster", {{"members", Value::array()}}}}, refreshed);
       },
       {"gut_risk"},
       {"roster"}},
      {"a section gone, then back in another place",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         r.bump_if_changed(Value{{"roster", {{"members", Value::array()}}}}, refreshed);
         const uint64_t gone = r.now();
         r.bump_if_changed(Value{{"gut_risk", 3}, {"energy", 1}, {"roster", {{"members", Value::array()}}}},
                           refreshed);
         EXPECT_TRUE(r.changed_since(HubSnapshotBuilder::Inputs{"gut_risk"}, gone));
       },
       {"gut_risk"},
       {"roster"}},
      // A bump of its own drops what was seen: the same value later still moves it.
      {"a refresh after a bump",
       [&state](Revisions& r) {
         r.note_refreshed(state);
         r.bump("roster");
         const uint64_t after = r.now();
         r.bump_if_changed(state, refreshed);
         EXPECT_TRUE(r.changed_since(HubSnapshotBuilder::Inputs{"roster"}, after));
       },
       {"roster"},
       {"gut_risk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Revisions r;
    r.bump("warm_up");
    const uint64_t built = r.now();
    c.write(r);
    for (std::string_view s : c.moved)
      EXPECT_TRUE(r.changed_since(HubSnapshotBuilder::Inputs{s}, built)) << s;
    for (std::string_view s : c.kept)
      EXPECT_FALSE(r.changed_since(HubSnapshotBuilder::Inputs{s}, built)) << s;
  }
}

namespace {

// The read models a screen can ask for.
std::vector<std::pair<std::string, std::shared_ptr<const Value>>> read_models(GameDataCenter& hub) {
  std::vector<std::pair<std::string, std::shared_ptr<const Value>>> out;
  out.emplace_back("full", hub.snapshot());
  out.emplace_back("home", hub.snapshot_home());
  for (const char* screen : {"farm", "storage", "hunting", "tech", "workshop"})
    out.emplace_back(screen, hub.snapshot_for_screen(screen));
  return out;
}

// The keys in which two records differ (every number's form counts), in order.
std::string differing_keys(const Value& a, const Value& b) {
  std::string out;
  for (const auto& [key, value] : b.items()) {
    const Value* other = find(a, key);
    if (other == nullptr || compact_json(*other) != compact_json(value)) out += key + " ";
  }
  for (const auto& [key, value] : a.items())
    if (!has(b, key)) out += key + "(extra) ";
  if (out.empty() && compact_json(a) != compact_json(b)) out = "(key order)";
  return out;
}

Value play_options() { return Value{{"weather_seed", 7}}; }

Value command(std::initializer_list<std::pair<const char*, Value>> fields) {
  Value c = Value::object();
  for (const auto& [key, value] : fields) c[key] = value;
  return c;
}

using test::first_day;

// The states of a played game (day 10 and day 31: crops in the field, orders
// and a raid under way), made once for the tests that take sections out.
const std::vector<Value>& played_states() {
  static const std::vector<Value> states = [] {
    auto hub = GameDataCenter::new_chapter1(play::play_options());
    std::vector<Value> out;
    for (const play::PlayedMoment& m : play::play_moments(*hub, {{"day 10", 10}, {"day 31", 31}}))
      out.push_back(m.state);
    return out;
  }();
  return states;
}

}  // namespace

// A rebuild takes over the parts whose sections were not written since: after
// every step of play each read model must be the one a hub that never built
// any gives for the same state, and every section a step changed must have
// moved. With a screen holding its last records the parts are copied, not moved.
TEST(HubSnapshotBuilderTest, CachedReadModelsEqualFreshOnesThroughPlay) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Step {
    std::string name;
    std::function<void(GameDataCenter&)> run;
  };
  auto send = [](const Value& c) { return Step{compact_json(c), [c](GameDataCenter& h) { h.dispatch(c); }}; };
  // The first quest counts the roots in hand: a write of the inventory alone
  // must reach the quest section (and the home reads made from it).
  std::vector<Step> day = {{"roots found outside a command", [](GameDataCenter& h) {
                              h.apply_effects(Value{{"inventory_change", {{"wild_roots", 1}}}});
                            }}};
  for (const Value& c : first_day()) day.push_back(send(c));
  std::vector<Step> later;
  later.push_back(send(command({{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}})));
  later.push_back(send(command({{"type", "workshop.select_recipe"}, {"recipe_id", "compound_fertilizer"}})));
  later.push_back(send(command({{"type", "resource.prepare_household_compost"}})));
  later.push_back({"effects applied from outside a command", [](GameDataCenter& h) {
                     h.apply_effects(
                         Value{{"inventory_change", {{"clean_water", 12}, {"sweet_potato", 6}}},
                               {"resource_change", {{"grain_sheng", 4}, {"household_satiety", 40}}}});
                   }});
  // A member at work, then hurt by a write of the squad alone: the roster's
  // running effects must follow.
  later.push_back(send(command({{"type", "roster.assign_job"}, {"member_id", "vuz"}, {"job_id", "farm"}})));
  later.push_back({"a working member hurt outside a command", [](GameDataCenter& h) {
                     h.apply_effects(Value{{"squad_change", {{"member_health", {{"vuz", 10}}}}}});
                   }});
  for (int i = 0; i < 6; ++i)
    later.push_back(send(command({{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}})));
  later.push_back(send(command({{"type", "manor.begin_raid"}})));     // refused by the manor
  later.push_back(send(command({{"type", "nobody.handles_this"}})));  // refused before any module
  later.push_back(
      send(command({{"type", "story.save_cinematic_checkpoint"}, {"script_id", "s"}, {"node_id", "n"}})));
  later.push_back(
      {"monthly story read", [](GameDataCenter& h) { h.mark_monthly_story_read("ch1_act19_month2_grain"); }});
  later.push_back({"the same state loaded", [](GameDataCenter& h) { h.replace_state(h.state()); }});
  later.push_back(send(command({{"type", "run.rewind_checkpoint"}})));
  later.push_back(send(command({{"type", "survival.execute_action"}, {"action_id", "daily_water_plan"}})));
  later.push_back(send(command({{"type", "run.restart_with_memory"}})));
  later.push_back(send(command({{"type", "story.advance"}})));

  struct Case {
    const char* name;
    std::vector<Step> before;  // play up to the state the case starts from, unchecked
    std::vector<Step> steps;
    bool screen_holds = false;
  };
  const std::vector<Case> cases = {
      {"the first day, the screen lets go of its records", {}, day, false},
      {"the first day, a screen holds its last records", {}, day, true},
      {"a week on, the run's own commands and loads", day, later, false},
  };
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Step& step : c.before) step.run(*hub);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.name);
      // A screen read every model before the step; it may hold on to them.
      auto last = read_models(*hub);
      if (!c.screen_holds) last.clear();
      const Value before = hub->state();
      const uint64_t revision = hub->section_revisions().now();
      step.run(*hub);
      for (const auto& [section, value] : hub->state().items()) {
        const Value* was = find(before, section);
        if (was != nullptr && compact_json(*was) == compact_json(value)) continue;
        EXPECT_TRUE(hub->section_revisions().changed_since(HubSnapshotBuilder::Inputs{section}, revision))
            << section << " changed without moving";
      }
      // The storage load is worked out again only when its inputs moved: it
      // must still be what working it out now gives.
      EXPECT_EQ(compact_json(hub->state()["storage_overload"]),
                compact_json(hub->modules().storage->storage_overload_snapshot(hub->state())));
      // Likewise the roster's running effects.
      Value refreshed = hub->state();
      hub->modules().roster->refresh_runtime_effects(refreshed);
      EXPECT_EQ(compact_json(hub->state()["roster"]), compact_json(refreshed["roster"]));
      // A refusal before any module keeps the records it found (with the
      // action log they had): only rebuilt records are compared.
      if (hub->snapshot_cached()) continue;
      fresh->replace_state(hub->state());
      const auto cached = read_models(*hub);
      const auto built = read_models(*fresh);
      for (size_t i = 0; i < cached.size(); ++i)
        EXPECT_EQ(differing_keys(*cached[i].second, *built[i].second), "") << cached[i].first;
    }
  }
}

namespace {

// A hub at the start with the workshop built and the grain wine's research
// done: its recipe then waits on the food days alone.
std::unique_ptr<GameDataCenter> hub_with_workshop() {
  auto hub = GameDataCenter::new_chapter1(play_options());
  Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
  levels["workshop"] = 1;
  hub->apply_effects(
      Value{{"manor_change", Value{{"building_levels", levels}}},
            {"tech_change", Value{{"completed_nodes", Value::array({"grain_fermentation"})}}}});
  return hub;
}

// A temporary slot open for an hour from the test clock's now.
Value queue_with_temporary_slot(const Value& state, int64_t now) {
  Value queue = get_array(dict_ref(state, "workshop"), "queue");
  queue.push_back(
      Value{{"id", "ad_slot"}, {"ad_slot", true}, {"state", "idle"}, {"ad_expires_at", now + 3600}});
  return queue;
}

}  // namespace

// The tech and workshop overviews, with the source rows attached, are kept in
// their pages' records while neither their modules' sections nor the rows they
// attached moved. After each write the kept ones must be the ones a fresh hub builds.
TEST(HubSnapshotBuilderTest, EnrichedOverviewsKeptOnlyWhileWhatTheyReadHolds) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  TestClock clock(0, 1'700'000'000.0);
  struct Case {
    const char* name;
    std::function<void(GameDataCenter&)> write;
    const char* changes;  // the key the write must change in a fresh build ("" for none)
  };
  const std::vector<Case> cases = {
      {"a write neither reads",
       [](GameDataCenter& h) {
         h.apply_effects(Value{{"narration", {{"title", "闲话"}, {"body", "无事"}}}});
       },
       ""},
      // The run's end closes every gate: the rows change, the modules' sections do not.
      {"the source rows move alone",
       [](GameDataCenter& h) {
         h.apply_effects(Value{{"run_change", {{"status", "ending"}}}});
       },
       "tech_overview"},
      {"the food days the wine waits on move",
       [](GameDataCenter& h) {
         h.apply_effects(Value{{"resource_change", {{"grain_sheng", 40}}}});
       },
       "workshop_overview"},
      {"the temporary slot's hour runs on",
       [&clock](GameDataCenter& h) {
         h.apply_effects(
             Value{{"workshop_change", {{"queue", queue_with_temporary_slot(h.state(), 1'700'000'000)}}}});
         (void)h.snapshot_for_screen("workshop");
         clock.advance(1500);
         h.apply_effects(Value{{"narration", {{"title", "闲话"}, {"body", "无事"}}}});
       },
       "workshop_overview"},
      {"the research moves",
       [](GameDataCenter& h) {
         h.dispatch(Value{{"type", "tech.select_node"}, {"node_id", "farmyard_manure"}});
       },
       "tech_overview"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.set_unix_time(1'700'000'000.0);
    auto hub = hub_with_workshop();
    const Value before_tech = *hub->snapshot_for_screen("tech");
    const Value before_workshop = *hub->snapshot_for_screen("workshop");
    c.write(*hub);
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    for (const char* page : {"tech", "workshop"}) {
      const std::string key = std::string(page) + "_overview";
      const auto cached = hub->snapshot_for_screen(page);
      const auto built = fresh->snapshot_for_screen(page);
      EXPECT_EQ(differing_keys(cached->at(key), built->at(key)), "") << key;
      const Value& before = key == "tech_overview" ? before_tech : before_workshop;
      if (c.changes == key) {
        EXPECT_NE(differing_keys(before.at(key), built->at(key)), "") << key;
      }
    }
  }
}

// The module overviews kept against their sections follow a write of the
// section each reads, made alone outside a command (a command would also move
// the clock, which they all read): after the write the kept record equals a
// fresh build, and the write did change what a fresh build shows.
TEST(HubSnapshotBuilderTest, KeptModuleOverviewsFollowTheirOwnSections) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* key;
    Value write;
  };
  const std::vector<Case> cases = {
      {"explore_overview", Value{{"explore_change", {{"selected_node_id", "riverbed"}}}}},
      {"hunting_overview", Value{{"hunting_change", {{"daily_attempts_remaining", 0}}}}},
      {"venture_overview", Value{{"venture_change", {{"selected_venture_id", "wine"}}}}},
      {"xinhuo_overview", Value{{"xinhuo_change", {{"points", 7}}}}},
      {"farm_overview", Value{{"farm_change", {{"selected_plot_id", 2}}}}},
      {"gameplay_evidence", Value{{"gameplay_evidence", {{"revision", 9}}}}},
      {"trade_overview", Value{{"market_change", {{"panic_offset", 3}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    const Value before = hub->snapshot()->at(c.key);
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const Value& built = fresh->snapshot()->at(c.key);
    EXPECT_NE(differing_keys(before, built), "") << "the write does not show";
    EXPECT_EQ(differing_keys(hub->snapshot()->at(c.key), built), "");
  }
}

// The parts kept while what they read of a section most taps move holds (the
// market for the trade board, the run's record for the home's collection
// panel) follow a write of what they read there and of their other inputs,
// and stay what a fresh build gives across a write of the rest of it.
TEST(HubSnapshotBuilderTest, PartsWatchedByValueFollowWhatTheyRead) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value write;
    bool panel_moves, board_moves;
  };
  const std::vector<Case> cases = {
      {"the purse alone", Value{{"currency_change", {{"silver_wen", 25}}}}, false, false},
      {"the market's panic", Value{{"market_change", {{"panic_offset", 3}}}}, false, true},
      {"the run ends: every gate closes", Value{{"run_change", {{"status", "ending"}}}}, true, false},
      {"the run's record, not its status", Value{{"run_change", {{"pending_crisis_day", 9}}}}, false, false},
      {"no strength left", Value{{"resource_change", {{"energy", -100}}}}, true, false},
      {"the hunt's tracks scattered", Value{{"hunting_change", {{"daily_attempts_remaining", 0}}}}, true,
       false},
      {"the compost heap made", Value{{"resource_economy_change", {{"household_compost_prepared", true}}}},
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    const Value home_before = hub->snapshot_home()->at("local_collection_overview");
    const Value full_before = *hub->snapshot();
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const auto built = fresh->snapshot();
    const Value& panel = built->at("local_collection_overview");
    EXPECT_EQ(differing_keys(home_before, panel) != "", c.panel_moves) << "the panel";
    EXPECT_EQ(differing_keys(full_before.at("trade_overview"), built->at("trade_overview")) != "",
              c.board_moves)
        << "the trade board";
    EXPECT_EQ(differing_keys(hub->snapshot_home()->at("local_collection_overview"), panel), "");
    const auto kept = hub->snapshot();
    for (const char* key : {"local_collection_overview", "trade_overview"})
      EXPECT_EQ(differing_keys(kept->at(key), built->at(key)), "") << key;
  }
}

// The full record's source rows are kept while what their raw rows read
// holds, their gates asked again at every build: a write of what only a gate
// reads (the purse, the strength, the run's end) refines the rows it moves,
// a write of what the raw rows read builds them again. Either way the rows,
// and the tech and workshop overviews they are attached to, are a fresh
// build's.
TEST(HubSnapshotBuilderTest, KeptSourceRowsFollowTheirGatesAndWhatTheyRead) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value before;  // applied and read first
    Value write;
    bool rows_move;
  };
  const Value stocked =
      Value{{"market_change", {{"material_stock", {{"tomato", {{"quantity", 3}, {"unit_price", 30}}}}}}}};
  const std::vector<Case> cases = {
      {"the purse emptied: the store's buy gate closes", stocked,
       Value{{"market_change", {{"silver_wen", 0}}}}, true},
      {"the purse alone, still enough", stocked, Value{{"currency_change", {{"silver_wen", 25}}}}, false},
      {"the stock sold out", stocked,
       Value{{"market_change", {{"material_stock", {{"tomato", {{"quantity", 0}, {"unit_price", 30}}}}}}}},
       true},
      {"no strength left: the gatherings close", Value(), Value{{"resource_change", {{"energy", -100}}}},
       true},
      {"the run ends: every gate closes", Value(), Value{{"run_change", {{"status", "ending"}}}}, true},
      {"a magnifying glass held: the herbs yield more", Value(),
       Value{{"inventory_change", {{"magnifying_glass", 1}}}}, true},
      {"the brushwood gathered today", Value(),
       Value{{"resource_economy_change", {{"daily_source_usage", {{"dry_brush_wood", 9}}}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = hub_with_workshop();
    for (const Value& step : first_day()) hub->dispatch(step);
    if (!c.before.is_null()) {
      ASSERT_TRUE(hub->apply_effects(c.before));
    }
    const Value before = *hub->snapshot();
    for (const char* page : {"tech", "workshop"}) (void)hub->snapshot_for_screen(page);
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const auto built = fresh->snapshot();
    EXPECT_EQ(
        differing_keys(before.at("resource_source_overview"), built->at("resource_source_overview")) != "",
        c.rows_move)
        << "the rows";
    const auto kept = hub->snapshot();
    for (const char* key : {"resource_source_overview", "local_collection_overview"})
      EXPECT_EQ(differing_keys(kept->at(key), built->at(key)), "") << key;
    // The pages that attach the rows to their materials.
    for (const char* page : {"tech", "workshop"})
      EXPECT_EQ(differing_keys(*hub->snapshot_for_screen(page), *fresh->snapshot_for_screen(page)), "")
          << page;
    // Read again with nothing written: the same rows.
    EXPECT_EQ(differing_keys(hub->snapshot()->at("resource_source_overview"),
                             built->at("resource_source_overview")),
              "");
  }
}

// The source rows read, but through their gates, only the sections declared
// for them (and the market's stock): taking any other section out of a state,
// or the market's other fields, leaves the rows, gates closed, as they were.
TEST(HubSnapshotBuilderTest, SourceRowsDeclareWhatTheyReadButTheirGates) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = {hub->state()};
  for (const Value& c : first_day()) hub->dispatch(c);
  Value stocked = hub->state();
  stocked["market"]["material_stock"] = Value{{"tomato", {{"quantity", 3}, {"unit_price", 30}}}};
  stocked["inventory"]["magnifying_glass"] = 1;
  states.push_back(stocked);
  for (const Value& played : played_states()) {
    states.push_back(played);
    // Its crops ready: the harvest rows are aimed at their plots.
    Value ripe = played;
    for (Value& plot : ripe["farm"]["plots"])
      if (!get_string(plot, "crop_id").empty()) plot["harvest_ready"] = true;
    states.push_back(ripe);
  }
  const GameModule& economy = *hub->modules().resource_economy;
  const HubSnapshotBuilder::Inputs& declared = hub->part_reads().source_rows_own.names;
  auto rows = [&economy](const Value& state) {
    return compact_json(ResourceSourceOverview::build_each(economy.build_snapshot(state), state, {}));
  };
  for (const Value& state : states) {
    const std::string whole = rows(state);
    for (const auto& [section, ignored] : state.items()) {
      if (std::find(declared.begin(), declared.end(), section) != declared.end()) continue;
      Value without = state;
      if (section == "market") {
        without["market"] = Value{{"material_stock", get_dict(dict_ref(state, "market"), "material_stock")}};
      } else {
        without.erase(section);
      }
      EXPECT_TRUE(rows(without) == whole) << "the rows read " << section << " without declaring it";
    }
  }
}

// The overviews that read the purse in a few pieces (the manor's upgrade
// gate, the store's money chip, the market's limits and gates, the hire
// gates) are kept across a write of the purse and have those pieces worked
// out again: after each write the kept full record equals a fresh build, and
// the pieces named did change. The cooking, which does not read the market,
// is kept across all of them. The stock and hands laid in first let the
// upgrade gate get as far as the money.
TEST(HubSnapshotBuilderTest, OverviewsKeptAcrossThePurseFollowIt) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value write;
    std::vector<const char*> moved;  // the overviews a fresh build shows changed
  };
  const Value contract = Value{{"type", "buy"}, {"commodity", "millet"}, {"amount", 2}};
  const std::vector<Case> cases = {
      {"the purse emptied: the upgrade and the stalls out of reach",
       Value{{"market_change", {{"silver_wen", 0}}}},
       {"manor_overview", "storage_overview", "market_overview", "roster_overview"}},
      {"the purse filled to gold",
       Value{{"currency_change", {{"silver_wen", 20000}}}},
       {"storage_overview", "market_overview"}},
      {"the market's panic, the purse untouched",
       Value{{"market_change", {{"panic_offset", 3}}}},
       {"market_overview"}},
      {"the counting house built",
       Value{{"market_change", {{"counting_house_level", 1}}}},
       {"storage_overview"}},
      {"a contract held",
       Value{{"market_change", {{"contracts", Value::array({contract})}}}},
       {"storage_overview", "market_overview"}},
      {"the stone used up: the gate stops before the money",
       Value{{"inventory_change", {{"stone_chunk", -40}}}},
       {"manor_overview"}},
  };
  // Stock, hands, stall rows of cloth and tomatoes at 40 文 and a hand at the tea house.
  const Value stall = Value{{"cloth", {{"name", "粗布"}, {"quantity", 5}, {"unit_price", 40}}},
                            {"tomato", {{"name", "番茄"}, {"quantity", 5}, {"unit_price", 40}}}};
  const Value stock =
      Value{{"inventory_change", {{"wood_bundle", 20}, {"stone_chunk", 10}, {"clay_lump", 5}}},
            {"resource_change", {{"labor", 20}}},
            {"market_change", {{"material_stock", stall}}},
            {"roster_change", {{"candidate_ids", Value::array({"lao_dou"})}}}};
  const char* const kept_keys[] = {"manor_overview", "storage_overview", "market_overview", "roster_overview",
                                   "cooking_overview"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    ASSERT_TRUE(hub->apply_effects(stock));
    const Value before = *hub->snapshot();
    (void)hub->snapshot_for_screen("storage");
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const auto built = fresh->snapshot();
    for (const char* key : c.moved) EXPECT_NE(differing_keys(before.at(key), built->at(key)), "") << key;
    const auto kept = hub->snapshot();
    for (const char* key : kept_keys) EXPECT_EQ(differing_keys(kept->at(key), built->at(key)), "") << key;
    EXPECT_EQ(differing_keys(hub->snapshot_for_screen("storage")->at("storage_overview"),
                             built->at("storage_overview")),
              "")
        << "the storage screen";
  }
}

// The home bar and the objectives are kept across a write of the action log
// alone while the quest overview they read is kept; a quest overview that
// reads the log is built again, and they follow it in both records.
TEST(HubSnapshotBuilderTest, HomeReadsFollowAQuestOverviewThatReadsTheLog) {
  class LogQuests : public test::FakeModule {
   public:
    using FakeModule::FakeModule;
    Value build_snapshot(const Value& state) const override {
      const auto entries = static_cast<int64_t>(array_ref(state, "action_log").size());
      return Value{{"active_main", {{"id", "q"}, {"scope", "home"}, {"entries", entries}}}};
    }
  };
  Hub h(base_state(),
        [](GameModules& m, CallLog& log) { m.quest = std::make_unique<LogQuests>("quest", &log); });
  // A command that writes nothing the bar reads but the action log.
  h.farm->settle_fn = [](const Value&, const Value&) {
    return Value{{"effects", Value{{"narration", {{"title", "闲话"}, {"body", "无事"}}}}},
                 {"result", Value{{"success", true}, {"title", "种下了"}}}};
  };
  for (int tap = 1; tap <= 2; ++tap) {
    SCOPED_TRACE(tap);
    (void)h.take();
    ASSERT_TRUE(get_bool(h.hub->dispatch(Value{{"type", "farm.plant_crop"}}), "success"));
    const auto entries = static_cast<int64_t>(array_ref(h.hub->state(), "action_log").size());
    const auto now = h.take();
    for (const auto& record : {now.home, now.full}) {
      EXPECT_EQ(get_int(dict_ref(dict_ref(*record, "quest_state"), "active_main"), "entries"), entries);
      EXPECT_EQ(get_int(dict_ref(*record, "active_objective"), "entries"), entries);
      EXPECT_EQ(get_int(dict_ref(*record, "active_home_objective"), "entries"), entries);
    }
  }
}

// The home's economy and survival overview follow the household numbers,
// whose appliers refresh the live food and water days, and are kept across a
// long-form change that names neither (a crisis answer's threat); the
// economy's water settlement preview follows what the long-form day reads.
TEST(HubSnapshotBuilderTest, TheLiveEconomyFollowsWhatItReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value write;
    bool economy_moves;
  };
  const std::vector<Case> cases = {
      {"grain set aside", Value{{"resource_change", {{"grain_sheng", 40}}}}, true},
      {"grain set outright", Value{{"resource_set", {{"grain_sheng", 3}}}}, true},
      {"the threat rises", Value{{"chapter1_longform_change", {{"threat", {{"official_attention", 60}}}}}},
       false},
      {"the economy named in a long-form change",
       Value{{"chapter1_longform_change", {{"economy", {{"daily_food_need", 1}}}}}}, true},
      // The water settlement preview alone moves: a hand on wages drinks too.
      {"a hand hired", Value{{"roster_change", {{"contracts", {{"lao_dou", {{"daily_wage", 10}}}}}}}}, true},
      {"water drawn", Value{{"inventory_change", {{"clean_water", 5}}}}, true},
      {"water stored by a long-form change",
       Value{{"chapter1_longform_change", {{"inventory", {{"clean_water", 30}}}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    const Value before = *hub->snapshot_home();
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const auto built = fresh->snapshot_home();
    EXPECT_EQ(differing_keys(before.at("economy"), built->at("economy")) != "", c.economy_moves);
    const auto kept = hub->snapshot_home();
    for (const char* key : {"economy", "survival_overview", "food_overview"})
      EXPECT_EQ(differing_keys(kept->at(key), built->at(key)), "") << key;
    EXPECT_EQ(differing_keys(hub->snapshot()->at("economy"), fresh->snapshot()->at("economy")), "");
  }
}

// The month forecast's draft is kept while what it reads holds; the purse and
// the threat are read when it is finished. The calendar and period overviews
// of both records follow a write of each, and stay a fresh build's.
TEST(HubSnapshotBuilderTest, KeptMonthDraftFollowsWhatTheMonthReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value before;  // applied and read first
    Value write;
  };
  const Value dried = Value{{"inventory_change", {{"dried_sweet_potato", 6}}}};
  const std::vector<Case> cases = {
      {"a little money in an empty purse: the month pays part of its costs",
       Value{{"market_change", {{"silver_wen", 0}}}}, Value{{"currency_change", {{"silver_wen", 20}}}}},
      {"a policy chosen", Value(),
       Value{{"calendar_change",
              {{"period_policies", {{"production", "mixed_crops"}, {"trade", "external_trade"}}}}}}},
      {"the counting house raises what the sales bring", dried,
       Value{{"market_change", {{"counting_house_level", 1}}}}},
      {"the official attention", Value(),
       Value{{"chapter1_longform_delta", {{"threat", {{"official_attention", 80}}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    if (!c.before.is_null()) {
      ASSERT_TRUE(hub->apply_effects(c.before));
    }
    const Value full_before = *hub->snapshot();
    (void)hub->snapshot_home();
    ASSERT_TRUE(hub->apply_effects(c.write));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    const auto built = fresh->snapshot();
    EXPECT_NE(differing_keys(full_before.at("calendar_overview"), built->at("calendar_overview")), "")
        << "the write does not show";
    EXPECT_EQ(differing_keys(hub->snapshot_home()->at("calendar_overview"), built->at("calendar_overview")),
              "");
    const auto kept = hub->snapshot();
    for (const char* key : {"calendar_overview", "period_overview"})
      EXPECT_EQ(differing_keys(kept->at(key), built->at(key)), "") << key;
  }
}

// The market the draft watches is written over the last copy when the draft is
// made again: after each of these steps the copy must be the market the new
// draft was made from, so that a later write of the market alone (back to what
// an older draft saw) makes the draft again rather than keep the newer one.
TEST(HubSnapshotBuilderTest, TheMarketTheMonthDraftWatchesIsTheOneItWasMadeFrom) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const Value dried = Value{{"inventory_change", {{"dried_sweet_potato", 6}}}};
  auto house = [](int64_t level) { return Value{{"market_change", {{"counting_house_level", level}}}}; };
  auto with_goods = [&](Value write) {
    write["inventory_change"] = Value{{"dried_sweet_potato", 1}};
    return write;
  };
  struct Case {
    const char* name;
    std::vector<Value> steps;  // each applied and the home record read after it
  };
  const std::vector<Case> cases = {
      {"the house raised with goods, then lowered alone", {dried, with_goods(house(1)), house(0)}},
      {"raised alone, then with goods, then back", {dried, house(1), with_goods(house(2)), house(1)}},
      {"a market member added with goods, then the house alone",
       {dried, with_goods(Value{{"market_change", {{"ledger_note", 3}}}}), house(1), house(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(hub->apply_effects(c.steps[i]));
      auto fresh = GameDataCenter::new_chapter1(play_options());
      fresh->replace_state(hub->state());
      EXPECT_EQ(differing_keys(hub->snapshot_home()->at("calendar_overview"),
                               fresh->snapshot_home()->at("calendar_overview")),
                "");
    }
  }
}

// The market's copy the draft watches is written over the last one where it
// lies; whatever the last one held, the copy comes out as the market but its
// purse, member for member and in order.
TEST(HubSnapshotBuilderTest, TheWatchedMarketWrittenOverAnyLastCopyIsTheMarket) {
  const Value market = Value{{"silver_wen", 900},
                             {"panic_offset", 2},
                             {"material_stock", {{"fuel", {{"count", 4}, {"price", 30}}}, {"cloth", 2}}},
                             {"contracts", Value::array({Value{{"id", "c1"}, {"due_day", 12}}})},
                             {"market_log", Value::array({"晴", "雨"})}};
  const Value state = Value{{"market", market}};
  auto with = [](Value v, const char* key, Value member) {
    v[key] = std::move(member);
    return v;
  };
  const Value same = kit::section_but(state, "market", "silver_wen");
  auto repeated = [&] {
    Value v = same;
    auto& stock = v["material_stock"].get_ref<Value::object_t&>();
    stock.emplace_back("fuel", Value{{"count", 9}, {"price", 1}});
    return v;
  };
  struct Case {
    const char* name;
    Value last;
  };
  const std::vector<Case> cases = {
      {"nothing yet", Value()},
      {"the same market", same},
      {"yesterday's goods in the stock, a figure moved",
       with(same, "material_stock", Value{{"wood", 1}, {"fuel", {{"count", 1}, {"price", 30}}}})},
      {"the stock's goods in another order",
       with(same, "material_stock", Value{{"cloth", 7}, {"fuel", {{"price", 3}, {"count", 4}}}})},
      {"a good fewer", with(same, "material_stock", Value{{"cloth", 2}})},
      {"a good more", with(same, "material_stock",
                           Value{{"fuel", {{"count", 4}, {"price", 30}}}, {"cloth", 2}, {"salt", 5}})},
      {"a good held twice", repeated()},
      {"the stock of another kind", with(same, "material_stock", Value::array({1, 2}))},
      {"a contract of other keys",
       with(same, "contracts", Value::array({Value{{"due_day", 3}, {"reward", 5}, {"id", "c0"}}}))},
      {"the purse held and the members out of order",
       Value{{"market_log", Value::array({"雨"})}, {"silver_wen", 1}, {"panic_offset", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value into = c.last;
    HubSnapshotBuilder::market_but_over(into, state, "market", "silver_wen");
    EXPECT_EQ(compact_json(into), compact_json(same));
  }
}

// The month forecast's draft reads only the sections declared for it and the
// market's fields but the purse: taking any other section out of a state, or
// the purse, leaves it as it was.
TEST(HubSnapshotBuilderTest, MonthDraftDeclaresWhatItReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = {hub->state()};
  for (const Value& c : first_day()) hub->dispatch(c);
  states.push_back(hub->state());
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"dried_sweet_potato", 6}}}}));
  ASSERT_TRUE(hub->apply_effects(Value{{"market_change", {{"counting_house_level", 1}}}}));
  states.push_back(hub->state());
  const IPeriodSettlementSystem& period = *hub->modules().period;
  const HubSnapshotBuilder::Inputs& declared = period.month_draft_reads();
  for (const Value& state : states) {
    const std::string whole = compact_json(period.month_draft(state));
    for (const auto& [section, ignored] : state.items()) {
      if (std::find(declared.begin(), declared.end(), section) != declared.end()) continue;
      Value without = state;
      if (section == "market") {
        without["market"].erase("silver_wen");
      } else {
        without.erase(section);
      }
      EXPECT_TRUE(compact_json(period.month_draft(without)) == whole)
          << "the draft reads " << section << " without declaring it";
    }
  }
  // Of the market only the members the module names are watched: the market
  // cut down to them, over the played states too, leaves the draft as it was.
  const std::vector<std::string>* members = period.month_draft_market_members();
  ASSERT_NE(members, nullptr);
  for (const Value& played : played_states()) states.push_back(played);
  for (const Value& state : states) {
    Value narrowed = state;
    Value market = Value::object();
    for (const std::string& member : *members)
      if (const Value* v = find(dict_ref(state, "market"), member)) market[member] = *v;
    narrowed["market"] = std::move(market);
    EXPECT_TRUE(compact_json(period.month_draft(narrowed)) == compact_json(period.month_draft(state)))
        << "the draft reads a member of the market it does not name";
  }
}

// The state after the first day's commands on `hub`, then the played states.
static std::vector<Value> first_day_then_played(GameDataCenter& hub) {
  for (const Value& c : first_day()) hub.dispatch(c);
  std::vector<Value> states = {hub.state()};
  for (const Value& played : played_states()) states.push_back(played);
  return states;
}

// The calendar finishes only the month's figures its projection shows: each
// must be the whole finish's, whatever the purse (one that covers the month,
// one it overdraws, none).
TEST(HubSnapshotBuilderTest, TheMonthsFiguresAreTheWholeFinishs) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const IPeriodSettlementSystem& period = *hub->modules().period;
  const char* const shown[] = {"silver_wen",
                               "requested_silver_delta",
                               "affordable_silver_delta",
                               "actual_silver_delta",
                               "unpaid_cost",
                               "grain_gain",
                               "soap_gain",
                               "venture_gains"};
  bool overdrawn = false;
  for (const Value& played : first_day_then_played(*hub)) {
    for (const std::optional<int64_t> purse : {std::optional<int64_t>(), std::optional<int64_t>(0),
                                               std::optional<int64_t>(20), std::optional<int64_t>(1000000)}) {
      Value state = played;
      if (purse) state["market"]["silver_wen"] = *purse;
      SCOPED_TRACE(compact_json(state["market"]["silver_wen"]));
      const Value draft = period.month_draft(state);
      const IPeriodSettlementSystem::MonthForecast whole = period.month_forecast_from(state, draft);
      const IPeriodSettlementSystem::MonthForecast figures = period.month_figures_from(state, draft);
      EXPECT_EQ(figures.source, whole.source);
      EXPECT_EQ(compact_json(figures.policies), compact_json(whole.policies));
      ASSERT_EQ(figures.month.size(), std::size(shown));
      for (const char* key : shown) {
        ASSERT_TRUE(whole.month.contains(key)) << key;
        EXPECT_EQ(compact_json(value_ref(figures.month, key)), compact_json(whole.month[key])) << key;
      }
      overdrawn = overdrawn || get_int(whole.month, "unpaid_cost", 0) > 0;
    }
  }
  EXPECT_TRUE(overdrawn) << "no month here overdraws its purse";
}

// The calendar and the month's draft are kept across the hours of a day: of
// the clock they read the day alone. On a played day every hour must give
// them as they were, and the hub must bump the calendar's date mirror only on
// a new day; kept through the hours, the records must be a fresh hub's.
TEST(HubSnapshotBuilderTest, TheMonthAndTheCalendarReadTheDayAlone) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = first_day_then_played(*hub);
  const IPeriodSettlementSystem& period = *hub->modules().period;
  const GameModule& calendar = *hub->modules().calendar;
  auto at_hour = [](Value state, int64_t shichen) {
    state["calendar_clock"]["shichen"] = shichen;
    state["hours_passed"] = shichen;
    state["day_phase"] = "";
    return state;
  };
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (size_t at = 0; at < states.size(); ++at) {
    SCOPED_TRACE(at);
    const Value& state = states[at];
    const std::string draft = compact_json(period.month_draft(state));
    const std::string overview = compact_json(calendar.build_snapshot(state));
    for (int64_t shichen = 0; shichen < 12; ++shichen) {
      const Value moved = at_hour(state, shichen);
      EXPECT_EQ(compact_json(period.month_draft(moved)), draft) << "the draft at shichen " << shichen;
      EXPECT_EQ(compact_json(calendar.build_snapshot(moved)), overview)
          << "the calendar at shichen " << shichen;
    }
    hub->replace_state(state);
    (void)hub->snapshot();
    (void)hub->snapshot_home();
    const uint64_t before = hub->section_revisions().now();
    const int64_t shichen = get_int(dict_ref(state, "calendar_clock"), "shichen", 0);
    ASSERT_TRUE(hub->apply_effects(Value{{"time_change", {{"shichen", shichen < 11 ? 1 : 0}}}}));
    EXPECT_FALSE(hub->section_revisions().changed_since(HubSnapshotBuilder::Inputs{"calendar"}, before))
        << "an hour bumps the calendar";
    fresh->replace_state(hub->state());
    for (const char* key : {"calendar_overview", "period_overview"}) {
      EXPECT_EQ(differing_keys(hub->snapshot()->at(key), fresh->snapshot()->at(key)), "") << key;
    }
    EXPECT_EQ(differing_keys(hub->snapshot_home()->at("calendar_overview"),
                             fresh->snapshot_home()->at("calendar_overview")),
              "");
    // A day passed without its settlement (a period's aggregate step): the
    // date mirror moves and is bumped; without a calendar section the day
    // itself is what the kept ones compare.
    for (const bool with_calendar : {true, false}) {
      SCOPED_TRACE(with_calendar ? "a day on" : "a day on, no calendar section");
      Value start = state;
      if (!with_calendar) start.erase("calendar");
      hub->replace_state(start);
      (void)hub->snapshot();
      (void)hub->snapshot_home();
      const uint64_t day = hub->section_revisions().now();
      ASSERT_TRUE(hub->apply_effects(Value{{"time_change", {{"mode", "aggregate_period"}, {"days", 1}}}}));
      if (with_calendar) {
        EXPECT_TRUE(hub->section_revisions().changed_since(HubSnapshotBuilder::Inputs{"calendar"}, day))
            << "a new day leaves the calendar";
      }
      fresh->replace_state(hub->state());
      for (const char* key : {"calendar_overview", "period_overview"}) {
        EXPECT_EQ(differing_keys(hub->snapshot()->at(key), fresh->snapshot()->at(key)), "") << key;
      }
      EXPECT_EQ(differing_keys(hub->snapshot_home()->at("calendar_overview"),
                               fresh->snapshot_home()->at("calendar_overview")),
                "");
    }
  }
}

// The story overview and the mainline's are kept across the hours and the
// goods: the story's conditions read the day (and the items, numbers and
// plots they name), the mainline's read model nothing of them. Whatever the
// write, both records must hold a fresh hub's story, its copy and the
// mainline; a day that opens a monthly story must move them.
TEST(HubSnapshotBuilderTest, TheStoryAndTheMainlineStandAcrossTheHoursAndTheGoods) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = first_day_then_played(*hub);
  // The eve of the second month, its summary read: the next day opens its story.
  Value eve = played_states().back();
  eve["story_flags"]["chapter1_day30_summary_completed"] = true;
  eve["calendar_clock"]["absolute_day"] = 30;
  eve["day"] = 30;
  states.push_back(eve);
  struct Write {
    const char* name;
    Value effects;
  };
  const std::vector<Write> writes = {
      {"an hour", Value{{"time_change", {{"shichen", 1}}}}},
      {"goods", Value{{"inventory_change", {{"fuel", 2}}}}},
      {"a day on", Value{{"time_change", {{"mode", "aggregate_period"}, {"days", 1}}}}},
      {"a story flag", Value{{"set_flag", "chapter1_day30_summary_completed"}}},
  };
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (size_t at = 0; at < states.size(); ++at) {
    for (const Write& w : writes) {
      SCOPED_TRACE(std::to_string(at) + ": " + w.name);
      hub->replace_state(states[at]);
      (void)hub->snapshot();
      const Value before = hub->snapshot_home()->at("story_overview");
      ASSERT_TRUE(hub->apply_effects(w.effects));
      fresh->replace_state(hub->state());
      const auto home = hub->snapshot_home();
      const auto fresh_home = fresh->snapshot_home();
      for (const char* key : {"story_overview", "story", "chapter1_replay_summary", "mainline"})
        EXPECT_EQ(differing_keys(home->at(key), fresh_home->at(key)), "") << "home " << key;
      const auto full = hub->snapshot();
      const auto fresh_full = fresh->snapshot();
      for (const char* key : {"story", "chapter1_replay_summary", "mainline"})
        EXPECT_EQ(differing_keys(full->at(key), fresh_full->at(key)), "") << "full " << key;
      if (at + 1 == states.size() && std::string(w.name) == "a day on") {
        EXPECT_NE(differing_keys(before, home->at("story_overview")), "") << "the new month's story";
      }
    }
  }
}

// The live economy is written over the kept one after a write of the stored
// economy. Whatever the write (a value moved, a key added, a key of the live
// economy's own stored, the section made a number and a smaller record again),
// both records must hold a fresh hub's economy, its keys in the same order.
TEST(HubSnapshotBuilderTest, TheLiveEconomyWrittenOverIsAFreshOne) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = first_day_then_played(*hub);
  auto change = [](Value economy) {
    return Value{{"chapter1_longform_change", {{"economy", std::move(economy)}}}};
  };
  struct Write {
    const char* name;
    std::vector<Value> effects;
  };
  const std::vector<Write> writes = {
      {"the water need moved", {change({{"daily_water_need", 9}})}},
      {"a summary written", {change({{"daily_summaries", Value::array({Value{{"day", 3}, {"food", 2}}})}})}},
      {"a key the hub adds, stored", {change({{"food_days", 99.5}, {"camp_water", -4}})}},
      {"the section a number, then a smaller record", {change(Value(7)), change({{"daily_water_need", 2}})}},
      {"the section a number", {change(Value(7))}},
      {"an hour, then the need",
       {Value{{"time_change", {{"shichen", 1}}}}, change({{"daily_water_need", 1}})}},
  };
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (size_t at = 0; at < states.size(); ++at) {
    for (const Write& w : writes) {
      SCOPED_TRACE(std::to_string(at) + ": " + w.name);
      hub->replace_state(states[at]);
      (void)hub->snapshot();
      (void)hub->snapshot_home();
      for (const Value& effects : w.effects) {
        ASSERT_TRUE(hub->apply_effects(effects));
        fresh->replace_state(hub->state());
        EXPECT_EQ(compact_json(hub->snapshot_home()->at("economy")),
                  compact_json(fresh->snapshot_home()->at("economy")))
            << "home";
        EXPECT_EQ(compact_json(hub->snapshot()->at("economy")),
                  compact_json(fresh->snapshot()->at("economy")))
            << "full";
      }
    }
  }
}

// Every module's overview reads only the sections it declares beside it:
// taking any other section out of a state (a new game, the first day, the tech
// and workshop busy, played days with crops, orders and raids) leaves it as it
// was. Of a section it watches by value it reads what its watch reads and what
// its refresh works out again: taking any member out that the watch does not
// see leaves the kept overview, refreshed, equal to one built afresh.
TEST(HubSnapshotBuilderTest, EveryModuleOverviewDeclaresWhatItReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = hub_with_workshop();
  std::vector<Value> states = {hub->state()};
  for (const Value& c : first_day()) hub->dispatch(c);
  hub->dispatch(command({{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}}));
  hub->dispatch(command({{"type", "workshop.select_recipe"}, {"recipe_id", "compound_fertilizer"}}));
  states.push_back(hub->state());
  for (const Value& played : played_states()) states.push_back(played);
  for (GameModule* module : hub->dispatch_order()) {
    const HubSnapshotBuilder::Inputs& declared = module->overview_reads();
    if (std::find(declared.begin(), declared.end(), "*") != declared.end()) continue;
    const std::string name = module->handled().empty() ? "?" : module->handled().front();
    SCOPED_TRACE(name);
    for (const Value& state : states) {
      const std::string whole = compact_json(module->build_snapshot(state));
      for (const auto& [section, ignored] : state.items()) {
        if (std::find(declared.begin(), declared.end(), section) != declared.end()) continue;
        Value without = state;
        without.erase(section);
        EXPECT_TRUE(compact_json(module->build_snapshot(without)) == whole)
            << "the overview reads " << section << " without declaring it";
      }
      const Value seen = module->overview_watch(state);
      for (std::string_view section : module->overview_watched()) {
        const Value& watched = dict_ref(state, section);
        if (!watched.is_object()) continue;
        for (const auto& [member, ignored] : watched.items()) {
          Value without = state;
          without[std::string(section)].erase(member);
          if (!module->overview_watch_holds(seen, without)) continue;
          Value kept = module->build_snapshot(state);
          module->refresh_overview(kept, without);
          EXPECT_TRUE(compact_json(kept) == compact_json(module->build_snapshot(without)))
              << "the overview reads " << section << "." << member << " beyond its watch and refresh";
        }
      }
    }
  }
}

// The home asks the gates of the rows its collection panel groups only: its
// panel is the one the full record builds from every row, through the first
// day and a few rests.
TEST(HubSnapshotBuilderTest, HomePanelFromItsOwnRowsEqualsTheFullOne) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> steps = first_day();
  for (int i = 0; i < 4; ++i)
    steps.push_back(command({{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}));
  size_t grouped = 0;
  for (const Value& c : steps) {
    SCOPED_TRACE(compact_json(c));
    hub->dispatch(c);
    const Value& home = hub->snapshot_home()->at("local_collection_overview");
    EXPECT_EQ(compact_json(home), compact_json(hub->snapshot()->at("local_collection_overview")));
    grouped = std::max(grouped, array_ref(home, "actions").size());
  }
  EXPECT_GT(grouped, 2u) << "no collection group was ever shown";
}

// Applies `setup` then `write` to a hub restored to `state` and holds its kept
// panel to the one `fresh` builds for the state after; answers whether the
// write moved the panel (nothing when an effect set was refused).
std::optional<bool> kept_panel_follows(const Value& state, const Value& setup, const Value& write,
                                       GameDataCenter& fresh) {
  auto hub = GameDataCenter::new_chapter1(play_options());
  hub->replace_state(state);
  if (!setup.empty() && !hub->apply_effects(setup)) return std::nullopt;
  const Value before = hub->snapshot_home()->at("local_collection_overview");
  if (!hub->apply_effects(write)) return std::nullopt;
  fresh.replace_state(hub->state());
  const Value& built = fresh.snapshot_home()->at("local_collection_overview");
  const Value& kept = hub->snapshot_home()->at("local_collection_overview");
  EXPECT_EQ(differing_keys(kept, built), "");
  EXPECT_EQ(compact_json(kept), compact_json(built));
  return compact_json(before) != compact_json(built);
}

// The home's collection panel is kept across what every tap moves (the
// hour, the strength, the goods, the gathering record, the hunt, a new day):
// the counts left are written into its rows, its gates are asked again and
// the pieces that follow the hour, the strength and the hunt are written
// again. On a
// played day each write must leave it what a hub that never built one gives;
// `panel_moves` says the write shows in it at all.
TEST(HubSnapshotBuilderTest, TheHomePanelKeptAcrossTheHourFollowsWhatItReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value write;
    bool panel_moves;
    Value setup = Value::object();  // applied before the panel is first read
  };
  // The rabbit hunted today: the pheasant after it waits on a bow.
  const Value rabbit_hunted =
      Value{{"hunting_change",
             {{"daily_hunted_animals", Value::array({"rabbit"})}, {"daily_attempts_remaining", 2}}},
            {"inventory_change", {{"simple_bow", -9}}}};
  const std::vector<Case> cases = {
      {"a bow in hand: the pheasant can be hunted", Value{{"inventory_change", {{"simple_bow", 1}}}}, true,
       rabbit_hunted},
      {"an hour passes", Value{{"time_change", {{"shichen", 1}}}}, true},
      {"the day's last hour", Value{{"time_change", {{"shichen", 11}}}}, true},
      {"a little strength spent: no gate turns", Value{{"resource_change", {{"energy", -1}}}}, true},
      {"no strength left: every gate closes", Value{{"resource_change", {{"energy", -100}}}}, true},
      {"a magnifying glass in hand: the herbs' yield grows",
       Value{{"inventory_change", {{"magnifying_glass", 1}}}}, true},
      {"goods no row reads", Value{{"inventory_change", {{"sweet_potato", 3}}}}, false},
      {"the water gone", Value{{"inventory_change", {{"clean_water", -200}, {"dirty_water", -200}}}}, false},
      {"the run ends", Value{{"run_change", {{"status", "ending"}}}}, true},
      {"the run's record, not its end", Value{{"run_change", {{"pending_crisis_day", 9}}}}, false},
      // The gathering record: the counts left are written into the kept rows.
      {"the well drawn once today",
       Value{{"resource_economy_change", {{"daily_source_usage", {{"well_water", 1}}}}}}, true},
      {"the well and the river drawn out: their gates go unasked",
       Value{{"resource_economy_change",
              {{"daily_source_usage", {{"well_water", 9}, {"muddy_hollow_water", 9}}}}}},
       true},
      {"the rope taken down",
       Value{{"resource_economy_change", {{"collected_once", Value::array({"attic_rope"})}}}}, true},
      {"a new source's notice",
       Value{{"resource_economy_change",
              {{"new_source_notices", Value::array({Value{{"source_id", "creek_clay"},
                                                          {"title", "发现新来源 · 河滩黏土"},
                                                          {"item_id", "clay"},
                                                          {"day", 2}}})}}}},
       true},
      {"the heap prepared: the compost entry leaves",
       Value{{"resource_economy_change", {{"household_compost_prepared", true}}}}, true},
      {"the hunt's attempts spent", Value{{"hunting_change", {{"daily_attempts_remaining", 0}}}}, true},
      {"the next day", Value{{"time_change", {{"shichen", 13}}}}, true},
  };
  const std::vector<Value> states = first_day_then_played(*GameDataCenter::new_chapter1(play_options()));
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (size_t at = 0; at < states.size(); ++at) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(at) + ": " + c.name);
      const std::optional<bool> moved = kept_panel_follows(states[at], c.setup, c.write, *fresh);
      ASSERT_TRUE(moved.has_value());
      if (at > 0) {
        EXPECT_EQ(*moved, c.panel_moves) << "the panel";
      }
    }
  }
}

// Most commands write the flags, the unlocks and the party without moving
// what the panel reads of them: the panel is kept across those writes, its
// rows read again through the day read and the party read, its gates asked
// again. Each write, on the first day and the played days, must leave the
// kept panel equal to a fresh one; those that can move it must move it on
// at least one of those days.
TEST(HubSnapshotBuilderTest, ThePanelKeptAcrossFlagsUnlocksAndThePartyFollowsThem) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* name;
    Value write;
    bool can_move;
    Value setup = Value::object();
  };
  const Value no_fuel = Value{{"inventory_change", {{"fuel", -999}}}};
  const std::vector<Case> cases = {
      {"the dead land found: the limestone opens", Value{{"set_flag", "dead_land_found"}}, true},
      {"a flag no row reads", Value{{"set_flag", "tolvash_test_unread_flag"}}, false},
      {"the labourer sent out with the party: wood, stone and clay yield more",
       Value{{"squad_change", {{"active_member_ids", Value::array({"shi_tou"})}}}}, true},
      {"the party emptied", Value{{"squad_change", {{"active_member_ids", Value::array()}}}}, true},
      {"clean water known by an unlock, no fuel: the well need not boil",
       Value{{"unlock", "tech_clean_water_knowledge"}}, true, no_fuel},
      {"clean water learnt, no fuel",
       Value{{"tech_change", {{"completed_nodes", Value::array({"clean_water_knowledge"})}}}}, true, no_fuel},
  };
  const std::vector<Value> states = first_day_then_played(*GameDataCenter::new_chapter1(play_options()));
  auto fresh = GameDataCenter::new_chapter1(play_options());
  for (const Case& c : cases) {
    bool moved = false;
    for (size_t at = 0; at < states.size(); ++at) {
      SCOPED_TRACE(std::to_string(at) + ": " + c.name);
      const std::optional<bool> moved_here = kept_panel_follows(states[at], c.setup, c.write, *fresh);
      ASSERT_TRUE(moved_here.has_value());
      moved = moved || *moved_here;
    }
    EXPECT_EQ(moved, c.can_move) << c.name;
  }
}

// The panel's rows are kept while what they read of the goods holds: taking
// any one item out of a played inventory (or adding a bonus tool) must leave
// the rows as they were wherever that read says nothing moved.
TEST(HubSnapshotBuilderTest, ThePanelsRowsReadOfTheGoodsIsAllTheyRead) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const auto& economy = dynamic_cast<const IResourceEconomySystem&>(*hub->modules().resource_economy);
  size_t moved = 0;
  for (const Value& state : played_states()) {
    const Value rows = economy.collection_snapshot(state);
    const Value read = economy.collection_goods_read(state);
    std::vector<Value> goods;
    for (const auto& [item, amount] : dict_ref(state, "inventory").items()) {
      Value without = get_dict(state, "inventory");
      without.erase(item);
      goods.push_back(std::move(without));
    }
    Value glass = get_dict(state, "inventory");
    glass["magnifying_glass"] = 1;
    goods.push_back(std::move(glass));
    for (const Value& inventory : goods) {
      Value cut = state;
      cut["inventory"] = inventory;
      const bool same_read = compact_json(economy.collection_goods_read(cut)) == compact_json(read);
      const bool same_rows = compact_json(economy.collection_snapshot(cut)) == compact_json(rows);
      EXPECT_TRUE(!same_read || same_rows) << compact_json(inventory);
      if (!same_rows) ++moved;
    }
  }
  EXPECT_GT(moved, 0u) << "no change of the goods ever moved the rows";
}

// The panel's rows are kept across a new day and a gathering while what they
// read of the day holds: the rows then are the kept ones with the counts left
// today written in, which collection_remaining lists in the rows' order. Each
// played state is moved to other days, its gathering record as played, wiped
// and used up.
TEST(HubSnapshotBuilderTest, ThePanelsRowsReadOfTheDayIsAllTheyReadButTheCounts) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const auto& economy = dynamic_cast<const IResourceEconomySystem&>(*hub->modules().resource_economy);
  // The rows without their counts and whether they are open (refined again
  // from the counts), nor the day they were built on (the hub writes it into
  // the kept rows), and the counts in the order the rows hold them.
  auto without_counts = [](Value rows, Value& counts) {
    rows.erase("day");
    counts = Value::array();
    for (auto& [item, entry] : rows["items"].items()) {
      for (Value& source : entry["sources"]) {
        counts.push_back(source["remaining_today"]);
        source.erase("remaining_today");
        source.erase("available");
      }
    }
    return rows;
  };
  size_t held = 0;
  size_t moved = 0;
  for (const Value& played : played_states()) {
    const Value read = economy.collection_day_read(played);
    Value ignored;
    const Value rows = without_counts(economy.collection_snapshot(played), ignored);
    Value used = get_dict(played, "resource_economy");
    for (const char* id : {"well_water", "muddy_hollow_water", "dry_brush_wood", "north_slope_herbs"})
      used["daily_source_usage"][id] = 9;
    used["collected_once"] = Value::array({"attic_rope"});
    Value wiped = get_dict(played, "resource_economy");
    wiped["daily_source_usage"] = Value::object();
    wiped["collected_once"] = Value::array();
    for (const int64_t day : {1, 2, 3, 5, 7, 8, 9, 10, 11, 31}) {
      for (const Value& record : {get_dict(played, "resource_economy"), used, wiped}) {
        SCOPED_TRACE("day " + std::to_string(day) + " " + compact_json(record["daily_source_usage"]));
        Value state = played;
        state["calendar_clock"]["absolute_day"] = day;
        state["resource_economy"] = record;
        Value counts;
        const Value now = without_counts(economy.collection_snapshot(state), counts);
        EXPECT_EQ(compact_json(economy.collection_remaining(state)), compact_json(counts));
        if (compact_json(economy.collection_day_read(state)) != compact_json(read)) {
          ++moved;
          continue;
        }
        ++held;
        EXPECT_EQ(compact_json(now), compact_json(rows));
      }
    }
  }
  EXPECT_GT(held, 3u) << "no other day read the same";
  EXPECT_GT(moved, 0u) << "no day moved the rows";
}

// The roster's running effects are refreshed only when a section they are
// declared to read moved: a member at work on the farm, hurt, injured in a
// raid or holding a station, each with every other section taken out.
TEST(HubSnapshotBuilderTest, RosterEffectsDeclareWhatTheyRead) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  for (const Value& c : first_day()) hub->dispatch(c);
  Value at_work = hub->state();
  at_work["roster"]["owned_member_ids"] = Value::array({"vuz"});
  at_work["roster"]["assignments"] = Value{{"vuz", "farm"}};
  Value hurt = at_work;
  hurt["squad"]["member_health"] = Value{{"vuz", 10}};
  Value injured = at_work;
  injured["manor"]["night_raid"]["injured_member_ids"] = Value::array({"vuz"});
  Value stationed = at_work;
  stationed["explore"]["station"] = Value{{"active", true}, {"member_id", "vuz"}};
  auto effects_of = [&hub](Value s) {
    hub->modules().roster->refresh_runtime_effects(s);
    return compact_json(s["roster"]["job_effects"]);
  };
  EXPECT_NE(effects_of(hurt), effects_of(at_work));  // the table reaches what each reads
  EXPECT_NE(effects_of(stationed), effects_of(at_work));
  const auto& declared = StoryLogAppliers::roster_effects_reads();
  for (const Value* state : {&at_work, &hurt, &injured, &stationed}) {
    const std::string effects = effects_of(*state);
    for (const auto& [section, ignored] : state->items()) {
      if (std::find(declared.begin(), declared.end(), section) != declared.end()) continue;
      Value without = *state;
      without.erase(section);
      EXPECT_EQ(effects_of(without), effects) << "the roster's running effects read " << section;
    }
  }
  // Each declared section is read by one of the states.
  for (std::string_view section : declared) {
    bool read = false;
    for (const Value* state : {&at_work, &hurt, &injured, &stationed}) {
      Value without = *state;
      without.erase(std::string(section));
      read = read || effects_of(without) != effects_of(*state);
    }
    EXPECT_TRUE(read) << section;
  }
}

// The interruption stack is synced with the household's pending event only
// when a section it is declared to read moved: an event pending while the
// mainline runs (a new entry, then the entry kept beside one resolved before),
// after the first hour, and with no event, each with every other section
// taken out.
TEST(HubSnapshotBuilderTest, InterruptionStackDeclaresWhatItReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  for (const Value& c : first_day()) hub->dispatch(c);
  const IMainlineInterruptionStack& stack = *hub->modules().interruption_stack;
  Value pending = hub->state();
  ASSERT_FALSE(get_string(dict_ref(pending, "mainline_flow"), "active_beat_id").empty());
  pending["chapter1_phase"]["pending_event"] =
      Value{{"id", "refugee_arrival"}, {"title", "流民到门"}, {"interrupt_policy", "hold"}};
  Value kept = pending;
  kept["mainline_interruption_stack"] = stack.sync_pending_event(pending);
  kept["chapter1_phase"]["pending_event"]["interrupt_policy"] = "urgent";
  kept["mainline_interruption_stack"]["completed"].push_back(
      Value{{"event_id", "wolf_night"}, {"status", "resolved"}});
  Value later = pending;
  later["story_flags"]["chapter1_first_hour_complete"] = true;
  Value quiet = hub->state();
  auto synced = [&stack](const Value& s) { return compact_json(stack.sync_pending_event(s)); };
  const std::vector<const Value*> states = {&pending, &kept, &later, &quiet};
  EXPECT_NE(synced(pending), synced(quiet));  // the table reaches an entry made and one refreshed
  EXPECT_NE(synced(kept), synced(pending));
  const auto& declared = IMainlineInterruptionStack::sync_reads();
  for (const Value* state : states) {
    const std::string whole = synced(*state);
    for (const auto& [section, ignored] : state->items()) {
      if (std::find(declared.begin(), declared.end(), section) != declared.end()) continue;
      Value without = *state;
      without.erase(section);
      EXPECT_EQ(synced(without), whole) << "the interruption stack reads " << section;
    }
  }
  for (std::string_view section : declared) {
    bool read = false;
    for (const Value* state : states) {
      Value without = *state;
      without.erase(std::string(section));
      read = read || synced(without) != synced(*state);
    }
    EXPECT_TRUE(read) << section;
  }
}

// The home reads take the quest objective off the quest overview of the same
// state instead of rebuilding it: through play, each must answer what it
// answers when it rebuilds (the director's context, the objective's ids and
// the bar; the resolver with and without the quest module).
TEST(HubSnapshotBuilderTest, HomeReadsOffTheQuestOverviewEqualRebuiltOnes) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const auto* quests = dynamic_cast<const Chapter1QuestSystem*>(hub->modules().quest.get());
  const auto* director = dynamic_cast<const Chapter1ActionDirector*>(hub->modules().action_director.get());
  ASSERT_NE(quests, nullptr);
  ASSERT_NE(director, nullptr);
  std::vector<Value> commands = first_day();
  for (int i = 0; i < 4; ++i)
    commands.push_back(command({{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}));
  // Each played state as it is, with no beat playing (the first open main
  // quest is shown) and with the mainline naming a quest; and a pending
  // household event, where the director asks whether the quest points at it.
  std::vector<Value> states;
  auto add = [&states](const Value& played) {
    states.push_back(played);
    Value no_beat = played;
    no_beat["mainline_flow"] = Value::object();
    states.push_back(no_beat);
    Value named = played;
    named["mainline_flow"] = Value{{"active_quest_id", "plant_sweet_potato"}};
    states.push_back(named);
  };
  add(hub->state());
  for (const Value& c : commands) {
    hub->dispatch(c);
    add(hub->state());
  }
  Value event_state = states[states.size() - 2];
  event_state["chapter1_phase"]["pending_event"] = Value{{"id", "refugee_arrival"}};
  states.push_back(event_state);
  int with_objective = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i));
    const Value& state = states[i];
    hub->replace_state(state);
    const auto snap = hub->snapshot();
    const Value section = quests->build_snapshot(state);
    EXPECT_EQ(compact_json(section), compact_json((*snap)["quest_state"]));
    with_objective += quests->active_objective_for_state(state).empty() ? 0 : 1;
    const Value context = director->resolve_action_context(state);
    EXPECT_EQ(compact_json(director->resolve_action_context_in(state, &section)), compact_json(context));
    const Value ids = director->objective_action_ids_in_context(state, context);
    EXPECT_EQ(director->objective_action_ids_in_context(state, context, &section), ids);
    const Value& survival = (*snap)["survival_overview"];
    const Value gate = Value::object();
    const Value bar = director->build_home_actions_in_context(state, context, nullptr, survival, gate);
    EXPECT_EQ(compact_json(
                  director->build_home_actions_in_context(state, context, nullptr, survival, gate, &section)),
              compact_json(bar));
    const Value& mainline = (*snap)["mainline"];
    EXPECT_EQ(
        compact_json(ActiveObjectiveResolver().resolve(state, nullptr, section, context, mainline, bar)),
        compact_json(ActiveObjectiveResolver().resolve(state, quests, section, context, mainline, bar)));
  }
  EXPECT_GT(with_objective, 0);  // the table reaches states with a quest shown
}

// The home bar asks the mainline whether its story may be read only where the
// bar reads the answer: through the played first hour (stories waiting and
// not) and with a story waiting behind a closed gate, the home record's bar is
// the director's bar built with the mainline's own preview.
TEST(HubSnapshotBuilderTest, TheHomeBarAsksTheStoryGateOnlyWhereItReadsIt) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const IChapter1ActionDirector* director = hub->modules().action_director.get();
  ASSERT_NE(director, nullptr);
  ASSERT_NE(hub->modules().mainline, nullptr);
  const Value read_story{{"type", "mainline.consume_story"}};
  int waiting = 0, closed = 0, skipped = 0;
  auto check = [&](const std::string& label) {
    SCOPED_TRACE(label);
    const auto home = hub->snapshot_home();
    const Value& state = hub->state();
    const Value gate = hub->modules().mainline->preview(state, read_story);
    const Value bar = director->build_home_actions(state, (*home)["survival_overview"], gate);
    EXPECT_EQ(compact_json((*home)["actions"]), compact_json(bar));
    const bool reads = director->reads_story_gate((*home)["action_context"]);
    waiting += reads ? 1 : 0;
    closed += reads && !get_bool(gate, "available", true) ? 1 : 0;
    skipped += reads ? 0 : 1;
  };
  play::CarefulPlayer player(*hub);
  check("a new game");
  while (player.commands_sent() < 150 && player.step())
    check("command " + std::to_string(player.commands_sent()));
  // The month's story waits for its flag: the bar shows its card locked with the gate's words.
  Value behind = hub->state();
  behind["story_flags"].erase("chapter1_first_hour_complete");
  behind["mainline_flow"] = Value{{"active_beat_id", "beat_first_meal"},
                                  {"phase", "story_pending"},
                                  {"pending_story_ids", Value::array({"month2_grain"})}};
  hub->replace_state(behind);
  check("a story behind a closed gate");
  const Value& story = (*hub->snapshot_home())["actions"][0];
  EXPECT_EQ(get_string(story, "id"), "read_mainline_story");
  EXPECT_EQ(get_string(story, "state"), "locked");
  EXPECT_GT(waiting, 1);
  EXPECT_GT(closed, 0);
  EXPECT_GT(skipped, 0);
}

// Each key a read model adds declares the sections it reads: taking any
// other section out of the state must leave that key as it was.
TEST(HubSnapshotBuilderTest, DeclaredInputsCoverWhatEachKeyReads) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  std::vector<Value> states = {hub->state()};
  for (const Value& c : first_day()) hub->dispatch(c);
  states.push_back(hub->state());
  for (const Value& played : played_states()) states.push_back(played);
  auto keys_of = [](GameDataCenter& h) {
    std::vector<std::pair<std::string, Value>> models;
    models.emplace_back("full", *h.snapshot());
    models.emplace_back("home", *h.snapshot_home());
    for (const char* screen : {"farm", "storage", "hunting"})
      models.emplace_back(screen, *h.snapshot_for_screen(screen));
    return models;
  };
  for (const Value& state : states) {
    hub->replace_state(state);
    const auto whole = keys_of(*hub);
    for (const auto& [model, record] : whole) {
      for (const auto& [key, value] : record.items()) {
        if (has(state, key)) continue;  // a copied section, or a key the model sets over one
        EXPECT_NE(hub->part_reads().of(model, key), nullptr) << model << "/" << key;
      }
    }
    const IStorageSystem& storage = *hub->modules().storage;
    const Value load = storage.storage_overload_snapshot(state);
    const auto& load_inputs = CommonEffectAppliers::storage_load_reads();

    for (const auto& [section, ignored] : state.items()) {
      Value without = state;
      without.erase(section);
      if (std::find(load_inputs.begin(), load_inputs.end(), section) == load_inputs.end()) {
        EXPECT_EQ(compact_json(storage.storage_overload_snapshot(without)), compact_json(load))
            << "the storage load reads " << section << " without declaring it";
      }

      hub->replace_state(without);
      const auto cut = keys_of(*hub);
      for (size_t m = 0; m < whole.size(); ++m) {
        const auto& [model, record] = whole[m];
        for (const auto& [key, value] : record.items()) {
          const HubSnapshotBuilder::Reads* reads = hub->part_reads().of(model, key);
          if (reads == nullptr) continue;
          const HubSnapshotBuilder::Inputs* declared = &reads->names;
          if (std::find(declared->begin(), declared->end(), "*") != declared->end()) continue;
          if (std::find(declared->begin(), declared->end(), section) != declared->end()) continue;
          const Value* now = find(cut[m].second, key);
          EXPECT_TRUE(now != nullptr && compact_json(*now) == compact_json(value))
              << model << "/" << key << " reads " << section << " without declaring it";
        }
      }
    }
  }
}

}  // namespace

// A quest module that says whether its overview reads the action log.
class LogReadingQuest : public Overviewed<test::FakeModuleT<IChapter1QuestSystem>> {
 public:
  using Overviewed::Overviewed;
  Value flags_for_completed(const Value&) const override { return Value::array(); }
  Value unlocks_for_completed(const Value&) const override { return Value::array(); }
  Value observe_command(const Value&, const Value&, const Value&, const Value&) const override {
    return Value::object();
  }
  Value reconcile_state(const Value&) const override { return Value::object(); }
  bool overview_reads_action_log(const Value&) const override { return reads; }
  // The log (while `reads` says so) and the goods, as the packaged quests read them.
  const SectionReads& overview_reads() const override {
    static const SectionReads sections =
        section_reads({"action_log", "inventory", "quest_state"}, {&clock_reads()});
    return sections;
  }
  bool reads = true;
};

// The kept quest overview is built again after a write of the log and nothing
// else it reads while its quest system says it reads the log, and is kept
// when it says it does not: a command that changes nothing (the command's end
// frees what it made stale), and a refusal before any module followed by an
// effects set that touches nothing the quests read (no command's end between).
TEST(HubSnapshotBuilderTest, KeptQuestOverviewFollowsTheLogWhileItReadsIt) {
  struct Case {
    const char* name;
    std::function<void(GameDataCenter&)> write;
  };
  const std::vector<Case> cases = {
      {"a command its module refuses",
       [](GameDataCenter& hub) {
         const Value result = hub.dispatch(Value{{"type", "farm.fail"}});
         ASSERT_FALSE(get_bool(result, "success"));
       }},
      {"a refusal before any module, then an effects set",
       [](GameDataCenter& hub) {
         const Value result = hub.dispatch(Value{{"type", "nobody.handles_this"}});
         ASSERT_FALSE(get_bool(result, "success"));
         ASSERT_TRUE(hub.apply_effects(Value{{"energy_gain", 1}}));
       }},
  };
  for (const Case& c : cases) {
    for (const bool reads : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (reads ? ", reads the log" : ", leaves the log unread"));
      LogReadingQuest* quest = nullptr;
      Hub h(base_state(), [&](GameModules& m, CallLog& log) {
        auto q = std::make_unique<LogReadingQuest>("quest", &log);
        q->reads = reads;
        quest = q.get();
        m.quest = std::move(q);
      });
      (void)h.hub->snapshot_home();
      const int built = quest->built;
      ASSERT_GT(built, 0);
      c.write(*h.hub);
      (void)h.hub->snapshot_home();
      EXPECT_EQ(quest->built, built + (reads ? 1 : 0));
    }
  }
}

// The home record's quest overview is the shared one of the same state: after
// a command that only writes the log, taken over while the shared one was
// kept (the quest system leaves the log unread) and copied again once it was
// built again (it reads the log); a command moving goods builds both again.
class CountingQuest : public LogReadingQuest {
 public:
  using LogReadingQuest::LogReadingQuest;
  Value build_snapshot(const Value& state) const override {
    ++built;
    return Value{{"log", static_cast<int64_t>(array_ref(state, "action_log").size())},
                 {"radish", get_int(dict_ref(state, "inventory"), "radish")}};
  }
};

TEST(HubSnapshotBuilderTest, HomeQuestOverviewFollowsTheSharedOne) {
  struct Case {
    const char* name;
    bool reads_log;
    const char* command;
    int64_t log, radish;  // what the home shows after the command
  };
  const Case cases[] = {
      {"a log-only write, the log read", true, "farm.fail", 1, 4},
      {"a log-only write, the log unread", false, "farm.fail", 0, 4},
      {"goods moved", false, "farm.plant_crop", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hub h(base_state(), [&](GameModules& m, CallLog& log) {
      auto q = std::make_unique<CountingQuest>("quest", &log);
      q->reads = c.reads_log;
      m.quest = std::move(q);
    });
    EXPECT_EQ(get_int((*h.hub->snapshot_home())["quest_state"], "log"), 0);
    // The full record keeps its own copy of the shared overview too.
    EXPECT_EQ(get_int((*h.hub->snapshot())["quest_state"], "log"), 0);
    (void)h.hub->dispatch(Value{{"type", c.command}});
    const auto home = h.hub->snapshot_home();
    EXPECT_EQ(get_int((*home)["quest_state"], "log"), c.log);
    EXPECT_EQ(get_int((*home)["quest_state"], "radish"), c.radish);
    const auto full = h.hub->snapshot();
    EXPECT_EQ(get_int((*full)["quest_state"], "log"), c.log);
    EXPECT_EQ(compact_json((*home)["quest_state"]), compact_json((*full)["quest_state"]));
  }
}

// A quest module whose stored section stands as its overview is written over
// the last shared overview where it lies: after a write of the section that
// drops a key, shortens a list, moves a nested value, reorders the keys or
// changes a value's kind, both records show the new section as it is, and
// nothing was built.
class StandingQuest : public LogReadingQuest {
 public:
  using LogReadingQuest::LogReadingQuest;
  Value build_snapshot(const Value& state) const override {
    ++built;
    return get_dict(state, "quest_state");
  }
  const Value* standing_snapshot(const Value& state) const override {
    const Value* section = find(state, "quest_state");
    return section != nullptr && section->is_object() ? section : nullptr;
  }
};

TEST(HubSnapshotBuilderTest, AStandingQuestSectionIsWrittenOverTheSharedOverview) {
  const Value first = *parse_json(
      R"({"active_main":{"id":"m1","objective":{"done":1,"total":3}},"ids":["a","b","c"],"tracked":"a","n":2})");
  const char* writes[] = {
      R"({"active_main":{"id":"m1","objective":{"done":1,"total":3}},"ids":["a","b","c"],"n":2})",
      R"({"active_main":{"id":"m1","objective":{"done":1,"total":3}},"ids":["a"],"tracked":"a","n":2})",
      R"({"active_main":{"id":"m2","objective":{"done":2,"total":3}},"ids":["a","b","c"],"tracked":"a","n":2})",
      R"({"ids":["a","b","c"],"active_main":{"id":"m1","objective":{"done":1,"total":3}},"tracked":"a","n":2})",
      R"({"active_main":{"id":"m1","objective":{"done":1,"total":3}},"ids":["a","b","c"],"tracked":"a","n":[2]})",
      R"({"active_main":{"id":"m1","objective":{"done":1,"total":3}},"ids":["a","b","c","d"],"tracked":"b","n":3})",
  };
  for (const char* text : writes) {
    SCOPED_TRACE(text);
    const Value written = *parse_json(text);
    StandingQuest* quest = nullptr;
    Value state = base_state();
    state["quest_state"] = first;
    Hub h(state, [&](GameModules& m, CallLog& log) {
      auto q = std::make_unique<StandingQuest>("quest", &log);
      quest = q.get();
      m.quest = std::move(q);
    });
    ASSERT_EQ((*h.hub->snapshot_home())["quest_state"], first);
    ASSERT_EQ((*h.hub->snapshot())["quest_state"], first);
    ASSERT_TRUE(h.hub->apply_effects(Value{{"quest_state", written}}));
    const auto home = h.hub->snapshot_home();
    EXPECT_EQ(compact_json((*home)["quest_state"]), compact_json(written));
    EXPECT_EQ(compact_json((*h.hub->snapshot())["quest_state"]), compact_json(written));
    EXPECT_EQ(quest->built, 0);
  }
}

// The shared overview is the standing section read where it lies: what the
// records show follows the module's answer write by write. A section that
// stood and then has to be built shows the build; one built and then standing
// shows the section; a stand-in the module holds apart from the state's
// section is shown as handed, not the state's.
class SwitchingQuest : public LogReadingQuest {
 public:
  using LogReadingQuest::LogReadingQuest;
  Value build_snapshot(const Value& state) const override {
    ++built;
    Value v = get_dict(state, "quest_state");
    v["built"] = true;
    return v;
  }
  const Value* standing_snapshot(const Value& state) const override {
    if (own_copy) return &copy;
    const Value* section = find(state, "quest_state");
    return stands && section != nullptr && section->is_object() ? section : nullptr;
  }
  bool stands = true;
  bool own_copy = false;
  Value copy = Value{{"copy", true}};
};

TEST(HubSnapshotBuilderTest, TheSharedQuestOverviewFollowsWhetherTheSectionStands) {
  struct Step {
    bool stands, own_copy;
    int64_t n;  // the section written before the records are read (0: none)
    const char* shown;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"standing, then written and standing",
       {{true, false, 0, R"({"n":1})"}, {true, false, 2, R"({"n":2})"}}},
      {"standing, then written and built",
       {{true, false, 0, R"({"n":1})"}, {false, false, 2, R"({"n":2,"built":true})"}}},
      {"built, then written and standing",
       {{false, false, 0, R"({"n":1,"built":true})"}, {true, false, 2, R"({"n":2})"}}},
      {"standing three writes running",
       {{true, false, 2, R"({"n":2})"}, {true, false, 3, R"({"n":3})"}, {true, false, 4, R"({"n":4})"}}},
      {"a stand-in of the module's own",
       {{true, false, 0, R"({"n":1})"}, {true, true, 2, R"({"copy":true})"}, {true, false, 3, R"({"n":3})"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwitchingQuest* quest = nullptr;
    Value state = base_state();
    state["quest_state"] = Value{{"n", 1}};
    Hub h(state, [&](GameModules& m, CallLog& log) {
      auto q = std::make_unique<SwitchingQuest>("quest", &log);
      quest = q.get();
      m.quest = std::move(q);
    });
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.shown);
      quest->stands = step.stands;
      quest->own_copy = step.own_copy;
      if (step.n != 0) {
        ASSERT_TRUE(h.hub->apply_effects(Value{{"quest_state", Value{{"n", step.n}}}}));
      }
      const auto home = h.hub->snapshot_home();
      EXPECT_EQ(compact_json((*home)["quest_state"]), step.shown);
      EXPECT_EQ(compact_json((*h.hub->snapshot())["quest_state"]), step.shown);
      // Read again with nothing written: the same.
      EXPECT_EQ(compact_json((*h.hub->snapshot_home())["quest_state"]), step.shown);
    }
  }
}

// A write made where the state lies, outside the commands (the guide's saved
// step, as the session stores it), reaches the next full record: the copied
// section is not taken over from the last record.
TEST(HubSnapshotBuilderTest, AWriteOutsideTheCommandsReachesTheNextRecord) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Case {
    const char* section;
    Value value;
  };
  const std::vector<Case> cases = {
      {"guide_state", Value{{"guide_id", "chapter1_first_session"}, {"current_step", 3}}},
      {"system_guide_state", Value{{"farm", {{"completed", true}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    auto hub = GameDataCenter::new_chapter1(play_options());
    for (const Value& step : first_day()) hub->dispatch(step);
    (void)hub->snapshot();
    const_cast<Value&>(hub->state())[c.section] = c.value;
    hub->wrote_all();
    const auto kept = hub->snapshot();
    EXPECT_EQ(compact_json(kept->at(c.section)), compact_json(c.value));
    auto fresh = GameDataCenter::new_chapter1(play_options());
    fresh->replace_state(hub->state());
    EXPECT_EQ(differing_keys(*kept, *fresh->snapshot()), "");
  }
}

// The full record makes the run's record, the market and the narration log
// over out of its kept copies, keeping what still reads the same: after each
// write it shows what a record built afresh shows, also while a caller still
// holds the last record.
TEST(HubSnapshotBuilderTest, SectionsMadeOverAreTheStatesOwn) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto note = [](int n) { return Value{{"title", "旧账"}, {"body", std::to_string(n)}}; };
  auto narration = [&](int from, int count) {
    Value log = Value::array();
    for (int n = from; n < from + count; ++n) log.push_back(note(n));
    return log;
  };
  struct Case {
    const char* name;
    std::function<void(Value&)> write;
  };
  const std::vector<Case> cases = {
      {"the purse moved", [](Value& s) { s["market"]["silver_wen"] = 17; }},
      {"a market field added",
       [](Value& s) {
         s["market"]["new_field"] = Value::array({1, 2});
       }},
      {"a market list grown", [](Value& s) { s["market"]["market_log"].push_back("米价又涨了"); }},
      {"a note on a full log", [&](Value& s) { s["narration_log"] = narration(1, 50); }},
      {"three notes on a full log", [&](Value& s) { s["narration_log"] = narration(3, 50); }},
      {"the log written over", [&](Value& s) { s["narration_log"] = narration(100, 50); }},
      {"the log emptied", [](Value& s) { s["narration_log"] = Value::array(); }},
      {"the log mistyped", [](Value& s) { s["narration_log"] = "broken"; }},
      {"an entry edited", [](Value& s) { s["narration_log"][10]["body"] = "改过"; }},
      {"a fate trace",
       [](Value& s) {
         s["run_state"]["fate_ledger"].push_back(Value{{"day", 1}, {"metric", "food"}, {"delta", -2}});
       }},
      {"a checkpoint stored",
       [](Value& s) {
         Value stored = s;
         stored.erase("run_state");
         s["run_state"]["checkpoints"]["day1"] = Value{{"day", 1}, {"state", stored}};
       }},
      {"the run's record mistyped", [](Value& s) { s["run_state"] = "broken"; }},
  };
  for (bool held : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(held ? "held: " : "") + c.name);
      auto hub = GameDataCenter::new_chapter1(play_options());
      for (const Value& step : first_day()) hub->dispatch(step);
      Value state = hub->state();
      state["narration_log"] = narration(0, 50);
      hub->replace_state(state);
      std::shared_ptr<const Value> last = hub->snapshot();
      if (!held) last.reset();
      // Written as a command's effects write a section: only it moves.
      Value written = state;
      c.write(written);
      Value sections = Value::object();
      for (const char* key : {"run_state", "market", "narration_log"})
        if (compact_json(written[key]) != compact_json(state[key])) sections[key] = written[key];
      ASSERT_FALSE(sections.empty());
      ASSERT_TRUE(hub->apply_effects(Value{{"resource_set", sections}}));
      const auto kept = hub->snapshot();
      auto fresh = GameDataCenter::new_chapter1(play_options());
      fresh->replace_state(hub->state());
      const auto built = fresh->snapshot();
      for (const char* key : {"run_state", "market", "narration_log"})
        EXPECT_EQ(compact_json(kept->at(key)), compact_json(built->at(key))) << key;
      EXPECT_EQ(differing_keys(*kept, *built), "");
    }
  }
}

// The home record's copies of state sections and of the shared quest overview
// are written over the kept ones after a write: each reads as the fresh
// record's in every shape a write leaves them, also while a caller holds the
// last record (copied afresh then).
TEST(HubSnapshotBuilderTest, HomeCopiesWrittenOverAreWhatAFreshRecordHolds) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // A section of the shape a write leaves behind: a record with a list and a text.
  const Value probe = Value{{"list", Value::array({1, 2, 3})}, {"name", "甲"}, {"deep", Value{{"n", 1}}}};
  auto set = [](GameDataCenter& hub, const char* key, Value value) {
    ASSERT_TRUE(hub.apply_effects(Value{{"resource_set", Value{{key, std::move(value)}}}}));
  };
  auto with = [&](std::function<void(Value&)> edit) {
    return [&, edit](GameDataCenter& hub) {
      Value xinhuo = hub.state().at("xinhuo");
      edit(xinhuo["probe"]);
      set(hub, "xinhuo", xinhuo);
    };
  };
  struct Case {
    const char* name;
    std::function<void(GameDataCenter&)> write;
  };
  const std::vector<Case> cases = {
      {"a list shrunk", with([](Value& p) { p["list"] = Value::array({1}); })},
      {"a list grown", with([](Value& p) { p["list"].push_back(4); })},
      {"an entry edited", with([](Value& p) { p["list"][1] = "乙"; })},
      {"a text", with([](Value& p) { p["name"] = "丙"; })},
      {"a member renamed", with([](Value& p) {
         Value renamed = Value::object();
         for (const auto& [key, value] : p.items()) renamed[key == "name" ? "title" : key] = value;
         p = renamed;
       })},
      {"a record for a number", with([](Value& p) { p["deep"] = 5; })},
      {"the purse",
       [&](GameDataCenter& hub) {
         set(hub, "market", [&] {
           Value market = hub.state().at("market");
           market["silver_wen"] = 17;
           return market;
         }());
       }},
      {"a side quest taken on",
       [](GameDataCenter& hub) {
         hub.dispatch(Value{{"type", "quest.accept_side"}, {"quest_id", "side_dry_firewood"}});
       }},
      {"a day passed",
       [](GameDataCenter& hub) {
         hub.dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
       }},
  };
  for (bool held : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(held ? "held: " : "") + c.name);
      auto hub = GameDataCenter::new_chapter1(play_options());
      for (const Value& step : first_day()) hub->dispatch(step);
      Value xinhuo = hub->state().at("xinhuo");
      xinhuo["probe"] = probe;
      set(*hub, "xinhuo", xinhuo);
      std::shared_ptr<const Value> last = hub->snapshot_home();
      if (!held) last.reset();
      c.write(*hub);
      const auto kept = hub->snapshot_home();
      auto fresh = GameDataCenter::new_chapter1(play_options());
      fresh->replace_state(hub->state());
      const auto built = fresh->snapshot_home();
      EXPECT_EQ(differing_keys(*kept, *built), "");
      EXPECT_EQ(compact_json(*kept), compact_json(*built));
    }
  }
}

// The member `key` of the record `read` gives before `write`, then kept after
// it (the last record held or let go), and built afresh from the state after it.
struct KeptAndFresh {
  Value before, kept, built;
};
static KeptAndFresh kept_and_fresh(GameDataCenter& hub,
                                   std::shared_ptr<const Value> (GameDataCenter::*read)(), const char* key,
                                   bool held, const std::function<void()>& write) {
  std::shared_ptr<const Value> last = (hub.*read)();
  KeptAndFresh out;
  out.before = last->at(key);
  if (!held) last.reset();
  write();
  out.kept = (hub.*read)()->at(key);
  auto fresh = GameDataCenter::new_chapter1(play_options());
  fresh->replace_state(hub.state());
  out.built = ((*fresh).*read)()->at(key);
  return out;
}

// The home and full records make their run overview over out of the kept
// one when the run moves: each shows what a record built afresh shows, also
// while a caller still holds the last record (built afresh then), and after
// a record made over for a write of something else it reads (its copies of
// the run's lists then taken as they stood).
TEST(HubSnapshotBuilderTest, RunOverviewMadeOverFollowsTheRun) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  struct Write {
    const char* name;
    Value change;
  };
  const Write writes[] = {
      {"a fate trace", Value{{"append_fate_trace", {{"day", 1}, {"metric", "food"}, {"delta", -2}}}}},
      {"an ending seen", Value{{"mark_collection", "starved_house"}}},
      {"a memory kept", Value{{"append_memory", "井边的旧事"}}},
  };
  using Read = std::shared_ptr<const Value> (GameDataCenter::*)();
  const struct {
    const char* name;
    Read read;
  } records[] = {{"home", &GameDataCenter::snapshot_home}, {"full", &GameDataCenter::snapshot}};
  const Value goods = Value{{"inventory_change", {{"firewood", 1}}}};
  for (const auto& record : records) {
    for (bool held : {false, true}) {
      for (bool goods_first : {false, true}) {
        for (const Write& w : writes) {
          SCOPED_TRACE(std::string(record.name) + (held ? ", held" : "") +
                       (goods_first ? ", goods first: " : ": ") + w.name);
          auto hub = GameDataCenter::new_chapter1(play_options());
          for (const Value& step : first_day()) hub->dispatch(step);
          if (goods_first) {
            ((*hub).*record.read)();
            ASSERT_TRUE(hub->apply_effects(goods));
          }
          const auto [before, kept, built] = kept_and_fresh(*hub, record.read, "run_overview", held, [&] {
            ASSERT_TRUE(hub->apply_effects(Value{{"run_change", w.change}}));
          });
          EXPECT_NE(differing_keys(before, built), "") << "the write does not show";
          EXPECT_EQ(differing_keys(kept, built), "");
        }
      }
    }
  }
}

// A section's appends are trusted after a revision only while nothing else
// wrote it since: another write of it, or of the whole state, before or
// after an append, ends the trust for every revision before that write.
TEST(HubSnapshotBuilderTest, RevisionsTrustAppendsOnlyWhileNothingElseWrote) {
  using Revisions = HubSnapshotBuilder::Revisions;
  const int run = HubSnapshotBuilder::name_id("run_state");
  const int other = HubSnapshotBuilder::name_id("market");
  enum Write { APPEND, BUMP, BUMP_OTHER, BUMP_ALL };
  const struct {
    const char* name;
    std::vector<Write> before;  // ahead of the revision asked about
    std::vector<Write> after;
    bool trusted;
    uint64_t appended;  // the appends counted after it
  } cases[] = {
      {"nothing written", {APPEND}, {}, true, 0},
      {"appends alone", {APPEND}, {APPEND, APPEND}, true, 2},
      {"the first append of all", {}, {APPEND}, true, 1},
      {"another section written", {APPEND}, {BUMP_OTHER, APPEND}, true, 1},
      {"a write, then an append", {APPEND}, {BUMP, APPEND}, false, 1},
      {"an append, then a write", {APPEND}, {APPEND, BUMP}, false, 1},
      {"the whole state, then an append", {APPEND}, {BUMP_ALL, APPEND}, false, 1},
      {"an append, then the whole state", {APPEND}, {APPEND, BUMP_ALL}, false, 1},
      {"a write before the revision", {BUMP, APPEND}, {APPEND}, true, 1},
      {"the whole state before the revision", {BUMP_ALL, APPEND}, {APPEND}, true, 1},
      {"the whole state, the revision, another section, an append",
       {BUMP_ALL},
       {BUMP_OTHER, APPEND},
       true,
       1},
      {"a write, the revision, another section, an append", {BUMP}, {BUMP_OTHER, APPEND}, true, 1},
  };
  auto apply = [&](Revisions& revisions, Write w) {
    switch (w) {
      case APPEND:
        revisions.bump_appended(run);
        break;
      case BUMP:
        revisions.bump(run);
        break;
      case BUMP_OTHER:
        revisions.bump(other);
        break;
      case BUMP_ALL:
        revisions.bump_all();
        break;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Revisions revisions;
    for (Write w : c.before) apply(revisions, w);
    const uint64_t at = revisions.now();
    const uint64_t appends_then = revisions.appends(run);
    for (Write w : c.after) apply(revisions, w);
    EXPECT_EQ(revisions.only_appended_since(run, at), c.trusted);
    EXPECT_EQ(revisions.appends(run) - appends_then, c.appended);
  }
}

// The run's overview made over after the fate ledger took entries by the
// days' traces (its kept ledger then takes the new entries, uncompared) shows
// what one built afresh shows: one entry or two, the ledger full so the
// oldest goes, and the ledger or the run written otherwise before or after
// the entry (each of which must be compared again), also after a rewind.
TEST(HubSnapshotBuilderTest, RunOverviewAfterLedgerEntriesFollowsTheLedger) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // A day played as a careful player plays it, its rest with it.
  auto rest = [](GameDataCenter& hub) {
    play::CarefulPlayer player(hub);
    ASSERT_TRUE(player.play_to_day(TimeProgressionSystem::absolute_day_from_state(hub.state()) + 1));
  };
  auto change = [](Value run_change) {
    return [run_change](GameDataCenter& hub) {
      ASSERT_TRUE(hub.apply_effects(Value{{"run_change", run_change}}));
    };
  };
  auto entry = [](int64_t day, const char* title) {
    return Value{{"day", day}, {"shichen", 2}, {"title", title}, {"changes", Value::array()}};
  };
  Value full = Value::array();
  for (int64_t i = 0; i < RunLifecycleSystem::MAX_FATE_LEDGER; ++i) full.push_back(entry(i, "旧账"));
  Value other = Value::array({entry(1, "改过的账")});
  using Step = std::function<void(GameDataCenter&)>;
  auto then = [](Step first, Step second) {
    return [first, second](GameDataCenter& hub) {
      first(hub);
      second(hub);
    };
  };
  struct Case {
    const char* name;
    Step before;  // ahead of the record read first
    Step write;   // between the two reads
  };
  const Case cases[] = {
      {"a rest", nullptr, rest},
      {"two rests", nullptr, then(rest, rest)},
      {"the ledger full, then a rest", change(Value{{"fate_ledger", full}}), rest},
      {"the ledger rewritten, then a rest", nullptr, then(change(Value{{"fate_ledger", other}}), rest)},
      {"a rest, then the ledger rewritten", nullptr, then(rest, change(Value{{"fate_ledger", other}}))},
      {"a rest, then a memory kept", nullptr, then(rest, change(Value{{"append_memory", "井边的旧事"}}))},
      {"a rewind to the last checkpoint, then a rest", nullptr,
       then(
           [](GameDataCenter& hub) {
             const std::string id = get_string(dict_ref(hub.state(), "run_state"), "last_checkpoint_id");
             ASSERT_FALSE(id.empty());
             const Value result =
                 hub.dispatch(Value{{"type", "run.rewind_checkpoint"}, {"checkpoint_id", id}});
             ASSERT_TRUE(get_bool(result, "success"));
           },
           rest)},
  };
  using Read = std::shared_ptr<const Value> (GameDataCenter::*)();
  const struct {
    const char* name;
    Read read;
  } records[] = {{"home", &GameDataCenter::snapshot_home}, {"full", &GameDataCenter::snapshot}};
  for (const auto& record : records) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(record.name) + ": " + c.name);
      auto hub = GameDataCenter::new_chapter1(play_options());
      // Days played first: the ledger holds entries to be kept.
      ASSERT_TRUE(play::CarefulPlayer(*hub).play_to_day(3));
      if (c.before) c.before(*hub);
      ((*hub).*record.read)();
      const auto [before, kept, built] =
          kept_and_fresh(*hub, record.read, "run_overview", false, [&] { c.write(*hub); });
      EXPECT_NE(compact_json(before.at("fate_ledger")), compact_json(built.at("fate_ledger")))
          << "the ledger does not move";
      EXPECT_EQ(differing_keys(kept, built), "");
      EXPECT_EQ(compact_json(kept), compact_json(built));
    }
  }
}

// The home and full records make their calendar over out of the kept one
// when its section moves (the clock's mirror writes it every day): each shows
// what a record built afresh shows, its policy cards too when a policy moved
// with the day or alone, also while a caller still holds the last record.
TEST(HubSnapshotBuilderTest, CalendarMadeOverFollowsItsPolicies) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // A day passed, its settlement with it: the clock's mirror writes the calendar.
  auto day = [](GameDataCenter& hub) {
    const int64_t before = TimeProgressionSystem::absolute_day_from_state(hub.state());
    ASSERT_TRUE(hub.apply_effects(Value{{"day_advance", {{"days", 1}}}}));
    ASSERT_EQ(TimeProgressionSystem::absolute_day_from_state(hub.state()), before + 1);
  };
  auto change = [](Value calendar_change) {
    return [calendar_change](GameDataCenter& hub) {
      ASSERT_TRUE(hub.apply_effects(Value{{"calendar_change", calendar_change}}));
    };
  };
  auto then_day = [day](std::function<void(GameDataCenter&)> first) {
    return [first, day](GameDataCenter& hub) {
      first(hub);
      day(hub);
    };
  };
  struct Write {
    const char* name;
    std::function<void(GameDataCenter&)> write;
  };
  const Write writes[] = {
      {"a day passed", day},
      {"a policy stored", change(Value{{"period_policies", {{"trade", "stockpile"}}}})},
      {"the active policy, then a day", then_day(change(Value{{"active_policy", "relief_focus"}}))},
      {"a policy, then a day",
       then_day(change(Value{{"period_policies", {{"production", "workshop_focus"}}}}))},
      {"the ten-day policy, then a day",
       then_day(change(Value{{"ten_day_policy", "external_trade"}, {"ten_day_category", "trade"}}))},
      {"the threat",
       [](GameDataCenter& hub) {
         Value threat = hub.state().at("threat");
         threat["bandit_threat"] = get_int(threat, "bandit_threat") + 60;
         ASSERT_TRUE(hub.apply_effects(Value{{"resource_set", Value{{"threat", threat}}}}));
       }},
  };
  using Read = std::shared_ptr<const Value> (GameDataCenter::*)();
  const struct {
    const char* name;
    Read read;
  } records[] = {{"home", &GameDataCenter::snapshot_home}, {"full", &GameDataCenter::snapshot}};
  for (const auto& record : records) {
    for (bool held : {false, true}) {
      for (const Write& w : writes) {
        SCOPED_TRACE(std::string(record.name) + (held ? ", held: " : ": ") + w.name);
        auto hub = GameDataCenter::new_chapter1(play_options());
        for (const Value& step : first_day()) hub->dispatch(step);
        // Two reads: the second is made over out of the first.
        ((*hub).*record.read)();
        day(*hub);
        const auto [before, kept, built] =
            kept_and_fresh(*hub, record.read, "calendar_overview", held, [&] { w.write(*hub); });
        EXPECT_NE(differing_keys(before, built), "") << "the write does not show";
        EXPECT_EQ(differing_keys(kept, built), "");
        EXPECT_EQ(compact_json(kept), compact_json(built));
      }
    }
  }
}

// The quest overview is kept across a longer action log while no quest it
// replays the log for is open: in every state of the first day and of a
// month later, when the quest system says its overview does not read the log,
// the overview with another game's log (every command of the first day and of
// the month) is the overview with its own; an open main quest or an accepted
// side quest reads it.
TEST(HubSnapshotBuilderTest, QuestOverviewReadsTheLogOnlyWhileAQuestReplaysIt) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(play_options());
  const auto& quests = dynamic_cast<const IChapter1QuestSystem&>(*hub->modules().quest);
  std::vector<Value> states = {hub->state()};
  for (const Value& c : first_day()) {
    hub->dispatch(c);
    states.push_back(hub->state());
  }
  for (int night = 0; night < 30; ++night) {
    hub->dispatch(command({{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}));
    hub->dispatch(command({{"type", "story.advance"}}));
    states.push_back(hub->state());
  }
  // The first day opens no quest through the mainline: one opened, one accepted.
  Value open_main = states[3], accepted_side = states[3];
  open_main["mainline_flow"]["active_quest_id"] = "plant_sweet_potato";
  accepted_side["quest_state"]["accepted_side_ids"] = Value::array({"side_dry_firewood"});
  states.push_back(open_main);
  states.push_back(accepted_side);
  Value other_log = Value::array();
  for (const Value& s : states)
    for (const Value& entry : array_ref(s, "action_log")) other_log.push_back(entry);
  int reading = 0, not_reading = 0;
  for (const Value& state : states) {
    Value swapped = state;
    swapped["action_log"] = other_log;
    const bool moved =
        compact_json(quests.build_snapshot(swapped)) != compact_json(quests.build_snapshot(state));
    if (quests.overview_reads_action_log(state)) {
      ++reading;
    } else {
      ++not_reading;
      EXPECT_FALSE(moved) << "the overview read the log on day "
                          << get_int(dict_ref(state, "calendar_clock"), "absolute_day");
    }
  }
  EXPECT_GT(reading, 0) << "no open quest read the log";
  EXPECT_TRUE(quests.overview_reads_action_log(open_main));
  EXPECT_TRUE(quests.overview_reads_action_log(accepted_side));
  EXPECT_FALSE(quests.overview_reads_action_log(states[3])) << "no quest open";
  EXPECT_GT(not_reading, 0);
}

}  // namespace tv
