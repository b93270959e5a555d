#include "ui/gameplay/core/HubSnapshotBuilder.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/ChapterReplaySummary.h"
#include "ui/gameplay/core/CharacterOverview.h"
#include "ui/gameplay/core/ClockOverview.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/FoodOverview.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/core/HubConfig.h"
#include "ui/gameplay/core/LocalCollectionOverview.h"
#include "ui/gameplay/core/ResourceSourceOverview.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/story/IStoryEventNodeEngine.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {

namespace {

constexpr const char* AD_FLAGS[] = {"rewarded_rewind_enabled",   "suihua_refill_enabled",
                                    "xinhuo_relief_enabled",     "hunting_refresh_enabled",
                                    "roster_refresh_enabled",    "workshop_queue_slot_enabled",
                                    "workshop_complete_enabled", "farm_labor_enabled"};

// The fields of the screen base and of the home snapshot, copied when present.
constexpr const char* SCREEN_BASE_FIELDS[] = {
    "day",           "energy",       "water",   "grain_sheng", "household_satiety",
    "child_satiety", "child_hunger", "weather", "inventory",   "calendar_clock"};
constexpr const char* HOME_FIELDS[] = {"day",
                                       "calendar_clock",
                                       "chapter1_phase",
                                       "satiety",
                                       "water",
                                       "household_satiety",
                                       "household_health",
                                       "household_starvation_days",
                                       "dehydration_days",
                                       "gut_risk",
                                       "illness_stage",
                                       "last_health_settlement",
                                       "child_hunger",
                                       "child_satiety",
                                       "child_starvation_days",
                                       "critical_days",
                                       "economy",
                                       "energy",
                                       "grain_sheng",
                                       "hours_passed",
                                       "market",
                                       "npc_affections",
                                       "player",
                                       "story_flags",
                                       "threat",
                                       "village_attitude",
                                       "weather",
                                       "xinhuo"};

Value overview_of(const GameModule* module, const Value& state) {
  if (module == nullptr) return Value::object();
  Value overview = module->build_snapshot(state);
  if (!overview.is_object()) return Value::object();
  return overview;  // moved, not copied
}

void copy_present(Value& out, const Value& state, const char* key) {
  if (const Value* v = find(state, key)) out[key] = *v;
}

Value first_non_empty(const Value& quest, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Value& v = dict_ref(quest, key);
    if (!v.empty()) return v;
  }
  return Value::object();
}

}  // namespace

struct HubSnapshotBuilder::HomeReads {
  Value action_context = Value::object();
  Value actions = Value::array();
  Value active_objective = Value::object();
  Value tracked_side_objective = Value::object();
  Value objective_action_ids = Value::array();
  Value active_home_objective = Value::object();
  Value active_village_objective = Value::object();
};

HubSnapshotBuilder::HubSnapshotBuilder(Sources sources) : _s(std::move(sources)) {}

bool HubSnapshotBuilder::is_light_screen(const std::string& screen_name) {
  return screen_name == "farm" || screen_name == "storage" || screen_name == "hunting";
}

// ============================================================================
// Shared records
// ============================================================================

