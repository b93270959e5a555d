// Chapter1InitialState: balance helpers; the builder; the set-up completion;
// feature progress, rewarded-ad state and the ads configuration.

#include "ui/gameplay/core/Chapter1InitialState.h"

#include <algorithm>

#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {

namespace {

// --- Balance helpers -------------------------------------------------------------

int64_t whole_or(const Value& table, std::string_view key, int64_t def) {
  // Floats go through round_to_int and whole numbers through as_int, so a fractional balance value
  // still becomes a whole count. An absent key or a non-numeric value gives `def`. No range is
  // applied here: a caller that needs a floor sets it itself, as `prestige` does in build().
  const Value* v = find(table, key);
  if (v == nullptr || !is_number(*v)) return def;
  return v->is_number_float() ? round_to_int(as_float(*v)) : as_int(*v);
}

Value default_npc_affections() {
  return Value{{"vuz", 5}, {"doz", -10}, {"王老汉", -30}, {"李婶", -20}, {"赵管家", -35}};
}

// Goes through inventory_normal_form before it reaches the state, so the six zero entries never
// arrive there. A new game on this default holds five items: wood_bundle 6, cloth 2, and one each
// of moldy_rope, wood_ash and water_bucket.
Value default_inventory() {
  return Value{{"wood_bundle", 6},  {"scrap_iron", 0},  {"cloth", 2},    {"wild_herbs", 0},
               {"fuel", 0},         {"moldy_rope", 1},  {"wood_ash", 1}, {"manure", 0},
               {"water_bucket", 1}, {"stone_chunk", 0}, {"charcoal", 0}};
}

// Stands in for the story module's own initial state, so `side_story_state` has its full shape
// even while that module is absent.
Value side_story_default() {
  return Value{{"active_arc_id", ""},
               {"active_scene_id", ""},
               {"completed_arc_ids", Value::array()},
               {"read_arc_ids", Value::array()},
               {"arc_log", Value::array()},
               {"arc_states", Value::object()}};
}

// Unlike the sections that fall back to an empty dictionary, evidence keeps its revision and
// containers without its module.
Value evidence_default() {
  return Value{{"revision", 2},
               {"entries", Value::array()},
               {"by_beat", Value::object()},
               {"latest_by_id", Value::object()}};
}

// Used by complete_new_game, not by build(), when there is no interruption stack module.
Value interruption_stack_default() {
  return Value{{"revision", 1}, {"entries", Value::array()}, {"completed", Value::array()}};
}

/// The inventory as loading keeps it: every count a whole number of at least
/// 1 (zero entries dropped), so a new game and its reload hold the same.
Value inventory_normal_form(const Value& inventory) {
  // Builds a new dictionary and leaves the argument untouched. For example {wood_bundle 6, fuel 0,
  // cloth -1} becomes {wood_bundle 6}. An absent id therefore means "none", and readers of the
  // inventory must default it to 0.
  Value out = Value::object();
  for (const auto& [id, count] : inventory.items()) {
    const int64_t n = as_int(count);
    if (n > 0) out[id] = get_int(out, id) + n;
  }
  return out;
}

/// A module's fresh section, or an empty dictionary while the module is absent.
Value section_of(const GameModule* module) {
  // The pointer is only borrowed for the call. Passing null is the normal way to say that the
  // module is absent, which is why build() can hand over each `.get()` unchecked.
  return module != nullptr ? module->initial_state() : Value::object();
}

}  // namespace

// ============================================================================
// The builder
// ============================================================================

