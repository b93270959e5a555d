#include "ui/gameplay/core/HubSnapshotBuilder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/Clock.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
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
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/ResourceSourceOverview.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/hunting/IHuntingSystem.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"
#include "ui/gameplay/resource/IResourceEconomySystem.h"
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

// ============================================================================
// Revisions and the inputs of each part
// ============================================================================

namespace {

using Inputs = HubSnapshotBuilder::Inputs;

// The clock and its mirrors.
const Inputs& CLOCK = clock_reads();
// The household numbers the health rules keep and mirror.
const Inputs& HOUSEHOLD = household_reads();
// A change of goods refreshes the live food and water days.
const Inputs GOODS = {"inventory", "economy", "water", "narration_log"};

// The sections each effect key writes (through its applier and the module
// behind it). A key missing here writes nothing the snapshots read or is
// named in `dynamic_keys` below; one the table does not know bumps them all.
const std::unordered_map<std::string_view, Inputs>& effect_section_reads() {
  static const std::unordered_map<std::string_view, Inputs> table = {
      {"set_flag", {"story_flags", "longform_start_day", "chapter1_phase"}},
      {"story_change",
       {"story_cursor", "current_node_id", "selected_story_choice_id", "story_chapter_id",
        "story_ending_type"}},
      {"story_script_change",
       {"read_story_script_ids", "skipped_story_script_ids", "read_story_node_ids", "skipped_story_node_ids",
        "pending_story_summary", "story_chronicle_entries", "selected_story_choice_id",
        "story_branch_choices"}},
      {"cinematic_change", {"cinematic_state"}},
      {"mainline_flow", {"mainline_flow"}},
      {"gameplay_evidence", {"gameplay_evidence"}},
      {"quest_state", {"quest_state"}},
      {"feature_progress_change", {"feature_progress"}},
      {"add_item", GOODS},
      {"inventory_change", GOODS},
      {"inventory_set", GOODS},
      {"inventory_ensure_min", GOODS},
      {"resource_source_discovery", {"resource_economy"}},
      {"xinhuo_change", {"xinhuo"}},  // the starter items' top-up names its goods write itself
      {"xinhuo_buff", {"xinhuo_buffs"}},
      {"npc_change", {"village_attitude", "prestige", "npc_affections"}},
      {"reputation_event", {"reputation_events"}},
      {"child_satiety_change", HOUSEHOLD},
      {"child_hunger_change", HOUSEHOLD},
      {"energy_gain", {"energy"}},
      {"energy_floor", {"energy"}},
      {"currency_change", {"market"}},
      {"household_health_change", HOUSEHOLD},
      {"daily_action", {"today_actions"}},
      {"weather_change", {"weather", "weather_forecast", "weather_tag", "weather_tags"}},
      {"unlock", {"unlocks", "roster", "squad"}},
      {"run_change", {"run_state"}},
      {"checkpoint_save", {"run_state"}},
      {"market_change", {"market"}},
      {"resource_economy_change", {"resource_economy"}},
      {"acquisition_ledger_change", {"resource_economy"}},
      {"trade_change", {"trade"}},
      {"manor_change", {"manor"}},
      {"farm_change", {"farm"}},
      {"tech_change", {"tech_tree"}},
      {"knowledge_points_gain", {"tech_tree"}},
      {"storage_change", {"storage"}},
      {"cooking_change", {"cooking"}},
      {"hunting_change", {"hunting"}},
      {"explore_change", {"explore"}},
      {"workshop_change", {"workshop"}},
      {"venture_change", {"ventures", "venture"}},
      {"story_side_change", {"side_story_state"}},
      {"milestone_gossip", {"recent_milestone_gossip"}},
      {"calendar_change", {"calendar"}},
      {"period_result", {"period_result", "calendar"}},
      {"roster_change", {"roster"}},
      {"squad_change", {"squad"}},
      {"member_departure", {"roster", "squad", "farm", "explore"}},
      {"pawn_change", {"pawn"}},
      {"harvest_reserve_change", {"storage"}},
      {"narration", {"event_log", "narration_log"}},
      // The calendar's date mirror is bumped by the clock's write where it moved.
      {"time_change", CLOCK},
      {"day_advance", CLOCK},
      {"post_time_effects", {}},  // applied as an effects set of its own
      {"quest_progress", {}},     // a quest follow-up's news for the result
  };
  return table;
}

// Keys whose sections are named inside the change: every member is a
// top-level key (household numbers, long-form sections).
bool dynamic_keys(std::string_view key) {
  return key == "resource_change" || key == "resource_set" || key == "household_health_state" ||
         key == "chapter1_longform_change" || key == "chapter1_longform_delta";
}

// Of those, the household numbers' appliers also refresh the live food and
// water days in the economy; the others write only the sections they name
// (a crisis answer's threat leaves the economy alone).
bool refreshes_live_days(std::string_view key) { return key == "resource_change" || key == "resource_set"; }

// What the hub refreshes after every effects set, mostly to what it held:
// the health mirrors, the interruption stack, the roster's running effects
// and the storage load; and the calendar's date mirror, rewritten at every
// clock write. Small: compared with what was seen, not bumped by key.
const Inputs& refreshed_after_every_set() {
  static const Inputs refreshed =
      section_reads({"mainline_interruption_stack", "roster", "storage_overload", "calendar"}, {&HOUSEHOLD});
  return refreshed;
}

// --- What each part of a read model reads --------------------------------------
// Each module declares what its overview reads beside it (overview_reads); the
// parts below are made of those declarations and the hub's own reads, once per
// hub. The snapshot tests take each section out of played states and hold
// every part against what it is seen to read.

const Inputs NONE = {};

// The sections of `reads` without `left_out`.
Inputs without(const Inputs& reads, std::initializer_list<const Inputs*> left_out) {
  Inputs out;
  for (std::string_view s : reads) {
    bool dropped = false;
    for (const Inputs* l : left_out) dropped = dropped || std::find(l->begin(), l->end(), s) != l->end();
    if (!dropped) out.push_back(s);
  }
  return out;
}

// What an absent module's overview reads: nothing (it is always empty).
const Inputs& overview_reads_of(const GameModule* module) {
  return module != nullptr ? module->overview_reads() : NONE;
}

// The same but the sections it watches by value (GameModule::overview_watched).
Inputs own_reads_of(const GameModule* module) {
  return module != nullptr ? without(module->overview_reads(), {&module->overview_watched()}) : NONE;
}

// For a part whose kept value only needs pieces worked out again when the rest of its inputs moved.
bool holds_always(const Value&) { return true; }

// As the hub's gate reads it: every command but the rewinds is refused once the run has ended.
Value run_ended(const Value& state) {
  return text_ref(dict_ref(state, "run_state"), "status", "playing") == "ending";
}

}  // namespace

HubSnapshotBuilder::Reads::Reads(Inputs n) : names(std::move(n)), ids(keyset(names)) {}

HubSnapshotBuilder::PartReads::PartReads(const GameModules& m) {
  static const Inputs MARKET = {"market"}, LOG = {"action_log"};
  auto own = [](const GameModule* g) { return own_reads_of(g); };
  auto module = [](const GameModule* g) -> const Inputs& { return overview_reads_of(g); };
  const Inputs& survival_r = module(m.survival.get());
  const Inputs& mainline_r = module(m.mainline.get());
  const Inputs& quest_r = module(m.quest.get());
  const Inputs& hunting_r = module(m.hunting.get());
  const Inputs& longform_r = module(m.longform.get());
  const Inputs& reputation_r = module(m.reputation.get());
  const Inputs& weather_r = module(m.weather.get());
  const Inputs& story_r = module(m.story.get());
  const Inputs quest_own_r = without(quest_r, {&LOG, &clock_reads()});
  any = Reads(any_reads());
  food = Reads(FoodOverview::sections_read());
  longform = Reads(longform_r);
  survival = Reads(survival_r);
  story = Reads(section_reads({}, {&story_r, &ChapterReplaySummary::sections_read()}));
  story_own = Reads(m.story ? without(story.names, {&m.story->overview_watched()}) : story.names);
  replay = Reads(ChapterReplaySummary::sections_read());
  reputation = Reads(reputation_r);
  farm = Reads(module(m.farm.get()));
  weather = Reads(weather_r);
  weather_own = Reads(own(m.weather.get()));
  // The overviews that watch a section by value are kept against their other
  // reads while what they read of it holds (`*_own`).
  market = Reads(module(m.market.get()));
  market_own = Reads(own(m.market.get()));
  manor = Reads(module(m.manor.get()));
  manor_own = Reads(own(m.manor.get()));
  // The spoilage forecast added to the store's overview.
  storage =
      Reads(section_reads({}, {&module(m.storage.get()),
                               m.longform ? &IChapter1LongformSystem::spoilage_forecast_reads() : &NONE}));
  storage_own = Reads(m.storage ? without(storage.names, {&m.storage->overview_watched()}) : NONE);
  cooking = Reads(module(m.cooking.get()));
  squad = Reads(module(m.squad.get()));
  trade = Reads(module(m.trade.get()));
  trade_own = Reads(own(m.trade.get()));
  roster = Reads(module(m.roster.get()));
  roster_own = Reads(own(m.roster.get()));
  pawn = Reads(module(m.pawn.get()));
  run = Reads(module(m.run_lifecycle.get()));
  month = Reads(module(m.period.get()));
  calendar = Reads(module(m.calendar.get()));
  // The calendar and the month's draft read the day of the clock alone: kept
  // across the hours, the day compared by value.
  calendar_own = Reads(m.calendar ? without(ICalendarSystem::reads_but_forecast(), {&clock_reads()}) : NONE);
  month_draft = Reads(m.period ? m.period->month_draft_reads() : NONE);
  month_draft_own = Reads(without(month_draft.names, {&clock_reads()}));
  month_draft_watched = Reads(section_reads({"market"}, {&clock_reads()}));
  mainline = Reads(mainline_r);
  mainline_own = Reads(own(m.mainline.get()));
  evidence = Reads(module(m.evidence.get()));
  stack = Reads({"mainline_interruption_stack"});
  quest = Reads(quest_r);
  quest_own = Reads(quest_own_r);
  quest_watched = Reads(section_reads({"action_log"}, {&clock_reads()}));
  health = Reads(m.household_health ? m.household_health->overview_reads() : NONE);
  clock = Reads(ClockOverview::sections_read());
  // The live economy: the stored one, the food days, the water, and the water
  // settlement preview (the long-form day's reads and the weather's).
  economy_own = Reads(section_reads({"water"}, {&food.names}));
  economy = Reads(section_reads({"water"}, {&food.names, &longform_r, &weather_r}));
  water = Reads(WaterEconomyResolver::total_water_reads());
  // The home reads: the action director and the objective resolver over the
  // survival, mainline and quest overviews and the mainline's story gate; the
  // same but the action log, which they read only through the quest overview.
  home_reads =
      Reads(section_reads({}, {&IChapter1ActionDirector::home_reads(), &survival_r, &mainline_r, &quest_r}));
  home_reads_own = Reads(
      section_reads({}, {&IChapter1ActionDirector::home_reads(), &survival_r, &mainline_r, &quest_own_r}));
  character = Reads(section_reads({}, {&CharacterOverview::sections_read(), &reputation_r}));
  farm_prestige = Reads({"prestige", "village_attitude"});
  xinhuo = Reads(module(m.xinhuo.get()));
  explore = Reads(module(m.explore.get()));
  hunting = Reads(hunting_r);
  venture = Reads(module(m.venture.get()));
  tech = Reads(module(m.tech.get()));
  // Kept by value against their own reads (their source rows may read anything).
  workshop = Reads(own(m.workshop.get()));
  buffs = Reads({"xinhuo_buffs"});
  collection_own =
      Reads(section_reads({}, {&LocalCollectionOverview::sections_read(), &clock.names, &hunting_r}));
  collection = Reads(section_reads({"run_state"}, {&collection_own.names}));
  // The gathering record moves with every gathering and every new day: the
  // panel reads of it the counts left today, the heap and the notices. The
  // hunt's own sections (its record, the weather, the roster) only its card
  // reads, and the card is worked out again on every refresh. Most commands
  // also write the flags, the unlocks and the party: the rows read of them
  // what the day read and the party read say, the rest only the gates, which
  // every refresh asks again.
  static const Inputs MOVED_BY_TAPS = {"energy", "inventory",   "resource_economy", "hunting",   "weather",
                                       "roster", "story_flags", "unlocks",          "tech_tree", "squad"};
  collection_kept = Reads(without(collection_own.names, {&MOVED_BY_TAPS, &clock_reads()}));
  collection_moved_by_taps = Reads(section_reads({}, {&MOVED_BY_TAPS, &clock_reads()}));
  collection_watched = Reads(section_reads({"run_state"}, {&collection_moved_by_taps.names}));
  const Inputs source_r = own(m.resource_economy.get());
  source_rows_own = Reads(section_reads({}, {&source_r, &ResourceSourceOverview::sections_read()}));
  market_section = Reads(MARKET);
  run_section = Reads({"run_state"});
  action_log = Reads(LOG);
  clock_only = Reads(clock_reads());
  farm_section = Reads({"farm"});
  storage_section = Reads({"storage"});
  xinhuo_section = Reads({"xinhuo"});
  hunting_section = Reads({"hunting"});
  population_section = Reads({"population"});
  flow_section = Reads({"mainline_flow"});
}