namespace {

// The keys full_snapshot adds to the stripped state (room made up front: a
// growing record copies every member it already holds).
constexpr size_t SNAPSHOT_KEYS = 64;

// A checkpoint as screens see it: its own fields, the stored game left out.
Value checkpoint_without_state(const Value& checkpoint) {
  if (!checkpoint.is_object() || !has(checkpoint, "state")) return checkpoint;
  Value out = Value::object();
  reserve_members(out, checkpoint.size());
  for (const auto& [key, value] : checkpoint.items())
    out[key] = key == "state" ? Value{{"omitted", true}} : value;
  return out;
}

Value run_without_checkpoint_states(const Value& run) {
  Value out = Value::object();
  reserve_members(out, run.size());
  for (const auto& [key, value] : run.items()) {
    if (key != "checkpoints" || !(value.is_object() || value.is_array())) {
      out[key] = value;
    } else if (value.is_object()) {
      Value& checkpoints = out[key] = Value::object();
      reserve_members(checkpoints, value.size());
      for (const auto& [id, checkpoint] : value.items())
        checkpoints[id] = checkpoint_without_state(checkpoint);
    } else {
      Value& checkpoints = out[key] = Value::array();
      for (const Value& checkpoint : value) checkpoints.push_back(checkpoint_without_state(checkpoint));
    }
  }
  return out;
}

// The keys full_snapshot sets over the stripped state. A stored section under
// one of them keeps its place in the record but is not copied: it would be
// dropped again when the snapshot's own record is put there.
const std::unordered_set<std::string_view>& snapshot_owned_keys() {
  static const std::unordered_set<std::string_view> keys = {"item_icons",
                                                            "economy",
                                                            "water",
                                                            "food_overview",
                                                            "ad_policy_overview",
                                                            "release_overview",
                                                            "survival_overview",
                                                            "household_health_overview",
                                                            "workshop_overview",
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
                                                            "tech_overview",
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

// Copied key by key: each stored checkpoint state is a whole game, so it is
// left out instead of copied and then dropped. `room`: keys the caller adds.
// `placeholders`: keys the caller sets itself; they keep their place as null.
Value stripped_state(const Value& state, size_t room,
                     const std::unordered_set<std::string_view>* placeholders = nullptr) {
  Value copy = Value::object();
  if (!state.is_object()) return copy;
  reserve_members(copy, state.size() + room);
  // The state's keys are unique: appended in order without a lookup per key.
  auto& members = copy.get_ref<Value::object_t&>();
  for (const auto& [key, value] : state.items()) {
    if (key == "migration_log") continue;
    if (placeholders != nullptr && placeholders->count(key) > 0) {
      members.emplace_back(key, Value());
    } else if (key == "run_state" && value.is_object()) {
      members.emplace_back(key, run_without_checkpoint_states(value));
    } else {
      members.emplace_back(key, value);
    }
  }
  return copy;
}

}  // namespace

Value HubSnapshotBuilder::strip_ui_snapshot_overhead(const Value& state) { return stripped_state(state, 0); }

Value HubSnapshotBuilder::water_settlement_preview() const {
  if (_s.modules.longform == nullptr) return Value::object();
  const Value preview = _s.modules.longform->preview_water_settlement(_s.state);
  if (!preview.is_object() || preview.empty()) return Value::object();
  Value out = Value::object();
  out["daily_water_need"] = get_int(preview, "daily_water_need", 0);
  out["daily_water_supply"] = get_int(preview, "daily_water_supply", 0);
  out["shortage"] = get_int(preview, "shortage", 0);
  out["dirty_water_used"] = get_int(preview, "dirty_water_used", 0);
  out["camp_water"] = std::max<int64_t>(0, get_int(preview, "camp_water", 0));
  out["summary"] = get_string(preview, "summary");
  return out;
}

Value HubSnapshotBuilder::live_economy(const Value& economy, const Value& food_overview) const {
  Value out = economy.is_object() ? economy : Value::object();
  const int64_t camp_water = WaterEconomyResolver::total_water(_s.state);
  out["food_days"] = get_value(food_overview, "food_days", 0.0);
  out["camp_water"] = camp_water;
  out["water_days"] =
      CommonEffectAppliers::water_days_from_total(camp_water, get_int(out, "daily_water_need", 0));
  out["water_settlement_preview"] = water_settlement_preview();
  return out;
}

Value HubSnapshotBuilder::ad_policy_overview(const Value& ads_config) {
  const Value& ads = dict_ref(ads_config, "ads");
  const bool enabled = get_bool(ads, "enabled");
  Value out = Value::object();
  out["enabled"] = enabled;
  out["rewarded_rewind_max_per_run"] = std::max<int64_t>(1, get_int(ads, "rewarded_rewind_max_per_run", 1));
  out["rewarded_placement_id"] = get_string(ads, "rewarded_placement_id", "run_rewind_once");
  for (const char* flag : AD_FLAGS) out[flag] = enabled && get_bool(ads, flag);
  return out;
}

Value HubSnapshotBuilder::release_overview(const Value& release_config) {
  Value out = Value::object();
  out["channel"] = get_string(release_config, "channel", "tap");
  out["wave"] = get_int(release_config, "release_wave", 0);
  out["features"] = get_dict(release_config, "features");
  out["content_version"] = get_dict(release_config, "content_version");
  return out;
}

Value HubSnapshotBuilder::item_icons(const Value& items) {
  Value icons = Value::object();
  if (!items.is_object()) return icons;
  for (const auto& [id, item] : items.items()) {
    const std::string icon = get_string(item, "icon");
    if (!icon.empty()) icons[id] = icon;
  }
  return icons;
}

void HubSnapshotBuilder::attach_level_effect_rows(Value& manor_overview) const {
  Value* building = find(manor_overview, "selected_building");
  if (building == nullptr || !building->is_object() || building->empty()) return;
  const std::string id = get_string(*building, "id");
  if (id.empty()) return;
  Value rows = Value{{"current", Value::array()}, {"next", Value::array()}};
  if (_s.services.level_effect_comparison) {
    rows = _s.services.level_effect_comparison(_s.config.balance, _s.config.roster_config, id,
                                               get_int(*building, "current_level", 0),
                                               get_int(*building, "target_level", 1));
  }
  // Room for the new key first: the building's members are moved, not copied.
  reserve_members(*building, building->size() + 1);
  (*building)["effect_rows"] = std::move(rows);
}

int64_t HubSnapshotBuilder::farm_prestige() const {
  if (const Value* prestige = find(_s.state, "prestige")) return as_int(*prestige, 0);
  const Value& balance = _s.config.balance;
  const Value& reputation = dict_ref(balance, "reputation");
  int64_t offset = DEFAULT_PRESTIGE_OFFSET;
  if (reputation.is_object() && has(reputation, "prestige_offset")) {
    offset = get_int(reputation, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
  } else if (has(balance, "prestige_offset")) {
    offset = get_int(balance, "prestige_offset", DEFAULT_PRESTIGE_OFFSET);
  }
  return std::max<int64_t>(0, get_int(_s.state, "village_attitude", 0) + offset);
}

Value HubSnapshotBuilder::source_overview() const {
  Value raw = overview_of(_s.modules.resource_economy.get(), _s.state);
  if (_s.preview_each) return ResourceSourceOverview::build_each(std::move(raw), _s.state, _s.preview_each);
  return ResourceSourceOverview::build(std::move(raw), _s.state, _s.preview);
}

Value HubSnapshotBuilder::storage_overview() const {
  Value overview = overview_of(_s.modules.storage.get(), _s.state);
  Value forecast = _s.modules.longform ? _s.modules.longform->spoilage_forecast(_s.state) : Value::array();
  reserve_members(overview, overview.size() + 1);  // a growth would copy the whole overview
  overview["spoilage_forecast"] = forecast.is_array() ? std::move(forecast) : Value::array();
  return overview;
}

Value HubSnapshotBuilder::interruption_stack() const {
  if (_s.modules.interruption_stack == nullptr) return Value::object();
  return _s.modules.interruption_stack->ensure_state_defaults(
      get_value(_s.state, "mainline_interruption_stack"));
}

// The reputation overview; its gossip and prestige lifted for the top level.
Value HubSnapshotBuilder::reputation_reads(Value& gossip, Value& prestige) const {
  Value reputation = overview_of(_s.modules.reputation.get(), _s.state);
  const Value* g = find(reputation, "gossip");
  gossip = g != nullptr ? *g : Value{{"title", GOSSIP_TITLE}, {"entries", Value::array()}};
  const Value* p = find(reputation, "prestige");
  prestige = p != nullptr ? *p : Value(0);
  return reputation;
}

void HubSnapshotBuilder::month_overviews(Value& calendar, Value& period) const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  IPeriodSettlementSystem::MonthForecast forecast;
  if (m.period) forecast = m.period->month_forecast(state);
  calendar = m.calendar ? m.calendar->build_snapshot_with(state, forecast) : Value::object();
  if (!calendar.is_object()) calendar = Value::object();
  period = m.period ? m.period->build_snapshot_from(state, std::move(forecast)) : Value::object();
  if (!period.is_object()) period = Value::object();
}

// ============================================================================
// Home actions and objectives
// ============================================================================

HubSnapshotBuilder::HomeReads HubSnapshotBuilder::resolve_home_reads(const Value& survival_overview,
                                                                     const Value& mainline_overview,
                                                                     const Value& quest_snapshot) const {
  const Services& sv = _s.services;
  HomeReads r;
  if (sv.action_context) r.action_context = sv.action_context(_s.state);
  // The context is worked out once above; the reads that would work it out
  // again are handed it instead.
  const bool in_context = static_cast<bool>(sv.action_context);
  const Value* objective_ids = nullptr;
  if (in_context && sv.objective_action_ids_in_context) {
    r.objective_action_ids = sv.objective_action_ids_in_context(_s.state, r.action_context);
    objective_ids = &r.objective_action_ids;
  } else if (sv.objective_action_ids) {
    r.objective_action_ids = sv.objective_action_ids(_s.state);
    objective_ids = &r.objective_action_ids;
  }
  const Value story_gate =
      _s.modules.mainline ? _s.modules.mainline->preview(_s.state, Value{{"type", "mainline.consume_story"}})
                          : Value::object();
  if (in_context && sv.home_actions_in_context) {
    r.actions =
        sv.home_actions_in_context(_s.state, r.action_context, objective_ids, survival_overview, story_gate);
  } else {
    r.actions = sv.home_actions ? sv.home_actions(_s.state, survival_overview, story_gate)
                                : get_array(survival_overview, "actions");
  }
  if (sv.active_objective) {
    r.active_objective =
        sv.active_objective(_s.state, quest_snapshot, r.action_context, mainline_overview, r.actions);
  }
  if (!r.active_objective.is_object() || r.active_objective.empty()) {
    r.active_objective = first_non_empty(quest_snapshot, {"active_main", "active_home", "active_village"});
  }
  if (sv.tracked_side_objective)
    r.tracked_side_objective = sv.tracked_side_objective(_s.state, quest_snapshot);

  const std::string scope = get_string(r.active_objective, "scope");
  const std::string source = get_string(r.active_objective, "source");
  if (scope == "home" || source == "interruption") r.active_home_objective = r.active_objective;
  if (scope == "village" || source == "side") r.active_village_objective = r.active_objective;
  return r;
}

// ============================================================================
// The full snapshot
// ============================================================================

Value HubSnapshotBuilder::full_snapshot() const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  // The keys set below keep their place in the copy but are not copied.
  Value snap = stripped_state(state, SNAPSHOT_KEYS, &snapshot_owned_keys());

  // Step 3: the hub's own records.
  snap["item_icons"] = item_icons(_s.items);
  Value food = FoodOverview::build(state, _s.items);
  snap["economy"] = live_economy(dict_ref(state, "economy"), food);
  snap["water"] = WaterEconomyResolver::total_water(state);
  snap["food_overview"] = std::move(food);
  snap["ad_policy_overview"] = ad_policy_overview(_s.config.ads_config);
  snap["release_overview"] = release_overview(_s.config.release_config);

  // Step 4: the modules' overviews, in the fixed order.
  Value survival = overview_of(m.survival.get(), state);
  Value story = overview_of(m.story.get(), state);
  Value gossip, prestige;
  Value reputation = reputation_reads(gossip, prestige);
  Value farm = overview_of(m.farm.get(), state);
  Value weather = overview_of(m.weather.get(), state);
  Value market = overview_of(m.market.get(), state);
  Value sources = source_overview();
  Value manor = overview_of(m.manor.get(), state);
  attach_level_effect_rows(manor);
  Value tech = overview_of(m.tech.get(), state);
  Value explore = overview_of(m.explore.get(), state);
  Value storage = storage_overview();
  Value cooking = overview_of(m.cooking.get(), state);
  Value hunting = overview_of(m.hunting.get(), state);
  Value xinhuo = overview_of(m.xinhuo.get(), state);
  Value workshop = overview_of(m.workshop.get(), state);
  const Value& source_items = dict_ref(sources, "items");
  tech = ResourceSourceOverview::enrich_materials(tech, source_items);
  workshop = ResourceSourceOverview::enrich_materials(workshop, source_items);
  Value squad = overview_of(m.squad.get(), state);
  Value trade = overview_of(m.trade.get(), state);
  Value roster = overview_of(m.roster.get(), state);
  Value pawn = overview_of(m.pawn.get(), state);
  Value run = overview_of(m.run_lifecycle.get(), state);
  Value venture = overview_of(m.venture.get(), state);
  // The month forecast is worked out once and shown by both the calendar and the period overview.
  Value calendar, period;
  month_overviews(calendar, period);
  Value mainline = overview_of(m.mainline.get(), state);
  Value evidence = overview_of(m.evidence.get(), state);
  Value stack = interruption_stack();
  Value quest = overview_of(m.quest.get(), state);

  // Step 5: the replay summary inside the story overview; home actions and objectives.
  Value replay = ChapterReplaySummary::build(state);
  story["chapter1_replay_summary"] = replay;
  HomeReads home = resolve_home_reads(survival, mainline, quest);

  // Step 7: the remaining keys, in the table's order.
  snap["survival_overview"] = std::move(survival);
  snap["household_health_overview"] =
      m.household_health ? m.household_health->build_snapshot(state) : Value::object();
  snap["workshop_overview"] = std::move(workshop);
  snap["squad_overview"] = std::move(squad);
  snap["trade_overview"] = std::move(trade);
  snap["roster_overview"] = std::move(roster);
  snap["pawn_overview"] = std::move(pawn);
  snap["run_overview"] = std::move(run);
  snap["venture_overview"] = std::move(venture);
  snap["calendar_overview"] = std::move(calendar);
  snap["period_overview"] = std::move(period);
  snap["gameplay_evidence"] = std::move(evidence);
  snap["mainline_interruption_stack"] = std::move(stack);
  snap["mainline"] = std::move(mainline);
  snap["action_context"] = std::move(home.action_context);
  snap["active_objective"] = std::move(home.active_objective);
  snap["tracked_side_objective"] = std::move(home.tracked_side_objective);
  snap["actions"] = std::move(home.actions);
  snap["objective_action_ids"] = std::move(home.objective_action_ids);
  snap["quest_state"] = std::move(quest);
  snap["active_home_objective"] = std::move(home.active_home_objective);
  snap["active_village_objective"] = std::move(home.active_village_objective);
  snap["story"] = std::move(story);
  snap["chapter1_replay_summary"] = std::move(replay);
  snap["reputation"] = std::move(reputation);
  snap["gossip"] = std::move(gossip);
  snap["prestige"] = std::move(prestige);
  snap["farm_overview"] = std::move(farm);
  snap["weather_overview"] = std::move(weather);
  snap["market_overview"] = std::move(market);
  Value clock = ClockOverview::build(state, _s.time);
  Value collection = LocalCollectionOverview::build(sources, clock, hunting, state, _s.preview);
  snap["resource_source_overview"] = std::move(sources);
  snap["local_collection_overview"] = std::move(collection);
  snap["manor_overview"] = std::move(manor);
  snap["tech_overview"] = std::move(tech);
  snap["explore_overview"] = std::move(explore);
  snap["storage_overview"] = std::move(storage);
  snap["cooking_overview"] = std::move(cooking);
  snap["hunting_overview"] = std::move(hunting);
  snap["xinhuo_overview"] = std::move(xinhuo);
  snap["xinhuo_buffs"] = get_dict(state, "xinhuo_buffs");
  snap["clock_overview"] = std::move(clock);
  // The reputation overview was moved into the record: read from there.
  snap["character_overview"] = CharacterOverview::build(snap, dict_ref(snap, "reputation"));
  return snap;
}

// ============================================================================
// Light screen snapshots
// ============================================================================

Value HubSnapshotBuilder::screen_base() const {
  Value base = Value::object();
  for (const char* key : SCREEN_BASE_FIELDS) copy_present(base, _s.state, key);
  return base;
}

Value HubSnapshotBuilder::screen_snapshot(const std::string& screen_name) const {
  if (!is_light_screen(screen_name)) return full_snapshot();
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  Value snap = screen_base();
  if (screen_name == "farm") {
    const Value food = FoodOverview::build(state, _s.items);
    snap["farm"] = get_dict(state, "farm");
    snap["farm_overview"] = overview_of(m.farm.get(), state);
    snap["weather_overview"] = overview_of(m.weather.get(), state);
    snap["reputation"] = overview_of(m.reputation.get(), state);
    snap["xinhuo_overview"] = overview_of(m.xinhuo.get(), state);
    snap["prestige"] = farm_prestige();
    snap["food_overview"] = food;
    snap["economy"] = live_economy(get_dict(state, "economy"), food);
    snap["clock_overview"] = ClockOverview::build(state, _s.time);
    snap["calendar_overview"] = overview_of(m.calendar.get(), state);
    snap["item_icons"] = item_icons(_s.items);
    snap["ad_policy_overview"] = ad_policy_overview(_s.config.ads_config);
  } else if (screen_name == "storage") {
    snap["storage"] = get_dict(state, "storage");
    snap["xinhuo"] = get_dict(state, "xinhuo");
    snap["market"] = get_dict(state, "market");
    snap["storage_overview"] = storage_overview();
    snap["xinhuo_overview"] = overview_of(m.xinhuo.get(), state);
    snap["item_icons"] = item_icons(_s.items);
  } else {
    const Value food = FoodOverview::build(state, _s.items);
    snap["hunting"] = get_dict(state, "hunting");
    snap["hunting_overview"] = overview_of(m.hunting.get(), state);
    snap["food_overview"] = food;
    snap["economy"] = live_economy(get_dict(state, "economy"), food);
    snap["clock_overview"] = ClockOverview::build(state, _s.time);
    snap["calendar_overview"] = overview_of(m.calendar.get(), state);
  }
  return snap;
}

// ============================================================================
// The home snapshot
// ============================================================================

Value HubSnapshotBuilder::home_snapshot() const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  Value snap = Value::object();
  reserve_members(snap, SNAPSHOT_KEYS);
  for (const char* key : HOME_FIELDS) copy_present(snap, state, key);

