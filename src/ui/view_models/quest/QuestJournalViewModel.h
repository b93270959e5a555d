#pragma once
// QuestJournalViewModel: the quest journal's page from one snapshot: the tabs,
// the new-quest notice, the three cards around the chosen quest, and the
// chosen quest's story, objectives, rewards and buttons with the call each
// button makes.
//
// Invariants:
//  - Static and pure: reads only its arguments, changes nothing.
//  - The selection always names an entry of the tab (or nothing when the tab
//    is empty); a selection that names no entry picks the preferred one.
//  - Every card, objective and reward names its picture's role ("art"), chosen
//    by the keyword rules; the character its seal would carry comes with it.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class QuestJournalViewModel {
 public:
  static constexpr const char* EMPTY_TAB_TEXT = "这一页纪事尚未写下";

  /// An art choice: the role of the picture and the character its stand-in shows.
  struct Art {
    std::string role;
    std::string glyph;
  };
  static Art quest_art(const std::string& text);
  static Art objective_art(const std::string& text);
  static Art reward_art(const std::string& text);

  /// The page; params: {active_tab ("main", "side", "completed"), selected_id}.
  /// Keys: active_tab, tabs, notice, entries, selected_id, empty, empty_text,
  /// cards, prev_enabled, next_enabled, detail.
  static Value build_view(const Value& snapshot, const Value& params);
  /// The entries of a tab, in the order the journal shows them.
  static Value entries_for_tab(const Value& snapshot, const std::string& tab);
  /// The mainline's entry (the ten-day emphasis in month mode); {} without one.
  static Value canonical_main_entry(const Value& snapshot);
  /// The "continue the unread scene" call of an entry whose arc waits; {} when none does.
  static Value pending_story_call(const Value& snapshot, const Value& entry);
  /// An entry's id: its `id`, else its `quest_id`.
  static std::string entry_id(const Value& entry);
};

}  // namespace tv
