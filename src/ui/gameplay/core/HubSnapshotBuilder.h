#pragma once
// HubSnapshotBuilder: the read models the hub hands to screens — the full
// snapshot (a deep copy of the state plus the 48 added keys), the light farm,
// storage and hunting snapshots, the home snapshot, the story snapshot and the
// atmosphere context — and the small read queries beside them.
//
// Invariants:
//  - Pure: every build reads the live state and asks the modules for their
//    overviews; nothing here writes the state or keeps anything between
//    builds. Caching is the hub's (GameDataCenter), which builds at most once
//    between two cache drops.
//  - A module the hub does not hold gives an empty overview (or the defaults
//    named beside each key); a missing state section gives its default.
//  - No id reaches a player-facing text: the overview builders name items
//    and sources through PlayerFacingNames.
//
// Sections of the source: shared records (economy, ads, release, icons);
// home actions and objectives; the full snapshot; the light screen snapshots;
// the home snapshot; story, atmosphere and the read queries.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class GameModule;
struct GameModules;
struct HubConfig;
class TimeProgressionSystem;

class HubSnapshotBuilder {
 public:
  using PreviewFn = std::function<Value(const Value& command)>;

  /// Read services of helpers whose interfaces do not offer them (yet): the
  /// action director, the objective resolver and the manor's level effects. An empty slot reads as an absent
  /// helper and gives the defaults of the snapshot.
  struct Services {
    std::function<Value(const Value& state)> action_context;
    std::function<Value(const Value& state, const Value& survival_overview, const Value& story_gate)>
        home_actions;
    std::function<Value(const Value& state)> objective_action_ids;
    /// The two reads above for a build that already holds `action_context`
    /// of the same state (and, for the bar, the objective's action ids; null:
    /// worked out by the bar). Used in their place when set together with
    /// `action_context`.
    std::function<Value(const Value& state, const Value& action_context, const Value* objective_action_ids,
                        const Value& survival_overview, const Value& story_gate)>
        home_actions_in_context;
    std::function<Value(const Value& state, const Value& action_context)> objective_action_ids_in_context;
    std::function<Value(const Value& state, const Value& quest_snapshot, const Value& action_context,
                        const Value& mainline_overview, const Value& home_actions)>
        active_objective;
    std::function<Value(const Value& state, const Value& quest_snapshot)> tracked_side_objective;
    /// {"current": rows, "next": rows} of a building between two levels.
    std::function<Value(const Value& balance, const Value& roster_config, const std::string& building_id,
                        int64_t current_level, int64_t target_level)>
        level_effect_comparison;
  };

  /// What one build reads. Every reference must outlive the builder.
  struct Sources {
    const Value& state;
    const GameModules& modules;
    const HubConfig& config;
    const TimeProgressionSystem* time;  // null: the clock reads day 1
    const Value& items;                 // the hub's item table: id -> record
    PreviewFn preview;                  // the hub's preview (gates, then the module); never writes
    const Services& services;
    /// The hub's previews of several commands at once (the same answers as `preview`);
    /// empty: the rows are asked one by one through `preview`.
    std::function<std::vector<Value>(const std::vector<const Value*>& commands)> preview_each = {};
  };

  static constexpr const char* DEFAULT_WEATHER = "drought_heat";
  static constexpr const char* GOSSIP_TITLE = "村里闲话";
  static constexpr const char* MONTHLY_READ_FLAG_PREFIX = "monthly_story_read_";
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;

  explicit HubSnapshotBuilder(Sources sources);

  /// True for the screens with a light snapshot: "farm", "storage", "hunting".
  static bool is_light_screen(const std::string& screen_name);

  Value full_snapshot() const;
  /// The light snapshot of a light screen; any other name gives the full snapshot.
  Value screen_snapshot(const std::string& screen_name) const;
  Value home_snapshot() const;
  Value story_snapshot() const;
  Value atmosphere_context() const;

  // --- Pieces (each also used by tests) -----------------------------------------
  /// A deep copy of the state without the checkpoints' stored states and without `migration_log`.
  static Value strip_ui_snapshot_overhead(const Value& state);
  /// The state's `economy` (as given) with food_days, camp_water, water_days
  /// and water_settlement_preview set.
  Value live_economy(const Value& economy, const Value& food_overview) const;
  Value water_settlement_preview() const;
  /// From a normalised ads configuration {"ads": {...}}.
  static Value ad_policy_overview(const Value& ads_config);
  /// From a normalised release configuration.
  static Value release_overview(const Value& release_config);
  /// Item id -> icon path, for every item with a non-empty `icon`.
  static Value item_icons(const Value& items);
  /// Writes `effect_rows` into the manor overview's selected building.
  void attach_level_effect_rows(Value& manor_overview) const;
  /// The state's `prestige`, else `village_attitude` + the balance's offset, at least 0.
  int64_t farm_prestige() const;

  // --- Read queries --------------------------------------------------------------
  static const Value& MONTHLY_STORY_BY_MONTH();
  /// The story engine's script record of that id; {} without the engine or for "".
  static Value story_script_for_id(const GameModule* story, const std::string& script_id);
  static std::string run_status(const Value& state);
  static bool xinhuo_is_activated(const Value& state);
  static bool monthly_story_read(const Value& state, const std::string& script_id);
  /// The script id of the monthly story to show now (an unread earlier one first), or "".
  static std::string monthly_story_to_play(const Value& state);

 private:
  struct HomeReads;
  HomeReads resolve_home_reads(const Value& survival_overview, const Value& mainline_overview,
                               const Value& quest_snapshot) const;
  /// The calendar and period overviews, the month forecast worked out once for both.
  void month_overviews(Value& calendar, Value& period) const;
  Value screen_base() const;
  Value storage_overview() const;
  /// The resource economy's source view with every row's gate, asked in one batch.
  Value source_overview() const;
  Value interruption_stack() const;
  Value reputation_reads(Value& gossip, Value& prestige) const;

  Sources _s;
};

}  // namespace tv