const std::vector<std::string>& Chapter1InitialState::top_level_keys() {
  // Kept by hand in step with build(): a key added, removed or moved there must change here too.
  // `weather`, `weather_forecast` and `weather_tags` are listed although build() writes them only
  // with a weather module. What complete_new_game adds, such as `mainline_interruption_stack`, is
  // not listed. The list is built on the first call and the reference stays valid afterwards.
  static const std::vector<std::string> keys = {"day",
                                                "build_profile",
                                                "weather",
                                                "weather_forecast",
                                                "weather_tags",
                                                "weather_tag",
                                                "grain_sheng",
                                                "satiety",
                                                "household_satiety",
                                                "household_health",
                                                "household_starvation_days",
                                                "dehydration_days",
                                                "gut_risk",
                                                "illness_stage",
                                                "unsafe_intake_today",
                                                "last_health_settlement",
                                                "water",
                                                "child_satiety",
                                                "child_hunger",
                                                "child_starvation_days",
                                                "village_attitude",
                                                "energy",
                                                "critical_days",
                                                "rebirth_count",
                                                "rebirth_memories",
                                                "rebirth_history",
                                                "calendar_clock",
                                                "hours_passed",
                                                "day_phase",
                                                "story_cursor",
                                                "current_node_id",
                                                "story_chapter_id",
                                                "story_ending_type",
                                                "read_story_script_ids",
                                                "read_story_node_ids",
                                                "skipped_story_script_ids",
                                                "skipped_story_node_ids",
                                                "story_chronicle_entries",
                                                "pending_story_summary",
                                                "selected_story_choice_id",
                                                "story_branch_choices",
                                                "unlocks",
                                                "action_log",
                                                "event_log",
                                                "reputation_events",
                                                "npc_affections",
                                                "inventory",
                                                "labor",
                                                "labor_max",
                                                "storage",
                                                "cooking",
                                                "hunting",
                                                "xinhuo",
                                                "xinhuo_buffs",
                                                "explore",
                                                "workshop",
                                                "squad",
                                                "roster",
                                                "trade",
                                                "pawn",
                                                "manor",
                                                "market",
                                                "resource_economy",
                                                "tech_tree",
                                                "farm",
                                                "feature_progress",
                                                "rewarded_ad_state",
                                                "guide_state",
                                                "system_guide_state",
                                                "story_flags",
                                                "gameplay_evidence",
                                                "mainline_flow",
                                                "quest_state",
                                                "side_story_state",
                                                "cinematic_state",
                                                "run_state",
                                                "ventures",
                                                "calendar",
                                                "period_result",
                                                "today_actions",
                                                "prestige",
                                                WEATHER_SEED_KEY};
  return keys;
}

