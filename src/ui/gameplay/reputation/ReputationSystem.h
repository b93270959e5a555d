#pragma once
// ReputationSystem: how the village sees the household. Derives prestige and
// its stage from the village attitude, turns each villager's attitude into
// gossip lines, adds gossip about recent milestones, and settles the four
// tea-house commands that work on the household's name.
//
// Invariants: holds only its configuration (templates, balance bounds, action
// specs, milestone lines); writes nothing. Every command is one row of the
// command table, so the preview's availability is exactly the settle's check.
// No command takes a roll.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/reputation/IReputationSystem.h"

namespace tv {

class ReputationSystem : public TableModule<ReputationSystem, IReputationSystem> {
 public:
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;
  static constexpr int64_t DEFAULT_VILLAGE_ATTITUDE = -30;
  static constexpr int64_t DEFAULT_VALID_DAYS_AFTER = 3;
  static constexpr int64_t MIN_ENERGY = 2;

  /// `templates`: chapter1_gossip_templates.json; `balance`: the balance's
  /// `reputation` section (with `prestige_offset` written in by the hub);
  /// `milestone_gossip`: gossip_event_responses.json.
  /// The data is taken by value: a caller done with it moves it in.
  ReputationSystem(Value templates, const Value& balance, Value milestone_gossip);

  /// One row per command: the three tea-house words share one check; the
  /// supporters' list is never refused.
  static const CommandTable<ReputationSystem>& command_table();
  /// The read model published as `reputation`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;

  int64_t prestige_from_state(const Value& state) const override;
  std::string prestige_stage(int64_t prestige) const override;
  Value generate_gossip(const Value& state) const override;

  /// "mock", "doubt", "neutral", "support" or "worship".
  std::string attitude_tier(int64_t attitude) const;
  std::string village_mood(const Value& state) const;
  const std::array<int64_t, 4>& stage_thresholds() const { return _thresholds; }

 private:
  /// The refusal text of a command, "" when it may go ahead.
  std::string blocked_reason(const Value& state, const std::string& type) const;
  kit::Verdict check_word(const Value& state, const Value& command) const;
  Value build_word(const Value& state, const Value& command, Value& rolls) const;
  Value preview_word(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_supporters(const Value& state, const Value& command, Value& rolls) const;
  Value preview_supporters(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  /// The action spec of a type (built-in, or the balance's replacement).
  Value action_spec(const std::string& type) const;
  Value supporters_body(const Value& state) const;
  int64_t attitude_of(const Value& state, const std::string& name) const;
  /// The same for a villager's own entry already at hand (null: none).
  static int64_t attitude_from(const Value& state, const Value* own);
  std::vector<std::string> speakers(int64_t day) const;

  Value _npcs;
  Value _milestones;
  Value _action_specs;
  std::array<int64_t, 4> _thresholds{0, 30, 80, 150};
  Value _stage_thresholds;  ///< the thresholds as the overview lists them
  Value _stages;            ///< the overview's ladder of stages
  int64_t _offset = DEFAULT_PRESTIGE_OFFSET;
  std::vector<std::string> _day1_speakers;
  std::vector<std::string> _day2_extra;
  int64_t _hostile_below = -20, _shifting_below = 10, _hopeful_below = 40;
  int64_t _mock_below = -10, _doubt_below = 20, _neutral_below = 50, _support_below = 80;
};

}  // namespace tv