namespace {

using Part = HubSnapshotBuilder::Reads HubSnapshotBuilder::PartReads::*;
using P = HubSnapshotBuilder::PartReads;
using PartTable = std::unordered_map<std::string_view, Part>;

// The full snapshot's added keys. The source rows ask the hub's previews
// (every gate and module preview), which may read anything: their gates are
// asked again after every write (the rows kept apart, see source_rows).
const PartTable& full_parts() {
  static const PartTable table = {
      {"item_icons", &P::none},
      {"economy", &P::economy},
      {"water", &P::water},
      {"food_overview", &P::food},
      {"ad_policy_overview", &P::none},
      {"release_overview", &P::none},
      {"survival_overview", &P::survival},
      {"household_health_overview", &P::health},
      // With the source rows attached (their gates read anything) these two
      // are kept by value, against their modules' reads.
      {"workshop_overview", &P::any},
      {"tech_overview", &P::any},
      {"squad_overview", &P::squad},
      {"trade_overview", &P::trade},
      {"roster_overview", &P::roster},
      {"pawn_overview", &P::pawn},
      {"run_overview", &P::run},
      {"venture_overview", &P::venture},
      {"calendar_overview", &P::calendar},
      {"period_overview", &P::month},
      {"gameplay_evidence", &P::evidence},
      {"mainline_interruption_stack", &P::stack},
      {"mainline", &P::mainline},
      {"action_context", &P::home_reads},
      {"active_objective", &P::home_reads},
      {"tracked_side_objective", &P::home_reads},
      {"actions", &P::home_reads},
      {"objective_action_ids", &P::home_reads},
      {"quest_state", &P::quest},
      {"active_home_objective", &P::home_reads},
      {"active_village_objective", &P::home_reads},
      {"story", &P::story},
      {"chapter1_replay_summary", &P::replay},
      {"reputation", &P::reputation},
      {"gossip", &P::reputation},
      {"prestige", &P::reputation},
      {"farm_overview", &P::farm},
      {"weather_overview", &P::weather},
      {"market_overview", &P::market},
      {"resource_source_overview", &P::any},
      {"local_collection_overview", &P::collection},
      {"manor_overview", &P::manor},
      {"explore_overview", &P::explore},
      {"storage_overview", &P::storage},
      {"cooking_overview", &P::cooking},
      {"hunting_overview", &P::hunting},
      {"xinhuo_overview", &P::xinhuo},
      {"xinhuo_buffs", &P::buffs},
      {"clock_overview", &P::clock},
      {"character_overview", &P::character},
  };
  return table;
}

const PartTable& home_parts() {
  static const PartTable table = {
      {"run_overview", &P::run},
      {"economy", &P::economy},
      {"water", &P::water},
      {"food_overview", &P::food},
      {"water_ledger", &P::longform},
      {"food_need_breakdown", &P::longform},
      {"hired_rations", &P::longform},
      {"survival_overview", &P::survival},
      {"household_health_overview", &P::health},
      {"story", &P::story},
      {"story_overview", &P::story},
      {"chapter1_replay_summary", &P::replay},
      {"reputation", &P::reputation},
      {"gossip", &P::reputation},
      {"prestige", &P::reputation},
      {"weather_overview", &P::weather},
      {"clock_overview", &P::clock},
      {"calendar_overview", &P::calendar},
      {"actions", &P::home_reads},
      {"action_context", &P::home_reads},
      {"quest_state", &P::quest},
      {"mainline", &P::mainline},
      {"active_objective", &P::home_reads},
      {"tracked_side_objective", &P::home_reads},
      {"objective_action_ids", &P::home_reads},
      {"active_home_objective", &P::home_reads},
      {"active_village_objective", &P::home_reads},
      {"local_collection_overview", &P::collection},
  };
  return table;
}

const PartTable& screen_parts(std::string_view screen) {
  static const PartTable farm = {
      {"farm", &P::farm_section},          {"farm_overview", &P::farm},     {"weather_overview", &P::weather},
      {"reputation", &P::reputation},      {"xinhuo_overview", &P::xinhuo}, {"prestige", &P::farm_prestige},
      {"food_overview", &P::food},         {"economy", &P::economy},        {"clock_overview", &P::clock},
      {"calendar_overview", &P::calendar}, {"item_icons", &P::none},        {"ad_policy_overview", &P::none},
      {"mainline_flow", &P::flow_section},
  };
  static const PartTable storage = {
      {"storage", &P::storage_section},  {"xinhuo", &P::xinhuo_section},  {"market", &P::market_section},
      {"storage_overview", &P::storage}, {"xinhuo_overview", &P::xinhuo}, {"item_icons", &P::none},
  };
  static const PartTable hunting = {
      {"hunting", &P::hunting_section}, {"hunting_overview", &P::hunting},
      {"food_overview", &P::food},      {"economy", &P::economy},
      {"clock_overview", &P::clock},    {"calendar_overview", &P::calendar},
  };
  static const PartTable none;
  return screen == "farm" ? farm : screen == "storage" ? storage : screen == "hunting" ? hunting : none;
}

const PartTable& model_parts(std::string_view model) {
  if (model == "full") return full_parts();
  if (model == "home") return home_parts();
  return screen_parts(model);
}

}  // namespace

const HubSnapshotBuilder::Reads* HubSnapshotBuilder::PartReads::of(std::string_view model,
                                                                   std::string_view key) const {
  const auto& table = model_parts(model);
  const auto found = table.find(key);
  return found != table.end() ? &(this->*(found->second)) : nullptr;
}

// The inputs of an added key of a model (any for a key the tables forgot:
// built anew every time rather than kept too long).
const HubSnapshotBuilder::Reads& HubSnapshotBuilder::PartReads::in(std::string_view model,
                                                                   std::string_view key) const {
  const Reads* found = of(model, key);
  return found != nullptr ? *found : any;
}

// --- Names, revisions -----------------------------------------------------------

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The process-wide table of names and of declared inputs made into ids. Read
// models are built on the main thread; the lock keeps a stray caller safe.
struct NameTable {
  std::mutex lock;
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> ids;
  std::unordered_map<const Inputs*, HubSnapshotBuilder::Keyset> keysets;
};

NameTable& names() {
  static NameTable table;
  return table;
}

int intern(NameTable& t, std::string_view name) {
  const auto found = t.ids.find(name);
  if (found != t.ids.end()) return found->second;
  const int id = static_cast<int>(t.ids.size()) + 1;  // 0 stays unused
  t.ids.emplace(std::string(name), id);
  return id;
}

// The ids of a declaration (a static Inputs), made once.
const HubSnapshotBuilder::Keyset& compiled(const Inputs& inputs) {
  NameTable& t = names();
  std::lock_guard<std::mutex> hold(t.lock);
  auto found = t.keysets.find(&inputs);
  if (found != t.keysets.end()) return found->second;
  HubSnapshotBuilder::Keyset k;
  for (std::string_view s : inputs) {
    if (s == "*") {
      k.any = true;
    } else {
      k.ids.push_back(intern(t, s));
    }
  }
  return t.keysets.emplace(&inputs, std::move(k)).first->second;
}

// Room for every name id given so far and a few more.
size_t names_known() {
  NameTable& t = names();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.ids.size() + 64;
}

}  // namespace

int HubSnapshotBuilder::name_id(std::string_view name) {
  NameTable& t = names();
  std::lock_guard<std::mutex> hold(t.lock);
  return intern(t, name);
}

HubSnapshotBuilder::Keyset HubSnapshotBuilder::keyset(const Inputs& inputs) {
  Keyset k;
  for (std::string_view s : inputs) {
    if (s == "*") {
      k.any = true;
    } else {
      k.ids.push_back(name_id(s));
    }
  }
  return k;
}

void HubSnapshotBuilder::Revisions::bump(int section) {
  if (section >= static_cast<int>(_bumped.size())) _bumped.resize(static_cast<size_t>(section) + 64, 0);
  _bumped[static_cast<size_t>(section)] = ++_now;
  if (section < static_cast<int>(_seen.size()) && _seen[static_cast<size_t>(section)].held)
    forget(_seen[static_cast<size_t>(section)]);
}

void HubSnapshotBuilder::Revisions::bump_all() {
  _all = ++_now;
  for (Seen& seen : _seen) {
    if (seen.held) forget(seen);
  }
}

void HubSnapshotBuilder::Revisions::bump_if_changed(const Value& state, std::string_view section) {
  bump_if_changed(state, section, name_id(section));
}

void HubSnapshotBuilder::Revisions::bump_if_changed(const Value& state, const Inputs& sections) {
  const Keyset& ids = compiled(sections);
  for (size_t i = 0; i < sections.size(); ++i) bump_if_changed(state, sections[i], ids.ids[i]);
}

HubSnapshotBuilder::Revisions::Seen& HubSnapshotBuilder::Revisions::seen(int id) {
  if (id >= static_cast<int>(_seen.size())) _seen.resize(static_cast<size_t>(id) + 64);
  return _seen[static_cast<size_t>(id)];
}

// The state's sections keep their places between sets: the section is looked
// for where it stood last before the whole state is searched.
const Value* HubSnapshotBuilder::Revisions::section_of(const Value& state, std::string_view section,
                                                       Seen& seen) {
  if (!state.is_object()) return nullptr;
  const auto& members = state.get_ref<const Value::object_t&>();
  const auto first = members.begin();
  if (seen.at < members.size() && first[seen.at].first == section) return &first[seen.at].second;
  for (size_t i = 0; i < members.size(); ++i) {
    if (first[i].first != section) continue;
    seen.at = i;
    return &first[i].second;
  }
  return nullptr;
}

void HubSnapshotBuilder::Revisions::bump_if_changed(const Value& state, std::string_view section, int id) {
  static const Value absent;
  Seen& last = seen(id);
  const Value* v = section_of(state, section, last);
  const Value& now = v != nullptr ? *v : absent;
  // The value stays after another bump: the same again is compared, not copied.
  const bool same = identical_values(last.value, now);
  if (last.held && same) return;
  bump(id);
  if (!same) last.value = now;
  last.held = true;
}

void HubSnapshotBuilder::Revisions::note_refreshed(const Value& state) {
  static const Value absent;
  for (std::string_view section : refreshed_after_every_set()) {
    // Nothing seen since the last bump of the section: every part built
    // before it is stale already, so the value now needs no bump of its own.
    const int id = name_id(section);
    if (Seen& last = seen(id); !last.held) {
      const Value* v = section_of(state, section, last);
      const Value& now = v != nullptr ? *v : absent;
      if (!identical_values(last.value, now)) last.value = now;  // a load leaves most as they were
      last.held = true;
    } else {
      bump_if_changed(state, section, id);
    }
  }
}

void HubSnapshotBuilder::Revisions::bump_effects(const Value& effects) {
  if (!effects.is_object() || effects.empty()) return;
  // The table as ids, made once: a set is bumped without taking the names' lock per key.
  static const auto table = [] {
    std::unordered_map<std::string_view, std::vector<int>> ids;
    for (const auto& [key, sections] : effect_section_reads()) ids.emplace(key, keyset(sections).ids);
    return ids;
  }();
  static const int inventory = name_id("inventory");
  static const int relations = name_id("npc_affections");
  static const int economy = name_id("economy");
  static const int water = name_id("water");
  for (const auto& [key, change] : effects.get_ref<const Value::object_t&>()) {
    if (key == "checkpoint_restore" || key == "rebirth_reset") return bump_all();  // a whole new state
    if (dynamic_keys(key)) {
      if (!change.is_object()) continue;
      for (const auto& [section, value] : change.get_ref<const Value::object_t&>()) {
        // The water pool lands on the inventory; the family trust on the relations.
        bump(section);
        if (section == "water") bump(inventory);
        if (section == "family_trust") bump(relations);
      }
      if (refreshes_live_days(key)) {
        bump(economy);
        bump(water);
      }
      continue;
    }
    const auto found = table.find(key);
    if (found == table.end()) return bump_all();
    for (int section : found->second) bump(section);
  }
}

bool HubSnapshotBuilder::Revisions::changed_since(const Keyset& inputs, uint64_t revision) const {
  if (_all > revision) return true;
  if (inputs.any) return _now > revision;
  for (int section : inputs.ids) {
    if (section < static_cast<int>(_bumped.size()) && _bumped[static_cast<size_t>(section)] > revision)
      return true;
  }
  return false;
}

bool HubSnapshotBuilder::Revisions::changed_since(int section, uint64_t revision) const {
  if (_all > revision) return true;
  return section < static_cast<int>(_bumped.size()) && _bumped[static_cast<size_t>(section)] > revision;
}

void HubSnapshotBuilder::Revisions::bump_appended(int section) {
  if (section >= static_cast<int>(_appends.size())) _appends.resize(static_cast<size_t>(section) + 1);
  Appends& run = _appends[static_cast<size_t>(section)];
  const uint64_t last_bump =
      section < static_cast<int>(_bumped.size()) ? _bumped[static_cast<size_t>(section)] : 0;
  // Any other write since the last append (the whole state's too) starts the
  // run anew, from that write: every bump of the section after it is this one.
  if (run.count == 0 || last_bump != run.last || _all > run.last) run.from = std::max(last_bump, _all);
  bump(section);
  run.last = _now;
  ++run.count;
}

uint64_t HubSnapshotBuilder::Revisions::appends(int section) const {
  return section < static_cast<int>(_appends.size()) ? _appends[static_cast<size_t>(section)].count : 0;
}

bool HubSnapshotBuilder::Revisions::only_appended_since(int section, uint64_t revision) const {
  if (!changed_since(section, revision)) return true;
  if (section >= static_cast<int>(_appends.size())) return false;
  const Appends& run = _appends[static_cast<size_t>(section)];
  return run.count > 0 && _bumped[static_cast<size_t>(section)] == run.last && _all <= run.last &&
         revision >= run.from;
}

