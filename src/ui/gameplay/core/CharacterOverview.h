#pragma once
// CharacterOverview: the player character's card, the household, the
// manor's standing, the relationship list and the four shortcuts of the
// character page (`character_overview`).
//
// Pure: built from a snapshot (the state copy with the hub's keys) and the
// reputation overview. Affections are read from `npc_affections`, keyed by the
// character's id as the story and the saves write it ("vuz", "doz", "王老汉", ...);
// every `name` is what a player reads, the id's name in the character catalogue
// (the village's people are their own names), and each relationship keeps its
// id beside it.

#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class CharacterOverview {
 public:
  /// What `build` reads of the record beside the reputation overview it is handed.
  static const SectionReads& sections_read() {
    static const SectionReads reads = {"npc_affections", "child_hunger", "energy",    "grain_sheng",
                                       "manor",          "action_log",   "inventory", "reputation_events",
                                       "story_flags"};
    return reads;
  }
  static constexpr const char* FOOD_TEXT_STARVING = "家里只剩半升麦麸，撑不过今晚。";
  static constexpr const char* FOOD_TEXT_TIGHT = "灶边还有一点口粮，但每一口都要掰开算。";
  static constexpr const char* FOOD_TEXT_SURPLUS = "屋里终于有了余粮，家人眼神没那么慌了。";

  /// {player, household, manor, relationships, actions}.
  static Value build(const Value& snapshot, const Value& reputation_overview);
  /// The five relationships in their fixed order, each {id, name, relation,
  /// affection, avatar, desc}; the child's carries `hunger`.
  static Value relationships(const Value& affections, int64_t child_hunger);
  static std::string food_security_text(double grain_sheng, int64_t child_hunger);
};

}  // namespace tv