// Fills one dictionary from top to bottom: balance values with their fallbacks, fixed starting
// values, one section per module, then the values derived from earlier ones. The result is not yet
// a finished new game, since complete_new_game has to run on it to add the defaults that need to
// see the whole state.
Value Chapter1InitialState::build(const GameModules& m, const Inputs& in) {
  // Gives the references below something to bind to when an input pointer is null. It is static so
  // that it outlives every reference taken into it. With both pointers null, the fallbacks in this
  // function make up the game.
  static const Value empty = Value::object();
  const Value& balance = in.balance != nullptr ? *in.balance : empty;
  const Value& release = in.release_config != nullptr ? *in.release_config : empty;
  // These are references into the caller's balance, not copies, so the balance has to stay alive
  // and unchanged until build() returns.
  const Value& survival = dict_ref(balance, "survival");
  const Value& initial = dict_ref(balance, "initial_state");

  Value s = Value::object();
  s["day"] = 1;
  s["build_profile"] = in.build_profile;
  // All three weather keys are taken for day 1, matching the `day` written above. `weather_tag`
  // follows outside this block and is written with or without the module.
  if (m.weather) {
    const std::string key = m.weather->weather_key_for_day(1);
    s["weather"] = key;
    s["weather_forecast"] = m.weather->initial_forecast(1);
    s["weather_tags"] = m.weather->story_hooks_for_weather(m.weather->weather_key_for_day(1));
  }
  // Without a weather module the weather keys stay absent: readers fall back
  // to their own drought default, which an empty key would hide.
  s["weather_tag"] = DEFAULT_WEATHER_TAG;

  // Grain is a fractional amount, so it is not read with whole_or, which would round it. The
  // fallback of 0.5 is also the highest amount that CharacterOverview::food_security_text still
  // calls starving.
  const Value* grain = find(initial, "grain_sheng");
  s["grain_sheng"] = grain != nullptr && is_number(*grain) ? as_float(*grain) : 0.5;
  // One number feeds both `satiety` and `household_satiety`, so the two start equal whatever the
  // balance says.
  const int64_t satiety = whole_or(survival, "satiety_initial", 45);
  s["satiety"] = satiety;
  s["household_satiety"] = satiety;
  s["household_health"] = 50;
  s["household_starvation_days"] = 0;
  s["dehydration_days"] = 0;
  s["gut_risk"] = 0;
  s["illness_stage"] = 0;
  s["unsafe_intake_today"] = Value::array();
  s["last_health_settlement"] = Value::object();
  s["water"] = 0;
  // `child_satiety` wins over `child_hunger`, and 18 is used when neither is a number. With only
  // child_hunger 22 both keys become 22; with child_satiety 25 and child_hunger 22 both become 25.
  // The two keys hold the same quantity, where a low number means a hungry child.
  const int64_t child = whole_or(initial, "child_satiety", whole_or(initial, "child_hunger", 18));
  s["child_satiety"] = child;
  s["child_hunger"] = child;
  s["child_starvation_days"] = 0;
  // Kept in a local because `prestige` is derived from the same number at the end.
  const int64_t attitude = whole_or(initial, "village_attitude", -30);
  s["village_attitude"] = attitude;
  s["energy"] = whole_or(survival, "energy_initial", 34);
  s["critical_days"] = 0;
  s["rebirth_count"] = 0;
  s["rebirth_memories"] = Value::array();
  s["rebirth_history"] = Value::array();
  // An empty dictionary, the default of Inputs, counts as "no clock given" and falls back to day
  // 1, shichen 0. A clock that is given is taken whole, without filling in missing fields.
  s["calendar_clock"] = in.initial_clock.is_object() && !in.initial_clock.empty()
                            ? in.initial_clock
                            : Value{{"absolute_day", 1}, {"shichen", 0}};
  s["hours_passed"] = 0;
  s["day_phase"] = "dawn";
  s["story_cursor"] = 0;
  s["current_node_id"] = "wake";
  s["story_chapter_id"] = "chapter1";
  s["story_ending_type"] = "";
  // The names stand in the order of top_level_keys(), so the loop keeps the builder order.
  for (const char* key : {"read_story_script_ids", "read_story_node_ids", "skipped_story_script_ids",
                          "skipped_story_node_ids", "story_chronicle_entries"}) {
    s[key] = Value::array();
  }
  s["pending_story_summary"] = Value::object();
  s["selected_story_choice_id"] = "";
  s["story_branch_choices"] = Value::object();
  s["unlocks"] = Value::object();
  s["action_log"] = Value::array();
  s["event_log"] = Value::array();
  s["reputation_events"] = Value::array();
  const Value* npc = find(initial, "npc_affections");
  // A value that is not a dictionary, such as a list, is treated like a missing one and gives the
  // defaults.
  s["npc_affections"] = npc != nullptr && npc->is_object() ? *npc : default_npc_affections();
  const Value* inventory = find(initial, "inventory");
  // The configured inventory and the default one both pass through the normal form, so a zero or
  // negative count in the balance cannot enter the state.
  s["inventory"] = inventory_normal_form(
      inventory != nullptr && inventory->is_object() ? *inventory : default_inventory());
  s["labor"] = whole_or(initial, "labor", 65);
  s["labor_max"] = whole_or(initial, "labor_max", 100);

  // From here on each module supplies its own section. The key is written even when the module is
  // absent, so readers find a dictionary rather than a missing key.
  s["storage"] = section_of(m.storage.get());
  s["cooking"] = section_of(m.cooking.get());
  s["hunting"] = section_of(m.hunting.get());
  s["xinhuo"] = section_of(m.xinhuo.get());
  s["xinhuo_buffs"] = Value::object();
  s["explore"] = section_of(m.explore.get());
  s["workshop"] = section_of(m.workshop.get());
  s["squad"] = section_of(m.squad.get());
  s["roster"] = section_of(m.roster.get());
  s["trade"] = section_of(m.trade.get());
  s["pawn"] = section_of(m.pawn.get());
  s["manor"] = section_of(m.manor.get());
  s["market"] = section_of(m.market.get());
  s["resource_economy"] = section_of(m.resource_economy.get());
  s["tech_tree"] = section_of(m.tech.get());
  s["farm"] = section_of(m.farm.get());

  // Uses the release configuration, not the balance; with none given, the empty dictionary is
  // passed on.
  s["feature_progress"] = default_feature_progress(release);
  s["rewarded_ad_state"] = default_rewarded_ad_state();
  s["guide_state"] = Value{{"guide_id", "chapter1_first_session"},
                           {"current_step", 0},
                           {"completed", false},
                           {"skipped", false},
                           {"rewatch", false}};
  s["system_guide_state"] = Value{{"seen", Value::object()}};
  s["story_flags"] = Value::object();
  // Evidence, and the side story below, do not use section_of: without their module they need a
  // fixed shape instead of an empty dictionary.
  s["gameplay_evidence"] = m.evidence ? m.evidence->initial_state() : evidence_default();
  s["mainline_flow"] = section_of(m.mainline.get());
  s["quest_state"] = section_of(m.quest.get());
  s["side_story_state"] = m.story ? m.story->initial_state() : side_story_default();
  s["cinematic_state"] = Value::object();
  s["run_state"] = section_of(m.run_lifecycle.get());
  s["ventures"] = section_of(m.venture.get());
  s["calendar"] = section_of(m.calendar.get());
  s["period_result"] = Value::object();
  s["today_actions"] = Value::array();
  // Reads the offset through the same function that content loading offers, so its fallback order
  // and its default of 30 are defined in one place.
  const int64_t offset = Chapter1ContentLoader::prestige_offset(balance);
  // Prestige is the attitude shifted by the offset and never starts below 0. With the defaults,
  // -30 + 30 gives 0; an attitude of -50 gives -20 and is raised to 0; an attitude of 10 gives 40.
  s["prestige"] = std::max<int64_t>(0, attitude + offset);
  // Stored so that weather_seed_of can hand the same seed back when the hub is built again from
  // this state.
  s[WEATHER_SEED_KEY] = in.weather_seed;
  return s;
}

