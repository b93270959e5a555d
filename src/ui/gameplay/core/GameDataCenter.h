#pragma once
// GameDataCenter: the one owner of the game state and the road every command
// travels.
//
// Invariants:
//  - Only the hub writes the state (modules return effects; their own apply
//    operation is called by the hub). Only the clock advance writes the clock.
//  - Every dispatch gives exactly one `command_dispatched`, before any
//    `state_changed`; `state_changed` follows a success, a failed attempt
//    whose effects were applied (a missed roll that spent energy and time:
//    the quests are reconciled after it, as a reload would), and every
//    internal metadata command.
//  - An effects dictionary whose time request breaks the protocol is refused
//    whole: nothing of it is applied.
//  - A module the game does not have yet is absent (nullptr): dispatch passes
//    over it and its observers and day steps are skipped.
//
// Sections of the source: construction and set-up; dispatch and its roads;
// the gates; notifications; effects and the time protocol; clock advance and
// the daily settlement; roll buffer; snapshots.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/core/HubConfig.h"
#include "ui/gameplay/core/HubSnapshotBuilder.h"
#include "ui/gameplay/core/ISaveCodecHub.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

struct EffectApplyContext;

class GameDataCenter final : public ISaveCodecHub {
 public:
  static constexpr const char* DEFAULT_BUILD_PROFILE = "android_demo";
  static constexpr int64_t MAX_EFFECT_TIME_VALIDATION_DEPTH = 16;
  static constexpr int64_t ROLL_BUFFER_MINIMUM = 32;
  static constexpr int64_t RECENT_MILESTONE_GOSSIP_LIMIT = 10;
  static constexpr int64_t DEFAULT_DAILY_PROCESSING_MINUTES = 180;

  static const std::vector<std::string>& internal_metadata_commands();
  static const std::vector<std::string>& accepted_build_profiles();
  /// Result keys that reach the listeners of `command_dispatched`.
  static const std::vector<std::string>& notified_result_keys();

  /// A hub with an empty state and no modules.
  GameDataCenter();
  /// A hub over a given state, modules and configuration (tests, loading).
  GameDataCenter(GameModules modules, Value state, HubConfig config = {});
  ~GameDataCenter();
  GameDataCenter(const GameDataCenter&) = delete;
  GameDataCenter& operator=(const GameDataCenter&) = delete;

  // --- Set-up ------------------------------------------------------------------
  /// A new hub set up from the packaged data: content read through the build
  /// profile's overlays and the active live-ops packs, every module there is
  /// constructed, the new-game state built and the roll buffer prepared.
  /// Defined by the composition root (Chapter1Composition.cpp), the one place
  /// that knows the concrete modules.
  static std::unique_ptr<GameDataCenter> new_chapter1(const Value& options = Value::object());

  /// A rewarded kind's transaction check ("farm_labor", "roster_refresh", "rewind").
  using RewardCheckSource = std::function<std::function<bool(const std::string&)>(const std::string& kind)>;
  /// Hands each rewarding module its check; an empty source refuses every reward.
  /// Defined by the composition root, which knows the rewarding modules.
  void set_reward_checks(const RewardCheckSource& source);
  static Value default_chapter1_options();
  /// {build_profile, weather_seed (when the saved state records one)}.
  static Value chapter1_options_from_save(const Value& save_data);
  /// The five accepted names pass; anything else becomes "android_demo".
  static std::string _sanitize_build_profile(const std::string& profile);
  /// {"ads": {18 fields}} with their defaults.
  static Value _normalize_ads_config(const Value& value);

  // --- Commands ----------------------------------------------------------------
  /// Takes one command through the whole road; returns the normalised result.
  Value dispatch(const Value& command);
  /// What the command would do now; writes and emits nothing.
  Value preview(const Value& command) const;
  /// The previews of several commands, in order: the same answers as `preview`
  /// one by one, each module answering its share at once.
  std::vector<Value> preview_each(const std::vector<const Value*>& commands) const;
  Value preview_action(const std::string& action_id) const;
  Value get_available_actions() const;
  Value execute_action(const std::string& action_id, const Value& source_command = Value::object());
  Value advance_story(const Value& source_command = Value::object());
  /// Quest then mainline reconciliation (after loading a save).
  void reconcile_state();