// ============================================================================
// Taking parts over
// ============================================================================

namespace {

// The one rule of a value kept by value: it still holds at `at` while none of
// `inputs` moved since and either none of `watched_in` did either or
// `holds(seen)` says what it read of them is still `seen` (what it read when
// built). `moved` says whether the watched sections moved.
template <typename Holds>
bool still_holds(const HubSnapshotBuilder::Revisions& revisions, uint64_t at,
                 const HubSnapshotBuilder::Keyset& inputs, const HubSnapshotBuilder::Keyset& watched_in,
                 const Value& seen, Holds&& holds, bool& moved) {
  if (at == 0 || revisions.changed_since(inputs, at)) return false;
  moved = revisions.changed_since(watched_in, at);
  return !moved || holds(seen);
}

// A value the builds share, by the same rule: kept while it holds, else
// built again by `build(seen)`, which notes in `seen` what it read by value.
template <typename Holds, typename Build>
const Value& hold(HubSnapshotBuilder::Cache::Held& held, const HubSnapshotBuilder::Revisions& revisions,
                  const HubSnapshotBuilder::Keyset& inputs, const HubSnapshotBuilder::Keyset& watched_in,
                  Holds&& holds, Build&& build) {
  bool moved = false;
  if (held.built > 0 && still_holds(revisions, held.checked, inputs, watched_in, held.seen, holds, moved)) {
    held.checked = revisions.now();
    return held.value;
  }
  held.seen = Value();
  held.value = build(held.seen);
  held.built = held.checked = revisions.now();
  return held.value;
}

}  // namespace

// One build of a read model with the record it replaces: a part is taken
// over when its key was built after the last write of every section it reads.
// Taken over means moved out of the old record when the cache holds the only
// reference to it (no caller kept it), copied otherwise.
class HubSnapshotBuilder::Reuse {
 public:
  /// A part whose kept value needs nothing worked out again.
  struct NoRefresh {
    void operator()(Value&, Value&) const {}
  };

  explicit Reuse(const PartReads& reads) : _reads(&reads) {}  // a fresh build
  Reuse(const PartReads& reads, Cache::Kept& kept, const Revisions& revisions)
      : _reads(&reads), _kept(&kept), _revisions(&revisions) {
    _alone = kept.record != nullptr && kept.record.use_count() == 1;
    // Sized once for every name known: growing them part by part makes the
    // allocator consolidate its free blocks again and again.
    const size_t ids = std::max(kept.built.size(), names_known());
    _built.assign(ids, 0);
    _watched.resize(ids);
    _inputs.assign(ids, nullptr);
  }

  /// The value of `key` for the new record: taken over when valid, else built.
  template <typename Build>
  Value part(std::string_view key, const Reads& inputs, Build&& build) {
    const int id = name_id(key);
    const Keyset& k = inputs.ids;
    read_by(id, &k);
    if (Value* old = valid(id, k)) return take(id, old);
    Value v = build();
    built(id);
    return v;
  }

  /// The same for a part that also reads values of sections most writes
  /// move (`watched_in`): `holds(seen)` says whether what it reads of them
  /// now is `seen`, what `build(seen)` read (`still_holds`). Taken over while
  /// `inputs` did not move and `watched_in` did not either or `holds` says so;
  /// then `refresh(kept, seen)` works out again in it the pieces that read the
  /// rest of them (and may note in `seen` what it read).
  template <typename Holds, typename Build, typename Refresh = NoRefresh>
  Value part_by_value(std::string_view key, const Reads& inputs, const Keyset& watched_in, Holds&& holds,
                      Build&& build, Refresh&& refresh = {}) {
    const int id = name_id(key);
    read_by(id, &inputs.ids);  // a write of the watched sections alone does not make it stale
    if (std::optional<Value> v = kept_by_value(id, old_part(id), inputs, watched_in, holds, refresh)) {
      return std::move(*v);
    }
    Value seen;
    Value v = build(seen);
    built(id);
    watched(id, std::move(seen));
    return v;
  }

  /// The same for a part whose build can write over its last value: never
  /// dropped as stale (a write would free it before the next build), and once
  /// `inputs` moved it is made over by `make_over(kept, seen)` out of the kept
  /// value when that one is moved in, else built by `build(seen)`.
  template <typename Holds, typename MakeOver, typename Build, typename Refresh>
  Value part_by_value_made_over(std::string_view key, const Reads& inputs, const Keyset& watched_in,
                                Holds&& holds, MakeOver&& make_over, Build&& build, Refresh&& refresh) {
    const int id = name_id(key);
    read_by(id, &_reads->none.ids);
    Value* old = old_part(id);
    if (std::optional<Value> v = kept_by_value(id, old, inputs, watched_in, holds, refresh)) {
      return std::move(*v);
    }
    Value seen;
    Value v;
    if (_alone && old != nullptr) {
      v = std::move(*old);
      make_over(v, seen);
    } else {
      v = build(seen);
    }
    built(id);
    watched(id, std::move(seen));
    return v;
  }

  /// The kept value of by-value part `id` taken over, its pieces refreshed
  /// when the watched values moved, while what it reads still holds; nothing
  /// when it must be built again.
  template <typename Holds, typename Refresh>
  std::optional<Value> kept_by_value(int id, Value* old, const Reads& inputs, const Keyset& watched_in,
                                     Holds& holds, Refresh& refresh) {
    if (old == nullptr || id >= static_cast<int>(_kept->watched.size())) return std::nullopt;
    Value& seen = _kept->watched[static_cast<size_t>(id)];
    bool moved = false;
    if (!still_holds(*_revisions, _kept->built[static_cast<size_t>(id)], inputs.ids, watched_in,
                     static_cast<const Value&>(seen), holds, moved)) {
      return std::nullopt;
    }
    Value v = take(id, old);
    if constexpr (!std::is_same_v<std::decay_t<Refresh>, NoRefresh>) {
      if (moved) {
        refresh(v, seen);
        built(id);
      }
    }
    watched(id, std::move(seen));
    return v;
  }

  /// True when a part taken over is moved out of the last record (no caller holds it).
  bool moves_parts() const { return _alone; }

  /// True when `key` would be taken over now.
  bool valid_now(std::string_view key, const Reads& inputs) const {
    return valid(name_id(key), inputs.ids) != nullptr;
  }
  /// The last record's value of `key` as it is, valid or not (null: none).
  const Value* old(std::string_view key) const { return old_part(name_id(key)); }
  /// What by-value part `key` read when the last record built or kept it
  /// (null: none), the part itself dropped as stale or not.
  const Value* old_seen(std::string_view key) const {
    const int id = name_id(key);
    if (_kept == nullptr || id >= static_cast<int>(_kept->watched.size())) return nullptr;
    const Value& seen = _kept->watched[static_cast<size_t>(id)];
    return seen.is_null() ? nullptr : &seen;
  }

  /// What both made-over forms do once the kept value cannot be taken over:
  /// the last record's value made over when it is moved in, else a fresh build.
  template <typename MakeOver, typename Build>
  Value made_over_or_built(int id, MakeOver& make_over, Build& build) {
    if (Value* old = _alone ? old_part(id) : nullptr) {
      Value v = std::move(*old);
      make_over(v);
      built(id);
      return v;
    }
    Value v = build();
    built(id);
    return v;
  }

  /// A copy of a state section, taken over while the section is unwritten.
  template <typename Build>
  Value section(std::string_view key, Build&& build) {
    const int id = name_id(key);
    if (Value* old = valid_section(id)) return take(id, old);
    Value v = build();
    built(id);
    return v;
  }

  /// The same for a section written in place a little at a time (a capped
  /// log, a record of which one field moves): a written one is made over out
  /// of the kept copy by `make_over(kept)` when that copy is moved in, so it
  /// is never dropped as stale before the next build.
  template <typename MakeOver, typename Build>
  Value section_made_over(std::string_view key, MakeOver&& make_over, Build&& build) {
    const int id = name_id(key);
    read_by(id, &_reads->none.ids);
    if (Value* old = valid_section(id)) return take(id, old);
    return made_over_or_built(id, make_over, build);
  }

  /// The same for a part that copies a value the build holds: taken over
  /// while `inputs` did not move and `holds(built)` says so; else made over by
  /// `make_over(kept)` out of the kept one when that one is moved in, so a
  /// write does not free it before the next build.
  template <typename Holds, typename MakeOver, typename Build>
  Value part_made_over(std::string_view key, const Reads& inputs, Holds&& holds, MakeOver&& make_over,
                       Build&& build) {
    const int id = name_id(key);
    read_by(id, &_reads->none.ids);
    if (Value* old = valid(id, inputs.ids); old != nullptr && holds(_kept->built[static_cast<size_t>(id)]))
      return take(id, old);
    return made_over_or_built(id, make_over, build);
  }

  /// A key of a group and where its value goes.
  struct Slot {
    const char* key;
    Value* value;
  };
  /// Several keys made by one build, which writes every slot: taken over
  /// together, or built together.
  template <typename Build>
  void group(std::initializer_list<Slot> slots, const Reads& inputs, Build&& build) {
    group_if(
        slots, inputs, [](const auto&) { return true; }, std::forward<Build>(build));
  }

  /// The same, taken over only while `holds(built)` also says the old values,
  /// built at revision `built`, are still what a build would give.
  template <typename Holds, typename Build>
  void group_if(std::initializer_list<Slot> slots, const Reads& inputs, Holds&& holds, Build&& build) {
    const Keyset& k = inputs.ids;
    std::vector<int> ids;
    std::vector<Value*> olds;
    for (const Slot& slot : slots) {
      ids.push_back(name_id(slot.key));
      read_by(ids.back(), &k);
      olds.push_back(valid(ids.back(), k));
    }
    if (std::find(olds.begin(), olds.end(), nullptr) == olds.end() &&
        holds(_kept->built[static_cast<size_t>(ids.front())])) {
      size_t i = 0;
      for (const Slot& slot : slots) {
        *slot.value = take(ids[i], olds[i]);
        ++i;
      }
      return;
    }
    build();
    for (int id : ids) built(id);
  }

  /// The new record becomes the cache's, with the revision of each of its parts.
  std::shared_ptr<Value> store(Value record) {
    auto shared = std::make_shared<Value>(std::move(record));
    if (_kept == nullptr) return shared;
    _kept->record = shared;  // the old record goes: its parts not taken over with it
    _kept->parts.assign(_built.size(), nullptr);
    for (auto& [key, value] : shared->items()) {
      const int id = name_id(key);
      if (id < static_cast<int>(_built.size()) && _built[static_cast<size_t>(id)] > 0)
        _kept->parts[static_cast<size_t>(id)] = &value;
    }
    _kept->built = std::move(_built);
    _kept->watched = std::move(_watched);
    _kept->inputs = std::move(_inputs);
    _kept->inputs.resize(_kept->built.size(), nullptr);
    return shared;
  }

 private:
  Value* old_part(int id) const {
    if (_kept == nullptr || id >= static_cast<int>(_kept->parts.size())) return nullptr;
    return _kept->built[static_cast<size_t>(id)] > 0 ? _kept->parts[static_cast<size_t>(id)] : nullptr;
  }
  Value* valid(int id, const Keyset& inputs) const {
    Value* old = old_part(id);
    return old != nullptr && !_revisions->changed_since(inputs, _kept->built[static_cast<size_t>(id)])
               ? old
               : nullptr;
  }
  Value* valid_section(int id) const {
    Value* old = old_part(id);
    return old != nullptr && !_revisions->changed_since(id, _kept->built[static_cast<size_t>(id)]) ? old
                                                                                                   : nullptr;
  }
  Value take(int id, Value* old) {
    mark(id, _kept->built[static_cast<size_t>(id)]);
    return _alone ? std::move(*old) : *old;
  }
  void built(int id) { mark(id, _revisions != nullptr ? _revisions->now() : 1); }
  void mark(int id, uint64_t revision) {
    if (id >= static_cast<int>(_built.size())) _built.resize(static_cast<size_t>(id) + 64, 0);
    _built[static_cast<size_t>(id)] = revision;
  }
  void watched(int id, Value seen) {
    if (_kept == nullptr) return;
    if (id >= static_cast<int>(_watched.size())) _watched.resize(static_cast<size_t>(id) + 64);
    _watched[static_cast<size_t>(id)] = std::move(seen);
  }
  void read_by(int id, const Keyset* inputs) {
    if (id >= static_cast<int>(_inputs.size())) _inputs.resize(static_cast<size_t>(id) + 64, nullptr);
    _inputs[static_cast<size_t>(id)] = inputs;
  }

  const PartReads* _reads;
  Cache::Kept* _kept = nullptr;
  const Revisions* _revisions = nullptr;
  bool _alone = false;
  std::vector<uint64_t> _built;
  std::vector<Value> _watched;
  std::vector<const Keyset*> _inputs;
};

void HubSnapshotBuilder::Cache::drop_stale() {
  auto drop = [this](Kept& kept) {
    if (kept.record == nullptr || kept.record.use_count() != 1) return;  // a caller still reads it
    for (size_t id = 0; id < kept.built.size(); ++id) {
      if (kept.built[id] == 0 || kept.parts[id] == nullptr) continue;
      const Keyset* in = id < kept.inputs.size() ? kept.inputs[id] : nullptr;
      const bool stale = in != nullptr ? revisions.changed_since(*in, kept.built[id])
                                       : revisions.changed_since(static_cast<int>(id), kept.built[id]);
      if (!stale) continue;
      *kept.parts[id] = Value();
      kept.built[id] = 0;
    }
  };
  drop(full);
  drop(home);
  for (auto& [name, kept] : screens) drop(kept);
  // A moved clock leaves the quest overview to its next read, which compares the day.
  if (quest.built > 0 && (revisions.changed_since(reads->quest_own.ids, quest.checked) ||
                          (get_bool(quest.seen, "reads_log") &&
                           revisions.changed_since(reads->action_log.ids, quest.checked)))) {
    // Its value stays, for the next build to be written over.
    quest.built = quest.checked = 0;
    quest.seen = Value();
  }
}