// ============================================================================
// Set-up completion
// ============================================================================

void Chapter1InitialState::complete_new_game(Value& state, const GameModules& m) {
  // Works in place on the dictionary from build(). Every step is skipped when its module is
  // absent, except the interruption stack at the end, which has its own default.
  if (m.household_health) m.household_health->ensure_state_defaults(state);
  if (m.longform) {
    // The named local keeps the sections alive while the loop runs over them; calling items() on
    // the temporary directly would leave the loop with a dangling reference. Each section replaces
    // a key of the same name in the state.
    const Value sections = m.longform->initial_sections(state);
    for (const auto& [key, section] : sections.items()) state[key] = section;
  }
  // The module gets its own section and the whole state, and its result replaces the section. It
  // runs after the long-form sections are in place, so it can read them.
  if (m.mainline)
    state["mainline_flow"] = m.mainline->ensure_state_defaults(get_dict(state, "mainline_flow"), state);
  // Runs after the mainline step, so the state passed in already holds the completed
  // `mainline_flow`. The quest step below likewise sees the completed evidence.
  if (m.evidence) {
    state["gameplay_evidence"] =
        m.evidence->ensure_state_defaults(get_dict(state, "gameplay_evidence"), state);
  }
  if (m.quest) state["quest_state"] = m.quest->ensure_state_defaults(get_dict(state, "quest_state"), state);
  // Assigned unconditionally, so an existing stack would be lost. This function is therefore for
  // new games, not for filling gaps in a loaded one.
  state["mainline_interruption_stack"] =
      m.interruption_stack ? m.interruption_stack->initial_state() : interruption_stack_default();
}

// ============================================================================
// Records kept beside the state
// ============================================================================