  const Value food = FoodOverview::build(state, _s.items);
  snap["economy"] = live_economy(dict_ref(snap, "economy"), food);
  snap["water"] = WaterEconomyResolver::total_water(state);
  snap["food_overview"] = food;
  if (m.longform) {
    snap["water_ledger"] = m.longform->water_ledger(state);
    snap["food_need_breakdown"] = m.longform->food_need_breakdown(state);
    snap["hired_rations"] = m.longform->hired_rations(state);
  }
  Value survival = overview_of(m.survival.get(), state);
  snap["survival_overview"] = survival;
  snap["household_health_overview"] =
      m.household_health ? m.household_health->build_snapshot(state) : Value::object();

  Value story = overview_of(m.story.get(), state);
  const Value replay = ChapterReplaySummary::build(state);
  story["chapter1_replay_summary"] = replay;
  snap["story"] = story;
  snap["story_overview"] = std::move(story);
  snap["chapter1_replay_summary"] = replay;

  Value gossip, prestige;
  snap["reputation"] = reputation_reads(gossip, prestige);
  snap["gossip"] = std::move(gossip);
  snap["prestige"] = std::move(prestige);
  snap["weather_overview"] = overview_of(m.weather.get(), state);
  const Value clock = ClockOverview::build(state, _s.time);
  snap["clock_overview"] = clock;
  snap["calendar_overview"] = overview_of(m.calendar.get(), state);

