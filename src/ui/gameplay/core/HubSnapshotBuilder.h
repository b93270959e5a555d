#pragma once
// HubSnapshotBuilder: the read models the hub hands to screens — the full
// snapshot (a deep copy of the state plus the 48 added keys), the light farm,
// storage and hunting snapshots, the home snapshot, the story snapshot and the
// atmosphere context — and the small read queries beside them.
//
// Invariants:
//  - Every build reads the live state and asks the modules for their
//    overviews; nothing here writes the state. The hub builds each read model
//    at most once between two cache drops.
//  - With a Cache, a build takes over every part of the model's last record
//    whose declared input sections have not been written since it was built,
//    and builds the rest: the record is the one a fresh build gives, key for
//    key and in the same order. Each part declares the top-level sections it
//    reads (or "*"); the hub bumps a section's revision where it writes it.
//  - A module the hub does not hold gives an empty overview (or the defaults
//    named beside each key); a missing state section gives its default.
//  - No id reaches a player-facing text: the overview builders name items
//    and sources through PlayerFacingNames.
//
// Sections of the source: revisions and the inputs of each part; taking
// parts over; shared records (economy, ads, release, icons); home actions and
// objectives; the full snapshot; the light screen snapshots; the home
// snapshot; story, atmosphere and the read queries.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/ResourceSourceOverview.h"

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
  /// The reads given `quest_snapshot` take the quest system's objective from
  /// it (the quest overview of the same state) instead of rebuilding it.
  struct Services {
    std::function<Value(const Value& state, const Value* quest_snapshot)> action_context;
    std::function<Value(const Value& state, const Value& survival_overview, const Value& story_gate)>
        home_actions;
    std::function<Value(const Value& state)> objective_action_ids;
    /// The two reads above for a build that already holds `action_context`
    /// of the same state (and, for the bar, the objective's action ids; null:
    /// worked out by the bar). Used in their place when set together with
    /// `action_context`.
    std::function<Value(const Value& state, const Value& action_context, const Value* objective_action_ids,
                        const Value& survival_overview, const Value& story_gate, const Value* quest_snapshot)>
        home_actions_in_context;
    std::function<Value(const Value& state, const Value& action_context, const Value* quest_snapshot)>
        objective_action_ids_in_context;
    /// Whether the bar built in `action_context` reads the pending-story gate
    /// (unset: it does); the gate is asked of the mainline only then.
    std::function<bool(const Value& action_context)> reads_story_gate;
    std::function<Value(const Value& state, const Value& quest_snapshot, const Value& action_context,
                        const Value& mainline_overview, const Value& home_actions)>
        active_objective;
    std::function<Value(const Value& state, const Value& quest_snapshot)> tracked_side_objective;
    /// {"current": rows, "next": rows} of a building between two levels.
    std::function<Value(const Value& balance, const Value& roster_config, const std::string& building_id,
                        int64_t current_level, int64_t target_level)>
        level_effect_comparison;
  };

  /// The top-level state sections a part of a read model reads; "*" for a
  /// part that may read any (it is built anew after every write).
  using Inputs = SectionReads;

  /// A small number for every name of a state section or read-model key,
  /// the same for the whole process, so revisions and the parts of a record
  /// are found by index.
  static int name_id(std::string_view name);

  /// Inputs as name ids, made once per declaration.
  struct Keyset {
    std::vector<int> ids;
    bool any = false;
  };
  static Keyset keyset(const Inputs& inputs);

  /// A part's declared inputs, by name and as ids.
  struct Reads {
    Inputs names;
    Keyset ids;
    Reads() = default;
    explicit Reads(Inputs names);
  };

  /// What every part of every read model reads, made once per hub out of its
  /// modules' declarations (`GameModule::overview_reads`, beside each module)
  /// and the hub's own reads.
  struct PartReads {
    explicit PartReads(const GameModules& modules);
    /// The inputs declared for a key of a read model ("full", "home", or a
    /// light screen's name); null for a key the model does not add (a copied
    /// state section). Tests hold them against what each key is seen to read.
    const Reads* of(std::string_view model, std::string_view key) const;
    /// The same, any section for a key the tables do not name.
    const Reads& in(std::string_view model, std::string_view key) const;

    Reads none, any, food, longform, survival, story, reputation, farm, weather, weather_own;
    /// The story overview but what it watches by value, and the replay summary it carries.
    Reads story_own, replay;
    /// The mainline's overview but the sections it watches (it reads nothing of them).
    Reads mainline_own;
    // The overviews that watch a section by value (GameModule::overview_watched),
    // also without it (`*_own`).
    Reads market, market_own, manor, manor_own, storage, storage_own, trade, trade_own, roster, roster_own;
    Reads cooking, squad, pawn, run, mainline, evidence, stack, health, clock, water, character;
    /// The month's forecast (period), the calendar with it and without it and
    /// the clock (the day compared by value), the forecast's draft, the same
    /// but the clock, and what the draft watches by value (the market, the day).
    Reads month, calendar, calendar_own, month_draft, month_draft_own, month_draft_watched;
    /// The quest overview, the same but the action log and the clock, and those two.
    Reads quest, quest_own, quest_watched;
    /// The live economy, and the same but its water settlement preview.
    Reads economy, economy_own;
    /// The home reads, and the same but the action log.
    Reads home_reads, home_reads_own;
    Reads farm_prestige, xinhuo, explore, hunting, venture, tech, workshop, buffs;
    /// The home's collection panel, and the same but the run's end (compared by value).
    Reads collection, collection_own;
    /// The home's panel kept across the hour, the energy and the goods (its
    /// gates asked again, its rows' read of the goods compared), and those with the run.
    Reads collection_kept, collection_watched, collection_moved_by_taps;
    /// The full record's source rows but their gates (the market's stock compared by value).
    Reads source_rows_own;
    Reads market_section, run_section, action_log, clock_only;
    Reads farm_section, storage_section, xinhuo_section, hunting_section, flow_section, population_section;
  };

  /// The revision of every top-level section of the state. The hub bumps a
  /// section where it writes it, and all of them where it writes the state
  /// whole (a load, a swap). A part built at revision R is
  /// still valid while none of its inputs moved after R.
  class Revisions {
   public:
    void bump(std::string_view section) { bump(name_id(section)); }
    void bump(int section);
    void bump_all();
    /// Bumps what applying `effects` writes: the sections of every key it
    /// names (all of them for a key it does not know) and the clock for a
    /// time change.
    void bump_effects(const Value& effects);
    /// For a section the hub rewrites mostly to what it held (the health
    /// mirrors, the roster's running effects, the storage load, the
    /// interruption stack): bumped only when its value differs from the one
    /// this saw last.
    void bump_if_changed(const Value& state, std::string_view section);
    /// The same for each of `sections`, a list that lives as long as the
    /// process (its ids are made once).
    void bump_if_changed(const Value& state, const Inputs& sections);
    /// After a build: what those sections hold now is what its parts read.
    void note_refreshed(const Value& state);
    uint64_t now() const { return _now; }
    /// True when a section of `inputs` moved after `revision`.
    bool changed_since(const Keyset& inputs, uint64_t revision) const;
    bool changed_since(int section, uint64_t revision) const;
    bool changed_since(const Inputs& inputs, uint64_t revision) const {
      return changed_since(keyset(inputs), revision);
    }
    /// For a write that only appended to one list of a section (the run's
    /// fate ledger taking an entry): the section is bumped, and the append
    /// counted, so a part that keeps a copy of the list can take the new
    /// entries alone.
    void bump_appended(int section);
    /// The appends counted for `section` so far (a running count).
    uint64_t appends(int section) const;
    /// True when nothing but counted appends wrote `section` after `revision`
    /// (no write at all included).
    bool only_appended_since(int section, uint64_t revision) const;

   private:
    /// What bump_if_changed saw of a section, no longer held after any other
    /// bump (the value stays to spare a copy of the same again); and where the
    /// section stood among the state's members, kept across bumps.
    struct Seen {
      Value value;
      bool held = false;
      size_t at = SIZE_MAX;
    };
    void bump_if_changed(const Value& state, std::string_view section, int id);
    Seen& seen(int id);
    static void forget(Seen& seen) { seen.held = false; }
    static const Value* section_of(const Value& state, std::string_view section, Seen& seen);
    uint64_t _now = 1;              // a part is built at a revision of at least 1
    uint64_t _all = 0;              // the last whole-state write
    std::vector<uint64_t> _bumped;  // by name id
    std::vector<Seen> _seen;        // for bump_if_changed, by name id
    /// A section's run of appends: every bump of it after `from` was an
    /// append, the last at `last`; `count` appends in all.
    struct Appends {
      uint64_t from = 0, last = 0, count = 0;
    };
    std::vector<Appends> _appends;  // by name id
  };

  /// The read models last built, each with the revision each of its parts
  /// (a state section's copy or an added key) was built at. Held by the hub.
  struct Cache {
    struct Kept {
      std::shared_ptr<Value> record;      // the hub hands it out read-only
      std::vector<uint64_t> built;        // by name id; 0: not in the record
      std::vector<Value> watched;         // by name id: what a part watched by value read when built
      std::vector<Value*> parts;          // by name id, into `record`
      std::vector<const Keyset*> inputs;  // by name id; null: the state section of that name
    };
    Revisions revisions;
    const PartReads* reads = nullptr;  // the hub's, set by every builder
    Kept full, home;
    std::map<std::string, Kept> screens;
    /// A value the builds share between records, kept by the rule of a
    /// record's part kept by value (`Reuse::part_by_value`), with what it read
    /// by value beside it (`seen`).
    struct Held {
      Value value;
      Value seen;
      uint64_t built = 0;    // the revision it was built at (0: none): a record's copy from before is stale
      uint64_t checked = 0;  // the revision as of which it is what a build would give
    };
    /// The quest overview, which the full and the home record both hold and
    /// the home reads take their quest objective from: built once per write of
    /// what it reads, whichever record asks first. It watches the action log
    /// while a quest it replays the log for is open, and the clock for its day.
    Held quest;
    /// The month forecast's draft (all the forecast reads but the purse and
    /// the threat, which most taps move), watching the market but its purse.
    Held month_draft;
    /// Frees the parts of the last records that writes have made stale, in
    /// records no caller holds any more: the write pays for them, not the
    /// next read.
    void drop_stale();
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
    const PartReads& reads;
    /// The hub's previews of several commands at once (the same answers as `preview`);
    /// empty: the rows are asked one by one through `preview`.
    std::function<std::vector<Value>(const std::vector<const Value*>& commands)> preview_each = {};
    /// The hub's cache: null builds every part afresh.
    Cache* cache = nullptr;
  };

  static constexpr const char* DEFAULT_WEATHER = "drought_heat";
  static constexpr const char* GOSSIP_TITLE = "村里闲话";
  static constexpr const char* MONTHLY_READ_FLAG_PREFIX = "monthly_story_read_";
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;

  explicit HubSnapshotBuilder(Sources sources);

  /// True for the screens with a light snapshot: "farm", "storage", "hunting",
  /// "tech", "workshop" (the last two hold overviews no other record holds).
  static bool is_light_screen(const std::string& screen_name);

  /// Fresh builds: every part built from the state.
  Value full_snapshot() const;
  /// The light snapshot of a light screen; any other name gives the full snapshot.
  Value screen_snapshot(const std::string& screen_name) const;
  Value home_snapshot() const;
  /// The same records through `Sources::cache` (required): the parts whose
  /// inputs did not move are taken over from the model's last record, which
  /// the cache then replaces with the new one.
  std::shared_ptr<Value> cached_full_snapshot() const;
  std::shared_ptr<Value> cached_screen_snapshot(const std::string& screen_name) const;
  std::shared_ptr<Value> cached_home_snapshot() const;
  Value story_snapshot() const;
  Value atmosphere_context() const;
  /// The home record's `actions` alone (the home bar's cards), worked out as
  /// the home record works them out, from the cache's kept parts while they
  /// hold: for a gate that reads the bar.
  Value home_actions() const;

  // --- Pieces (each also used by tests) -----------------------------------------
  /// A deep copy of the state without the checkpoints' stored states and without `migration_log`.
  static Value strip_ui_snapshot_overhead(const Value& state);
  /// The state's `economy` (as given) with food_days, camp_water, water_days
  /// and water_settlement_preview set.
  Value live_economy(const Value& economy, const Value& food_overview) const;
  /// The same written over `kept`, a live economy built before.
  void write_live_economy(Value& kept, const Value& economy, const Value& food_overview) const;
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

  /// `section` of `state` but its `member`, written over `into` where it lies
  /// (what the month's draft watches, kept from one draft to the next).
  static void market_but_over(Value& into, const Value& state, std::string_view section,
                              std::string_view member);

 private:
  class Reuse;
  struct HomeReads;
  Value full_from(Reuse& reuse) const;
  Value screen_from(const std::string& screen_name, Reuse& reuse) const;
  Value home_from(Reuse& reuse) const;
  /// `bar_only`: the context, the objective's action ids and the cards, nothing after them.
  HomeReads resolve_home_reads(const Value& survival_overview, const Value& mainline_overview,
                               const Value& quest_snapshot, bool bar_only = false) const;
  /// The period module's month forecast, finished from the cache's draft while it holds;
  /// `figures_only`: its month holds only the figures the calendar's projection shows.
  IPeriodSettlementSystem::MonthForecast month_forecast(bool figures_only = false) const;
  void copy_fields(Value& out, const char* const* keys, size_t count,
                   std::initializer_list<std::string_view> placeholders, Reuse& reuse) const;
  Value storage_overview() const;
  Value storage_part(Reuse& r) const;
  /// A module's overview through the cache: `inputs` are all it reads, `own`
  /// the same but the sections it watches by value.
  template <typename Build>
  Value module_part(Reuse& reuse, const char* key, const GameModule* module, const Reads& own,
                    const Reads& inputs, Build&& build) const;
  /// The resource economy's source view with every row's gate, asked in one batch.
  Value source_overview() const;
  /// The same through the cache: the kept rows, their gates asked again, while
  /// what the raw rows read holds.
  Value source_rows(Reuse& reuse) const;
  /// The same for the home's collection panel: only the rows it groups.
  Value collection_source_overview() const;
  /// Those rows before their gates are asked.
  Value collection_raw_rows() const;
  /// The hub's previews asked in one batch (one by one through `preview` without a batch).
  ResourceSourceOverview::PreviewEachFn previews_each() const;
  /// The home's collection panel through the cache, kept across the hour and the energy.
  Value home_collection_part(Reuse& reuse, const Value& clock) const;
  Value interruption_stack() const;
  /// The live economy through the cache: a kept one whose other inputs held
  /// has only its water settlement preview worked out again.
  Value economy_part(Reuse& reuse, const Reads& inputs, const Value& food) const;
  /// The quest module's overview, through the cache's shared one when there is a cache.
  Value quest_overview() const;
  /// The cache's shared quest overview, built again first where what it reads moved; null without a cache.
  const Value* kept_quest_overview() const;
  /// True when the cache's shared quest overview was built at `revision` or before.
  bool quest_kept_since(uint64_t revision) const;
  /// A record's copy of the shared quest overview, kept while that one was not built again.
  Value quest_part(Reuse& reuse) const;
  HomeReads home_reads_part(Reuse& reuse, const Value& survival, const Value& mainline,
                            const Value& quest) const;
  /// The run overview, made over out of the kept one when that one is moved in.
  Value run_overview_part(Reuse& reuse, const Reads& inputs) const;
  /// The calendar overview, its month forecast worked out into `forecast` when first asked.
  Value calendar_part(Reuse& reuse, const Reads& inputs,
                      std::optional<IPeriodSettlementSystem::MonthForecast>& forecast) const;
  Value reputation_reads(Value& gossip, Value& prestige) const;
  /// The story overview under `key`, with the replay summary `replay` in it,
  /// kept while what its conditions read of the clock and the goods holds;
  /// `built` (if given) is set when it was built anew.
  Value story_part(Reuse& reuse, const char* key, const Value& replay, bool* built = nullptr) const;
  /// A module overview with the source rows attached to its materials, kept
  /// while its reads and the rows it looked up hold.
  Value enriched_part(Reuse& reuse, const char* key, const GameModule* module, const Reads& inputs,
                      const Value& source_items) const;
  /// The home's collection panel, kept while its reads and the run's end hold.
  template <typename Build>
  Value collection_part(Reuse& reuse, Build&& build) const;

  Sources _s;
};

}  // namespace tv