Value Chapter1InitialState::default_feature_progress(const Value& release_config) {
  // Covers every id in FEATURE_IDS(), whether or not the configuration mentions it, so code that
  // looks up a known feature finds a record.
  Value progress = Value::object();
  for (const auto& id : ReleaseContentPolicy::FEATURE_IDS()) {
    // A configured version of 0 or less is stored as 1, while 3 stays 3.
    progress[id] = Value{
        {"intro_claimed", false},
        {"content_version", std::max<int64_t>(1, ReleaseContentPolicy::content_version(release_config, id))},
        {"runtime", Value::object()}};
  }
  return progress;
}

Value Chapter1InitialState::default_rewarded_ad_state() {
  return Value{{"run_rewind_once_used", false}, {"processed_transactions", Value::array()}};
}

// Builds the result from nothing instead of editing the input, which is how unknown keys
// disappear. The output has the same {"ads": {...}} shape as the input, so normalising it a second
// time changes nothing.
Value Chapter1InitialState::normalize_ads_config(const Value& value) {
  static const Value empty = Value::object();
  // Any other shape, such as a list or an `ads` entry that is not a dictionary, ends up as the
  // empty dictionary and so yields the defaults.
  const Value* ads_v = value.is_object() ? find(value, "ads") : nullptr;
  const Value& ads = ads_v != nullptr && ads_v->is_object() ? *ads_v : empty;
  struct Placement {
    const char* enabled_key;
    const char* placement_key;
    const char* placement_default;
  };
  // Each row yields two output fields: seven rows give 14, and the four written singly below make
  // 18. A new placement needs only a row here, but it changes that total.
  static const Placement placements[] = {
      {"suihua_refill_enabled", "suihua_refill_placement_id", "suihua_refill_daily"},
      {"xinhuo_relief_enabled", "xinhuo_relief_placement_id", "xinhuo_relief_daily"},
      {"hunting_refresh_enabled", "hunting_refresh_placement_id", "hunting_refresh_daily"},
      {"roster_refresh_enabled", "roster_refresh_placement_id", "roster_refresh_daily"},
      {"workshop_queue_slot_enabled", "workshop_queue_slot_placement_id", "workshop_queue_slot"},
      {"workshop_complete_enabled", "workshop_complete_placement_id", "workshop_complete"},
      {"farm_labor_enabled", "farm_labor_placement_id", "farm_labor_daily"},
  };
  Value out = Value::object();
  // Every switch defaults to false, so an empty configuration has all ads off while the placement
  // ids are still filled in.
  out["enabled"] = get_bool(ads, "enabled", false);
  out["rewarded_rewind_enabled"] = get_bool(ads, "rewarded_rewind_enabled", false);
  int64_t max_per_run = 1;
  // On failure the value is set again, so the result does not depend on what whole_number left in
  // it.
  if (!ReleaseContentPolicy::whole_number(get_value(ads, "rewarded_rewind_max_per_run"), max_per_run)) {
    max_per_run = 1;
  }
  // The floor is 1, so 0 or -2 becomes 1. Rewinds are turned off with `rewarded_rewind_enabled`,
  // not with this number.
  out["rewarded_rewind_max_per_run"] = std::max<int64_t>(1, max_per_run);
  out["rewarded_placement_id"] = get_string(ads, "rewarded_placement_id", "run_rewind_once");
  for (const auto& p : placements) {
    out[p.enabled_key] = get_bool(ads, p.enabled_key, false);
    out[p.placement_key] = get_string(ads, p.placement_key, p.placement_default);
  }
  Value wrapped = Value::object();
  wrapped["ads"] = std::move(out);
  return wrapped;
}

int64_t Chapter1InitialState::weather_seed_of(const Value& state) {
  int64_t seed = 0;
  // A recorded seed wins even when it is 0. With weather_seed 7 and random_state.seed 9 the result
  // is 7; if weather_seed is text, it is 9. A caller cannot tell a recorded 0 from no seed at all.
  if (ReleaseContentPolicy::whole_number(get_value(state, WEATHER_SEED_KEY), seed)) return seed;
  if (ReleaseContentPolicy::whole_number(get_value(dict_ref(state, "random_state"), "seed"), seed))
    return seed;
  return 0;
}

}  // namespace tv