  const Value mainline = overview_of(m.mainline.get(), state);
  const Value quest = overview_of(m.quest.get(), state);
  HomeReads home = resolve_home_reads(survival, mainline, quest);
  snap["actions"] = std::move(home.actions);
  snap["action_context"] = std::move(home.action_context);
  snap["quest_state"] = quest;
  snap["mainline"] = mainline;
  snap["active_objective"] = std::move(home.active_objective);
  snap["tracked_side_objective"] = std::move(home.tracked_side_objective);
  snap["objective_action_ids"] = std::move(home.objective_action_ids);
  snap["active_home_objective"] = std::move(home.active_home_objective);
  snap["active_village_objective"] = std::move(home.active_village_objective);

  // The source overview feeds the panel only; the home hub does not show it.
  const Value sources = source_overview();
  snap["local_collection_overview"] =
      LocalCollectionOverview::build(sources, clock, overview_of(m.hunting.get(), state), state, _s.preview);
  return snap;
}

// ============================================================================
// Story, atmosphere and the read queries
// ============================================================================

Value HubSnapshotBuilder::story_snapshot() const {
  const Value story = overview_of(_s.modules.story.get(), _s.state);
  Value snap = Value::object();
  snap["story"] = story;
  snap["story_overview"] = story;
  snap["mainline"] = overview_of(_s.modules.mainline.get(), _s.state);
  snap["cinematic_state"] = get_dict(_s.state, "cinematic_state");
  return snap;
}

