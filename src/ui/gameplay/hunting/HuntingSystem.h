#pragma once
// HuntingSystem: the hunting ground behind the village (后山). One hunt at a
// time: "hunting.begin" opens the chase of one animal, "hunting.act" wears it
// down strike by strike, and "hunting.resolve" (the capture roll),
// "hunting.escape" (the page's countdown or alert ran out) or
// "hunting.abandon" closes it. "hunting.track_refresh" renews the day's tracks
// for a watched rewarded ad. Owns the section `hunting` and publishes
// `hunting_overview`.
//
// Invariants:
//  - Holds only configuration; preview and settle never write. The section
//    changes through "hunting_change" (`apply_section_change`), whose values
//    replace, never add.
//  - Every operation works on the section normalised for today: the day's
//    counters read as reset from the first moment of a new day on while no
//    hunt is open; a hunt left open across midnight is reset by the day step.
//  - No command moves the clock. Only a resolve takes rolls: the capture roll,
//    then one per reward entry on a capture.
//  - One ad transaction pays once: the newest 20 ids are remembered, and an id
//    pays only when the ad service recorded it as watched and not yet used.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/hunting/IHuntingSystem.h"

namespace tv {

class HuntingSystem : public TableModule<HuntingSystem, IHuntingSystem>, public SectionChangeApplier {
 public:
  static constexpr int64_t DEFAULT_DAILY_ATTEMPTS = 1;
  static constexpr int64_t MAX_INJURY_LEVEL = 3;
  static constexpr size_t COMPLETED_SESSIONS_LIMIT = 20;
  static constexpr size_t PROCESSED_TRANSACTIONS_LIMIT = 20;
  static constexpr double DEFAULT_QUALITY = 0.65;
  static constexpr double MIN_CHANCE = 0.2;
  static constexpr double MAX_CHANCE = 0.95;
  static constexpr const char* DEFAULT_ANIMAL = "rabbit";

  using RewardCheckFn = std::function<bool(const std::string& transaction_id)>;

  /// `config`: hunting_chapter1.json (overlay applied); `item_catalog`: the
  /// merged catalog {items: [...]}, read for the names in reward texts.
  explicit HuntingSystem(const Value& config = Value::object(), const Value& item_catalog = Value::object());

  /// The ad service's record of watched, unused transactions. Without one the
  /// track refresh refuses every id.
  void set_reward_check(RewardCheckFn check) { _reward_check = std::move(check); }

  // --- Module protocol ---------------------------------------------------------
  static const CommandTable<HuntingSystem>& command_table();
  /// The section of a new game (day 1).
  Value initial_state() const override { return initial_state_for_day(1); }
  Value initial_state_for_day(int64_t day) const;
  /// The loaded section completed for the state's day; a missing one starts
  /// afresh. The day's counters are kept as stored: every read resets them
  /// anyway, and a reloaded game must hold the very state it saved.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// Normalisation for `day`: missing keys, wrong kinds and, with
  /// `daily_reset`, the day's counters of an earlier day reset on read.
  Value normalized(const Value& section, int64_t day, bool daily_reset = true) const;
  /// Resets the day's counters of a hunt left open across midnight.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `hunting_overview`: the animal cards, the open hunt, the tools.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  Value collection_snapshot(const Value& state) const override;
  /// One "hunting_change": every key replaces, then the section is normalised.
  void apply_section_change(Value& state, const Value& change) const override;
  void apply_hunting_change(Value& state, const Value& change) const { apply_section_change(state, change); }

  /// The capture chance of the open hunt in `section` under `weather`.
  double success_chance(const Value& section, const Value& session, const std::string& weather) const;
  /// A roll off the front of `rolls`, or the stable fallback for the hunt and salt.
  static double take_roll(Value& rolls, const std::string& session_id, int64_t salt);
  /// Display name and mode of a tool id.
  static std::string tool_name(const std::string& tool_id);
  static std::string tool_mode(const std::string& tool_id);

 private:
  struct Gate {
    kit::Verdict refusal;
    bool blocked = false;  // refusals of the ground, not of the animal
    bool day_unlocked = true;
    std::string tool_id;
    std::string title;
    std::string body;
  };

  /// What an animal's card says of whether it can be hunted today.
  struct Card {
    Gate gate;
    bool unlocked = false;
    bool available = false;
    bool hunted = false;
    int64_t left = 0;
    std::string blocked_text;
  };
  /// `hunted`: the animals hunted today (the section's list, or none after a new day's reset).
  Card card_of(const Value& state, const Value& section, const Value& hunted, const Value& animal,
               const std::string& id, int64_t today, int64_t attempts) const;

  const Value* animal(const std::string& id) const;
  std::string animal_name(const std::string& id) const;
  std::string item_name(const std::string& item_id) const;
  Value section(const Value& state) const;
  /// True when `section` would leave the section's keys as they are but for a
  /// new day's reset: a read may take it where it lies.
  bool in_shape(const Value& section) const;
  /// The tool a begin would take, or "" when none is usable.
  std::string choose_tool(const Value& state, const Value& animal, const std::string& preferred) const;
  /// Days an animal still hides after its last begin (0 when free).
  int64_t cooldown_left(const Value& section, const std::string& animal_id, int64_t today) const;
  /// The animal gate: unlock day, closing weather, a usable tool.
  Gate animal_gate(const Value& state, const std::string& animal_id, const std::string& preferred) const;
  /// The whole begin gate: the ground's refusals, then the animal gate.
  Gate begin_gate(const Value& state, const Value& command) const;
  kit::Verdict open_hunt_refusal(const Value& section, const Value& command, const char* idle_body,
                                 const char* mismatch_body) const;

  kit::Verdict check_begin(const Value& state, const Value& command) const;
  kit::Verdict check_act(const Value& state, const Value& command) const;
  kit::Verdict check_resolve(const Value& state, const Value& command) const;
  kit::Verdict check_escape(const Value& state, const Value& command) const;
  kit::Verdict check_abandon(const Value& state, const Value& command) const;
  kit::Verdict check_refresh(const Value& state, const Value& command) const;

  Value build_begin(const Value& state, const Value& command, Value& rolls) const;
  Value build_act(const Value& state, const Value& command, Value& rolls) const;
  Value build_resolve(const Value& state, const Value& command, Value& rolls) const;
  Value build_escape(const Value& state, const Value& command, Value& rolls) const;
  Value build_abandon(const Value& state, const Value& command, Value& rolls) const;
  Value build_refresh(const Value& state, const Value& command, Value& rolls) const;
  /// Resolve and escape share one road; an escape is a forced failure.
  Value close_hunt(const Value& state, const Value& command, Value& rolls, bool escape) const;

  Value preview_begin(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_act(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_resolve(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_escape(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_abandon(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_refresh(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  int64_t _daily_attempts = DEFAULT_DAILY_ATTEMPTS;
  Value _animals = Value::array();  // dictionary records with an id, in display order
  Value _item_names = Value::object();
  std::vector<std::string> _section_keys;  // every key of a day's first section
  RewardCheckFn _reward_check;
};

}  // namespace tv
