#pragma once
// EndingViewModel: the ledger page of the run — a phase summary (days 7, 14,
// 21), the chapter success (day 30) or a bad ending with its way back — from
// one snapshot and the ad context of the rewind.
//
// Invariants:
//  - Static and pure: reads only its arguments, changes nothing.
//  - A bad-ending view always has three cause items, one to three missed
//    chances, the five collection cells in catalog order and two or three
//    way-back rows; the current ending always counts as unlocked.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class EndingViewModel {
 public:
  static constexpr const char* DEFAULT_IMAGE = "assets/images/transparent/10_storylines/vertical/CG_000.png";
  static constexpr const char* PLAYER_PORTRAIT = "assets/images/transparent/00_npc/body/ShenLin_Half.png";
  static constexpr const char* ART_DIR = "assets/images/transparent/30_ending/";

  /// The page view; context: {rewarded_ready}.
  static Value build_view(const Value& snapshot, const Value& context = Value::object());
  /// What the bad-ending film shows: {ending_id, title} of the run's current ending ("败局" untitled).
  static Value film_view(const Value& snapshot);
  /// The action rows of a summary page (none for a bad ending's summary).
  static Value ending_actions(const Value& summary);
  /// The ledger the summary page shows: the snapshot's replay summary; the chapter's success in
  /// its own words when the run is won while the latest page is a phase's; today's day when no
  /// page has been written yet.
  static Value ledger_summary(const Value& snapshot);
  /// The memory name of an ending id ("命线记忆" outside the catalog).
  static std::string memory_name(const std::string& ending_id);
  /// The subtitle under the player portrait for a route id.
  static std::string route_subtitle(const std::string& route_id);
};

}  // namespace tv