Value HubSnapshotBuilder::atmosphere_context() const {
  Value out = Value::object();
  out["weather"] = get_string(_s.state, "weather", DEFAULT_WEATHER);
  out["weather_overview"] = overview_of(_s.modules.weather.get(), _s.state);
  out["hours_passed"] = TimeProgressionSystem::shichen_from_state(_s.state);
  // The router reads the day phase and the session the day from here: the clock, not the calendar module.
  out["calendar_overview"] = ClockOverview::build(_s.state, _s.time);
  return out;
}

const Value& HubSnapshotBuilder::MONTHLY_STORY_BY_MONTH() {
  static const Value table = Value{{"2", "ch1_act19_month2_grain"},
                                   {"3", "ch1_act20_month3_grain_road"},
                                   {"4", "ch1_act21_month4_short_linan"},
                                   {"5", "ch1_act22_month5_royal"},
                                   {"6", "ch1_act23_month6_merchant"}};
  return table;
}

Value HubSnapshotBuilder::story_script_for_id(const GameModule* story, const std::string& script_id) {
  const auto* engine = dynamic_cast<const IStoryEventNodeEngine*>(story);
  if (engine == nullptr || script_id.empty()) return Value::object();
  Value script = engine->script_for_id(script_id);
  return script.is_object() ? script : Value::object();
}