HubSnapshotBuilder::HubSnapshotBuilder(Sources sources) : _s(std::move(sources)) {
  if (_s.cache != nullptr) _s.cache->reads = &_s.reads;
}

bool HubSnapshotBuilder::is_light_screen(const std::string& screen_name) {
  return screen_name == "farm" || screen_name == "storage" || screen_name == "hunting";
}

// The home's collection panel: of the run it reads whether the run has ended
// (the hub's gate), compared by value: a crisis answer rewrites the run's record.
template <typename Build>
Value HubSnapshotBuilder::collection_part(Reuse& r, Build&& build) const {
  return r.part_by_value(
      "local_collection_overview", _s.reads.collection_own, _s.reads.run_section.ids,
      [&](const Value& seen) { return identical_values(run_ended(_s.state), seen); },
      [&](Value& seen) {
        seen = run_ended(_s.state);
        return build();
      });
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

// The run's checkpoints (a record or a list of them), each without its stored game.
Value checkpoints_without_states(const Value& value) {
  if (value.is_object()) {
    Value checkpoints = Value::object();
    reserve_members(checkpoints, value.size());
    for (const auto& [id, checkpoint] : value.items()) checkpoints[id] = checkpoint_without_state(checkpoint);
    return checkpoints;
  }
  Value checkpoints = Value::array();
  for (const Value& checkpoint : value) checkpoints.push_back(checkpoint_without_state(checkpoint));
  return checkpoints;
}

Value run_without_checkpoint_states(const Value& run) {
  Value out = Value::object();
  reserve_members(out, run.size());
  for (const auto& [key, value] : run.items()) {
    if (key != "checkpoints" || !(value.is_object() || value.is_array())) {
      out[key] = value;
    } else {
      out[key] = checkpoints_without_states(value);
    }
  }
  return out;
}

// Makes `kept`, a copy of an earlier value, over into a copy of `now`,
// keeping what still reads the same: a list's entries where they still begin
// the new one (a capped log drops its oldest ones first), a record's members
// (`depth` levels down) that did not move. Comparing costs less than copying
// and freeing them again.
void make_over(Value& kept, const Value& now, int depth) {
  if (kept.is_array() && now.is_array()) {
    auto& old = kept.get_ref<Value::array_t&>();
    const auto& fresh = now.get_ref<const Value::array_t&>();
    // A few entries dropped at most: a list written over is copied whole.
    constexpr size_t MAX_SHIFT = 8;
    const size_t first = old.size() > fresh.size() ? old.size() - fresh.size() : 0;
    size_t shift = old.size();
    for (size_t s = first; s < old.size() && s < first + MAX_SHIFT; ++s) {
      bool same = true;
      for (size_t i = 0; s + i < old.size() && same; ++i) same = identical_values(old[s + i], fresh[i]);
      if (same) {
        shift = s;
        break;
      }
    }
    old.erase(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(shift));
    old.reserve(fresh.size());
    for (size_t i = old.size(); i < fresh.size(); ++i) old.push_back(fresh[i]);
    return;
  }
  if (depth > 0 && kept.is_object() && now.is_object() && kept.size() == now.size()) {
    auto& old = kept.get_ref<Value::object_t&>();
    const auto& fresh = now.get_ref<const Value::object_t&>();
    bool same_keys = true;
    for (size_t i = 0; i < old.size() && same_keys; ++i)
      same_keys = old.begin()[i].first == fresh.begin()[i].first;
    if (same_keys) {
      for (size_t i = 0; i < old.size(); ++i) {
        Value& member = old.begin()[i].second;
        const Value& to = fresh.begin()[i].second;
        if (member.is_array() || member.is_object()) {
          make_over(member, to, depth - 1);
        } else if (!identical_values(member, to)) {
          member = to;
        }
      }
      return;
    }
  }
  if (!identical_values(kept, now)) kept = now;
}

// The run's record as screens see it, made over out of the kept one: its
// checkpoints are stripped again (their states are left out of the copy).
void make_over_run(Value& kept, const Value& run) {
  if (!kept.is_object() || !run.is_object() || kept.size() != run.size()) {
    kept = run_without_checkpoint_states(run);
    return;
  }
  auto& old = kept.get_ref<Value::object_t&>();
  const auto& fresh = run.get_ref<const Value::object_t&>();
  for (size_t i = 0; i < old.size(); ++i) {
    if (old.begin()[i].first != fresh.begin()[i].first) {
      kept = run_without_checkpoint_states(run);
      return;
    }
  }
  for (size_t i = 0; i < old.size(); ++i) {
    const auto& [key, value] = fresh.begin()[i];
    Value& member = old.begin()[i].second;
    if (key != "checkpoints" || !(value.is_object() || value.is_array())) {
      make_over(member, value, 1);
    } else {
      member = checkpoints_without_states(value);
    }
  }
}

// The sections of which a write leaves most as it was (the run's record, the
// market but its purse, a log a write rewrites as it stood), made over rather
// than copied anew. The capped logs a command appends to (the action and event
// logs) cost as much to compare as to copy: copied.
bool made_over_section(std::string_view key) {
  return key == "run_state" || key == "market" || key == "narration_log";
}

// The keys full_from sets over the copied state, in the order it sets them. A
// stored section under one of them keeps its place in the record but is not
// copied: it would be dropped again when the record's own value is put there.
// The others are appended in this order.
constexpr const char* FULL_OWN_KEYS[] = {"item_icons",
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
constexpr size_t FULL_OWN_COUNT = std::size(FULL_OWN_KEYS);

// Each own key's place in FULL_OWN_KEYS.
const std::unordered_map<std::string_view, size_t>& full_own_index() {
  static const std::unordered_map<std::string_view, size_t> index = [] {
    std::unordered_map<std::string_view, size_t> out;
    for (size_t i = 0; i < FULL_OWN_COUNT; ++i) out.emplace(FULL_OWN_KEYS[i], i);
    return out;
  }();
  return index;
}

// The full record's own keys written where they lie, without a search of the
// record per key: the copy notes where the state left each one it holds, the
// rest are appended. They are put in FULL_OWN_KEYS's order.
class FullOwnKeys {
 public:
  explicit FullOwnKeys(Value& record) : _members(&record.get_ref<Value::object_t&>()) { _at.fill(NONE); }
  void held(size_t own, size_t at) { _at[own] = at; }
  void put([[maybe_unused]] std::string_view key, Value v) {
    assert(_next < FULL_OWN_COUNT && key == FULL_OWN_KEYS[_next]);
    const size_t own = _next++;
    if (_at[own] == NONE) {
      _members->emplace_back(FULL_OWN_KEYS[own], std::move(v));
    } else {
      (_members->begin() + static_cast<std::ptrdiff_t>(_at[own]))->second = std::move(v);
    }
  }

 private:
  static constexpr size_t NONE = static_cast<size_t>(-1);
  Value::object_t* _members;
  std::array<size_t, FULL_OWN_COUNT> _at{};
  size_t _next = 0;
};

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

// The live economy, written over the kept one after a write of the stored
// economy: a rest or a gathering moves a few of its values, and copying it
// whole would free every node kept and allocate each again.
Value HubSnapshotBuilder::economy_part(Reuse& r, const Reads& inputs, const Value& food) const {
  return r.part_by_value_made_over(
      "economy", _s.reads.economy_own, inputs.ids, holds_always,
      [&](Value& kept, Value&) { write_live_economy(kept, dict_ref(_s.state, "economy"), food); },
      [&](Value&) { return live_economy(dict_ref(_s.state, "economy"), food); },
      [&](Value& kept, Value&) { kept["water_settlement_preview"] = water_settlement_preview(); });
}

namespace {

// The keys the live economy adds to the stored one, in the order it adds them.
constexpr std::array<std::string_view, 4> LIVE_ECONOMY_KEYS = {"food_days", "camp_water", "water_days",
                                                               "water_settlement_preview"};

}  // namespace

Value HubSnapshotBuilder::live_economy(const Value& economy, const Value& food_overview) const {
  Value out = Value::object();
  auto& members = out.get_ref<Value::object_t&>();
  if (economy.is_object()) {
    // Room for the added keys made up front: a growing record copies every key it holds.
    members.reserve(economy.size() + LIVE_ECONOMY_KEYS.size());
    for (const auto& member : economy.get_ref<const Value::object_t&>()) members.push_back(member);
  }
  const int64_t camp_water = WaterEconomyResolver::total_water(_s.state);
  out["food_days"] = get_value(food_overview, "food_days", 0.0);
  out["camp_water"] = camp_water;
  out["water_days"] =
      CommonEffectAppliers::water_days_from_total(camp_water, get_int(out, "daily_water_need", 0));
  out["water_settlement_preview"] = water_settlement_preview();
  return out;
}

void HubSnapshotBuilder::write_live_economy(Value& kept, const Value& economy,
                                            const Value& food_overview) const {
  // Written over only where the kept one has the stored keys in their order
  // and then the added ones the stored economy lacks; else built whole.
  static const Value::object_t none;
  const Value::object_t& stored = economy.is_object() ? economy.get_ref<const Value::object_t&>() : none;
  bool same_keys = kept.is_object();
  // Where each added key lies in the kept one (a stored key of that name is
  // written over), noted as the shape is checked: not searched for again.
  std::array<Value*, LIVE_ECONOMY_KEYS.size()> live{};
  if (same_keys) {
    auto& to = kept.get_ref<Value::object_t&>();
    auto at = to.begin();
    for (const auto& member : stored) {
      if (at == to.end() || at->first != member.first) {
        same_keys = false;
        break;
      }
      ++at;
    }
    for (size_t k = 0; k < LIVE_ECONOMY_KEYS.size() && same_keys; ++k) {
      const std::string_view key = LIVE_ECONOMY_KEYS[k];
      const auto in_stored =
          std::find_if(stored.begin(), stored.end(), [&](const auto& member) { return member.first == key; });
      if (in_stored != stored.end()) {
        live[k] = &(to.begin() + (in_stored - stored.begin()))->second;
        continue;
      }
      if (at == to.end() || at->first != key) same_keys = false;
      if (same_keys) live[k] = &(at++)->second;
    }
    same_keys = same_keys && at == to.end();
  }
  if (!same_keys) {
    kept = live_economy(economy, food_overview);
    return;
  }
  auto into = kept.get_ref<Value::object_t&>().begin();
  for (const auto& member : stored) kit::assign_over((into++)->second, member.second);
  const int64_t camp_water = WaterEconomyResolver::total_water(_s.state);
  *live[0] = get_value(food_overview, "food_days", 0.0);
  *live[1] = camp_water;
  *live[2] = CommonEffectAppliers::water_days_from_total(camp_water, get_int(kept, "daily_water_need", 0));
  kit::assign_over(*live[3], water_settlement_preview());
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

Value HubSnapshotBuilder::source_rows(Reuse& r) const {
  const Reads& inputs = _s.reads.in("full", "resource_source_overview");
  if (_s.cache == nullptr)
    return r.part("resource_source_overview", inputs, [&] { return source_overview(); });
  ResourceSourceOverview::PreviewEachFn each = _s.preview_each;
  if (!each && _s.preview) {
    each = [this](const std::vector<const Value*>& commands) {
      std::vector<Value> out;
      out.reserve(commands.size());
      for (const Value* command : commands) out.push_back(_s.preview(*command));
      return out;
    };
  }
  // Beside the rows: the market's stock their raw rows read and their gates' last answers.
  const GameModule* economy = _s.modules.resource_economy.get();
  auto answers = [](Value& seen) -> std::vector<Value>& {
    return seen["answers"].get_ref<Value::array_t&>();
  };
  auto build = [&](Value& seen) {
    seen = Value{{"stock", economy != nullptr ? economy->overview_watch(_s.state) : Value()},
                 {"answers", Value::array()}};
    return ResourceSourceOverview::build_each(overview_of(economy, _s.state), _s.state, each, &answers(seen));
  };
  return r.part_by_value("resource_source_overview", _s.reads.source_rows_own, inputs.ids, holds_always,
                         build, [&](Value& rows, Value& seen) {
                           std::vector<std::string> moved;
                           if (economy == nullptr || economy->overview_watch_holds(seen["stock"], _s.state)) {
                             ResourceSourceOverview::refresh_gates(rows, _s.state, each, answers(seen),
                                                                   moved);
                             return;
                           }
                           rows = build(seen);  // a purchase moved the stock the raw rows read
                         });
}

Value HubSnapshotBuilder::collection_raw_rows() const {
  // The packaged module builds the panel's rows alone; another keeps to its overview.
  const auto* economy = dynamic_cast<const IResourceEconomySystem*>(_s.modules.resource_economy.get());
  return economy != nullptr ? economy->collection_snapshot(_s.state)
                            : ResourceSourceOverview::collection_sources_only(
                                  overview_of(_s.modules.resource_economy.get(), _s.state));
}

Value HubSnapshotBuilder::collection_source_overview() const {
  Value raw = collection_raw_rows();
  if (_s.preview_each) return ResourceSourceOverview::build_each(std::move(raw), _s.state, _s.preview_each);
  return ResourceSourceOverview::build(std::move(raw), _s.state, _s.preview);
}

ResourceSourceOverview::PreviewEachFn HubSnapshotBuilder::previews_each() const {
  if (_s.preview_each || !_s.preview) return _s.preview_each;
  return [this](const std::vector<const Value*>& commands) {
    std::vector<Value> out;
    out.reserve(commands.size());
    for (const Value* command : commands) out.push_back(_s.preview(*command));
    return out;
  };
}

// The home's collection panel. Every tap moves the hour and the energy,
// most move the goods, every gathering and every new day the gathering
// record; its rows read of them which rows are discovered and open and
// which bonus items are in hand, the counts left today, its gates the energy
// and the goods. So it is kept against the rest of what it reads, with the
// rows and their gates' answers beside it (what the panel alone reads taken
// out of them into the panel); while the rows' day read, the bonus items in
// hand, the heap's being prepared and the run's end are as they were, the
// counts left are written into the rows, the gates are asked again and only
// the pieces that follow the hour, the energy and the hunt are written
// again, with the entries whose rows moved.
Value HubSnapshotBuilder::home_collection_part(Reuse& r, const Value& clock) const {
  const GameModules& m = _s.modules;
  const Value& state = _s.state;
  const auto* economy = dynamic_cast<const IResourceEconomySystem*>(m.resource_economy.get());
  const auto* hunting = dynamic_cast<const IHuntingSystem*>(m.hunting.get());
  auto hunt = [&] {
    return hunting != nullptr ? hunting->collection_snapshot(state) : overview_of(m.hunting.get(), state);
  };
  auto goods = [&] {
    return economy != nullptr ? economy->collection_goods_read(state) : get_dict(state, "inventory");
  };
  auto party = [&] {
    return economy != nullptr ? economy->collection_party_read(state) : get_dict(state, "squad");
  };
  // The party read held when the panel was last asked; it is read again only
  // once the party's section moved since.
  static const Keyset SQUAD = keyset({"squad"});
  auto party_holds = [&](const Value& seen) {
    const Value& asked = value_ref(seen, "asked");
    if (asked.is_number_unsigned() && !_s.cache->revisions.changed_since(SQUAD, asked.get<uint64_t>()))
      return true;
    return identical_values(party(), value_ref(seen, "party"));
  };
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  // What the rows' keys and order follow of the day and the gathering record
  // (asked of the module once); without the module's own reads, the day and
  // the whole record.
  std::optional<Value> rows_read;
  auto module_day_read = [&]() -> const Value& {
    if (!rows_read) rows_read = economy != nullptr ? economy->collection_day_read(state) : Value();
    return *rows_read;
  };
  auto day_read = [&] {
    if (module_day_read().is_null())
      return Value{{"day", day},
                   {"economy", get_dict(state, "resource_economy")},
                   {"flags", get_dict(state, "story_flags")},
                   {"unlocks", get_dict(state, "unlocks")},
                   {"tech", get_dict(state, "tech_tree")}};
    return Value{{"rows", module_day_read()},
                 {"compost", get_bool(dict_ref(state, "resource_economy"), "household_compost_prepared")}};
  };
  // The items whose rows' marks moved while no row was lost (a source
  // found, opened, its opening day passed): the kept rows hold but for
  // theirs, which the refresh builds alone and sets in, and a row found
  // makes the groups' entries over.
  Value moved_items;
  bool row_found = false;
  auto rows_hold = [&](const Value& seen_rows) {
    if (identical_values(module_day_read(), seen_rows)) return true;
    moved_items = economy->collection_items_moved(seen_rows, module_day_read(), &row_found);
    return moved_items.is_array();
  };
  const ResourceSourceOverview::PreviewEachFn asked_each = previews_each();
  // The gathering gates' last answers by source, each beside what it read
  // (`collection_gate_read`): one whose read holds is not asked again. A
  // build starts them afresh, so the run's end, which they do not read, is
  // covered by the build it makes.
  Value* gates = nullptr;
  // The answer kept under `key` while its read is `read`, or null.
  auto kept_answer = [&](std::string_view key, const Value& read) -> const Value* {
    const Value* kept = find(*gates, key);
    return kept != nullptr && identical_values((*kept)[0], read) ? &(*kept)[1] : nullptr;
  };
  auto keep_answer = [&](std::string_view key, Value read, const Value& answer) {
    Value kept = Value::array();
    kept.push_back(std::move(read));
    kept.push_back(answer);
    (*gates)[std::string(key)] = std::move(kept);
  };
  // The gates' reads of this state, its sections looked up once for all of them.
  std::function<Value(const Value&)> gate_reader;
  auto gate_read = [&](const Value& command) {
    if (!gate_reader) gate_reader = economy->collection_gate_reader(state);
    return gate_reader(command);
  };
  // The reads `held` found moved, for the batch that asks those gates next.
  std::vector<std::pair<const Value*, Value>> moved_reads;
  auto held = [&](const Value& command) {
    Value read = gate_read(command);
    if (read.is_null()) return false;
    if (kept_answer(text_ref(command, "source_id"), read) != nullptr) return true;
    moved_reads.emplace_back(&command, std::move(read));
    return false;
  };
  auto kept_each = [&](const std::vector<const Value*>& commands) {
    std::vector<Value> out(commands.size());
    std::vector<const Value*> asking;
    std::vector<size_t> at;
    std::vector<Value> reads;
    for (size_t i = 0; i < commands.size(); ++i) {
      auto stashed = std::find_if(moved_reads.begin(), moved_reads.end(),
                                  [&](const auto& m) { return m.first == commands[i]; });
      if (stashed != moved_reads.end()) {
        asking.push_back(commands[i]);
        at.push_back(i);
        reads.push_back(std::move(stashed->second));
        continue;
      }
      Value read = gate_read(*commands[i]);
      if (!read.is_null()) {
        if (const Value* kept = kept_answer(text_ref(*commands[i], "source_id"), read)) {
          out[i] = *kept;
          continue;
        }
      }
      asking.push_back(commands[i]);
      at.push_back(i);
      reads.push_back(std::move(read));
    }
    std::vector<Value> asked = asking.empty() ? std::vector<Value>() : asked_each(asking);
    for (size_t k = 0; k < asking.size() && k < asked.size(); ++k) {
      if (!reads[k].is_null()) keep_answer(text_ref(*asking[k], "source_id"), std::move(reads[k]), asked[k]);
      out[at[k]] = std::move(asked[k]);
    }
    return out;
  };
  ResourceSourceOverview::PreviewEachFn each = asked_each;
  if (asked_each && economy != nullptr) each = kept_each;
  // The heap's gate, kept beside its read as the gathering gates are (under
  // its command's type, which names no source).
  static constexpr const char* HEAP_GATE = "resource.prepare_household_compost";
  LocalCollectionOverview::PreviewFn heap_preview = _s.preview;
  if (_s.preview && economy != nullptr) {
    heap_preview = [&](const Value& command) {
      Value read = economy->collection_heap_read(state);
      if (read.is_null() || gates == nullptr) return _s.preview(command);
      if (const Value* kept = kept_answer(HEAP_GATE, read)) return *kept;
      Value answer = _s.preview(command);
      keep_answer(HEAP_GATE, std::move(read), answer);
      return answer;
    };
  }
  const uint64_t asked_now = _s.cache->revisions.now();
  auto answers = [](Value& seen) -> std::vector<Value>& {
    return seen["answers"].get_ref<Value::array_t&>();
  };
  auto build = [&](Value& seen) {
    // The gates kept last time hold whatever else moved while the run's end
    // (the one thing the road refuses them by that they do not read) holds.
    Value kept_gates = Value::object();
    const Value ended = run_ended(state);
    if (const Value* last = r.old_seen("local_collection_overview");
        last != nullptr && last->is_object() && identical_values(value_ref(*last, "ended"), ended)) {
      if (const Value* held = find(*last, "gates"); held != nullptr && held->is_object()) kept_gates = *held;
    }
    seen = Value{{"day", day_read()},         {"ended", ended},
                 {"goods", goods()},          {"party", party()},
                 {"answers", Value::array()}, {"rows", Value()},
                 {"asked", asked_now},        {"gates", std::move(kept_gates)}};
    gates = &seen["gates"];
    seen["rows"] = ResourceSourceOverview::build_each(collection_raw_rows(), state, each, &answers(seen));
    return LocalCollectionOverview::build_taking(seen["rows"], clock, hunt(), state, heap_preview);
  };
  return r.part_by_value(
      "local_collection_overview", _s.reads.collection_kept, _s.reads.collection_watched.ids,
      [&](const Value& seen) {
        const Value& seen_day = value_ref(seen, "day");
        const bool day_holds = module_day_read().is_null() ? identical_values(day_read(), seen_day)
                                                           : get_bool(dict_ref(state, "resource_economy"),
                                                                      "household_compost_prepared") ==
                                                                     get_bool(seen_day, "compost") &&
                                                                 rows_hold(value_ref(seen_day, "rows"));
        return day_holds && identical_values(run_ended(state), value_ref(seen, "ended")) &&
               identical_values(goods(), value_ref(seen, "goods")) && party_holds(seen);
      },
      build,
      [&](Value& kept, Value& seen) {
        const bool rows_moved = !moved_items.empty();
        // The run's record moved but not its end: nothing else the panel reads did.
        if (!rows_moved && !_s.cache->revisions.changed_since(_s.reads.collection_moved_by_taps.ids,
                                                              value_ref(seen, "asked").get<uint64_t>()))
          return;
        seen["asked"] = asked_now;
        gates = &seen["gates"];
        std::vector<std::string> moved;
        // Where the groups' first rows lay before a found row is set in.
        std::vector<const Value*> firsts_before;
        if (row_found) firsts_before = LocalCollectionOverview::group_firsts(seen["rows"]);
        if (!module_day_read().is_null()) {
          if (rows_moved) {
            Value raw = economy->collection_items(state, moved_items);
            ResourceSourceOverview::set_raw_items(seen["rows"], raw, static_cast<bool>(each), answers(seen));
            seen["day"]["rows"] = module_day_read();
          }
          if (Value* built_on = find(seen["rows"], "day")) *built_on = day;
          // A gate whose read holds keeps its last answer where it lies, unasked and uncopied.
          ResourceSourceOverview::HeldFn keeps;
          if (asked_each) keeps = held;
          ResourceSourceOverview::refresh_counts(seen["rows"], economy->collection_remaining(state), state,
                                                 each, answers(seen), moved, keeps);
          moved_reads.clear();
        } else {
          ResourceSourceOverview::refresh_gates(seen["rows"], state, each, answers(seen), moved);
        }
        if (row_found && !LocalCollectionOverview::regroup(kept, seen["rows"], firsts_before, moved_items)) {
          kept = build(seen);
          return;
        }
        // A regroup wrote the gates of the entries it kept; the rest were built from their rows.
        if (!moved.empty() && !row_found) LocalCollectionOverview::write_gates(kept, seen["rows"], &moved);
        LocalCollectionOverview::refresh(kept, clock, hunt(), state, heap_preview);
      });
}

Value HubSnapshotBuilder::storage_overview() const {
  Value overview = overview_of(_s.modules.storage.get(), _s.state);
  Value forecast = _s.modules.longform ? _s.modules.longform->spoilage_forecast(_s.state) : Value::array();
  reserve_members(overview, overview.size() + 1);  // a growth would copy the whole overview
  overview["spoilage_forecast"] = forecast.is_array() ? std::move(forecast) : Value::array();
  return overview;
}

// The storage overview, kept across a write of the purse alone (its money chip worked out again).
Value HubSnapshotBuilder::storage_part(Reuse& r) const {
  return module_part(r, "storage_overview", _s.modules.storage.get(), _s.reads.storage_own, _s.reads.storage,
                     [&] { return storage_overview(); });
}

// A module's overview, kept while its own reads did not move and across a
// write of the sections it watches while what it reads of them holds (the
// pieces that read the rest worked out again by the module).
template <typename Build>
Value HubSnapshotBuilder::module_part(Reuse& r, const char* key, const GameModule* module, const Reads& own,
                                      const Reads& inputs, Build&& build) const {
  if (module == nullptr || module->overview_watched().empty()) return r.part(key, inputs, build);
  return r.part_by_value(
      key, own, compiled(module->overview_watched()),
      [&](const Value& seen) { return module->overview_watch_holds(seen, _s.state); },
      [&](Value& seen) {
        seen = module->overview_watch(_s.state);
        return build();
      },
      [&](Value& kept, Value&) { module->refresh_overview(kept, _s.state); });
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

Value HubSnapshotBuilder::story_part(Reuse& r, const char* key, const Value& replay, bool* built) const {
  const GameModule* story = _s.modules.story.get();
  auto build = [&] {
    if (built != nullptr) *built = true;
    Value v = overview_of(story, _s.state);
    v["chapter1_replay_summary"] = replay;
    return v;
  };
  if (story == nullptr || story->overview_watched().empty()) return r.part(key, _s.reads.story, build);
  // A record held by no caller keeps its story across writes and has it made
  // over where it lies once what it read moved (the current node's pieces
  // handed over); `seen` notes the revision it was made at and what it read
  // by value then.
  const auto* engine = dynamic_cast<const IStoryEventNodeEngine*>(story);
  if (engine != nullptr && _s.cache != nullptr && r.moves_parts()) {
    const Revisions& revisions = _s.cache->revisions;
    auto note = [&](Value& seen) {
      seen = Value::object();
      reserve_members(seen, 2);
      add_member(seen, "at", revisions.now());
      add_member(seen, "watch", story->overview_watch(_s.state));
    };
    return r.part_by_value(
        key, _s.reads.none, _s.reads.story.ids, holds_always,
        [&](Value& seen) {
          note(seen);
          return build();
        },
        [&](Value& kept, Value& seen) {
          const Value* at = seen.is_object() ? find(seen, "at") : nullptr;
          if (at != nullptr && at->is_number_unsigned() &&
              !revisions.changed_since(_s.reads.story_own.ids, at->get<uint64_t>()) &&
              story->overview_watch_holds(value_ref(seen, "watch"), _s.state))
            return;
          if (built != nullptr) *built = true;
          engine->remake_story_snapshot(kept, _s.state);
          kept["chapter1_replay_summary"] = replay;
          note(seen);
        });
  }
  return r.part_by_value(
      key, _s.reads.story_own, compiled(story->overview_watched()),
      [&](const Value& seen) { return story->overview_watch_holds(seen, _s.state); },
      [&](Value& seen) {
        seen = story->overview_watch(_s.state);
        return build();
      });
}

IPeriodSettlementSystem::MonthForecast HubSnapshotBuilder::month_forecast(bool figures_only) const {
  const IPeriodSettlementSystem* period = _s.modules.period.get();
  if (period == nullptr) return {};
  if (_s.cache == nullptr) return period->month_forecast(_s.state);
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(_s.state);
  Cache::Held& held = _s.cache->month_draft;
  const Revisions& revisions = _s.cache->revisions;
  bool moved = false;
  auto finish = [&] {
    return figures_only ? period->month_figures_from(_s.state, held.value)
                        : period->month_forecast_from(_s.state, held.value);
  };
  // Where the module names the market's members its draft reads, those alone
  // are watched (held as they stood, a missing one left out); else the whole
  // market but its purse.
  const std::vector<std::string>* members = period->month_draft_market_members();
  const Value& live_market = dict_ref(_s.state, "market");
  auto members_hold = [&](const Value& seen) {
    if (!seen.is_object()) return false;
    for (const std::string& member : *members) {
      const Value* was = find(seen, member);
      const Value* now = find(live_market, member);
      if ((was == nullptr) != (now == nullptr)) return false;
      if (was != nullptr && !identical_values(*was, *now)) return false;
    }
    return true;
  };
  if (held.built > 0 &&
      still_holds(
          revisions, held.checked, _s.reads.month_draft_own.ids, _s.reads.month_draft_watched.ids, held.seen,
          [&](const Value& seen) {
            if (get_int(seen, "day", 0) != day) return false;
            const Value& market = value_ref(seen, "market");
            return members != nullptr ? members_hold(market)
                                      : kit::section_but_holds(market, _s.state, "market", "silver_wen");
          },
          moved)) {
    held.checked = revisions.now();
    return finish();
  }
  Value market;
  if (members != nullptr) {
    market = Value::object();
    reserve_members(market, members->size());
    for (const std::string& member : *members)
      if (const Value* now = find(live_market, member)) market[member] = *now;
  } else {
    // The watched market is written over the last copy where it lies: a new
    // day moves little of it, and a copy made anew is most of a rest's cost here.
    Value* kept_market = held.seen.is_object() ? find(held.seen, "market") : nullptr;
    if (kept_market != nullptr) market = std::move(*kept_market);
    market_but_over(market, _s.state, "market", "silver_wen");
  }
  held.seen = Value::object();
  reserve_members(held.seen, 2);
  held.seen["day"] = day;
  held.seen["market"] = std::move(market);
  held.value = period->month_draft(_s.state);
  held.built = held.checked = revisions.now();
  return finish();
}

namespace {

void write_over(Value& into, const Value& from);

// A record whose keys moved (the market's stock is keyed by the day's goods):
// made again in `from`'s order, each member of a key `to` held taken from it
// and written over, only the others copied.
void write_over_keyed(Value::object_t& to, const Value::object_t& source) {
  Value::object_t made;
  made.reserve(source.size());
  size_t next = 0;  // the keys mostly keep their order: look there first
  for (const auto& [key, value] : source) {
    size_t at = next;
    auto old = to.begin();
    while (at < to.size() && old[at].first != key) ++at;
    if (at == to.size()) {
      for (at = 0; at < next && old[at].first != key; ++at) {
      }
      if (at == next) at = to.size();
    }
    if (at == to.size()) {
      made.emplace_back(key, value);
      continue;
    }
    made.emplace_back(key, std::move(old[at].second));  // left null behind
    write_over(made.back().second, value);
    next = at + 1;
  }
  to.swap(made);
}

// `from` written over `into` node by node where the two have the same shape:
// a figure or a flag set in place, a text only where it differs; a record of
// moved keys keeps the members it still holds; a node of another kind is
// copied whole.
void write_over(Value& into, const Value& from) {
  using Kind = Value::value_t;
  if (into.type() == from.type()) {
    switch (from.type()) {
      case Kind::object: {
        auto& to = into.get_ref<Value::object_t&>();
        const auto& source = from.get_ref<const Value::object_t&>();
        if (to.size() != source.size() ||
            !std::equal(to.begin(), to.end(), source.begin(),
                        [](const auto& a, const auto& b) { return a.first == b.first; })) {
          write_over_keyed(to, source);
          return;
        }
        auto member = source.begin();
        for (auto& [key, value] : to) write_over(value, (member++)->second);
        return;
      }
      case Kind::array: {
        auto& to = into.get_ref<Value::array_t&>();
        const auto& source = from.get_ref<const Value::array_t&>();
        if (to.size() > source.size())
          to.erase(to.begin() + static_cast<std::ptrdiff_t>(source.size()), to.end());
        for (size_t i = 0; i < to.size(); ++i) write_over(to[i], source[i]);
        for (size_t i = to.size(); i < source.size(); ++i) to.push_back(source[i]);
        return;
      }
      case Kind::string: {
        std::string& text = into.get_ref<std::string&>();
        const std::string& source = from.get_ref<const std::string&>();
        if (text != source) text = source;
        return;
      }
      case Kind::number_integer:
        *into.get_ptr<Value::number_integer_t*>() = *from.get_ptr<const Value::number_integer_t*>();
        return;
      case Kind::number_unsigned:
        *into.get_ptr<Value::number_unsigned_t*>() = *from.get_ptr<const Value::number_unsigned_t*>();
        return;
      case Kind::number_float:
        *into.get_ptr<Value::number_float_t*>() = *from.get_ptr<const Value::number_float_t*>();
        return;
      case Kind::boolean:
        *into.get_ptr<Value::boolean_t*>() = *from.get_ptr<const Value::boolean_t*>();
        return;
      case Kind::null:
        return;
      default:
        break;
    }
  }
  into = from;
}

}  // namespace

// `section` of the state but its `member`, written over `into` where it lies
// while it holds the same keys in the same order; copied anew otherwise.
void HubSnapshotBuilder::market_but_over(Value& into, const Value& state, std::string_view section,
                                         std::string_view member) {
  const Value& whole = dict_ref(state, section);
  bool same = whole.is_object() && into.is_object();
  if (same) {
    const auto& from = whole.get_ref<const Value::object_t&>();
    auto& to = into.get_ref<Value::object_t&>();
    auto at = to.begin();
    for (auto it = from.begin(); same && it != from.end(); ++it) {
      if (it->first == member) continue;
      same = at != to.end() && at->first == it->first;
      if (same) ++at;
    }
    same = same && at == to.end();
  }
  if (!same) {
    into = kit::section_but(state, section, member);
    return;
  }
  auto at = into.get_ref<Value::object_t&>().begin();
  for (const auto& [key, value] : whole.get_ref<const Value::object_t&>()) {
    if (key == member) continue;
    write_over((at++)->second, value);
  }
}

// A module overview with the source rows attached to its materials: kept
// while the module's reads did not move and what it reads by value holds (the
// fields it watches, the wall clock while the workshop's temporary slot is
// shown, and the rows it looked up: found as they were, and what they attach
// the same as the kept overview holds, compared where it stands rather than
// kept as a copy beside it).
Value HubSnapshotBuilder::enriched_part(Reuse& r, const char* key, const GameModule* module,
                                        const Reads& inputs, const Value& source_items) const {
  auto found = [&source_items](const Value& ids) {
    Value out = Value::array();
    for (const Value& id : ids)
      out.push_back(find(source_items, id.get_ref<const std::string&>()) != nullptr);
    return out;
  };
  auto second = [] { return Value(static_cast<int64_t>(std::floor(Clock::unix_time()))); };
  auto read = [&](const Value& ids, bool clocked) {
    Value out = Value::object();
    out["fields"] = module != nullptr ? module->overview_watch(_s.state) : Value();
    out["found"] = found(ids);
    out["clock"] = clocked ? second() : Value();
    out["ids"] = ids;
    return out;
  };
  return r.part_by_value(
      key, inputs, _s.reads.any.ids,
      [&](const Value& seen) {
        const Value* kept = r.old(key);
        return kept != nullptr &&
               identical_values(read(array_ref(seen, "ids"), !value_ref(seen, "clock").is_null()), seen) &&
               ResourceSourceOverview::attachments_hold(*kept, source_items);
      },
      [&](Value& seen) {
        Value raw = overview_of(module, _s.state);
        const bool clocked = get_bool(dict_ref(raw, "ad_queue_slot"), "present");
        std::vector<std::string> looked_up;
        Value v = ResourceSourceOverview::enrich_materials(std::move(raw), source_items, &looked_up);
        Value ids = Value::array();
        for (std::string& id : looked_up) ids.push_back(std::move(id));
        seen = read(ids, clocked);
        return v;
      });
}

// ============================================================================
// Home actions and objectives
// ============================================================================

Value HubSnapshotBuilder::quest_overview() const {
  if (const Value* kept = kept_quest_overview()) return *kept;
  return overview_of(_s.modules.quest.get(), _s.state);
}

const Value* HubSnapshotBuilder::kept_quest_overview() const {
  const GameModule* quest = _s.modules.quest.get();
  if (_s.cache == nullptr) return nullptr;
  const Cache::Held& kept = _s.cache->quest;
  const Revisions& revisions = _s.cache->revisions;
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(_s.state);
  // Of the log and the clock it reads the log while a quest it replays it for
  // is open, and the day alone.
  const Value& held = hold(
      _s.cache->quest, revisions, _s.reads.quest_own.ids, _s.reads.quest_watched.ids,
      [&](const Value& seen) {
        return !(get_bool(seen, "reads_log") &&
                 revisions.changed_since(_s.reads.action_log.ids, kept.checked)) &&
               (get_int(seen, "day", 0) == day ||
                !revisions.changed_since(_s.reads.clock_only.ids, kept.checked));
      },
      [&](Value& seen) {
        const auto* quests = dynamic_cast<const IChapter1QuestSystem*>(quest);
        seen = Value{{"day", day},
                     {"reads_log", quests == nullptr || quests->overview_reads_action_log(_s.state)}};
        // The state's section, when it stands, is the overview itself: read
        // where it lies while nothing it reads is written (the last overview
        // is left for a later build to go over). Another stand-in is written
        // over the last overview.
        const Value* standing = quests != nullptr ? quests->standing_snapshot(_s.state) : nullptr;
        if (standing == nullptr) return overview_of(quest, _s.state);
        Value over = std::move(_s.cache->quest.value);
        if (standing == find(_s.state, "quest_state")) {
          seen["live"] = true;
        } else {
          kit::assign_over(over, *standing);
        }
        return over;
      });
  if (get_bool(kept.seen, "live")) return find(_s.state, "quest_state");
  return &held;
}

bool HubSnapshotBuilder::quest_kept_since(uint64_t revision) const {
  return _s.cache != nullptr && _s.cache->quest.built > 0 && _s.cache->quest.built <= revision;
}

// The shared quest overview is what a record's quest part copies: kept while
// that one was not built again (it follows the log itself while it reads it).
// A stale copy is written over with the shared one where it lies.
Value HubSnapshotBuilder::quest_part(Reuse& r) const {
  return r.part_made_over(
      "quest_state", _s.reads.quest_own,
      [&](uint64_t built) {
        kept_quest_overview();
        return quest_kept_since(built);
      },
      [&](Value& kept) {
        if (const Value* shared = kept_quest_overview()) return kit::assign_over(kept, *shared);
        kept = quest_overview();
      },
      [&] { return quest_overview(); });
}

// The home reads, kept while the quest overview they read was not built
// again since: action_context, active_objective, tracked_side_objective,
// actions, objective_action_ids, active_home_objective, active_village_objective.
HubSnapshotBuilder::HomeReads HubSnapshotBuilder::home_reads_part(Reuse& r, const Value& survival,
                                                                  const Value& mainline,
                                                                  const Value& quest) const {
  HomeReads h;
  r.group_if(
      {{"action_context", &h.action_context},
       {"active_objective", &h.active_objective},
       {"tracked_side_objective", &h.tracked_side_objective},
       {"actions", &h.actions},
       {"objective_action_ids", &h.objective_action_ids},
       {"active_home_objective", &h.active_home_objective},
       {"active_village_objective", &h.active_village_objective}},
      _s.reads.home_reads_own, [&](uint64_t built) { return quest_kept_since(built); },
      [&] { h = resolve_home_reads(survival, mainline, quest); });
  return h;
}

// The hub's crisis card puts a pending run crisis first.
// Built again, when what it reads moved, out of the kept one: the run's
// ledger and collections stay where they still read the same (kept whatever
// moved, so a write does not free them), and are not compared at all while
// the run's record was not written since they were made (its revision then
// is what the part watches).
// A record written since by the fate ledger's appends alone has its kept
// ledger take the new entries, uncompared.
// A kept one a caller still holds would be copied first: built afresh then.
Value HubSnapshotBuilder::run_overview_part(Reuse& r, const Reads& inputs) const {
  const IRunLifecycleSystem* run = _s.modules.run_lifecycle.get();
  auto build = [&] { return overview_of(run, _s.state); };
  if (!r.moves_parts()) return r.part("run_overview", inputs, build);
  const Revisions& revisions = _s.cache->revisions;
  static const int run_state = name_id("run_state");
  // What it saw: the revision it was made at and the ledger's appends by then.
  auto note = [&](Value& seen) {
    seen = Value::array();
    seen.push_back(revisions.now());
    seen.push_back(revisions.appends(run_state));
  };
  return r.part_by_value(
      "run_overview", _s.reads.none, inputs.ids, holds_always,
      [&](Value& seen) {
        note(seen);
        return build();
      },
      [&](Value& kept, Value& seen) {
        const bool known = seen.is_array() && seen.size() == 2 && seen[0].is_number_unsigned() &&
                           seen[1].is_number_unsigned();
        const uint64_t at = known ? seen[0].get<uint64_t>() : 0;
        if (run != nullptr) {
          if (known && !revisions.changed_since(run_state, at)) {
            run->refresh_snapshot_same_run(kept, _s.state);
          } else if (known && revisions.only_appended_since(run_state, at)) {
            const uint64_t appended = revisions.appends(run_state) - seen[1].get<uint64_t>();
            run->refresh_snapshot_ledger_appended(kept, _s.state, static_cast<size_t>(appended));
          } else {
            run->refresh_snapshot(kept, _s.state);
          }
        }
        if (!kept.is_object()) kept = Value::object();
        note(seen);
      });
}

// The calendar, kept while its own reads and the day did not move (its risks
// and projection written again for the rest). The clock's mirror writes its
// section every day: a kept one is then made over, its policy cards moved over
// while the policies they read are the same (`seen` notes the day, the
// revision it was made at and what the cards read), so a write does not free it.
// A kept one a caller still holds would be copied first: built afresh then.
Value HubSnapshotBuilder::calendar_part(
    Reuse& r, const Reads& inputs, std::optional<IPeriodSettlementSystem::MonthForecast>& forecast) const {
  const ICalendarSystem* calendar = _s.modules.calendar.get();
  const Value& state = _s.state;
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  // The projection shows only the month's figures: unless the forecast is
  // already worked out whole, those alone are finished here (the period
  // overview, when it is made again, finishes the whole month itself).
  std::optional<IPeriodSettlementSystem::MonthForecast> figures;
  auto month_now = [&]() -> IPeriodSettlementSystem::MonthForecast& {
    if (forecast) return *forecast;
    if (!figures) figures = month_forecast(true);
    return *figures;
  };
  auto object_or_empty = [](Value& v) {
    if (!v.is_object()) v = Value::object();
  };
  if (!r.moves_parts()) {
    return r.part_by_value(
        "calendar_overview", _s.reads.calendar_own, inputs.ids,
        [day](const Value& seen) { return identical_values(seen, Value(day)); },
        [&](Value& seen) {
          seen = Value(day);
          if (calendar == nullptr) return Value::object();
          Value v = calendar->build_snapshot_with(state, month_now());
          object_or_empty(v);
          return v;
        },
        [&](Value& kept, Value&) {
          if (calendar != nullptr) calendar->refresh_forecast(kept, state, month_now());
          object_or_empty(kept);
        });
  }
  const Revisions& revisions = _s.cache->revisions;
  // {day, at: the revision it was made at, cards: what its cards read}
  auto note = [&](Value& seen, Value&& cards) {
    seen = Value::object();
    reserve_members(seen, 3);
    seen["day"] = day;
    seen["at"] = revisions.now();
    seen["cards"] = std::move(cards);
  };
  auto make_over = [&](Value& view, Value& seen) {
    Value cards = seen.is_object() ? std::move(seen["cards"]) : Value();
    if (calendar != nullptr) calendar->remake_snapshot_with(view, cards, state, month_now());
    object_or_empty(view);
    note(seen, std::move(cards));
  };
  return r.part_by_value(
      "calendar_overview", _s.reads.none, inputs.ids, holds_always,
      [&](Value& seen) {
        Value view;
        make_over(view, seen = Value());
        return view;
      },
      [&](Value& kept, Value& seen) {
        const Value* at = seen.is_object() ? find(seen, "at") : nullptr;
        const bool own_held = at != nullptr && at->is_number_unsigned() && get_int(seen, "day", 0) == day &&
                              !revisions.changed_since(_s.reads.calendar_own.ids, at->get<uint64_t>());
        if (!own_held) return make_over(kept, seen);
        if (calendar != nullptr) calendar->refresh_forecast(kept, state, month_now());
        object_or_empty(kept);
      });
}

HubSnapshotBuilder::HomeReads HubSnapshotBuilder::resolve_home_reads(const Value& survival_overview,
                                                                     const Value& mainline_overview,
                                                                     const Value& quest_snapshot,
                                                                     bool bar_only) const {
  const Services& sv = _s.services;
  HomeReads r;
  if (sv.action_context) r.action_context = sv.action_context(_s.state, &quest_snapshot);
  // The context is worked out once above; the reads that would work it out
  // again are handed it instead.
  const bool in_context = static_cast<bool>(sv.action_context);
  const Value* objective_ids = nullptr;
  if (in_context && sv.objective_action_ids_in_context) {
    r.objective_action_ids = sv.objective_action_ids_in_context(_s.state, r.action_context, &quest_snapshot);
    objective_ids = &r.objective_action_ids;
  } else if (sv.objective_action_ids) {
    r.objective_action_ids = sv.objective_action_ids(_s.state);
    objective_ids = &r.objective_action_ids;
  }
  // The mainline's preview of reading its story is asked only where the bar reads it.
  const bool in_context_bar = in_context && sv.home_actions_in_context;
  const bool gate_read = !in_context_bar || !sv.reads_story_gate || sv.reads_story_gate(r.action_context);
  const Value story_gate =
      _s.modules.mainline && gate_read
          ? _s.modules.mainline->preview(_s.state, Value{{"type", "mainline.consume_story"}})
          : Value::object();
  if (in_context_bar) {
    r.actions = sv.home_actions_in_context(_s.state, r.action_context, objective_ids, survival_overview,
                                           story_gate, &quest_snapshot);
  } else {
    r.actions = sv.home_actions ? sv.home_actions(_s.state, survival_overview, story_gate)
                                : get_array(survival_overview, "actions");
  }
  if (bar_only) return r;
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

Value HubSnapshotBuilder::home_actions() const {
  // What the last home or full record built is taken while nothing it read
  // was written since: the cards themselves, else the survival overview they
  // read. The cards read no mainline overview.
  auto kept = [this](std::string_view key, const Reads& inputs) -> const Value* {
    if (_s.cache == nullptr) return nullptr;
    const int id = name_id(key);
    for (const Cache::Kept* k : {&_s.cache->home, &_s.cache->full}) {
      if (id >= static_cast<int>(k->parts.size())) continue;
      const uint64_t built = k->built[static_cast<size_t>(id)];
      const Value* part = k->parts[static_cast<size_t>(id)];
      if (built > 0 && part != nullptr && !_s.cache->revisions.changed_since(inputs.ids, built)) return part;
    }
    return nullptr;
  };
  if (const Value* cards = kept("actions", _s.reads.home_reads)) return *cards;
  Value built;
  const Value* survival = kept("survival_overview", _s.reads.survival);
  if (survival == nullptr) survival = &(built = overview_of(_s.modules.survival.get(), _s.state));
  return std::move(resolve_home_reads(*survival, Value::object(), quest_overview(), true).actions);
}

// ============================================================================
// The full snapshot
// ============================================================================

Value HubSnapshotBuilder::full_snapshot() const {
  Reuse fresh(_s.reads);
  return full_from(fresh);
}

std::shared_ptr<Value> HubSnapshotBuilder::cached_full_snapshot() const {
  Reuse reuse(_s.reads, _s.cache->full, _s.cache->revisions);
  std::shared_ptr<Value> record = reuse.store(full_from(reuse));
  _s.cache->revisions.note_refreshed(_s.state);
  return record;
}

Value HubSnapshotBuilder::full_from(Reuse& r) const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  auto in = [this](const char* key) -> const Reads& { return _s.reads.in("full", key); };
  // Step 2: the state, its sections kept while unwritten. The keys set below
  // keep their place in the record but are not copied.
  Value snap = Value::object();
  FullOwnKeys own(snap);
  if (state.is_object()) {
    reserve_members(snap, state.size() + SNAPSHOT_KEYS);
    auto& members = snap.get_ref<Value::object_t&>();
    const auto& owned = full_own_index();
    for (const auto& [key, value] : state.items()) {
      if (key == "migration_log") continue;
      if (const auto found = owned.find(key); found != owned.end()) {
        own.held(found->second, members.size());
        members.emplace_back(key, Value());
        continue;
      }
      const bool run = key == "run_state" && value.is_object();
      auto copy = [&] { return run ? run_without_checkpoint_states(value) : value; };
      if (!made_over_section(key)) {
        members.emplace_back(key, r.section(key, copy));
        continue;
      }
      members.emplace_back(key, r.section_made_over(
                                    key,
                                    [&](Value& kept) {
                                      if (run) return make_over_run(kept, value);
                                      make_over(kept, value, 1);
                                    },
                                    copy));
    }
  }

  // Step 3: the hub's own records.
  own.put("item_icons", r.part("item_icons", in("item_icons"), [&] { return item_icons(_s.items); }));
  Value food =
      r.part("food_overview", in("food_overview"), [&] { return FoodOverview::build(state, _s.items); });
  own.put("economy", economy_part(r, in("economy"), food));
  own.put("water",
          r.part("water", in("water"), [&] { return Value(WaterEconomyResolver::total_water(state)); }));
  own.put("food_overview", std::move(food));
  own.put("ad_policy_overview", r.part("ad_policy_overview", in("ad_policy_overview"),
                                       [&] { return ad_policy_overview(_s.config.ads_config); }));
  own.put("release_overview", r.part("release_overview", in("release_overview"),
                                     [&] { return release_overview(_s.config.release_config); }));

  // Step 4: the modules' overviews, in the fixed order.
  auto overview = [&](const char* key, const GameModule* module) {
    return r.part(key, in(key), [&] { return overview_of(module, state); });
  };
  // An overview that watches a section by value (the purse), kept across its writes while that holds.
  auto watching_part = [&](const char* key, const Reads& own, const GameModule* module, auto&& build) {
    return module_part(r, key, module, own, in(key), build);
  };
  auto watching_overview = [&](const char* key, const Reads& own, const GameModule* module) {
    return watching_part(key, own, module, [&] { return overview_of(module, state); });
  };
  Value survival = overview("survival_overview", m.survival.get());
  // The story overview holds the replay summary (step 5), which reads the phase alone.
  Value replay = r.part("chapter1_replay_summary", in("chapter1_replay_summary"),
                        [&] { return ChapterReplaySummary::build(state); });
  Value story = story_part(r, "story", replay);
  Value reputation, gossip, prestige;
  r.group({{"reputation", &reputation}, {"gossip", &gossip}, {"prestige", &prestige}}, in("reputation"),
          [&] { reputation = reputation_reads(gossip, prestige); });
  Value farm = overview("farm_overview", m.farm.get());
  Value weather = watching_overview("weather_overview", _s.reads.weather_own, m.weather.get());
  Value market = watching_overview("market_overview", _s.reads.market_own, m.market.get());
  // The source rows ask the hub's previews again after every write.
  Value sources = source_rows(r);
  // The tech tree's and the workshop's materials carry those rows.
  Value tech = enriched_part(r, "tech_overview", m.tech.get(), _s.reads.tech, dict_ref(sources, "items"));
  Value workshop =
      enriched_part(r, "workshop_overview", m.workshop.get(), _s.reads.workshop, dict_ref(sources, "items"));
  auto build_manor = [&] {
    Value v = overview_of(m.manor.get(), state);
    attach_level_effect_rows(v);
    return v;
  };
  Value manor = watching_part("manor_overview", _s.reads.manor_own, m.manor.get(), build_manor);
  Value explore = overview("explore_overview", m.explore.get());
  Value storage = storage_part(r);
  Value cooking = overview("cooking_overview", m.cooking.get());
  Value hunting = overview("hunting_overview", m.hunting.get());
  Value xinhuo = overview("xinhuo_overview", m.xinhuo.get());
  Value squad = overview("squad_overview", m.squad.get());
  Value trade = watching_overview("trade_overview", _s.reads.trade_own, m.trade.get());
  Value roster = watching_overview("roster_overview", _s.reads.roster_own, m.roster.get());
  Value pawn = overview("pawn_overview", m.pawn.get());
  Value run = run_overview_part(r, in("run_overview"));
  Value venture = overview("venture_overview", m.venture.get());
  // The month's draft is made once for both the calendar and the period
  // overview; the calendar finishes only the figures its projection shows
  // (a kept one has only its risks and projection written again), the period
  // overview the whole month when it is made again.
  std::optional<IPeriodSettlementSystem::MonthForecast> forecast;
  Value calendar = calendar_part(r, in("calendar_overview"), forecast);
  Value period = r.part("period_overview", in("period_overview"), [&] {
    if (m.period == nullptr) return Value::object();
    if (!forecast) forecast = month_forecast();
    Value v = m.period->build_snapshot_from(state, std::move(*forecast));
    return v.is_object() ? v : Value::object();
  });
  Value mainline = module_part(r, "mainline", m.mainline.get(), _s.reads.mainline_own, in("mainline"),
                               [&] { return overview_of(m.mainline.get(), state); });
  Value evidence = overview("gameplay_evidence", m.evidence.get());
  Value stack = r.part("mainline_interruption_stack", in("mainline_interruption_stack"),
                       [&] { return interruption_stack(); });
  Value quest = quest_part(r);

  // Step 5: home actions and objectives.
  HomeReads home = home_reads_part(r, survival, mainline, quest);

  // Step 7: the remaining keys, in the table's order.
  own.put("survival_overview", std::move(survival));
  own.put("household_health_overview",
          r.part("household_health_overview", in("household_health_overview"), [&] {
            return m.household_health ? m.household_health->build_snapshot(state) : Value::object();
          }));
  own.put("workshop_overview", std::move(workshop));
  own.put("squad_overview", std::move(squad));
  own.put("trade_overview", std::move(trade));
  own.put("roster_overview", std::move(roster));
  own.put("pawn_overview", std::move(pawn));
  own.put("run_overview", std::move(run));
  own.put("venture_overview", std::move(venture));
  own.put("calendar_overview", std::move(calendar));
  own.put("period_overview", std::move(period));
  own.put("gameplay_evidence", std::move(evidence));
  own.put("mainline_interruption_stack", std::move(stack));
  own.put("mainline", std::move(mainline));
  own.put("action_context", std::move(home.action_context));
  own.put("active_objective", std::move(home.active_objective));
  own.put("tracked_side_objective", std::move(home.tracked_side_objective));
  own.put("actions", std::move(home.actions));
  own.put("objective_action_ids", std::move(home.objective_action_ids));
  own.put("quest_state", std::move(quest));
  own.put("active_home_objective", std::move(home.active_home_objective));
  own.put("active_village_objective", std::move(home.active_village_objective));
  own.put("story", std::move(story));
  own.put("chapter1_replay_summary", std::move(replay));
  own.put("reputation", std::move(reputation));
  own.put("gossip", std::move(gossip));
  own.put("prestige", std::move(prestige));
  own.put("farm_overview", std::move(farm));
  own.put("weather_overview", std::move(weather));
  own.put("market_overview", std::move(market));
  Value clock =
      r.part("clock_overview", in("clock_overview"), [&] { return ClockOverview::build(state, _s.time); });
  Value collection = collection_part(
      r, [&] { return LocalCollectionOverview::build(sources, clock, hunting, state, _s.preview); });
  own.put("resource_source_overview", std::move(sources));
  own.put("local_collection_overview", std::move(collection));
  own.put("manor_overview", std::move(manor));
  own.put("tech_overview", std::move(tech));
  own.put("explore_overview", std::move(explore));
  own.put("storage_overview", std::move(storage));
  own.put("cooking_overview", std::move(cooking));
  own.put("hunting_overview", std::move(hunting));
  own.put("xinhuo_overview", std::move(xinhuo));
  own.put("xinhuo_buffs",
          r.part("xinhuo_buffs", in("xinhuo_buffs"), [&] { return get_dict(state, "xinhuo_buffs"); }));
  own.put("clock_overview", std::move(clock));
  // The reputation overview was moved into the record: read from there.
  own.put("character_overview", r.part("character_overview", in("character_overview"), [&] {
    return CharacterOverview::build(snap, dict_ref(snap, "reputation"));
  }));
  return snap;
}

// ============================================================================
// Light screen snapshots
// ============================================================================

Value HubSnapshotBuilder::screen_snapshot(const std::string& screen_name) const {
  if (!is_light_screen(screen_name)) return full_snapshot();
  Reuse fresh(_s.reads);
  return screen_from(screen_name, fresh);
}

std::shared_ptr<Value> HubSnapshotBuilder::cached_screen_snapshot(const std::string& screen_name) const {
  if (!is_light_screen(screen_name)) return cached_full_snapshot();
  Reuse reuse(_s.reads, _s.cache->screens[screen_name], _s.cache->revisions);
  std::shared_ptr<Value> record = reuse.store(screen_from(screen_name, reuse));
  _s.cache->revisions.note_refreshed(_s.state);
  return record;
}

// Copies the fields the state holds, each kept while its section is unwritten.
// `out` holds none of `keys` (each is there once): appended without a search.
void HubSnapshotBuilder::copy_fields(Value& out, const char* const* keys, size_t count,
                                     std::initializer_list<std::string_view> placeholders, Reuse& r) const {
  auto& members = out.get_ref<Value::object_t&>();
  for (size_t i = 0; i < count; ++i) {
    const char* key = keys[i];
    const Value* v = find(_s.state, key);
    if (v == nullptr) continue;
    assert(find(out, key) == nullptr);
    if (std::find(placeholders.begin(), placeholders.end(), key) != placeholders.end()) {
      members.emplace_back(key, Value());
      continue;
    }
    // A written section is copied over the kept copy where it lies.
    members.emplace_back(key, r.section_made_over(
                                  key, [v](Value& kept) { kit::assign_over(kept, *v); }, [v] { return *v; }));
  }
}

Value HubSnapshotBuilder::screen_from(const std::string& screen_name, Reuse& r) const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  auto in = [&](const char* key) -> const Reads& { return _s.reads.in(screen_name, key); };
  auto overview = [&](const char* key, const GameModule* module) {
    return r.part(key, in(key), [&] { return overview_of(module, state); });
  };
  Value snap = Value::object();
  copy_fields(snap, SCREEN_BASE_FIELDS, std::size(SCREEN_BASE_FIELDS), {}, r);
  auto food_and_economy = [&] {
    Value food =
        r.part("food_overview", in("food_overview"), [&] { return FoodOverview::build(state, _s.items); });
    Value economy = economy_part(r, in("economy"), food);
    return std::pair{std::move(food), std::move(economy)};
  };
  auto section = [&](const char* key) { return r.part(key, in(key), [&] { return get_dict(state, key); }); };
  if (screen_name == "farm") {
    auto [food, economy] = food_and_economy();
    snap["farm"] = section("farm");
    // The page's guide follows the story's beat onto the field.
    snap["mainline_flow"] = section("mainline_flow");
    snap["farm_overview"] = overview("farm_overview", m.farm.get());
    snap["weather_overview"] = overview("weather_overview", m.weather.get());
    snap["reputation"] = overview("reputation", m.reputation.get());
    snap["xinhuo_overview"] = overview("xinhuo_overview", m.xinhuo.get());
    snap["prestige"] = r.part("prestige", in("prestige"), [&] { return Value(farm_prestige()); });
    snap["food_overview"] = std::move(food);
    snap["economy"] = std::move(economy);
    snap["clock_overview"] =
        r.part("clock_overview", in("clock_overview"), [&] { return ClockOverview::build(state, _s.time); });
    snap["calendar_overview"] = overview("calendar_overview", m.calendar.get());
    snap["item_icons"] = r.part("item_icons", in("item_icons"), [&] { return item_icons(_s.items); });
    snap["ad_policy_overview"] = r.part("ad_policy_overview", in("ad_policy_overview"),
                                        [&] { return ad_policy_overview(_s.config.ads_config); });
  } else if (screen_name == "storage") {
    snap["storage"] = section("storage");
    snap["xinhuo"] = section("xinhuo");
    snap["market"] = section("market");
    snap["storage_overview"] = storage_part(r);
    snap["xinhuo_overview"] = overview("xinhuo_overview", m.xinhuo.get());
    snap["item_icons"] = r.part("item_icons", in("item_icons"), [&] { return item_icons(_s.items); });
  } else {
    auto [food, economy] = food_and_economy();
    snap["hunting"] = section("hunting");
    snap["hunting_overview"] = overview("hunting_overview", m.hunting.get());
    snap["food_overview"] = std::move(food);
    snap["economy"] = std::move(economy);
    snap["clock_overview"] =
        r.part("clock_overview", in("clock_overview"), [&] { return ClockOverview::build(state, _s.time); });
    snap["calendar_overview"] = overview("calendar_overview", m.calendar.get());
  }
  return snap;
}

// ============================================================================
// The home snapshot
// ============================================================================

Value HubSnapshotBuilder::home_snapshot() const {
  Reuse fresh(_s.reads);
  return home_from(fresh);
}

std::shared_ptr<Value> HubSnapshotBuilder::cached_home_snapshot() const {
  Reuse reuse(_s.reads, _s.cache->home, _s.cache->revisions);
  std::shared_ptr<Value> record = reuse.store(home_from(reuse));
  _s.cache->revisions.note_refreshed(_s.state);
  return record;
}

Value HubSnapshotBuilder::home_from(Reuse& r) const {
  const Value& state = _s.state;
  const GameModules& m = _s.modules;
  auto in = [this](const char* key) -> const Reads& { return _s.reads.in("home", key); };
  auto overview = [&](const char* key, const GameModule* module) {
    return r.part(key, in(key), [&] { return overview_of(module, state); });
  };
  Value snap = Value::object();
  reserve_members(snap, SNAPSHOT_KEYS);
  // The economy and the water are replaced below: they keep their place only.
  copy_fields(snap, HOME_FIELDS, std::size(HOME_FIELDS), {"economy", "water"}, r);
  // The keys after those two are none of the fields: appended without a search.
  auto& members = snap.get_ref<Value::object_t&>();
  auto add = [&snap, &members](const char* key, Value v) {
    assert(find(snap, key) == nullptr);
    (void)snap;
    members.emplace_back(key, std::move(v));
    return members.size() - 1;
  };
  auto at = [&members](size_t place) -> Value& {
    return (members.begin() + static_cast<std::ptrdiff_t>(place))->second;
  };

  Value food =
      r.part("food_overview", in("food_overview"), [&] { return FoodOverview::build(state, _s.items); });
  snap["economy"] = economy_part(r, in("economy"), food);
  snap["water"] =
      r.part("water", in("water"), [&] { return Value(WaterEconomyResolver::total_water(state)); });
  add("food_overview", std::move(food));
  if (m.longform) {
    add("water_ledger",
        r.part("water_ledger", in("water_ledger"), [&] { return m.longform->water_ledger(state); }));
    add("food_need_breakdown", r.part("food_need_breakdown", in("food_need_breakdown"),
                                      [&] { return m.longform->food_need_breakdown(state); }));
    add("hired_rations",
        r.part("hired_rations", in("hired_rations"), [&] { return m.longform->hired_rations(state); }));
  }
  // Placed here, filled once the home reads below have read it.
  Value survival = overview("survival_overview", m.survival.get());
  const size_t survival_at = add("survival_overview", Value());
  add("household_health_overview", r.part("household_health_overview", in("household_health_overview"), [&] {
    return m.household_health ? m.household_health->build_snapshot(state) : Value::object();
  }));

  Value replay = r.part("chapter1_replay_summary", in("chapter1_replay_summary"),
                        [&] { return ChapterReplaySummary::build(state); });
  bool story_built = false;
  Value story_overview = story_part(r, "story_overview", replay, &story_built);
  // The same overview again: kept beside a kept one (the last record's two
  // came from one build), else written over where it lies.
  add("story",
      r.part_made_over(
          "story", _s.reads.none, [&](uint64_t) { return !story_built; },
          [&](Value& kept) { kit::assign_over(kept, story_overview); }, [&] { return story_overview; }));
  add("story_overview", std::move(story_overview));
  add("chapter1_replay_summary", std::move(replay));

  Value reputation, gossip, prestige;
  r.group({{"reputation", &reputation}, {"gossip", &gossip}, {"prestige", &prestige}}, in("reputation"),
          [&] { reputation = reputation_reads(gossip, prestige); });
  add("reputation", std::move(reputation));
  add("gossip", std::move(gossip));
  add("prestige", std::move(prestige));
  add("weather_overview",
      module_part(r, "weather_overview", m.weather.get(), _s.reads.weather_own, in("weather_overview"),
                  [&] { return overview_of(m.weather.get(), state); }));
  Value clock =
      r.part("clock_overview", in("clock_overview"), [&] { return ClockOverview::build(state, _s.time); });
  const size_t clock_at = add("clock_overview", Value());  // filled once the collection panel has read it
  std::optional<IPeriodSettlementSystem::MonthForecast> forecast;
  add("calendar_overview", calendar_part(r, in("calendar_overview"), forecast));
  add("run_overview", run_overview_part(r, in("run_overview")));

  Value mainline = module_part(r, "mainline", m.mainline.get(), _s.reads.mainline_own, in("mainline"),
                               [&] { return overview_of(m.mainline.get(), state); });
  Value quest = quest_part(r);
  HomeReads home = home_reads_part(r, survival, mainline, quest);
  at(survival_at) = std::move(survival);
  add("actions", std::move(home.actions));
  add("action_context", std::move(home.action_context));
  add("quest_state", std::move(quest));
  add("mainline", std::move(mainline));
  add("active_objective", std::move(home.active_objective));
  add("tracked_side_objective", std::move(home.tracked_side_objective));
  add("objective_action_ids", std::move(home.objective_action_ids));
  add("active_home_objective", std::move(home.active_home_objective));
  add("active_village_objective", std::move(home.active_village_objective));

  // The source overview feeds the panel only; the home hub does not show it,
  // nor the hunt's overview, of which the panel reads a few values per card.
  if (_s.cache != nullptr) {
    add("local_collection_overview", home_collection_part(r, clock));
    at(clock_at) = std::move(clock);
    return snap;
  }
  add("local_collection_overview", collection_part(r, [&] {
        const Value sources = collection_source_overview();
        const auto* hunting = dynamic_cast<const IHuntingSystem*>(m.hunting.get());
        return LocalCollectionOverview::build(
            sources, clock,
            hunting != nullptr ? hunting->collection_snapshot(state) : overview_of(m.hunting.get(), state),
            state, _s.preview);
      }));
  at(clock_at) = std::move(clock);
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