  // --- Effects -----------------------------------------------------------------
  /// Applies an effects dictionary in the fixed key order; false only when the
  /// time protocol refuses it (then nothing was applied).
  bool apply_effects(const Value& effects, const Value& fate_context = Value::object());
  /// The same for effects handed over (a module's answer): their values are
  /// moved into the state instead of copied.
  bool apply_effects(Value&& effects, const Value& fate_context = Value::object());
  /// The time protocol check (one warning on refusal). `clock` empty: the current clock.
  bool _time_protocol_is_valid(const Value& effects, const std::string& path = "effects", int64_t depth = 0,
                               const Value& clock = Value::object()) const;
  Value _fate_context_for_command(const Value& command, const Value& result) const;

  // --- Roll buffer -------------------------------------------------------------
  void _ensure_roll_buffer(int64_t minimum_size = ROLL_BUFFER_MINIMUM);
  /// After a save was loaded: the saved rolls become the roll array, topped up.
  void _restore_roll_state();
  const Value& roll_array() const { return _rolls; }

  // --- Reading -----------------------------------------------------------------
  const Value& state() const { return _state; }
  /// Swaps in a whole state (a loaded save, a restore); modules, configuration
  /// and the roll array in memory stay. Drops the snapshot caches.
  void replace_state(Value state);
  /// The save record of this game, with the milestones the detector holds.
  Value to_save() const;
  /// Loads a save record into this hub (see GameSaveCodec); the detector takes
  /// the record's milestones back. Answers the load result.
  Value load_save(const Value& save);
  // --- Snapshots (read models for screens; see HubSnapshotBuilder) -------------
  /// The full snapshot, shared read-only by every caller until the next
  /// change; a holder keeps its record after that.
  std::shared_ptr<const Value> snapshot();
  /// "farm", "storage", "hunting": that light snapshot, cached per name; any
  /// other name: `snapshot()`.
  std::shared_ptr<const Value> snapshot_for_screen(const std::string& screen_name);
  /// The home hub's snapshot; cached.
  std::shared_ptr<const Value> snapshot_home();
  /// Built on every call.
  Value snapshot_story() const;
  /// {weather, weather_overview, hours_passed, calendar_overview (the clock overview)}; built on every call.
  Value atmosphere_context() const;
  bool snapshot_cached() const { return _snapshot_cache != nullptr; }
  /// The revision of each state section, as the hub bumps them where it writes.
  const HubSnapshotBuilder::Revisions& section_revisions() const { return _read_cache.revisions; }
  /// What each part of each read model reads, made of the modules' declarations.
  const HubSnapshotBuilder::PartReads& part_reads() const;
  bool home_snapshot_cached() const { return _home_snapshot_cache != nullptr; }
  /// The whole state was written: a day, a load, or a write made where the
  /// state lies, outside the hub's own writes (the session's guide records, a
  /// load's repairs). Every section moves and the full, home and per-screen
  /// records go.
  void wrote_all() override;
  /// Read services of helpers whose interfaces do not offer them yet; drops the caches.
  void set_read_services(HubSnapshotBuilder::Services services);
  /// The story script record of that id (its `node_ids` open the story screen); {} without one.
  Value story_script_for_id(const std::string& script_id) const;
  /// The run's status, "playing" when none is recorded.
  std::string run_status() const;
  bool xinhuo_is_activated() const;
  /// The monthly story script to show now, or "".
  std::string monthly_story_to_play() const;
  /// Sets the story's read flag and drops the caches (no signal, no action record).
  void mark_monthly_story_read(const std::string& script_id);

  const std::string& build_profile() const { return _config.build_profile; }
  const Value& release_config() const { return _config.release_config; }
  const Value& ads_config() const { return _config.ads_config; }
  const Value& balance() const { return _config.balance; }
  const Value& food_items() const { return _config.food_items; }
  const Value& item_catalog() const { return _config.item_catalog; }
  const Value& roster_config() const { return _config.roster_config; }
  int64_t weather_seed() const { return _config.weather_seed; }
  const GameModules& modules() const { return _m; }
  /// The modules in dispatch order (absent ones left out).
  const std::vector<GameModule*>& dispatch_order() const { return _modules; }
  const TimeProgressionSystem& time() const { return _time; }

