#pragma once
// DefenseViewModel: the defence screen's whole view from one snapshot — the
// header, four status chips, four node badges, the raid's event card, the
// phase, the phase workspace (slots with the options the selection popup
// offers), at most four actions for the dock, the battle log and the reward
// cards.
//
// Invariants: pure and static; every key read has a default and a value of
// the wrong kind reads as empty, so a snapshot without any manor data still
// gives a full view. Commands carried by the manor module's own rows (wave
// tactics, aftermath choices, trials) pass through unchanged; the view builds
// commands only for its own deployment and fallback actions and slot options.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class DefenseViewModel {
 public:
  static constexpr const char* NODE_BADGE_DIR = "assets/images/transparent/23_assetV2/";
  static constexpr const char* REWARD_DIR = "assets/images/transparent/01_defense/";

  /// {day_text, weather_text, chips, nodes, battle_event, phase, workspace, actions,
  ///  action_title, raid_trials, battle_logs, rewards, show_rewards, scene_summary}.
  static Value build_defense_view(const Value& snapshot);

  /// The phase workspace of one raid record (the read model's `night_raid`):
  /// {phase, editable, title, defender_slots, node_slots, supply_slot, defense_score,
  ///  enemy_pressure, next_raid_day, outlook, wall_hp, guard_morale, enemy_morale,
  ///  aftermath_title, aftermath_body}.
  static Value build_phase_workspace(const Value& raid);

  /// What placing a defence node opens or strengthens in the waves.
  static std::string node_tactic_hint(std::string_view node_id);

  /// The date line of the calendar read models, then " · " and the suffix when one is given.
  static std::string header_text(const Value& snapshot, std::string_view suffix, int64_t fallback_day);
};

}  // namespace tv