std::string HubSnapshotBuilder::run_status(const Value& state) {
  return get_string(dict_ref(state, "run_state"), "status", "playing");
}

bool HubSnapshotBuilder::xinhuo_is_activated(const Value& state) {
  return get_bool(dict_ref(state, "xinhuo"), "activated");
}

bool HubSnapshotBuilder::monthly_story_read(const Value& state, const std::string& script_id) {
  return get_bool(dict_ref(state, "story_flags"), MONTHLY_READ_FLAG_PREFIX + script_id);
}

std::string HubSnapshotBuilder::monthly_story_to_play(const Value& state) {
  const Value& flags = dict_ref(state, "story_flags");
  if (!get_bool(flags, "chapter1_first_hour_complete") ||
      !get_bool(flags, "chapter1_day30_summary_completed")) {
    return "";
  }
  const int64_t month = get_int(
      TimeProgressionSystem::absolute_year_month(TimeProgressionSystem::absolute_day_from_state(state)),
      "month", 1);
  // Months in ascending order (the table's order); an unread earlier story comes first.
  for (const auto& [month_key, script] : MONTHLY_STORY_BY_MONTH().items()) {
    if (std::stoll(month_key) > month) break;
    const std::string script_id = script.get<std::string>();
    if (!monthly_story_read(state, script_id)) return script_id;
  }
  return "";
}

}  // namespace tv