  // --- Notifications -------------------------------------------------------------
  /// (command payload, result payload): depth-limited copies.
  Signal<const Value&, const Value&> command_dispatched;
  Signal<> state_changed;

 private:
  // Every write of the state names what it wrote through one of these, or
  // through the public `wrote_all` when it wrote the whole state: the
  // sections' revisions move and the records handed out go.
  void _wrote(std::string_view section);
  /// The sections an effects set writes.
  void _wrote_effects(const Value& effects);
  /// A section the hub rewrites, mostly to what it held: moved only when it differs.
  void _wrote_if_changed(std::string_view section);
  /// The same for each of `sections`.
  void _wrote_if_changed(const HubSnapshotBuilder::Inputs& sections);
  /// A refusal's log entry, which leaves the records handed out as they are.
  void _wrote_refusal_log();
  void _drop_records();
  /// One time step as the time protocol read it from "time_change" or "day_advance".
  struct TimeStep {
    enum Mode { NONE, ELAPSED, AGGREGATE, DAILY };
    Mode mode = NONE;
    int64_t days = 0;                 // AGGREGATE, DAILY
    int64_t shichen = 0;              // ELAPSED
    bool force_next_day = false;      // ELAPSED
    int64_t processing_minutes = -1;  // ELAPSED; -1: the elapsed shichen's minutes
  };
  /// The refusal text of the dictionary's own time request ("" when accepted),
  /// with the step and the clock it leads to.
  std::string _read_time_request(const Value& effects, const std::string& path, const Value& clock,
                                 TimeStep& step, Value& projected) const;
  bool _time_protocol_is_valid(const Value& effects, const std::string& path, int64_t depth,
                               const Value& clock, TimeStep& step) const;

  /// The new-game state of this hub's data and modules (new games and rebirths).
  Value _initial_chapter1_state() const;
  /// Once xinhuo is awake, tops the starter items up through the inventory road.
  void _reconcile_starter_items();
  int64_t _legacy_material_seed(const Value& state) const;

  // Set-up: the configuration of the start options, and the new-game state
  // and rolls of a hub whose modules are in place.
  static HubConfig _chapter1_config(const Value& options);
  void _start_new_game(const Value& options);

  // Dispatch.
  GameModule* _module_for_command(const std::string& type) const;
  // Adds settle_wen, quest_bonus_wen, paid_wen and quest_bonus_text to a sale's or a delivery's preview.
  void _add_paid_amount(Value& preview, const GameModule& module, const Value& command) const;
  // The reason the home bar shows on a locked rest card; "" when it offers the rest.
  std::string _rest_lock_reason() const;

  // The gates a command meets before any module, in order: `dispatch`,
  // `preview` and `preview_each` walk the one list (`_command_gates`), so an
  // offer never meets a refusal its preview did not show. A gate joins the
  // list once and takes both roads unless its row says why not.
  enum class Road { Dispatch, Preview };
  // What the gates read from the settings and the state: once per dispatch or batch of previews.
  struct GateReads {
    bool rewind_ad = false;           // a rewind goes through the rewarded ad
    bool first_water_closed = false;  // the fields wait for the first water
    bool run_ended = false;
    std::optional<std::string> rest_lock;  // the bar's rest lock, read when a rest first asks
  };
  struct CommandGate {
    const char* name;
    bool previewed;     // the preview meets it too
    bool metadata_too;  // the internal metadata commands meet it
    Value (GameDataCenter::*refusal)(const Value& command, GateReads& reads) const;  // {} lets it pass
  };
  static const std::vector<CommandGate>& _command_gates();
  GateReads _gate_reads() const;
  /// The refusal of the first gate on the road that stops the command, or {}.
  Value _command_gate(const Value& command, GateReads& reads, Road road) const;
  Value _rewind_ad_gate(const Value& command, GateReads& reads) const;
  Value _release_feature_gate(const Value& command, GateReads& reads) const;
  Value _first_water_gate(const Value& command, GateReads& reads) const;
  Value _locked_run_gate(const Value& command, GateReads& reads) const;
  Value _stale_context_gate(const Value& command, GateReads& reads) const;
  Value _rest_gate(const Value& command, GateReads& reads) const;
  std::string _feature_state(const std::string& feature_id) const;
  Value _finish_refusal(const Value& command, Value refusal);
  Value _dispatch_internal_metadata(const Value& command);
  void _run_observers(const Value& before, const Value& command, Value& result);
  void _check_milestones(Value& result);
  void _emit_dispatched(const Value& command, const Value& result);
  Value _checkpoint_state_payload() const;

  // Effects.
  enum class ApplyOutcome { Applied, StateSwapped };
  bool _apply_effects(Value& effects, bool owned, const Value& fate_context);
  ApplyOutcome _apply_effect_rows(Value& effects, bool owned);
  static bool _longform_writes_mirror_inputs(const Value& effects);
  void _apply_story_change(const Value& change);
  void _apply_knowledge_points_gain(int64_t gain);
  void _apply_section(GameModule* module, const Value& change);
  void _take_section(GameModule* module, Value&& change);   // the change handed over
  bool _fate_reads_written_since(uint64_t revision) const;  // any member the fate metrics read
  void _wire_effect_hooks();

  // Clock.
  Value _clock() const;
  void _set_clock(int64_t absolute_day, int64_t shichen);
  void _sync_clock_mirror();
  void _write_clock(int64_t day, int64_t shichen);
  /// Moves the clock by a step the time protocol has read and accepted.
  void _advance_clock(const TimeStep& step);
  bool _advance_daily_days(int64_t days);
  static int64_t _processing_minutes_for_elapsed(const Value& clock, int64_t shichen_delta,
                                                 bool force_next_day);
  void _advance_continuous_systems(int64_t elapsed_shichen, int64_t processing_minutes);
  bool _settle_next_day(int64_t processing_minutes_after_consumption = 0);
  void _apply_day_step(Value effects, const char* source_id = nullptr, const char* title = nullptr);
  int64_t _daily_processing_minutes() const;

 public:
  /// The minute split of one elapsed step over its day segments.
  static std::vector<int64_t> _allocate_processing_minutes(int64_t total,
                                                           const std::vector<int64_t>& segments);

 private:
  GameModules _m;
  std::vector<GameModule*> _modules;  // dispatch order, absent modules left out
  HubConfig _config;
  TimeProgressionSystem _time;
  Value _state = Value::object();
  Value _rolls = Value::array();
  Value _pending_narrations = Value::array();
  std::unique_ptr<EffectApplyContext> _ctx;
  std::shared_ptr<const Value> _snapshot_cache;  // null: dropped
  std::map<std::string, std::shared_ptr<const Value>> _screen_snapshot_cache;
  std::shared_ptr<const Value> _home_snapshot_cache;  // null: dropped
  HubSnapshotBuilder::Services _read_services;
  // The last read models and the section revisions they were built against:
  // a rebuild takes over every part whose sections were not written since.
  mutable HubSnapshotBuilder::Cache _read_cache;
  mutable std::unique_ptr<HubSnapshotBuilder::PartReads> _part_reads;  // made at the first read
  uint64_t _storage_load_at = 0;     // the revision the storage load was last worked out at; 0: never
  uint64_t _roster_effects_at = 0;   // likewise for the roster's running effects
  uint64_t _stack_synced_at = 0;     // and for the interruption stack
  uint64_t _mirrors_synced_at = 0;   // and for the household's mirrored numbers
  uint64_t _calendar_synced_at = 0;  // and for the calendar's date mirror, of the day below
  int64_t _calendar_synced_day = 0;
  bool _mirrors_synced = false;  // the current set's rows synced them
  int64_t _days_cut_on = 0;      // the day a multi-day advance stopped on, short of its span; 0: none
  HubSnapshotBuilder _snapshot_builder() const;

  // What the save codec reads and asks (ISaveCodecHub).
  const Value& game_state() const override { return _state; }
  const HubConfig& config() const override { return _config; }
  const GameModules& module_slots() const override { return _m; }
  const TimeProgressionSystem& clock_rules() const override { return _time; }
  Value new_game_state() const override { return _initial_chapter1_state(); }
  int64_t legacy_material_seed(const Value& state) const override { return _legacy_material_seed(state); }
  void resume_loaded_state(Value state) override;
  class RevisionReader;
  std::unique_ptr<RevisionReader> _revision_reader;  // what the quest module's kept objectives read
};

}  // namespace tv
